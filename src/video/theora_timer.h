// A clip's clock: time in seconds that advances by dt × speed on each update
// unless paused. Every clip has one of these as its default clock; a clip with
// sound uses its audio interface's clock instead. The application's thread
// advances it while workers read it, so its state is atomic; a worker also seeks
// it, so an update and a seek are each one locked step.
#pragma once

#include <atomic>

#include "video/theora_mutex.h"

class TheoraTimer {
 public:
  TheoraTimer();
  virtual ~TheoraTimer();

  virtual float getTime() { return m_time; }
  virtual void update(float timeIncrease);
  virtual void pause() { m_paused = true; }
  virtual void play() { m_paused = false; }
  virtual bool isPaused() { return m_paused; }
  virtual void stop() {}  // kept for clocks that have something to stop
  virtual void setSpeed(float speed) { m_speed = speed; }
  virtual float getSpeed() { return m_speed; }
  virtual void seek(float time);

 protected:
  std::atomic<float> m_time;   // seconds
  std::atomic<float> m_speed;  // 1 = real time
  std::atomic<bool> m_paused;

 private:
  TheoraMutex m_stepMutex;  // an update's read and write of m_time against a seek
};
