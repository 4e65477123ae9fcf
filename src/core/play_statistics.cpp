/*
 * Sums play time from differences of an injected millisecond clock.
 */
#include "core/play_statistics.h"

PlayStatistics* g_playStatistics = nullptr;

PlayStatistics::PlayStatistics(PlayClock clock) : m_clock(clock), m_startTick(clock()) {}

void PlayStatistics::restartClock() { m_startTick = m_clock(); }

// Unsigned subtraction stays correct across a wrap of the 32-bit ticks.
void PlayStatistics::addPlayTime() { m_playTimeMs += static_cast<int>(m_clock() - m_startTick); }
