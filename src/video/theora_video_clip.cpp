// The playback state of a clip (see theora_video_clip.h): handing out frames on
// the clip's clock, the clock step with the wrap of a looping clip, seeking,
// stopping, restarting and the output mode.
#include "video/theora_video_clip.h"

#include <algorithm>

#include "video/theora_audio_interface.h"
#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_pixel_transform.h"
#include "video/theora_util.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

TheoraVideoClip::TheoraVideoClip(TheoraDataSource* dataSource, int outputMode, int nPrecachedFrames,
                                 bool usePower2Stride)
    : m_frameQueue(nullptr), m_audioInterface(nullptr), m_stream(nullptr), m_timer(nullptr),
      m_defaultTimer(nullptr), m_assignedWorker(nullptr), m_useAlpha(false), m_waitingForCache(false),
      m_droppedFrames(0), m_displayedFrames(0), m_numPrecachedFrames(nPrecachedFrames), m_threadAccessCount(0),
      m_managed(false), m_seekFrame(-1), m_duration(-1.0f), m_loopDuration(-1.0f), m_frameDuration(0.0f),
      m_fps(1.0f), m_priority(1.0f),
      m_name(dataSource->describe()), m_width(0), m_height(0), m_stride(usePower2Stride ? 1 : 0),
      m_numFrames(-1), m_audioGain(1.0f), m_outputMode(TH_UNDEFINED), m_requestedOutputMode(TH_UNDEFINED),
      m_looping(false), m_endOfFile(false), m_restarted(false), m_iteration(0), m_lastIteration(0),
      m_usePower2Stride(usePower2Stride), m_audioMutex(nullptr), m_threadAccessMutex(nullptr) {
  // Checked before anything is owned, so a refused mode leaves nothing behind.
  setOutputMode(outputMode);
  m_stream = dataSource;
  m_defaultTimer = new TheoraTimer();
  m_timer = m_defaultTimer;
  m_threadAccessMutex = new TheoraMutex();
}

TheoraVideoClip::~TheoraVideoClip() {
  m_threadAccessMutex->lock();
  delete m_defaultTimer;
  delete m_stream;
  delete m_frameQueue;
  if (m_audioInterface) {
    m_audioMutex->lock();
    delete m_audioInterface;
    m_audioInterface = nullptr;
    m_audioMutex->unlock();
    delete m_audioMutex;
  }
  m_threadAccessMutex->unlock();
  delete m_threadAccessMutex;
}

int TheoraVideoClip::getWidth() { return m_useAlpha ? m_width / 2 : m_width; }

void TheoraVideoClip::setTimer(TheoraTimer* timer) {
  TheoraTimer* clock = timer ? timer : m_defaultTimer;
  // A worker may be calling the old clock, or the scheduler reading it; a clip
  // still loading (its sound sets the clock) is out of their reach.
  TheoraVideoManager* manager = TheoraVideoManager::getSingletonPtr();
  if (m_managed && manager) manager->replaceClipTimer(this, clock);
  else m_timer = clock;
}

float TheoraVideoClip::getPlaybackTime() { return m_timer.load()->getTime(); }

void TheoraVideoClip::setAudioInterface(TheoraAudioInterface* iface) {
  m_audioInterface = iface;
  if (iface && !m_audioMutex) m_audioMutex = new TheoraMutex();
}

void TheoraVideoClip::setAudioGain(float gain) { m_audioGain = gain < 0.0f ? 0.0f : gain; }

