// The game's mode owners and New game hook (see game_owners.h).
#include "engine/game_owners.h"

#include "engine/engine.h"
#include "menus/main_menu.h"
#include "world/game.h"
#include "world/world_script_host.h"

namespace {

void gameUpdate(float dt) {
  if (g_game) g_game->update(dt);
}

void gameRender(float dt) {
  if (g_game) g_game->render(dt);
}

bool gameRenderMessage(float dt) { return g_game && g_game->renderMessage(dt); }

void deleteGame() {
  delete g_game;
  g_game = nullptr;
}

bool gameExists() { return g_game != nullptr; }

// A story-only New game for owners installed without the life cycle; start-up
// replaces it with the start that also knows the tutorial (tutorial_wiring.cpp).
void startNewGame(const char* location, bool tutorial) {
  if (tutorial) return;
  newGame(location, 0);
}

}  // namespace

void kz8_install_game_owners() {
  ModeOwners& owners = kz8_mode_owners();
  if (!owners.gameUpdate) owners.gameUpdate = gameUpdate;
  if (!owners.gameRender) owners.gameRender = gameRender;
  if (!owners.gameRenderMessage) owners.gameRenderMessage = gameRenderMessage;
  if (!owners.deleteGame) owners.deleteGame = deleteGame;
  if (!owners.gameExists) owners.gameExists = gameExists;
  MainMenuHooks& hooks = mainMenuHooks();
  if (!hooks.newGame) hooks.newGame = startNewGame;
  kz8_install_world_script_host();
}
