// A clip's clock (see theora_timer.h).
#include "video/theora_timer.h"

TheoraTimer::TheoraTimer() : m_time(0.0f), m_speed(1.0f), m_paused(false) {}

TheoraTimer::~TheoraTimer() {}

void TheoraTimer::update(float timeIncrease) {
  // A worker's seek between the read and the write would be overwritten by the
  // time from before it.
  TheoraMutex::ScopeLock guard(&m_stepMutex);
  if (!m_paused) m_time = m_time + timeIncrease * m_speed;
}

void TheoraTimer::seek(float time) {
  TheoraMutex::ScopeLock guard(&m_stepMutex);
  m_time = time;
}
