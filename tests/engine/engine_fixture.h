// Drives the engine in-process: start-up on a chosen data folder and user folder
// with the headless System, a bounded number of frames on a clock the test
// controls, and injected input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/engine.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"

class MenuButton;

namespace kz8test {

// Modes of the mode stack, bottom first (as EngineTest::stack() answers).
using Modes = std::vector<int>;

// The engine's start on a demo data folder for a test, the one place every
// test that plays the demo starts it: the developer tools off, the data and
// user folders, the platform the factory makes (null: the real SDL window),
// then kz8_init.
void startDemoEngine(const std::string& dataFolder, const std::string& userFolder, SystemFactory system);

// The open menu screen's button labelled with the text of key; null when none.
MenuButton* menuButton(const char* key);
// A click at a point through the headless platform's input: move, press,
// release, each followed by one call of frame.
void clickThroughFrames(int x, int y, const std::function<void()>& frame);
// Clicks that button so. False when there is no such button.
bool clickMenuButton(const char* key, const std::function<void()>& frame);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // kz8_init on the data folder with the headless System.
  // The demo data (KZ8_DEMO_DATA) is the usual folder: start-up needs its fonts.
  void startEngine(const std::string& dataFolder);
  HeadlessSystem* system() const;
  // One frame, after moving the clock on by ms.
  void frame(uint32_t ms = 16);
  // Frames until the fader is black (at most limit frames).
  void framesUntilBlack(int limit = 100);
  std::vector<int> stack() const;  // modes[1..top]
  // A developer start at the location (its opening skipped), faded as the
  // menu's button fades it, until the game's mode is on top with the location
  // loaded.
  void startGameIn(const char* location);
  // The seconds of logic the game ran in one frame of ms: its logic steps and
  // what its step accumulator gained. The game's mode on top, its location
  // loaded.
  float gameSecondsOfFrame(uint32_t ms);

  TempDir m_user;
  bool m_started = false;
};

// The engine on the demo data (KZ8_DEMO_DATA), at the start of the main menu.
// Skipped when the demo data is not built.
class DemoGameTest : public EngineTest {
 protected:
  void SetUp() override;

  // One frame of the start-up below; a fixture that notes what each frame
  // shows steps through its own.
  virtual void advance(uint32_t ms) { frame(ms); }
  // The main menu's first frame (of firstMs), then the frames of its fade.
  void waitForMainMenu(uint32_t firstMs);
  // waitForMainMenu, then New game and the button of choice (as
  // "main_menu_straight_to_game"), each frame 16 ms. False when a button is
  // missing.
  bool newGameFromMainMenu(const char* choice, uint32_t firstMs);
};

}  // namespace kz8test
