// The run's clock (see run_clock.h).
#include "core/run_clock.h"

#include "core/os.h"

RunClock g_runClock;

void RunClock::start(uint32_t stepMs, bool paced) {
  m_stepMs = stepMs;
  m_paced = paced;
  m_frame = 0;
  m_fixedMs = 0;
  m_realStartMs = kz8_os_ticks_ms();
}

uint32_t RunClock::nowMs() const { return fixed() ? m_fixedMs : kz8_os_ticks_ms() - m_realStartMs; }

void RunClock::beginFrame() {
  ++m_frame;
  m_fixedMs += m_stepMs;
}

void RunClock::wait(uint32_t ms) {
  // Returning on the real clock also keeps the division below from a zero step.
  if (!fixed() || ms == 0) return;
  // Rounds up to whole steps: step 16 and a 20 ms wait give (20 + 15) / 16 = 2 steps, so 32 ms.
  m_fixedMs += (ms + m_stepMs - 1) / m_stepMs * m_stepMs;
}
