// The saved-game tests' world (see saves_fixture.h).
#include "saves_fixture.h"

#include <cstdlib>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/play_statistics.h"
#include "core/safe_file.h"
#include "core/text_table.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "saves/save_file_manager.h"
#include "script/scene_manager.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/player_history.h"
#include "world/pushed_megas.h"

namespace kz8test {
namespace {

// A script source with one empty script named "noop": the default for assemble, and the script the
// restore test starts a scene with.
const char* const NOOP = ".funct table\n.script \"noop\"\n.logic\n    end\n";
// The globals script of a game whose player character is "tamsel": the
// fallbacks of its interactions.
const char* const GLOBALS_SCRIPT =
    ".funct table\n.script \"noop\"\n.logic\n    end\n"
    ".script \"default-interact-script-missing-tamsel\"\n.logic\n    end\n"
    ".script \"default-carry-fail-tamsel\"\n.logic\n    end\n"
    ".script \"default-lift-fail-tamsel\"\n.logic\n    end\n";
const char* const GLOBALS = "a b result tamsel_idle_counter zarin_idle_counter tamsel_phone";

// Writes the source under a numbered stem in work, runs the script tool on it and copies
// compiled.kessa and its .funct and .funct.xml files to stage + path, each with the same suffix.
// The static counter gives every call its own stem, so no run overwrites another's output. A
// failed ASSERT returns only from this function, so callers see it through HasFatalFailure.
void assemble(const TempDir& work, const std::string& stage, const std::string& path, const char* source = NOOP) {
  static int s_count = 0;
  const std::string stem = work.file("s" + std::to_string(++s_count));
  writeFile(stem + ".kasm", source);
  CommandResult result = runTool({"script", "-o", stem, stem + ".kasm"});
  ASSERT_EQ(result.status, 0) << result.output;
  for (const char* suffix : {"", ".funct", ".funct.xml"})
    writeFile(stage + path + suffix, readFile(stem + "/compiled.kessa" + suffix));
}

// Built once per process: the tool runs take longer than the tests.
const std::string& sharedData() {
  // The folder lives until the process ends, and s_built is set only at the end of the build, so
  // every later test reuses one archive.
  static TempDir s_dir;
  static bool s_built = false;
  if (s_built) return s_dir.path();
  const std::string stage = s_dir.file("stage/");
  // Every global starts at 0; the restore test's hints compare "a" against 0 and 5.
  std::string globals = "<globals>";
  for (std::string name : {"a", "b", "result", "tamsel_idle_counter", "zarin_idle_counter", "tamsel_phone"})
    globals += "<global name=\"" + name + "\" value=\"0\"/>";
  writeFile(stage + "globals/globals.xml", globals + "</globals>");
  writeFile(stage + "globals/achievements.xml",
            "<achievements><achievement id=\"first\" type=\"public\" graphic=\"g\"/>"
            "<achievement id=\"count\" type=\"percent\" graphic=\"g\"/></achievements>");
  // The globals script carries tamsel's fallback scripts, so a game whose active player is tamsel
  // can be restored.
  assemble(s_dir, stage, "globals/compiled.kessa", GLOBALS_SCRIPT);
  writeFile(stage + "globals/hints.xml", "<hints></hints>");  // the process's hints, none chosen
  // The room has two objects, each with a definition file; the attic has none.
  writeFile(stage + "locations/room/room.xml", "<location><object>obj0</object><object>obj1</object></location>");
  writeFile(stage + "locations/room/obj0.xml", "<object-definition></object-definition>");
  writeFile(stage + "locations/room/obj1.xml", "<object-definition></object-definition>");
  assemble(s_dir, stage, "locations/room/compiled.kessa");
  writeFile(stage + "locations/attic/attic.xml", "<location></location>");
  assemble(s_dir, stage, "locations/attic/compiled.kessa");
  // A restore makes the game's interface, which needs its rings.
  for (const auto& [path, bytes] : interfaceRingFiles("graphics/1280x720/")) writeFile(stage + path, bytes);
  // The staged tree is packed into general.kz8a in the folder's root, and that root becomes the
  // data folder in SetUp.
  packArchive(s_dir.file("general.kz8a"), stage);
  s_built = true;
  return s_dir.path();
}

// Reads the clock through g_system each time it is called, not when PlayStatistics is built.
uint32_t headlessTicks() { return g_system->ticks(); }

}  // namespace

// Keeps the arguments so a test can check the last track; the fourth argument is ignored, and
// every call succeeds.
bool RecordingMusicPlayer::play(const char* path, float volume, bool loop, float) {
  this->path = path;
  this->volume = volume;
  this->loop = loop;
  playing = true;
  paused = false;
  return true;
}

// Clears only the playing flag, so the path, volume and loop of the last play stay visible.
bool RecordingMusicPlayer::stop(float) {
  playing = false;
  return true;
}

// The shared data comes first, and its fatal failures stop SetUp here. The folders are set before
// DataManager::init, and the ticks start at 10000.
void SavesTest::SetUp() {
  const std::string& data = sharedData();
  ASSERT_FALSE(HasFatalFailure());
  m_system = new HeadlessSystem();
  m_system->install();
  m_system->setTicks(10000);
  setUserDataFolder(m_user.path());
  setDataFolder(data);
  DataManager::init();
  g_configManager = new ConfigManager();
  g_playStatistics = new PlayStatistics(headlessTicks);
  g_resourceCaches = new ResourceCaches(1280, 720);
  g_pushedMegas = new PushedMegaLocation();
  m_music = new RecordingMusicPlayer();
  g_audioManager = new AudioManager(nullptr, m_music, nullptr);
  m_process = std::make_unique<ProcessServices>();
}

// The save manager, game and location go before the process services. The file writer is reset so
// a fault one test installs never reaches the next.
void SavesTest::TearDown() {
  delete g_saveFileManager;
  g_saveFileManager = nullptr;
  delete g_game;
  g_game = nullptr;
  delete g_location;
  g_location = nullptr;
  m_process.reset();
  // What single tests make of the services the engine keeps for the process.
  delete g_playerHistory;
  g_playerHistory = nullptr;
  delete g_sceneManager;
  g_sceneManager = nullptr;
  delete g_minigame_encryption;
  g_minigame_encryption = nullptr;
  delete g_minigame_cuneform;
  g_minigame_cuneform = nullptr;
  delete g_hints;
  g_hints = nullptr;
  delete g_audioManager;
  g_audioManager = nullptr;
  delete g_pushedMegas;
  g_pushedMegas = nullptr;
  delete g_playStatistics;
  g_playStatistics = nullptr;
  delete g_resourceCaches;
  g_resourceCaches = nullptr;
  delete g_configManager;
  g_configManager = nullptr;
  kz8_reset_safe_file_ops();
  DataManager::shutdown();
  setDataFolder("./");
  setUserDataFolder("./");
  delete m_system;
  m_system = nullptr;
}

// g_location is cleared before the new Location is built, so it never points to the deleted one
// while the new one loads.
Game& SavesTest::startGame(const char* location) {
  delete g_game;
  g_game = new Game(g_system);
  delete g_location;
  g_location = nullptr;
  g_location = new Location();
  g_location->load(location, false);
  g_game->m_locationName = location;
  return *g_game;
}

// A new manager scans the user folder again, which the tests use as a restart.
void SavesTest::makeManager() {
  delete g_saveFileManager;
  g_saveFileManager = new SaveFileManager();
}

// Profile 0's file for the slot, as in TL3Save_0.001 for slot 1.
std::string SavesTest::slotPath(int slot) const { return m_user.file(kz8_format(SAVE_FILE_NAME_FORMAT, 0, slot)); }

}  // namespace kz8test
