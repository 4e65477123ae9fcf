// How the saves subsystem joins the life cycle (see wiring.h).
#include "engine/wiring.h"

void kz8_start_saves() {}
void kz8_stop_saves() {}
