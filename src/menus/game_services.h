// What the menus and the in-game interface ask of the running game, and the
// games they start, save and restore: the one way from this layer up to the
// engine, which owns the game. The engine implements it once and sets
// g_gameServices at start-up, before the menus are made; tests give a fake.
// Main thread only.
#pragma once

class GameServices {
 public:
  virtual ~GameServices() = default;

  // A game exists (started or restored, not yet ended).
  virtual bool gameExists() = 0;
  // The in-game interface exists and takes the player's input (no scene owns
  // the game): the menu offers saving only then.
  virtual bool interfaceTakesInput() = 0;
  // Makes the in-game interface again after a change of the settings it reads
  // when it is made; nothing without one.
  virtual void recreateInterface() = 0;
  // Starts a new game at the location and pushes MODE_START_GAME; a tutorial
  // game runs in tutorial mode, without autosaves.
  virtual void startGame(const char* location, bool tutorial) = 0;
  // Saves the running game into a slot of the current profile; false without
  // a game or when the save failed.
  virtual bool saveToSlot(int slot) = 0;
  // The running game into the autosave slot. Nobody looks at the answer: a
  // failed autosave keeps the previous one.
  virtual void autosave() = 0;
  // Restores a slot of the current profile (the autosave: restoreAutosave)
  // into a new game; false, with the running game kept, when it cannot be read.
  virtual bool restoreSlot(int slot) = 0;
  virtual bool restoreAutosave() = 0;
};

extern GameServices* g_gameServices;
