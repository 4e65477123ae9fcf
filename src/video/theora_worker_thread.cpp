// The video manager's decoding threads (see theora_worker_thread.h).
#include "video/theora_worker_thread.h"

#include "video/theora_util.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_manager.h"

namespace {

constexpr int IDLE_SLEEP_MS = 100;    // no clip needs work
constexpr int NOTHING_SLEEP_MS = 1;   // the step decoded nothing

}  // namespace

TheoraWorkerThread::TheoraWorkerThread() : m_clip(nullptr) {}

TheoraWorkerThread::~TheoraWorkerThread() {}

void TheoraWorkerThread::run() {
  while (isRunning()) {
    m_clip = TheoraVideoManager::getSingleton().nextClipForWorker(this);
    if (!m_clip) {
      _psleep(IDLE_SLEEP_MS);
      continue;
    }
    m_clip->m_threadAccessMutex->lock();
    if (m_clip->m_seekFrame >= 0) m_clip->performSeek();
    bool decoded = m_clip->decodeNextFrame();
    m_clip->m_threadAccessMutex->unlock();
    // Let go only after the unlock: a clip that is destroyed once it is free must
    // not have its mutex in use.
    m_clip->m_assignedWorker = nullptr;
    m_clip = nullptr;
    if (!decoded) _psleep(NOTHING_SLEEP_MS);
  }
}
