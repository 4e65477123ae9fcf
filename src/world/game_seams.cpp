// The game's seams into the layers above the world (see game_seams.h).
#include "world/game_seams.h"

namespace {

GameSeams s_seams;

}  // namespace

GameSeams& kz8_game_seams() { return s_seams; }

void kz8_reset_game_seams() { s_seams = GameSeams(); }
