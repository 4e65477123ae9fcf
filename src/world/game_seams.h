// The calls the game and the location make into parts that sit above the world
// or are still to come: scene runners, the in-game interface, speech,
// inventories, achievements, hints, puzzles and the saved character
// positions. Each part has one table of function pointers that it fills when
// it exists; a null entry does nothing, a question answers false
// or 0. So until those parts arrive no scene runs and there is no interface.
// Main thread only.
#pragma once

#include <cstdint>

#include "system/system.h"

class GameObject;

// Scene runners.
struct SceneSeam {
  void (*cancelAll)() = nullptr;              // empties the runner list, releasing each runner
  void (*update)(float stepSeconds) = nullptr;  // steps every runner once
  int (*runnerCount)() = nullptr;
};

// An object the pointer drags (lift hotspots): the pointer and the point of the
// object it holds, in logical pixels, and the lift-snapped pointer.
struct LiftDrag {
  float pointerX = 0.0f;
  float pointerY = 0.0f;
  float offsetX = 0.0f;  // pointer minus the object's grip when the drag began
  float offsetY = 0.0f;
  float snapX = 0.0f;    // the pointer on the lift-snap grid
  float snapY = 0.0f;
};

// The in-game interface (g_ui), created and owned through the game.
struct UiSeam {
  bool (*exists)() = nullptr;
  void (*create)() = nullptr;
  void (*destroy)() = nullptr;
  void (*enable)() = nullptr;
  void (*requestAutosave)() = nullptr;
  void (*clearReopenInventory)() = nullptr;  // an inventory open before a change stays shut
  void (*refreshButtons)() = nullptr;
  bool (*inToolMode)() = nullptr;            // developer tool modes: no logic steps run
  void (*update)(float dt) = nullptr;
  bool (*takeScreenshotRequest)() = nullptr;  // true once per raised request, clearing it
  void (*resetCursorPosition)() = nullptr;

  // The location's drawing and drops. liftDrag answers whether the interface
  // lift-drags the object in that slot, and fills in how.
  bool (*liftDrag)(int slot, LiftDrag* drag) = nullptr;
  void (*releaseLiftedObject)() = nullptr;  // lifted object none, the previous one remembered
  float (*tutorialTextBottom)() = nullptr;  // screen y below the tutorial text, 0 none
  void (*addTutorialLine)(const char* key) = nullptr;  // a line of the tutorial text (voiceover_wait)
  void (*render)() = nullptr;               // pointers, buttons, rings and labels over the location
};

// Speech text. The speech code fills the drawing entries at start-up.
struct SpeechSeam {
  void (*drawSpeechText)(const char* text, int x, int y, Colour colour, int placement) = nullptr;
  // The speaker's current line at screen (x, y), placed by its speech kind: in
  // its speech box, or as plain text when the interface asks for plain text.
  void (*drawLine)(GameObject* speaker, float x, float y) = nullptr;
};

// What speech asks of the in-game interface; the interface fills these.
struct SpeechUiSeam {
  // Remembers the speaker whose line a click skips and arms the skip; ignored
  // while input is on.
  void (*setSpeakingObject)(const char* name) = nullptr;
  bool (*waitsForClick)() = nullptr;   // lines stay until clicked (no_speech_timeout)
  bool (*plainText)() = nullptr;       // classic speech: text without boxes
};

// The carried items (g_inventory) and the system menu (g_systemMenu).
struct InventorySeam {
  void (*create)() = nullptr;   // both, carried items first
  void (*update)(float dt) = nullptr;  // both, carried items first
  void (*destroy)() = nullptr;  // both
};

struct AchievementSeam {
  void (*create)() = nullptr;
  void (*destroy)() = nullptr;
};

struct HintSeam {
  void (*refresh)() = nullptr;
};

// Both puzzles: the cuneform puzzle's active flag cleared, then the cipher's.
struct PuzzleSeam {
  void (*deactivate)() = nullptr;
  void (*render)() = nullptr;  // the cipher, then the cuneform puzzle, each when active
};

// The saved character positions (g_pushedMegas).
struct PushedMegaSeam {
  void (*clearEntries)() = nullptr;                 // a new Game: the list empties, its location stays
  void (*restore)(const char* location) = nullptr;  // put back when they belong to location
};

struct GameSeams {
  SceneSeam scenes;
  UiSeam ui;
  SpeechSeam speech;
  SpeechUiSeam speechUi;
  InventorySeam inventory;
  AchievementSeam achievements;
  HintSeam hints;
  PuzzleSeam puzzles;
  PushedMegaSeam pushedMegas;
};

// The one table; never null.
GameSeams& kz8_game_seams();
// Back to all entries empty (tests).
void kz8_reset_game_seams();

// Calls an entry when it is set.
template <typename F, typename... Args>
inline void kz8_seam_call(F fn, Args... args) {
  if (fn) fn(args...);
}
template <typename F, typename... Args>
inline bool kz8_seam_ask(F fn, Args... args) {
  return fn && fn(args...);
}
