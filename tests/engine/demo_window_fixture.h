// The demo played in the engine's own process on the real SDL/OpenGL platform
// (Xvfb and Mesa in the test run, with a test's steps in its frame,
// engine/hooked_sdl_system.h): start-up on the demo data, windowed at the
// logical size (window pixels are menu
// coordinates) unless a test asks for the engine's default display, a new
// game at a location, frames on the real clock until the game reaches a
// state, mouse and key events injected into SDL's queue, menu buttons found
// by their labels, and the frame read back. Every test that plays the demo on
// a real window starts it here.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "support/test_support.h"

class MenuButton;

namespace kz8test {
namespace onscreen {

// A button event is of the left button unless told otherwise.
void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT);
void pushKey(SDL_Keycode key, Uint16 modifiers = 0);
void pushKeyRelease(SDL_Keycode key, Uint16 modifiers = 0);

// The engine's clock as the game sees it. On the run's fixed clock (the
// default of these tests) that is one fixed step a frame; on the real clock
// each frame's real time, capped as the engine caps a slow frame, so that
// limits and pauses counted on it stretch with a loaded machine as the game
// itself does. Either way a run that hangs still ends (every frame counts for
// something). tick() once a frame.
class PlayClock {
 public:
  PlayClock();
  uint32_t tick();  // milliseconds played so far

 private:
  uint32_t m_last;
  uint32_t m_played = 0;
};

// One frame, as every wait below runs it.
void frame();
void frames(int count);
// Frames until done answers true, at most limit of them: for a wait whose
// bound is a number of frames, not a time.
bool framesUntil(const std::function<bool()>& done, int limit);
// Frames on the real clock until done answers true (at most seconds of play).
bool runUntil(const std::function<bool()>& done, int seconds = 30);
// As runUntil, clicking through a movie (two presses on its skip button) and
// the speech lines (a left press in the interface's skip mode ends the line)
// on the way.
bool runSkippingLines(const std::function<bool()>& done, int seconds = 30);
// Frames for ms milliseconds of play.
void runFor(int ms);

// The first enabled button of the open menu screen whose label passes.
MenuButton* findButton(const std::function<bool(const std::string&)>& wanted);
// The enabled button labelled with the text of key.
MenuButton* keyButton(const char* key);
// Waits for the button and the end of any fade, then moves onto it, presses
// and releases, with a few frames after each.
bool click(const std::function<MenuButton*()>& find);
bool click(const char* key);
// Moves to the window point, presses and releases there.
void clickAt(int x, int y);

struct FreePixels {
  void operator()(uint8_t* p) const { free(p); }
};
// RGBA rows from the top, display size.
using Pixels = std::unique_ptr<uint8_t, FreePixels>;
// The back buffer as the caller has just drawn it.
Pixels readFrame();
// One frame of the game drawn without presenting it, read back.
Pixels drawGame();

}  // namespace onscreen

// The display the engine finds in its settings at start-up.
enum class DemoDisplay {
  // "fullscreen=0": a window of the logical size, 1280 x 720.
  WINDOWED,
  // No settings file: the engine's default, full screen on the display's size
  // (1920 x 1080 on the test run's Xvfb), drawn scaled from the logical size.
  START_UP_DEFAULT,
};

class DemoWindowTest : public ::testing::Test {
 protected:
  explicit DemoWindowTest(DemoDisplay display = DemoDisplay::WINDOWED) : m_display(display) {}

  // Skips without an X display or without the demo data; writes the settings
  // of the display into m_user.
  void SetUp() override;
  void TearDown() override;

  // Start-up on m_dataFolder and m_userFolder with m_run's clock, sound and
  // seed (kz8_init, its splash and preloads), before the first frame.
  void boot();
  // boot(), then frames until the main menu shows with its fade done. A new
  // process would open the menu's first page; in this one the page of an
  // earlier start is set again.
  void start();
  void stop();
  // A new game at the location as the main menu's New game starts it: the
  // game's start mode under the menu's fade down. debug goes to the global
  // "debug_start" (1: a developer start, which the hall's scripts take to skip
  // the story's opening). The location loads in the frames that follow, so
  // globals set before them hold from its first frame.
  static void newGameIn(const char* location, int debug);
  // The game shows, faded in.
  bool inGame() const;

  TempDir m_user;
  // The engine's data folder: the demo's, unless a test plays a copy of it
  // with data of its own.
  std::string m_dataFolder = KZ8_DEMO_DATA;
  // The engine's user folder: m_user's, unless a test that goes on from
  // another process's game names the one they share before start().
  std::string m_userFolder;
  // How the run goes: by default one fixed step a frame, the silent sound
  // back ends (what they play is in kz8_sound_record()) and seeded random
  // draws, so that frame N of a test is the same on every machine at any load;
  // and no frame drawn but those a check draws itself (drawGame, drawMenu) and
  // reads back. A test of the real clock or of OpenAL's output sets its own
  // before start().
  RunOptions m_run = repeatableRun();
  bool m_started = false;

  static RunOptions repeatableRun() {
    RunOptions options;
    options.fixedStepMs = FIXED_STEP_MS;
    options.silentSound = true;
    options.seeded = true;
    options.seed = 20261213;
    options.drawEveryFrame = false;
    return options;
  }

 private:
  DemoDisplay m_display;
};

}  // namespace kz8test
