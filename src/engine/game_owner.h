// The engine's answer to the menus and the interface (menus/game_services.h):
// it starts, saves and restores the game it owns (g_game) and makes its
// interface again. One object for the process, given to g_gameServices by
// kz8_init before the menus exist. Main thread only.
#pragma once

#include "menus/game_services.h"

class GameOwner : public GameServices {
 public:
  bool gameExists() override;
  bool interfaceTakesInput() override;
  void recreateInterface() override;
  void startGame(const char* location, bool tutorial) override;
  bool saveToSlot(int slot) override;
  void autosave() override;
  bool restoreSlot(int slot) override;
  bool restoreAutosave() override;
};
