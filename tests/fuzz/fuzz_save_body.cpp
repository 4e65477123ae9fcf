// Fuzzing target: a saved-game body (the XML a save file inflates to) restored
// as a slot is restored: the checks made before the running game is given up,
// then a fresh Game rebuilt from the body. First, the nesting walk that guards
// TinyXML's recursion must agree with the tree TinyXML builds from the body.
//
// The world is the smallest a restore needs, built once: globals, a globals
// script whose scripts do nothing (they include the fallbacks that make
// "tamsel" a player character), the achievements "first" and the percentage
// "count", the location "room" with two plain objects and the empty "attic",
// on the headless System with an audio manager without devices.
// The hints and both puzzles live for the process, as in the engine; the
// restore hands them the body's sections. Per input only the Game (with its
// location, carried items and achievements) and the pushed characters are made
// again, so an input costs a parse and at most a few small location loads.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/music_player.h"
#include "core/hash.h"
#include "core/play_statistics.h"
#include "core/xml.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "fuzz_support.h"
#include "graphics/resource_manager.h"
#include "saves/restore_check.h"
#include "support/services/process_services.h"
#include "script/script_format.h"
#include "system/system.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui_rules.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/pushed_megas.h"

namespace {

// Kept for the whole run, as a started engine keeps them.
kz8test::ProcessServices* s_services = nullptr;

// Music goes nowhere; the restore only starts and pauses it.
class SilentMusic : public MusicPlayer {
 public:
  bool init() override { return true; }
  bool play(const char*, float, bool, float) override { return m_playing = true; }
  bool stop(float) override { return !(m_playing = false); }
  bool update(float) override { return true; }
  void setVolume(float) override {}
  void setMasterVolume(float) override {}
  bool isPlaying() override { return m_playing; }
  void pause() override {}
  void resume() override {}

 private:
  bool m_playing = false;
};

void putU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A compiled script file whose scripts all end at once: "noop", and with
// players, the fallbacks of that player character's interactions.
std::vector<uint8_t> noopScript(bool players = false) {
  std::vector<std::string> names = {"noop"};
  if (players) {
    for (const std::string& fallback : kz8_ui_player_fallbacks("tamsel")) names.push_back(fallback);
  }
  std::vector<uint8_t> file;
  putU16(file, static_cast<uint32_t>(names.size()));
  const uint32_t code = SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * static_cast<uint32_t>(names.size());
  for (const std::string& name : names) {
    putU32(file, kz8_hash(name.c_str()));
    putU32(file, code);  // one shared body
  }
  putU16(file, 0);       // header length: the code follows at once
  putU16(file, SC_END);
  return file;
}

void mountWorld() {
  static const std::vector<uint8_t> s_script = noopScript();
  static const std::vector<uint8_t> s_globalsScript = noopScript(true);
  static const std::string s_achievements =
      "<achievements><achievement id=\"first\" type=\"public\" graphic=\"g\"/>"
      "<achievement id=\"count\" type=\"percent\" graphic=\"g\"/></achievements>";
  static const std::vector<uint8_t> s_functs = {0, 0};
  static const std::string s_names = "<functions></functions>";
  static const std::string s_globals =
      "<globals><global name=\"a\" value=\"0\"/><global name=\"b\" value=\"0\"/><global name=\"result\" "
      "value=\"0\"/><global name=\"tamsel_idle_counter\" value=\"0\"/></globals>";
  static const std::string s_room = "<location><object>obj0</object><object>obj1</object></location>";
  static const std::string s_attic = "<location></location>";
  static const std::string s_object = "<object-definition></object-definition>";
  auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
  kz8fuzz::mountResources({
      {"globals/globals.xml", bytes(s_globals), s_globals.size()},
      {"globals/compiled.kessa", s_globalsScript.data(), s_globalsScript.size()},
      {"globals/achievements.xml", bytes(s_achievements), s_achievements.size()},
      {"globals/compiled.kessa.funct", s_functs.data(), s_functs.size()},
      {"globals/compiled.kessa.funct.xml", bytes(s_names), s_names.size()},
      {"locations/room/room.xml", bytes(s_room), s_room.size()},
      {"locations/room/obj0.xml", bytes(s_object), s_object.size()},
      {"locations/room/obj1.xml", bytes(s_object), s_object.size()},
      {"locations/room/compiled.kessa", s_script.data(), s_script.size()},
      {"locations/room/compiled.kessa.funct", s_functs.data(), s_functs.size()},
      {"locations/room/compiled.kessa.funct.xml", bytes(s_names), s_names.size()},
      {"locations/attic/attic.xml", bytes(s_attic), s_attic.size()},
      {"locations/attic/compiled.kessa", s_script.data(), s_script.size()},
      {"locations/attic/compiled.kessa.funct", s_functs.data(), s_functs.size()},
      {"locations/attic/compiled.kessa.funct.xml", bytes(s_names), s_names.size()},
  });
}

uint32_t systemTicks() { return g_system->ticks(); }

// Before each input: no game, an empty list of pushed characters, puzzles
// that keep nothing of the input before (as a restore leaves them).
void resetWorld() {
  g_minigame_encryption->forget();
  g_minigame_cuneform->forget();
  delete g_game;
  g_game = nullptr;
  delete g_location;
  g_location = nullptr;
  delete g_pushedMegas;
  g_pushedMegas = new PushedMegaLocation();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  kz8fuzz::initSystem();
  mountWorld();
  g_playStatistics = new PlayStatistics(systemTicks);
  g_pushedMegas = new PushedMegaLocation();
  g_audioManager = new AudioManager(nullptr, new SilentMusic(), nullptr);
  // The owners a Game does not make: the hints (none defined) and the puzzles.
  g_hints = new Hints("<hints></hints>");
  g_minigame_encryption = new MinigameEncryption();
  g_minigame_cuneform = new MinigameCuneform();
  // A restored location evicts the last one's layer images.
  g_resourceCaches = new ResourceCaches(1280, 720);
  // The rest of what a started engine keeps.
  s_services = new kz8test::ProcessServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
  kz8fuzz::checkNestingWalk(body.c_str(), KZ8::MAX_XML_NESTING);
  return kz8fuzz::run([&] {
    resetWorld();
    if (!kz8_save_body_restorable(body)) return;
    g_game = new Game(g_system);
    restoreSaveGameXml(*g_game, body);
  });
}
