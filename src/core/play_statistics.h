// Play time and a few counters for the game state. The event hooks are where a
// metrics back end would be told about notable events; here they record nothing.
// One instance, g_playStatistics. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The clock play time is measured on, in milliseconds (the platform's ticks;
// the life cycle passes it in, since the platform sits above this layer).
using PlayClock = uint32_t (*)();

class PlayStatistics {
 public:
  explicit PlayStatistics(PlayClock clock);  // starts the clock

  void restartClock();  // a new measuring period starts now
  void addPlayTime();   // adds the time since the period started

  // Hooks (no effect): kind 0 "reboot", 1 an achievement id, 2 "new game"/"tutorial".
  void logEvent(int kind, const char* text) {}
  void onLocationLeave() {}
  void onLocationEnter(const char* location) {}
  void onHintUsed() {}
  void onLocationLoaded() {}
  void onShutdown() {}

  uint32_t startTick() const { return m_startTick; }
  int playTimeMs() const { return m_playTimeMs; }

  int m_gameCompletePercent = 0;
  int m_hintsUsed = 0;
  int m_counter = 0;

 private:
  PlayClock m_clock;
  int m_playTimeMs = 0;
  uint32_t m_startTick = 0;  // System::ticks at the start of the period
  std::vector<std::string> m_list;
  std::string m_text;
};

extern PlayStatistics* g_playStatistics;
