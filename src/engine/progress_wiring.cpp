// How the progress subsystem joins the life cycle (see wiring.h).
#include "engine/wiring.h"

void kz8_start_progress() {}
void kz8_stop_progress() {}
