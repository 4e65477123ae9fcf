// The game's script host (see game_owners.h).
#include "engine/game_owners.h"

#include "world/world_script_host.h"

void kz8_install_game_owners() { kz8_install_world_script_host(); }
