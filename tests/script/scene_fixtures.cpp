/*
 * Builds a throwaway game world for the scene tests and tears it down after each one. SetUp
 * installs the headless system and the global services in order. TearDown deletes them in about
 * the reverse order and sets each global back to null. The data helpers write XML and assembled
 * scripts under m_data's stage folder. mount packs that folder into an archive and points the data
 * folder at it, and standardWorld chains the helpers through mount, startGame and enter.
 * NotifyEvents counts scene ends, autosaves and input-off calls into s_log, which notifyLog
 * exposes, while step and start drive the current location and the global scene manager.
 */
#include "scene_fixtures.h"

#include <memory>
#include <sstream>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/script_functions.h"
#include "script_test_support.h"
#include "world/game_object.h"
#include "world/hints.h"
#include "world/location.h"
#include "support/fake_world_events.h"
#include "support/services/process_services.h"

namespace kz8test {

namespace {

// Holds the counts for the current test only: SetUp resets it, and notifyLog hands out a reference
// so tests can read or clear it.
NotifyLog s_log;

// The interface: counts in s_log what the scenes tell it.
class NotifyEvents : public FakeWorldEvents {
 public:
  void sceneEnded() override { ++s_log.sceneFinished; }
  void autosaveRequested() override { ++s_log.autosaves; }
  void inputOff() override { ++s_log.disableUi; }
};
// Made fresh in each SetUp, installed by startGame after the Game is made, and released in
// TearDown.
std::unique_ptr<NotifyEvents> s_events;

// A plain function that gives PlayStatistics its clock from the headless system.
uint32_t headlessTicks() { return g_system->ticks(); }

// The player's logic: each logic step increments $ticks once and quits, and the next step resumes
// at the goto, which loops back to the increment.
const char* const TAMSEL_LOGIC = R"(
.script "tamsel-logic"
.logic
top:
    inc $ticks
    quit
    goto @top
)";

// Put ahead of every globals script that standardWorld writes.
const char* const NOOP_GLOBALS = ".script \"noop\"\n.logic\n    end\n";

}  // namespace

NotifyLog& notifyLog() { return s_log; }

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void SceneTest::SetUp() {
  m_system = new HeadlessSystem();
  m_system->install();
  setUserDataFolder(m_user.path());
  g_configManager = new ConfigManager();
  g_screenEffects = new ScreenEffects();
  g_modeStack = new ModeStack();
  g_playStatistics = new PlayStatistics(headlessTicks);
  // 1280x720 is the size whose ring graphics mount writes from graphics/1280x720/.
  g_resourceCaches = new ResourceCaches(1280, 720);
  kz8_set_logic_accumulator(0.0f);

  g_sceneManager = new SceneManager();
  kz8_install_scene_functions();
  s_log = NotifyLog();
  s_events = std::make_unique<NotifyEvents>();
  // Empty hints, so the packed data has a hints file unless a test writes its own over it before
  // mount.
  writeFile(m_data.file("stage/globals/hints.xml"), "<hints></hints>");
}

void SceneTest::TearDown() {
  // The world goes first, then the services in about the reverse of their creation in SetUp, each
  // global set back to null.
  delete g_game;
  g_game = nullptr;
  delete g_location;
  g_location = nullptr;
  m_services.reset();
  delete g_sceneManager;
  g_sceneManager = nullptr;
  delete g_hints;
  g_hints = nullptr;
  // Clears every effect a test may have set, walking the function table up to its first row
  // without a handler.
  for (int row = 0; g_scriptFunctions[row].handler; row++) kz8_set_script_effect(g_scriptFunctions[row].name, nullptr);
  s_events.reset();
  delete g_resourceCaches;
  g_resourceCaches = nullptr;
  delete g_playStatistics;
  g_playStatistics = nullptr;
  delete g_modeStack;
  g_modeStack = nullptr;
  delete g_screenEffects;
  g_screenEffects = nullptr;
  delete g_configManager;
  g_configManager = nullptr;
  delete m_system;
  m_system = nullptr;
  DataManager::shutdown();
  setDataFolder("./");
}

// ---------------------------------------------------------------------------
// Data
// ---------------------------------------------------------------------------

void SceneTest::addGlobals(const std::string& extraNames) {
  // SCENE_GLOBALS and the extra names, split on whitespace; each becomes a global of value 0, so
  // addGlobals("x") adds x after e.
  std::istringstream names(std::string(SCENE_GLOBALS) + " " + extraNames);
  std::string xml = "<globals>";
  for (std::string name; names >> name;) xml += "<global name=\"" + name + "\" value=\"0\"/>";
  writeFile(m_data.file("stage/globals/globals.xml"), xml + "</globals>");
}

void SceneTest::addGlobalsScript(const std::string& kasm) { addScript("globals/compiled.kessa", kasm); }

