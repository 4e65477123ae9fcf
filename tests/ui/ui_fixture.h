// The world the in-game interface's tests run in: a Game in process on the
// headless System (1280 x 720, the world scaled by 2/3 as the demo is), the
// scene manager, the player history, an audio manager whose driver records
// what it plays, and the interface wired as the life cycle wires it. Each test
// writes its own globals, location description, object definitions and kasm
// scripts; the pictures (pointer sprites, HUD buttons, the hotspot ring, a
// wide background, the label font) and the interface sounds are built once per
// process with the data tool.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_driver_openal.h"
#include "support/fake_game_services.h"
#include "support/services/process_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "ui/ui.h"

class GameObject;

namespace kz8test {

constexpr const char* UI_LOCATION = "uitest";

// Interface sounds and their lengths in the fixture: a play tells its sound by
// its length.
struct PlayedSound {
  int channel = 0;
  float gain = 0.0f;
  std::string name;  // by its length; empty for another sound
};

class RecordingAudioDriver : public AudioDriver_OpenAL {
 public:
  bool play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int reserved, float gain,
            bool loop) override;
  std::vector<PlayedSound> played;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The platform: the headless System unless a test draws for real.
  virtual System* makePlatform();

  // --- Data, written before start ---
  // "globals/globals.xml": the engine's counters and the extra names, all 0.
  void addGlobals(const std::string& extraNames = "");
  // The globals script; without one, the fallbacks every test needs (each sets
  // the global "fallback" to a number: 1 action/look, 2 carry, 3 lift).
  void setGlobalsScript(const std::string& kasm);
  // The location "uitest": its description's children and its script.
  void setLocation(const std::string& elements, const std::string& kasm);
  // An object definition in "uitest" (the children of <object-definition>).
  void addObject(const std::string& name, const std::string& elements);
  // A polygon file "locations/uitest/<name>.xml" (world units).
  void addPolygon(const std::string& name, const std::vector<std::pair<int, int>>& points);
  void addFile(const std::string& path, const std::string& text);
  // "languages/english.txa" from KEY<TAB>TEXT lines; loaded at start.
  void setTexts(const std::string& tsv);

  // Packs the data, makes the game and enters "uitest" through a game update,
  // which makes the interface.
  void start();

  // --- Running ---
  // One frame: the clock moves by ms, the input is the platform's next frame,
  // then Game::update and Game::render as the game mode runs them.
  void frame(uint32_t ms = 16);
  void frames(int n, uint32_t ms = 16);
  void moveTo(int x, int y);
  // A press and, holdMs later (in 16 ms frames and one shorter frame), the
  // release; right for the right button.
  void click(int x, int y, uint32_t holdMs = 100, bool right = false);
  void press(int x, int y, bool right = false);
  void release(int x, int y, bool right = false);
  // The screen point of a world point with the fixture's transform and no scroll.
  static int sx(float worldX);
  static int sy(float worldY);

  UI& ui() { return *g_ui; }
  GameObject& object(const std::string& name);
  int slotOf(const std::string& name);
  int global(const char* name) const;
  // The names of the running scenes' top frames, "L:" or "G:" + name.
  std::vector<std::string> scenes() const;
  std::vector<PlayedSound> takeSounds();
  HeadlessSystem& system() { return *m_system; }

  TempDir m_user;
  TempDir m_data;
  System* m_platform = nullptr;          // owned; g_system
  HeadlessSystem* m_system = nullptr;    // the same, when headless
  RecordingAudioDriver* m_driver = nullptr;
  bool m_hasGlobals = false;
  bool m_hasGlobalsScript = false;
  bool m_started = false;
  // The process's other services, made in start() after the fixture's own
  // sound, so that its recording driver stays the one that plays.
  std::unique_ptr<ProcessServices> m_process;
  FakeGameServices m_services;  // the game's saves and menus; tests that count them bring their own
};

// The interface's sound names as the fixture builds them, with their lengths.
extern const std::vector<std::pair<std::string, double>> UI_FIXTURE_SOUNDS;

// Runs the data tool; a failure fails the test.
void mustRun(const std::vector<std::string>& args);

}  // namespace kz8test
