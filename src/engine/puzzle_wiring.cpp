// How the puzzle subsystem joins the life cycle (see wiring.h).
#include "engine/wiring.h"

void kz8_start_puzzles() {}
void kz8_stop_puzzles() {}
