// The world the scene tests run in: a data folder of their own (globals, a
// globals script, locations with descriptions, object definitions and scripts
// assembled in process), the services a Game reaches (the headless System,
// settings in a temporary user folder, the fader, the mode stack, play
// statistics, the graphics caches), the scene manager with its seams and
// functions installed, and a log of what the manager tells the interface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/scene_manager.h"
#include "support/services/process_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"

class Game;
class GameObject;
class Location;

namespace kz8test {

// What reached the interface through the world's events.
struct NotifyLog {
  int sceneFinished = 0;
  int autosaves = 0;
  int disableUi = 0;
};
NotifyLog& notifyLog();

// Globals every scene fixture defines, all 0.
constexpr const char* SCENE_GLOBALS =
    "result scene_count tamsel_idle_counter zarin_idle_counter steps ticks a b c d e";

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // --- Data, written before mount() ---
  void addGlobals(const std::string& extraNames = "");
  void addGlobalsScript(const std::string& kasm);
  // A location: the children of <location>, and its script.
  void addLocation(const std::string& name, const std::string& elements, const std::string& kasm);
  // An object definition: the children of <object-definition>.
  void addObject(const std::string& location, const std::string& name, const std::string& elements = "");
  void addScript(const std::string& path, const std::string& kasm);
  // Packs and mounts the data (with empty hints unless a test wrote its own),
  // then makes the process's services the fixture has not made.
  void mount();

  // The usual world: globals, a globals script, and "yard" with the player
  // "tamsel" (a logic script counting $ticks) and the objects "pim" and "box",
  // whose definitions take the extra elements given; beside it "shed" with the
  // same script, "pim" and "box" but no player. Mounted, a Game made and "yard"
  // entered.
  void standardWorld(const std::string& yardScript, const std::string& globalsScript = "",
                     const std::string& pimElements = "");

  Game& startGame();
  // Hints (g_hints) whose current hint a refresh moves on from "H_A" (index 0)
  // to "H_B" (index 1) while $a is 1: $a is set to 1, and the current hint
  // is H_A again.
  void useHints();
  Location& enter(const std::string& name);

  // n logic steps of the location, as the game runs them.
  void step(int n = 1);
  // A scene of the location script (or of the globals script) started as the
  // interface starts one.
  void start(const char* name, bool global = false);
  GameObject& object(const char* name);
  SceneManager& scenes() { return *g_sceneManager; }
  int32_t global(const char* name);
  void setGlobal(const char* name, int32_t value);

  TempDir m_user;
  TempDir m_data;
  HeadlessSystem* m_system = nullptr;
  std::unique_ptr<ProcessServices> m_services;  // made with the data, after the fixture's own services
};

}  // namespace kz8test
