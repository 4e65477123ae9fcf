// The world's part of the script host is only its installer: the interpreter
// asks the world directly (world/host_queries.h). The installer puts back the
// default host, whose questions (the interface's and the speech menu's) the
// interface's own host answers once it is installed. Main thread only.
#pragma once

#include "script/script_host.h"

// Makes the default host g_scriptHost.
void kz8_install_world_script_host();
