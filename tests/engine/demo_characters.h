// The characters of the running game's location, for the tests that watch
// them walk and speak.
#pragma once

#include "world/location.h"
#include "world/mega.h"

namespace kz8test {

// The location's character of that name; null without a location.
inline Mega* character(const char* name) {
  return g_location ? static_cast<Mega*>(g_location->findObject(name)) : nullptr;
}

// At rest: one action in its queue, and that the current one.
inline bool resting(const Mega& mega) { return mega.m_currentAction == 0 && mega.m_actionCount == 1; }

}  // namespace kz8test
