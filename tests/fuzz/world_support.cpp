// A small world for the fuzzing targets of location files (see world_support.h).
#include "world_support.h"

#include <zlib.h>

#include <set>
#include <string>

#include "core/hash.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "script/script_format.h"
#include "support/services/process_services.h"
#include "system/texture_file.h"
#include "world/cue_manager.h"
#include "world/hints.h"
#include "world/location.h"

namespace kz8fuzz {

const char* const FUZZ_GLOBALS[] = {"chapter", "result", "found_key", "current_player", nullptr};

namespace {

// Kept for the whole run, as a started engine keeps them.
kz8test::ProcessServices* s_services = nullptr;

// A compiled script without scripts and its function list without functions.
const uint8_t EMPTY_SCRIPT[] = {0, 0};

uint32_t systemTicks() { return g_system->ticks(); }

std::string globalsText(const std::vector<std::string>& extra) {
  std::set<std::string> names(extra.begin(), extra.end());
  for (int i = 0; FUZZ_GLOBALS[i]; ++i) names.insert(FUZZ_GLOBALS[i]);
  std::string xml = "<globals>";
  // A name that would break the document is left out.
  for (const std::string& name : names)
    if (name.find_first_of("\"<&") == std::string::npos) xml += "<global name=\"" + name + "\" value=\"0\"/>";
  return xml + "</globals>";
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A compiled script file whose scripts all share one body that finishes.
std::vector<uint8_t> makeScripts(const std::vector<std::string>& names) {
  std::set<uint32_t> hashes;
  for (const std::string& name : names) hashes.insert(kz8_hash(name.c_str()));
  std::vector<uint8_t> file;
  file.push_back(static_cast<uint8_t>(hashes.size()));
  file.push_back(static_cast<uint8_t>(hashes.size() >> 8));
  uint32_t body = SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * static_cast<uint32_t>(hashes.size());
  for (uint32_t hash : hashes) {
    putU32(file, hash);
    putU32(file, body);
  }
  // The body: an empty name (its byte count), then the opcode and a spare word.
  for (uint16_t word : {uint16_t(0), uint16_t(SC_FINISH), uint16_t(0)}) {
    file.push_back(static_cast<uint8_t>(word));
    file.push_back(static_cast<uint8_t>(word >> 8));
  }
  return file;
}

std::vector<uint8_t> makePicture(uint32_t width, uint32_t height) {
  std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
  uLongf packedSize = compressBound(pixels.size());
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, pixels.data(), pixels.size());
  std::vector<uint8_t> file(TEXTURE_FILE_MAGIC, TEXTURE_FILE_MAGIC + 4);
  for (uint32_t field : {4u, width, height, static_cast<uint32_t>(pixels.size()), static_cast<uint32_t>(packedSize)})
    putU32(file, field);
  file.insert(file.end(), packed.begin(), packed.begin() + packedSize);
  return file;
}

}  // namespace

void initWorld() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  initSystem();
  g_screenEffects = new ScreenEffects();
  g_modeStack = new ModeStack();
  g_playStatistics = new PlayStatistics(systemTicks);
  g_resourceCaches = new ResourceCaches(1280, 720);
  g_sceneManager = new SceneManager();
  // No data is mounted yet to read the hints from: none are defined.
  g_hints = new Hints("<hints></hints>");
  // The rest of what a started engine keeps.
  s_services = new kz8test::ProcessServices();
}

const std::vector<uint8_t>& standInPicture() {
  static const std::vector<uint8_t> s_picture = makePicture(64, 32);
  return s_picture;
}

std::vector<std::string> namesBetween(const uint8_t* data, size_t size, const char* open, const char* close,
                                      size_t limit) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string opening(open), closing(close);
  std::vector<std::string> names;
  for (size_t at = text.find(opening); at != std::string::npos && names.size() < limit;
       at = text.find(opening, at + 1)) {
    size_t start = at + opening.size();
    size_t end = text.find(closing, start);
    if (end == std::string::npos) break;
    names.push_back(text.substr(start, end - start));
  }
  return names;
}

void startWorld(const std::vector<Resource>& extra, const std::vector<std::string>& extraGlobals,
                const std::vector<std::string>& scripts) {
  static std::string s_globals;
  s_globals = globalsText(extraGlobals);
  static std::vector<uint8_t> s_scripts;
  s_scripts = makeScripts(scripts);
  static const std::string s_locationScript = std::string("locations/") + FUZZ_LOCATION + "/compiled.kessa";
  static const std::string s_locationFunctions = s_locationScript + ".funct";
  std::vector<Resource> resources = {
      {"globals/globals.xml", reinterpret_cast<const uint8_t*>(s_globals.data()), s_globals.size()},
      {"globals/compiled.kessa", EMPTY_SCRIPT, sizeof(EMPTY_SCRIPT)},
      {"globals/compiled.kessa.funct", EMPTY_SCRIPT, sizeof(EMPTY_SCRIPT)},
      {s_locationScript.c_str(), s_scripts.data(), s_scripts.size()},
      {s_locationFunctions.c_str(), EMPTY_SCRIPT, sizeof(EMPTY_SCRIPT)},
  };
  resources.insert(resources.end(), extra.begin(), extra.end());
  mountResources(resources);
  // A rejected input may have left its game half made: the next one starts
  // from nothing, as a new game from the main menu does.
  delete g_game;
  g_game = nullptr;
  delete g_resourceCaches;
  g_resourceCaches = new ResourceCaches(1280, 720);
  kz8_reset_cue_events();
  g_game = new Game(g_system);
}

Location& enterFuzzLocation() {
  delete g_location;
  g_location = nullptr;
  g_location = new Location();
  g_location->load(FUZZ_LOCATION, true);
  return *g_location;
}

}  // namespace kz8fuzz
