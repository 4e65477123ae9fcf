// The video library's thread (see theora_thread.h).
#include "video/theora_thread.h"

TheoraThread::TheoraThread() : m_running(false) {}

TheoraThread::~TheoraThread() {
  // A thread still running here would outlive the object it runs on.
  if (m_handle.joinable()) join();
}

void TheoraThread::start() {
  m_running = true;
  m_handle = std::thread([this] { run(); });
}

void TheoraThread::join() {
  m_running = false;
  if (m_handle.joinable()) m_handle.join();
}
