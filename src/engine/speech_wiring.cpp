// How the speech subsystem joins the life cycle (see wiring.h).
#include "engine/wiring.h"

void kz8_start_speech() {}
