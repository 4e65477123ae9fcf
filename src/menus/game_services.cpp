// The game's services the menus and the interface call (see game_services.h).
#include "menus/game_services.h"

GameServices* g_gameServices = nullptr;
