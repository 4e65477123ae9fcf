// The world's events' receiver (see world_events.h).
#include "world/world_events.h"

WorldEvents* g_worldEvents = nullptr;
