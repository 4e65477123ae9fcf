// What every fuzzing target shares: running one input with the engine's fatal
// error counted as a clean rejection, and the set-up readers expect (quiet
// logging, temporary data and user folders, settings, resources in an archive).
//
// In the fuzzing build kz8_fatal and kz8_check_failed throw Kz8FatalError (see
// core/log.h). The engine's code is not written to unwind from there, so a
// rejected input may leave heap objects behind. run() records the blocks
// allocated while its body runs; when the body is rejected, every block still
// live is handed to LeakSanitizer's __lsan_ignore_object, so no leak report comes
// from a rejected input, while an accepted input's leaks are reported as usual.
// (Such an input still allocates more than it frees, so libFuzzer re-checks it
// for leaks and, after many of them, checks only at exit; readers that free
// what they hold when a fatal error unwinds keep the per-input check alive.)
// One input runs at a time (libFuzzer's way); blocks other threads allocate
// meanwhile are recorded too.
//
// Environment switches: KZ8_FUZZ_VERBOSE=1 prints each rejection's message on
// standard error (to see how far the seeds get); KZ8_FUZZ_REJECTED_LEAKS=1
// reports the rejected inputs' leaks too (to find code that does not unwind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/log.h"

class ArchiveFile;

namespace kz8fuzz {

// Once per process (from LLVMFuzzerInitialize, or lazily from a target's first
// input; safe to call again): standard output to /dev/null (the engine's log
// lines), KZ8_NO_MESSAGE_BOX, a fresh temporary folder as HOME, as the data
// folder and as the user folder, and g_configManager (empty settings).
void initCore();

// Once per process, after initCore: the tests' headless System (no window,
// textures keep their size and last upload) installed as g_system, for readers
// that make textures. Its record of draw calls is cleared by every run().
void initSystem();

// The per-process temporary folder, ending with '/'.
const char* tempFolder();

// Writes the input to tempFolder() + name, replacing any earlier file of that
// name, and returns the path (valid until the next call with the same name).
const char* writeTemp(const uint8_t* data, size_t size, const char* name);

// An archive read straight from the input (a copy, through fmemopen), as the
// engine reads one from a file. The caller deletes it. A fatal error while the
// table is read throws as usual.
ArchiveFile* openMemoryArchive(const uint8_t* data, size_t size, const char* name = "fuzz.kz8a");

// One resource of a mounted archive.
struct Resource {
  const char* path;  // the resource path the engine asks for ("location/hall/hall.xml")
  const uint8_t* data;
  size_t size;
};

// Writes "general.kz8a" holding exactly these resources (stored, unpacked) into
// the data folder and mounts it (DataManager::init), so readers that load by
// resource path get the input. Earlier resources are dropped.
void mountResources(std::initializer_list<Resource> resources);
void mountResources(const std::vector<Resource>& resources);

// The input as text, with a terminating 0 (for readers that parse a C string).
// Valid until the next call.
const char* asText(const uint8_t* data, size_t size);

// The nesting walk that keeps deep documents from TinyXML's recursion
// (kz8_xml_nesting_depth) must count exactly the depth of the tree TinyXML
// builds. A text the walk finds at most limit levels deep is parsed by TinyXML
// alone and its tree measured without recursion; a difference stops the
// fuzzer (a trap), so the fuzzer looks for the constructs the two read apart.
void checkNestingWalk(const char* text, int limit);

// Used by run(): the bookkeeping around one input.
void beginInput();
void acceptInput();
void rejectInput(const char* text);

// Runs body() for one input; a fatal error inside it is a clean rejection.
// Always returns 0 (libFuzzer's "keep going").
template <typename Body>
int run(Body body) {
  beginInput();
  try {
    body();
  } catch (const Kz8FatalError& error) {
    rejectInput(error.text);
    return 0;
  }
  acceptInput();
  return 0;
}

}  // namespace kz8fuzz
