// The run's clock: the number of the frame the engine is in (the frame cycle
// counts them from the start of a run) and the time of the run, which is
// either the operating system's clock or a clock that moves one fixed step a
// frame. On the fixed clock frame N of a run is the same moment of the game on
// any machine at any load: the platform's ticks, the silent sound back ends and
// the sound record all read this clock. The engine starts it in kz8_init and
// moves it at the start of each frame. Main thread only.
#pragma once

#include <cstdint>

class RunClock {
 public:
  // A new run: frame 0 at time 0. stepMs 0 keeps the real clock; paced, the
  // real clock's frames keep to the display's refresh (the platform waits out
  // a frame that ends early).
  void start(uint32_t stepMs, bool paced = true);
  bool fixed() const { return m_stepMs != 0; }
  bool pacesFrames() const { return !fixed() && m_paced; }
  uint32_t stepMs() const { return m_stepMs; }
  // The frame being run: 0 during start-up, then 1, 2, ... one per frame cycle.
  uint64_t frame() const { return m_frame; }
  // Milliseconds since the run started, on the fixed clock or the real one.
  uint32_t nowMs() const;
  // A new frame: the frame number goes up by one and the fixed clock by a step.
  void beginFrame();
  // A wait (the splash screen's): the fixed clock moves on at once, by whole
  // steps, since it shows no time between two of them; the real clock is
  // left to pass by itself.
  void wait(uint32_t ms);

 private:
  uint32_t m_stepMs = 0;
  bool m_paced = true;
  uint64_t m_frame = 0;
  uint32_t m_fixedMs = 0;      // the fixed clock's time
  uint32_t m_realStartMs = 0;  // kz8_os_ticks_ms() at the start of a run on the real clock
};

extern RunClock g_runClock;
