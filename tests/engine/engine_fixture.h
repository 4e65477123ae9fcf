// Drives the engine in-process: start-up on a chosen data folder and user folder
// with the headless System, a bounded number of frames on a clock the test
// controls, injected input, and fake owners of the game modes that record what
// the frame cycle asked of them.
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

// What the fake mode owners were asked, in order ("runMenu 1", "deleteGame", ...).
struct ModeLog {
  std::vector<std::string> calls;
  float lastGameDt = -1.0f;
  int menuUpdates = 0;          // calls of menuUpdate
  bool menuActive = false;      // answered by menuIsActive
  bool menuKeepsOpen = true;    // answered by menuUpdate
  bool movieKeepsPlaying = true;
  bool prologueShowing = true;
  bool gameExists = false;
  bool contains(const std::string& call) const;
};
ModeLog& modeLog();

// The engine's start on a demo data folder for a test, the one place every
// test that plays the demo starts it: the game's own mode owners and the main
// menu's hooks in place of what an earlier test of the process left, the
// developer tools off, the data and user folders, the platform the factory
// makes (null: the real SDL window), then kz8_init.
void startDemoEngine(const std::string& dataFolder, const std::string& userFolder, SystemFactory system);

// The open menu screen's button labelled with the text of key; null when none.
MenuButton* menuButton(const char* key);
// Presses that button through the platform's input: move, press, release, each
// followed by one call of frame. False when there is no such button.
bool clickMenuButton(const char* key, const std::function<void()>& frame);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // kz8_init on the data folder with the headless System (and fake mode owners).
  // The demo data (KZ8_DEMO_DATA) is the usual folder: start-up needs its fonts.
  void startEngine(const std::string& dataFolder);
  HeadlessSystem* system() const;
  // One frame, after moving the clock on by ms.
  void frame(uint32_t ms = 16);
  // Frames until the fader is black (at most limit frames).
  void framesUntilBlack(int limit = 100);
  std::vector<int> stack() const;  // modes[1..top]

  TempDir m_user;
  bool m_started = false;
};

// The engine on the demo data (KZ8_DEMO_DATA) with the game's own mode owners
// in place of the fakes (the menus and sound add theirs at start-up), at the
// start of the main menu. Skipped when the demo data is not built.
class DemoGameTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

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