void SceneTest::addLocation(const std::string& name, const std::string& elements, const std::string& kasm) {
  writeFile(m_data.file("stage/locations/" + name + "/" + name + ".xml"), "<location>" + elements + "</location>");
  addScript("locations/" + name + "/compiled.kessa", kasm);
}

void SceneTest::addObject(const std::string& location, const std::string& name, const std::string& elements) {
  writeFile(m_data.file("stage/locations/" + location + "/" + name + ".xml"),
            "<object-definition>" + elements + "</object-definition>");
}

void SceneTest::addScript(const std::string& path, const std::string& kasm) {
  // ASSERT_TRUE here only returns from addScript, so a failed assembly marks the test failed while
  // the caller goes on.
  KasmResult result = assemble(".funct table\n" + kasm);
  ASSERT_TRUE(result.ok) << result.diagnostics;
  // Three files per script sit side by side under stage/: the compiled file, its function list,
  // and that list's XML.
  writeFile(m_data.file("stage/" + path), result.kessa);
  writeFile(m_data.file("stage/" + path + ".funct"), result.funct);
  writeFile(m_data.file("stage/" + path + ".funct.xml"), result.functXml);
}

void SceneTest::mount() {
  // A game's first location change makes the interface, which needs its rings.
  for (const auto& [path, bytes] : interfaceRingFiles("graphics/1280x720/")) writeFile(m_data.file("stage/" + path), bytes);
  packArchive(m_data.file("general.kz8a"), m_data.file("stage"));
  setDataFolder(m_data.path());
  DataManager::init();
  // Only the first mount makes the services; later mounts in the same test keep them.
  if (!m_services) m_services = std::make_unique<ProcessServices>();
}

void SceneTest::standardWorld(const std::string& yardScript, const std::string& globalsScript,
                              const std::string& pimElements) {
  addGlobals();
  addGlobalsScript(std::string(NOOP_GLOBALS) + globalsScript);
  addLocation("yard",
              "<active-player-name>tamsel</active-player-name>"
              "<object>tamsel</object><object>pim</object><object>box</object>",
              std::string(TAMSEL_LOGIC) + yardScript);
  addObject("yard", "tamsel", "<logic-script>tamsel-logic</logic-script>");
  addObject("yard", "pim", pimElements);
  addObject("yard", "box");
  // The same scripts in a location without a player.
  addLocation("shed", "<object>pim</object><object>box</object>", std::string(TAMSEL_LOGIC) + yardScript);
  addObject("shed", "pim");
  addObject("shed", "box");
  mount();
  startGame();
  enter("yard");
}

void SceneTest::useHints() {
  // Replaced only while the hints are empty: H_A holds while $a is 0 and H_B while $a is 1,
  // starting at H_A.
  if (g_hints->hints().empty()) {  // the data's, which have none
    delete g_hints;
    g_hints = new Hints("<hints><hint id=\"H_A\"><equals global=\"a\" value=\"0\"/></hint><hint id=\"H_B\"><equals global=\"a\" value=\"1\"/></hint></hints>");
    g_hints->setStartHint("H_A");
  }
  // A refresh with $a at 0 puts the current hint at H_A; setting $a to 1 afterwards makes the next
  // refresh move on to H_B.
  setGlobal("a", 0);
  g_hints->refresh();
  setGlobal("a", 1);
}

Game& SceneTest::startGame() {
  delete g_game;
  g_game = new Game(g_system);
  s_events->install();  // over the game
  return *g_game;
}

Location& SceneTest::enter(const std::string& name) {
  delete g_location;
  // Nulled before the new Location is made, so g_location does not name the deleted one while the
  // constructor runs.
  g_location = nullptr;
  g_location = new Location();
  g_location->load(name.c_str(), true);
  return *g_location;
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------

void SceneTest::step(int n) {
  for (int i = 0; i < n; ++i) {
    g_location->update(LOGIC_STEP_SECONDS);
    // The game's logic frame count advances with each step, as it does when the game runs one;
    // without a game, only the location steps.
    if (g_game) ++g_game->m_logicFrames;
  }
}

void SceneTest::start(const char* name, bool global) {
  ScriptEngine* engine = global ? static_cast<ScriptEngine*>(g_game->globalsScript()) : g_location->scriptEngine();
  // Fails the test, naming the scene, when the scene manager refuses the script context.
  ASSERT_TRUE(scenes().addScene(engine->getScript(name), global)) << name;
}

GameObject& SceneTest::object(const char* name) {
  GameObject* object = g_location->findObject(name);
  EXPECT_NE(object, nullptr) << name;
  return *object;
}

int32_t SceneTest::global(const char* name) { return g_globalVars->getGVar(name); }

void SceneTest::setGlobal(const char* name, int32_t value) { g_globalVars->setGVar(name, value); }

}  // namespace kz8test
