#include "core/play_statistics.h"

#include "system/system.h"

PlayStatistics* g_playStatistics = nullptr;

PlayStatistics::PlayStatistics() : m_startTick(g_system->ticks()) {}

void PlayStatistics::restartClock() { m_startTick = g_system->ticks(); }

void PlayStatistics::addPlayTime() { m_playTimeMs += static_cast<int>(g_system->ticks() - m_startTick); }
