// What the benchmarks that run the demo share: where its data is, the engine's
// folders pointed at it and at a temporary user folder, and the one start of
// the engine on it (a window or a System of the benchmark's own), up to the
// main menu or a game standing in a location.
#pragma once

#include <string>

#include "engine/engine.h"

namespace kz8bench {

// The demo data beside the benchmark's build folder, unless KZ8_DEMO_DATA
// names one. Ends with "/".
std::string demoData();

// Points the engine's data folder at the demo and its user folder at a
// temporary one (made once, removed at exit). False, with the reason, when
// the demo's archive is missing or a display is needed and there is none.
bool useDemoFolders(const char* archive, bool needsDisplay, std::string* error);

// The user folder useDemoFolders made; ends with "/".
const std::string& userFolder();

// How a benchmark starts the engine on the demo.
struct DemoStart {
  // The platform kz8_init makes; null: the real SDL window (which needs a
  // display).
  SystemFactory system = nullptr;
  // Windowed ("fullscreen=0" in the settings) at width x height for the
  // display, logical and render size; 0: the engine's defaults (full screen,
  // 1280 x 720 drawn).
  int width = 0;
  int height = 0;
  // One frame of the waits below: kz8_cycle, or a cycle that also moves a
  // System's clock of the benchmark's own.
  void (*frame)() = kz8_cycle;
};

// The run options of a benchmark: the real clock without the frame pacing, so
// that a frame's time is the engine's own work and not the wait for the
// display's refresh.
RunOptions unpacedRun();

// useDemoFolders for the archive, the settings the start asks for, then
// kz8_init on the demo. Every benchmark that runs the demo starts it here.
bool startDemo(const DemoStart& how, const char* archive, std::string* error);
// Frames until the main menu shows (at most limit). False when it did not.
bool untilMainMenu(const DemoStart& how, int limit);
// A new game in the location, loaded by the game's first update without a
// frame: the location as a save or a drawing finds it. debug goes to the
// global "debug_start" (1 skips the story's opening).
bool loadLocation(const char* location, int debug, std::string* error);
// A new game in the location as the main menu's New game starts it (the
// menu's fade down), then frames until the game shows the location faded in
// with no scene running (at most limit frames).
bool playIntoLocation(const DemoStart& how, const char* location, int debug, int limit, std::string* error);
// The game shows the location, faded in, with no scene running.
bool settledIn(const char* location);

}  // namespace kz8bench
