// The game state's share of the frame cycle: the mode owners through which
// the game, prologue, quit and end modes reach the running Game, the main
// menu's New game hook, and the world's script host. Installed once by the
// life cycle's start-up.
#pragma once

// Fills the game's empty mode-owner entries and the main menu's empty newGame
// hook (entries a test has set are kept), and installs the world's script host.
void kz8_install_game_owners();
