// The engine's game services (see game_owner.h).
#include "engine/game_owner.h"

#include "engine/game.h"
#include "engine/save_body.h"
#include "ui/ui.h"

bool GameOwner::gameExists() { return g_game != nullptr; }

bool GameOwner::interfaceTakesInput() { return g_ui && g_ui->m_inputOn; }

// A scene may be running: the new interface keeps input off if it was, and
// the clicked object the scene may still ask for.
void GameOwner::recreateInterface() {
  if (!g_ui) return;
  bool inputOn = g_ui->m_inputOn;
  int32_t clicked = g_ui->m_clickedObject;
  delete g_ui;
  g_ui = new UI();
  g_ui->continueFrom(inputOn, clicked);
}

// A tutorial game has no autosaves, writes the tutorial's text instead of the
// voiceovers, and Escape quits it.
void GameOwner::startGame(const char* location, bool tutorial) {
  newGame(location, 0);
  if (!tutorial || !g_game) return;
  g_game->m_autosaveAllowed = false;
  g_game->m_tutorialMode = true;
  g_game->m_inTutorial = true;
}

bool GameOwner::saveToSlot(int slot) { return kz8_save_game(slot); }

void GameOwner::autosave() { kz8_autosave(); }

bool GameOwner::restoreSlot(int slot) { return restoreGame(slot); }

bool GameOwner::restoreAutosave() { return restoreAutoSave(); }
