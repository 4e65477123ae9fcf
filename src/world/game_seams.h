// The calls the world and the scenes make into parts that sit above them: the
// in-game interface, its speech settings and the puzzles' drawing. Each part
// has one table of function pointers that it fills when it exists; a null
// entry does nothing, a question answers false or 0. (The game itself, above
// them all, calls those parts directly.) Main thread only.
#pragma once

#include <cstdint>

class GameObject;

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

// The in-game interface (g_ui).
struct UiSeam {
  void (*requestAutosave)() = nullptr;
  void (*clearReopenInventory)() = nullptr;  // an inventory open before a change stays shut

  // The location's drawing and drops. liftDrag answers whether the interface
  // lift-drags the object in that slot, and fills in how.
  bool (*liftDrag)(int slot, LiftDrag* drag) = nullptr;
  void (*releaseLiftedObject)() = nullptr;  // lifted object none, the previous one remembered
  float (*tutorialTextBottom)() = nullptr;  // screen y below the tutorial text, 0 none
  void (*addTutorialLine)(const char* key) = nullptr;  // a line of the tutorial text (voiceover_wait)
  void (*render)() = nullptr;               // pointers, buttons, rings and labels over the location
};

// Speech lines. The speech code fills the drawing entry at start-up.
struct SpeechSeam {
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

// Both puzzles.
struct PuzzleSeam {
  void (*render)() = nullptr;  // the cipher, then the cuneform puzzle, each when active
};

struct GameSeams {
  UiSeam ui;
  SpeechSeam speech;
  SpeechUiSeam speechUi;
  PuzzleSeam puzzles;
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
