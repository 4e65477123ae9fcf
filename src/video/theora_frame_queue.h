// The frames of one clip, in the order they are shown: the front frame is the
// next to show, an emptied frame moves to the back. Every operation takes the
// queue's mutex; the ones with a leading underscore expect the caller to hold it
// (lock/unlock). Workers take empty frames and fill them; the application's
// thread takes ready frames from the front.
#pragma once

#include <list>

#include "video/theora_mutex.h"

class TheoraVideoClip;
class TheoraVideoFrame;

class TheoraFrameQueue {
 public:
  explicit TheoraFrameQueue(TheoraVideoClip* parent);
  ~TheoraFrameQueue();

  // Replaces every frame by n new ones; stops early when a buffer cannot be had.
  void setSize(int n);
  int getSize();
  int getReadyCount();
  int getUsedCount();
  bool isFull();  // every frame ready
  // The first frame that is not in use, now in use and not ready; null when none.
  TheoraVideoFrame* requestEmptyFrame();
  // The front frame when it is ready, else null.
  TheoraVideoFrame* getFirstAvailableFrame();
  // Clears the front frame and moves it to the back.
  void pop(int n = 1);
  void clear();  // every frame not ready and not in use

  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  TheoraVideoFrame* _getFirstAvailableFrame();
  int _getReadyCount();
  void _pop(int n);
  std::list<TheoraVideoFrame*>& _getFrameQueue() { return m_queue; }

 private:
  std::list<TheoraVideoFrame*> m_queue;  // owned
  TheoraVideoClip* m_parent;
  TheoraMutex m_mutex;
};
