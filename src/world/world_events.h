// What the world and the scripts tell the layers above them, and ask of them:
// the in-game interface (input, the lifted object, the tutorial text, the
// pointer), the carried items and the speech menu, the speech lines' and the
// puzzles' drawing. The running game answers (g_worldEvents: set while a game
// exists, null otherwise). A location's init scripts run before the game makes
// its interface: without one, the events do nothing and the questions answer
// "no interface" (see InterfaceState). Main thread only.
#pragma once

#include <cstdint>

class GameObject;

// An object slot of the current location that names no object.
constexpr int32_t NO_OBJECT = 99999;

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

// What the interface shows at the moment of asking. Without an interface:
// exists false, mode 0 (play), input off, every object NO_OBJECT, the pointer
// at (0, 0), nothing to reopen and no tutorial text.
struct InterfaceState {
  bool exists = false;
  int32_t mode = 0;
  bool inputOn = false;
  int32_t hoveredObject = NO_OBJECT;
  int32_t clickedObject = NO_OBJECT;
  int32_t secondaryObject = NO_OBJECT;
  int32_t liftedObject = NO_OBJECT;
  bool liftDragging = false;      // a lift drag or its release is under way
  float pointerWorldX = 0.0f;     // the pointer in world units
  float pointerWorldY = 0.0f;
  bool reopenInventory = false;   // the carried inventory reopens when the scene ends
  float tutorialTextBottom = 0.0f;  // screen y below the tutorial text, 0 none
};

class WorldEvents {
 public:
  virtual ~WorldEvents() = default;

  // --- The interface ---
  virtual void inputOff() = 0;              // action "input off", a scene's start
  virtual void clearCameraDragPoint() = 0;  // an animation starts playing
  // Remembers the speaker whose line a click skips and arms the skip.
  virtual void speakerStarted(const char* name) = 0;
  virtual void sceneEnded() = 0;            // the interface gives input back
  virtual void autosaveRequested() = 0;
  virtual void cancelInventoryReopen() = 0;  // an inventory open before a change stays shut
  virtual void releaseLiftedObject() = 0;   // lifted object none, the previous one remembered
  virtual void dropLiftedObject() = 0;      // the lifted object moves to where the pointer left it
  virtual void addTutorialLine(const char* key) = 0;
  virtual void playerChanged() = 0;         // the inventory button shows the new player's items

  // --- Drawing over the location ---
  virtual void drawPuzzles() = 0;           // the cipher, then the cuneform puzzle, each when active
  virtual void drawInterface() = 0;         // pointers, buttons, rings and labels
  // The speaker's current line at screen (x, y), in its speech box or as plain
  // text when the interface asks for plain text.
  virtual void drawSpeechLine(GameObject* speaker, float x, float y) = 0;

  // --- The carried items (a location's "inventory" elements) ---
  virtual void carriedItemGiven(const char* owner, const char* item, int32_t type) = 0;
  virtual void carriedItemTaken(const char* owner, const char* item) = 0;
  virtual void clearSpeechMenus() = 0;

  // --- Questions ---
  virtual InterfaceState interfaceState() = 0;
  virtual bool speechWaitsForClick() = 0;   // lines stay until clicked (no_speech_timeout)
  // Whether the interface lift-drags the object in slot, and how (asked once
  // per drawn object).
  virtual bool liftDrag(int slot, LiftDrag* drag) = 0;
  // The lifted-object slot whatever the mode (NO_OBJECT without an interface),
  // with the pointer and the point it grips the object by.
  virtual int32_t liftedObject(LiftDrag* drag) = 0;

  // --- The speech menu and the carried items (the interpreter's conditions;
  // fatal while the game has no inventory) ---
  virtual bool isChosenSubject(const char* subject) = 0;
  virtual void setSubjectHandled() = 0;
  virtual bool subjectHandled() = 0;
  virtual bool isSelectedItem(const char* item) = 0;
  virtual bool playerHolds(const char* item) = 0;
  virtual void requireSubjects() = 0;  // fatal when the speech menu has no subject
  virtual bool hasSubjectsLeft() = 0;
  virtual bool hasLoopSubjectsLeft() = 0;
  virtual void runSpeechItemMissing() = 0;
  virtual void lowerSpeechMenuLevel() = 0;
  virtual bool speechMenuExited() = 0;
  virtual bool noSubjectMatched() = 0;
};

// The running game; null while no game exists.
extern WorldEvents* g_worldEvents;
