// How the movie subsystem joins the life cycle (see wiring.h).
#include "engine/wiring.h"

void kz8_start_movies() {}
void kz8_unload_movie() {}
