// The game's share of start-up: the world's script host, installed once by
// the life cycle's start-up before the interface's replaces it.
#pragma once

void kz8_install_game_owners();
