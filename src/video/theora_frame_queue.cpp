// The frames of a clip (see theora_frame_queue.h).
#include "video/theora_frame_queue.h"

#include "video/theora_util.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

TheoraFrameQueue::TheoraFrameQueue(TheoraVideoClip* parent) : m_parent(parent) {}

TheoraFrameQueue::~TheoraFrameQueue() {
  for (TheoraVideoFrame* frame : m_queue) delete frame;
}

// Every frame, ready or in use, is deleted under the lock, so frame pointers handed out earlier no
// longer point at live frames.
void TheoraFrameQueue::setSize(int n) {
  TheoraMutex::ScopeLock guard(&m_mutex);
  for (TheoraVideoFrame* frame : m_queue) delete frame;
  m_queue.clear();
  for (int i = 0; i < n; i++) {
    TheoraVideoFrame* frame = new TheoraVideoFrame(m_parent);
    // When a buffer cannot be had, the i frames already made are kept. A request for 8 that fails
    // on the fifth frame leaves 4 frames and logs it.
    if (!frame->hasBuffer()) {
      delete frame;
      TheoraVideoManager::log("TheoraFrameQueue: unable to create " + str(n) + " frames, out of memory. Created " +
                              str(i) + " frames.");
      break;
    }
    m_queue.push_back(frame);
  }
}

int TheoraFrameQueue::getSize() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  return static_cast<int>(m_queue.size());
}

// This takes no lock: the caller holds the mutex, and TheoraMutex is not recursive.
int TheoraFrameQueue::_getReadyCount() {
  int n = 0;
  for (TheoraVideoFrame* frame : m_queue)
    if (frame->m_ready) n++;
  return n;
}

int TheoraFrameQueue::getReadyCount() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  return _getReadyCount();
}

int TheoraFrameQueue::getUsedCount() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  int n = 0;
  for (TheoraVideoFrame* frame : m_queue)
    if (frame->m_inUse) n++;
  return n;
}

bool TheoraFrameQueue::isFull() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  // An empty queue counts as full, since 0 ready equals 0 frames.
  return _getReadyCount() == static_cast<int>(m_queue.size());
}

TheoraVideoFrame* TheoraFrameQueue::requestEmptyFrame() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  for (TheoraVideoFrame* frame : m_queue) {
    if (!frame->m_inUse) {
      // Marking the frame in use and not ready keeps it from being shown or handed out again until
      // it is filled.
      frame->m_inUse = true;
      frame->m_ready = false;
      return frame;
    }
  }
  return nullptr;
}

TheoraVideoFrame* TheoraFrameQueue::_getFirstAvailableFrame() {
  // Only the front frame is checked. A ready frame behind an unready front waits, so frames are
  // shown in order.
  if (m_queue.empty() || !m_queue.front()->m_ready) return nullptr;
  return m_queue.front();
}

TheoraVideoFrame* TheoraFrameQueue::getFirstAvailableFrame() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  return _getFirstAvailableFrame();
}

void TheoraFrameQueue::_pop(int n) {
  // Frames are reused rather than freed: each front frame is cleared and moved to the back.
  // Popping stops on an empty queue, and an n larger than the size cycles through the frames
  // again.
  for (int i = 0; i < n && !m_queue.empty(); i++) {
    TheoraVideoFrame* first = m_queue.front();
    first->clear();
    m_queue.pop_front();
    m_queue.push_back(first);
  }
}

void TheoraFrameQueue::pop(int n) {
  TheoraMutex::ScopeLock guard(&m_mutex);
  _pop(n);
}

void TheoraFrameQueue::clear() {
  TheoraMutex::ScopeLock guard(&m_mutex);
  // Only the frames' state is reset. The count and the order stay as they were.
  for (TheoraVideoFrame* frame : m_queue) frame->clear();
}
