// The world the game and location tests run in: a small data folder of their
// own (script globals, a globals script, locations with their descriptions,
// object definitions and compiled scripts assembled from kasm by the data
// tool), and the services a Game reaches (the headless System, settings in a
// temporary user folder, the fader, the mode stack, play statistics, the
// graphics caches), with the game seams empty and the world's script host.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "world_fixtures.h"

class Game;
class Location;

namespace kz8test {


// The globals every fixture game defines ("result" and a few counters the
// scripts below use); tests add their own beside them.
constexpr const char* FIXTURE_GLOBALS = "result steps ticks terminated started current_player";

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // --- Data, written before mount() ---
  // "globals/globals.xml" with FIXTURE_GLOBALS and the extra names, all 0.
  void addGlobals(const std::string& extraNames = "");
  // "globals/compiled.kessa" (and its function lists) from kasm source.
  void addGlobalsScript(const std::string& kasm);
  // "globals/events.xml" with the given {name, id} events.
  void addEvents(const std::vector<std::pair<std::string, int>>& events);
  // A location: its description (the children of <location>) and script.
  void addLocation(const std::string& name, const std::string& elements, const std::string& kasm);
  // An object definition (the children of <object-definition>).
  void addObject(const std::string& location, const std::string& name, const std::string& elements = "");
  // Assembles kasm into path, path.funct and path.funct.xml.
  void addScript(const std::string& path, const std::string& kasm);
  void addFile(const std::string& path, const std::string& text) { m_data.add(path, text); }
  // Packs and mounts the data folder. Call once, after the files are added.
  void mount();

  // A description of `count` objects "obj0".."objN" (each with a definition).
  std::string objects(const std::string& location, int count, int first = 0);

  // A Game as the main menu makes it (no location loaded yet).
  Game& startGame();
  // A new Location made g_location and loaded, as a location change does.
  Location& enter(const std::string& name, bool withAudioObjects = true);

  kz8test::HeadlessSystem& system() { return *m_system; }

  kz8test::TempDir m_user;
  kz8test::TempDir m_scripts;  // kasm sources and assembler output
  kz8test::ArchiveData m_data;
  kz8test::HeadlessSystem* m_system = nullptr;
};

// Records the game seams' calls in order ("scenes.cancelAll", "ui.create",
// "playerHistory.addLocation a", ...). Install fills every entry.
struct SeamLog {
  std::vector<std::string> calls;
  int runners = 0;            // answered by scenes.runnerCount
  bool uiExists = false;      // answered by ui.exists; create and destroy keep it
  bool toolMode = false;      // answered by ui.inToolMode
  bool screenshot = false;    // answered (once) by ui.takeScreenshotRequest
  std::vector<float> sceneSteps;  // the step length of each scenes.update
  struct Text {
    std::string text;
    int x = 0, y = 0;
    Colour colour;
  };
  std::vector<Text> texts;    // speech.drawSpeechText

  void install();
  // The calls whose names begin with prefix, in order.
  std::vector<std::string> callsOf(const std::string& prefix) const;
  int count(const std::string& call) const;
};
SeamLog& seamLog();

}  // namespace kz8test
