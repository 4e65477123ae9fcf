// How the tutorial joins the life cycle: the main menu's New game hook, which
// starts a story game or, from "Play the tutorial", a game in tutorial mode
// (no autosaves, the tutorial text instead of voiceovers, Escape quits it),
// and the menu's question whether the data has a tutorial to start.
#include "engine/wiring.h"

#include "core/data_manager.h"
#include "engine/game.h"
#include "menus/main_menu.h"

namespace {

void startGame(const char* location, bool tutorial) {
  newGame(location, 0);
  if (!tutorial || !g_game) return;
  g_game->m_autosaveAllowed = false;
  g_game->m_tutorialMode = true;
  g_game->m_inTutorial = true;
}

bool tutorialAvailable() { return DataManager::fileExists(TUTORIAL_DESCRIPTION); }

}  // namespace

// At start-up, over any earlier story-only start.
void kz8_start_tutorial() {
  MainMenuHooks& hooks = mainMenuHooks();
  hooks.newGame = startGame;
  hooks.tutorialAvailable = tutorialAvailable;
}
