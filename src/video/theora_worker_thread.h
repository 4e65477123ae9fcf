// A decoding thread of the video manager: asks the manager for a clip, carries out
// its pending seek and decodes one frame while holding the clip's thread-access
// mutex, lets go of it and asks again.
#pragma once

#include "video/theora_thread.h"

class TheoraVideoClip;

class TheoraWorkerThread : public TheoraThread {
 public:
  TheoraWorkerThread();
  ~TheoraWorkerThread() override;

  TheoraVideoClip* getAssignedClip() { return m_clip; }
  void run() override;

 private:
  TheoraVideoClip* m_clip;  // the clip of the current step; null between steps
};
