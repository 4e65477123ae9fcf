// The world the game and location tests run in: a small data folder of their
// own (script globals, a globals script, locations with their descriptions,
// object definitions and compiled scripts assembled from kasm by the data
// tool, pictures, frame lists and shadow maps), and the services a Game
// reaches (the headless System, settings in a temporary user folder, the
// fader, the mode stack, play statistics, the graphics caches), with the game
// seams empty and the world's script host. LocationDrawTest runs the same on
// a real window (Xvfb and Mesa) for tests that read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/services/process_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "system/gl_fixture.h"
#include "world_fixtures.h"

class Game;
class Location;

namespace kz8test {

// One frame of a page animation's frame list: the rectangle on the page and
// its offset from the drawing position.
struct PageFrame {
  int x = 0, y = 0, width = 0, height = 0;
  int xOffset = 0, yOffset = 0;
};


// The globals every fixture game defines ("result" and a few counters the
// scripts below use); tests add their own beside them.
constexpr const char* FIXTURE_GLOBALS = "result steps ticks terminated started current_player";
// The smallest script a fixture game runs: "noop", whose logic ends at once.
constexpr const char* NOOP = ".funct table\n.script \"noop\"\n.logic\n    end\n";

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
  // Pictures below the graphics folder of the render size ("graphics/1280x720/"
  // headless): an RTEX texture "<path>.tex" of rgba pixels (rows top first) or
  // of one colour; a layer is "location/<graphics location>/<layer>", an
  // object's animation "location/<graphics location>/animation/<name>".
  void addPicture(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
  void addPicture(const std::string& path, int width, int height, Colour colour);
  // The frame list "<path>.xml" of a page animation.
  void addFrameList(const std::string& path, const std::vector<PageFrame>& frames);
  // A ".sdw" shadow map "<path>.sdw" below the graphics folder: width x height
  // darkness bytes laid over the whole background.
  void addShadowMap(const std::string& path, int width, int height, const std::vector<uint8_t>& texels);
  // Packs and mounts the data folder, with the interface's hotspot rings (a
  // game's location change makes the interface), then makes the process's
  // services a test has not made itself (the hints read the data's, empty
  // unless a test writes its own). Call once, after the files are added.
  void mount();

  // A description of `count` objects "obj0".."objN" (each with a definition).
  std::string objects(const std::string& location, int count, int first = 0);

  // A Game as the main menu makes it (no location loaded yet).
  Game& startGame();
  // A new Location made g_location and loaded, as a location change does.
  Location& enter(const std::string& name, bool withAudioObjects = true);

  kz8test::HeadlessSystem& system() { return *m_system; }

  // Everything but the System, for a graphics cache of the render size.
  void setUpServices(int renderWidth, int renderHeight);

  std::string m_graphics;  // the graphics folder, "graphics/<w>x<h>/"
  kz8test::TempDir m_user;
  kz8test::TempDir m_scripts;  // kasm sources and assembler output
  kz8test::ArchiveData m_data;
  kz8test::HeadlessSystem* m_system = nullptr;
  std::unique_ptr<kz8test::ProcessServices> m_services;
};

// WorldTest on a real window of GL_TEST_WIDTH x GL_TEST_HEIGHT (logical, render
// and display size alike, world scale 1): pictures go to "graphics/320x180/".
// Skips without an X display.
class LocationDrawTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  Pixel pixel(int x, int y) const;  // y downwards from the top of the window
  std::vector<uint8_t> frame() const;  // the whole back buffer, bottom row first
  // Clears to transparent black and draws one frame of the location.
  void drawFrame(float dt = 0.0f);

  std::unique_ptr<System_SDL_GL> m_gl;
};

}  // namespace kz8test