void TheoraVideoClip::setLooping(bool looping) {
  m_looping = looping;
  if (looping) m_endOfFile = false;
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

int TheoraVideoClip::getQueueSize() { return m_frameQueue ? m_frameQueue->getSize() : 0; }

int TheoraVideoClip::countReadyFrames() {
  if (m_seekFrame >= 0 || !m_frameQueue) return 0;
  return m_frameQueue->getReadyCount();
}

void TheoraVideoClip::setNumPrecachedFrames(int n) {
  if (m_numPrecachedFrames == n) return;
  m_numPrecachedFrames = n;
  if (!m_frameQueue) return;
  // A worker may be writing into a frame of the old set: rebuild between its steps.
  TheoraMutex::ScopeLock guard(m_threadAccessMutex);
  m_frameQueue->setSize(n);
}

TheoraVideoFrame* TheoraVideoClip::getNextFrame() {
  if (m_seekFrame >= 0 || !m_frameQueue) return nullptr;
  float time = m_timer.load()->getTime();
  TheoraVideoFrame* frame = nullptr;
  m_frameQueue->lock();
  while ((frame = m_frameQueue->_getFirstAvailableFrame()) != nullptr) {
    if (frame->m_timeToDisplay > time) {
      frame = nullptr;  // too early
      break;
    }
    // The last ready frame is always shown, however late.
    if (time <= frame->m_timeToDisplay + m_frameDuration || m_frameQueue->_getReadyCount() == 1) {
      m_lastIteration = frame->m_iteration;
      break;
    }
    // Late. Frames of the next pass of a looping clip wait for the clock to wrap.
    if (m_restarted && frame->m_timeToDisplay < 2.0f) {
      frame = nullptr;
      break;
    }
    m_droppedFrames++;
    m_displayedFrames++;
    m_frameQueue->_pop(1);
  }
  m_frameQueue->unlock();
  return frame;
}

void TheoraVideoClip::popFrame() {
  m_displayedFrames++;
  if (m_frameQueue) m_frameQueue->pop();
}

bool TheoraVideoClip::isDone() {
  if (!m_endOfFile || !m_frameQueue || m_frameQueue->getFirstAvailableFrame()) return false;
  // A clip that ends on a held picture has no packets for its last frames: wait
  // for the clock to reach the last one before calling the clip done.
  if (m_duration > 0.0f && m_timer.load()->getTime() < m_duration - m_frameDuration) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

void TheoraVideoClip::update(float timeDelta) {
  TheoraTimer* timer = m_timer;
  if (timer->isPaused()) return;
  timer->update(timeDelta);
  float time = timer->getTime();
  if (!m_looping || !m_restarted) return;
  // Known here: the worker sets it before it rewinds.
  const float duration = m_loopDuration;
  if (duration < 0.0f || time < duration) return;

  m_iteration = 1 - m_iteration;
  timer->seek(std::min(time - duration, 1.0f));
  m_restarted = false;
  // Frames at the front that still belong to the end of the previous pass: the
  // first is shown at once, the rest are skipped.
  int n = 0;
  m_frameQueue->lock();
  std::list<TheoraVideoFrame*>& frames = m_frameQueue->_getFrameQueue();
  for (auto it = frames.begin(); it != frames.end();) {
    TheoraVideoFrame* frame = *it;
    if (!frame->m_ready || frame->m_timeToDisplay <= 0.5f) break;
    if (n == 0) {
      frame->m_timeToDisplay -= duration;
      frame->m_iteration = 1 - frame->m_iteration;
      ++it;
    } else {
      frame->clear();
      m_displayedFrames++;
      it = frames.erase(it);
      frames.push_back(frame);
    }
    n++;
  }
  m_frameQueue->unlock();
  if (n > 0) TheoraVideoManager::log("dropped " + str(n) + " end frames");
}

float TheoraVideoClip::updateToNextFrame() {
  TheoraVideoFrame* frame = m_frameQueue ? m_frameQueue->getFirstAvailableFrame() : nullptr;
  if (!frame) return 0.0f;
  float time = frame->m_timeToDisplay - m_timer.load()->getTime();
  update(time);
  return time;
}

// ---------------------------------------------------------------------------
// Seeking, stopping, restarting
// ---------------------------------------------------------------------------

void TheoraVideoClip::seek(float time) { seekToFrame(static_cast<int>(time * m_fps)); }

void TheoraVideoClip::seekToFrame(int frame) {
  m_seekFrame = frame < 0 ? 0 : frame;
  m_endOfFile = false;
}

void TheoraVideoClip::stop() {
  pause();
  if (m_frameQueue) m_frameQueue->clear();
  seekToFrame(static_cast<int>(m_fps * 0.0f));
  m_endOfFile = false;
}

void TheoraVideoClip::restart() {
  // No step decodes until the rewind is complete.
  m_endOfFile = true;
  TheoraMutex::ScopeLock guard(m_threadAccessMutex);
  _restart();
}

void TheoraVideoClip::_restart() {
  rewindDecoder();
  m_timer.load()->seek(0.0f);
  if (m_frameQueue) m_frameQueue->clear();
  m_endOfFile = false;
  m_restarted = false;
  m_iteration = 0;
  m_seekFrame = -1;
}

float TheoraVideoClip::waitForCache(float desiredCacheFactor, float maxWaitTime) {
  m_waitingForCache = true;
  bool paused = m_timer.load()->isPaused();
  if (!paused) pause();
  int elapsed = 0;
  int desired = static_cast<int>(desiredCacheFactor * getQueueSize());
  for (;;) {
    int ready = countReadyFrames();
    if (ready >= desired || elapsed >= maxWaitTime * 1000) break;
    _psleep(10);
    elapsed += 10;
  }
  if (!paused) play();
  m_waitingForCache = false;
  int size = getQueueSize();
  return size > 0 ? static_cast<float>(countReadyFrames()) / size : 0.0f;
}

bool TheoraVideoClip::dueFrameKnown() {
  if (m_seekFrame >= 0 || !m_frameQueue) return false;
  if (m_endOfFile) return true;
  const float time = m_timer.load()->getTime();
  // Frames become ready in queue order: one worker at a time decodes a clip.
  bool known = false;
  int ready = 0;
  m_frameQueue->lock();
  const std::list<TheoraVideoFrame*>& frames = m_frameQueue->_getFrameQueue();
  for (const TheoraVideoFrame* frame : frames) {
    if (!frame->m_ready) break;
    ++ready;
    if (frame->m_timeToDisplay > time) {
      known = true;
      break;
    }
  }
  if (ready == static_cast<int>(frames.size())) known = true;
  m_frameQueue->unlock();
  return known;
}

bool TheoraVideoClip::waitForDueFrame(float maxWaitTime) {
  for (int elapsed = 0; !dueFrameKnown(); elapsed += 1) {
    if (elapsed >= maxWaitTime * 1000) return false;
    _psleep(1);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Output mode
// ---------------------------------------------------------------------------

void TheoraVideoClip::setOutputMode(int mode) {
  if (mode == TH_UNDEFINED)
    throw _THEORA_GENERIC_EXCEPTION("Invalid output mode: TH_UNDEFINED for video: " + m_name);
  if (mode == m_outputMode) return;
  m_requestedOutputMode = mode;
  if (!m_frameQueue) {
    m_useAlpha = theoraModeHasAlpha(mode);
    m_outputMode = mode;
    return;
  }
  // The frames are rebuilt for the new pixel size between two decoding steps, and
  // the mode changes with them, so no step converts into frames of another size.
  TheoraMutex::ScopeLock guard(m_threadAccessMutex);
  m_useAlpha = theoraModeHasAlpha(mode);
  // The stride follows the output width: a clip loaded with alpha has rows half as
  // long as the same clip without.
  int w = getWidth();
  m_stride = m_usePower2Stride ? _nextPow2(w) : w;
  m_frameQueue->setSize(m_frameQueue->getSize());
  m_outputMode = mode;
}
