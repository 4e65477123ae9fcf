// The world's script host installer (see world_script_host.h).
#include "world/world_script_host.h"

void kz8_install_world_script_host() { kz8_set_script_host(nullptr); }
