// The video library's thread: start runs run() on a new operating-system
// thread; join clears the running flag and waits for the thread to end. run()
// polls isRunning(). Start and join are called only by the video manager on the
// application's thread.
#pragma once

#include <atomic>
#include <thread>

class TheoraThread {
 public:
  TheoraThread();
  virtual ~TheoraThread();
  TheoraThread(const TheoraThread&) = delete;
  TheoraThread& operator=(const TheoraThread&) = delete;

  void start();
  void join();
  // Clears the running flag without waiting, so several threads can wind down together.
  void requestStop() { m_running = false; }
  virtual void run() = 0;
  bool isRunning() const { return m_running; }

 protected:
  std::atomic<bool> m_running;  // read by the thread, written by the application's thread

 private:
  std::thread m_handle;
};
