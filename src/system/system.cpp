// The parts of the platform interface that need no back end: the global, the
// empty display before the first initialisation, and the base destructor.
#include "system/system.h"

System* g_system = nullptr;

const DisplayConfig System::s_noDisplay{0, 0, 0, 0, 0, 0, false, 0};

System::~System() = default;
