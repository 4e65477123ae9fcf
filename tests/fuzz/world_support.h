// A small world for the fuzzing targets of location files: the services a
// Game reaches (the tests' headless System, settings, screen effects, the
// mode stack, play statistics, the graphics caches, the world's script host,
// the scene manager, empty game seams), a fixed set of script globals, empty
// compiled scripts, and the location "fuzz" entered from whatever description
// the target mounts.
#pragma once

#include <string>
#include <vector>

#include "fuzz_support.h"

class Location;

namespace kz8fuzz {

// The location every world target enters.
constexpr const char* FUZZ_LOCATION = "fuzz";

// Once per process (from LLVMFuzzerInitialize): initSystem, then the services.
void initWorld();

// Mounts the extra resources beside "globals/globals.xml" (the globals in
// FUZZ_GLOBALS and the extra names), the globals' empty compiled script and
// FUZZ_LOCATION's, which holds the named scripts (each one ends at once), then
// makes a fresh Game (as the main menu does) on them, with fresh graphics
// caches (nothing cached from an earlier input).
void startWorld(const std::vector<Resource>& extra, const std::vector<std::string>& extraGlobals = {},
                const std::vector<std::string>& scripts = {});

// An "RTEX" picture of width x height opaque white pixels, for the layers and
// animations an input names.
const std::vector<uint8_t>& standInPicture();

// The texts between each open and the following close in text (at most
// limit of them): the names an input uses, so that the target can define them
// and the reader goes on past them.
std::vector<std::string> namesBetween(const uint8_t* data, size_t size, const char* open, const char* close,
                                      size_t limit = 64);

// Enters FUZZ_LOCATION as a location change does: a new Location, loaded.
Location& enterFuzzLocation();

// The globals every world target defines, all 0.
extern const char* const FUZZ_GLOBALS[];

}  // namespace kz8fuzz
