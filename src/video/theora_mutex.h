// The video library's mutex: not recursive, locked and unlocked in pairs on one
// thread. The handle is made when the mutex is constructed, not on first lock,
// because a worker may lock it for the first time while the application's thread
// does too. ScopeLock unlocks on every way out of a block, exceptions included.
#pragma once

#include <mutex>

class TheoraMutex {
 public:
  TheoraMutex() = default;
  ~TheoraMutex() = default;
  TheoraMutex(const TheoraMutex&) = delete;
  TheoraMutex& operator=(const TheoraMutex&) = delete;

  void lock() { m_handle.lock(); }
  void unlock() { m_handle.unlock(); }

  class ScopeLock {
   public:
    explicit ScopeLock(TheoraMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
    ~ScopeLock() { m_mutex->unlock(); }
    ScopeLock(const ScopeLock&) = delete;
    ScopeLock& operator=(const ScopeLock&) = delete;

   private:
    TheoraMutex* m_mutex;
  };

 private:
  std::mutex m_handle;
};
