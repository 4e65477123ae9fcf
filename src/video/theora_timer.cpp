// A clip's clock (see theora_timer.h).
#include "video/theora_timer.h"

TheoraTimer::TheoraTimer() : m_time(0.0f), m_speed(1.0f), m_paused(false) {}

TheoraTimer::~TheoraTimer() {}

void TheoraTimer::update(float timeIncrease) {
  if (!m_paused) m_time = m_time + timeIncrease * m_speed;
}
