// The video library's manager (see theora_video_manager.h): clips, workers, the
// rule that shares decoding between clips, and the log.
#include "video/theora_video_manager.h"

#include <algorithm>
#include <atomic>

#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_util.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_clip_theora.h"
#include "video/theora_worker_thread.h"

namespace {

// Owns every clip and the worker threads, and decides which clip each worker decodes next. Clips
// are built and loaded under the work mutex and only then added to the list, so workers never see
// one that failed to load. Workers call nextClipForWorker, which marks the chosen clip with its
// worker until that worker clears the mark. The application's thread calls update to advance each
// clip and hand over its sound. Destroying a clip or swapping its clock waits, under the same
// mutex, until no worker holds the clip.
constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 0;
// getVersionString turns this into "1.0 RC4".
constexpr int VERSION_REVISION = -4;  // negative: release candidate 4
constexpr int DEFAULT_PRECACHED_FRAMES = 8;
// With three clips the log keeps 100 entries; with one clip it keeps none.
constexpr int WORK_LOG_PER_CLIP = 50;  // the work log keeps 50 × (clips − 1) entries

// Stands in for a missing log function, so log can call through the pointer without checking for
// null.
void discardLog(const std::string&) {}

// Workers log too, so the function is swapped atomically.
std::atomic<void (*)(const std::string&)> s_logFunction{discardLog};

// Built fresh on each call of nextClipForWorker, one for each clip that could use a worker.
struct Candidate {
  TheoraVideoClip* clip;
  float priority;
  float queuedTime;  // seconds of ready video
  int work;          // entries in the work log
  float entitled;    // share of the workers the clip should get
};

}  // namespace

// Set by the constructor and cleared by the destructor.
TheoraVideoManager* TheoraVideoManager::instance = nullptr;

TheoraVideoManager::TheoraVideoManager(int numWorkerThreads)
    : m_defaultNumPrecachedFrames(DEFAULT_PRECACHED_FRAMES), m_workMutex(nullptr), m_audioFactory(nullptr) {
  // Throws before the instance pointer, mutex or workers exist, so nothing needs undoing.
  if (numWorkerThreads < 1)
    throw _THEORA_GENERIC_EXCEPTION("Unable to create TheoraVideoManager, at least one worker thread is reqired");
  instance = this;
  log("Initializing Theora Playback Library (" + getVersionString() + ")\n" + "  - libtheora version: " +
      th_version_string() + "\n" + "  - libvorbis version: " + vorbis_version_string() + "\n" +
      "------------------------------------");
  // The mutex and pixel tables exist before any worker starts asking for clips.
  m_workMutex = new TheoraMutex();
  theoraInitPixelTables();
  createWorkerThreads(numWorkerThreads);
}

TheoraVideoManager::~TheoraVideoManager() {
  // Workers are joined before any clip is deleted, so none is still decoding a freed clip.
  destroyWorkerThreads();
  for (TheoraVideoClip* clip : m_clips) delete clip;
  m_clips.clear();
  delete m_workMutex;
  m_workMutex = nullptr;
  instance = nullptr;
}

// ---------------------------------------------------------------------------
// Log and version
// ---------------------------------------------------------------------------

void TheoraVideoManager::setLogFunction(void (*function)(const std::string&)) {
  // A null function restores discardLog.
  s_logFunction = function ? function : discardLog;
}

void TheoraVideoManager::log(const std::string& text) { s_logFunction.load()(text); }

std::string TheoraVideoManager::getVersionString() {
  int major, minor, revision;
  getVersion(&major, &minor, &revision);
  std::string text = str(major) + "." + str(minor);
  // Revision -4 gives "1.0 RC4", 2 gives "1.0.2", and 0 gives "1.0".
  if (revision < 0) text += " RC" + str(-revision);
  else if (revision > 0) text += "." + str(revision);
  return text;
}

void TheoraVideoManager::getVersion(int* major, int* minor, int* revision) {
  *major = VERSION_MAJOR;
  *minor = VERSION_MINOR;
  *revision = VERSION_REVISION;
}

std::vector<std::string> TheoraVideoManager::getSupportedDecoders() { return {"Theora"}; }

// ---------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------

TheoraVideoClip* TheoraVideoManager::createVideoClip(const std::string& filename, TheoraOutputMode outputMode,
                                                     int numPrecachedOverride, bool usePower2Stride) {
  // The overload takes ownership of the new source and deletes it if the clip cannot be
  // constructed.
  return createVideoClip(new TheoraFileDataSource(filename), outputMode, numPrecachedOverride, usePower2Stride);
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(TheoraDataSource* dataSource, TheoraOutputMode outputMode,
                                                     int numPrecachedOverride, bool usePower2Stride) {
  TheoraMutex::ScopeLock guard(m_workMutex);
  log("Creating video from data source: " + dataSource->describe());
  // An override of 0 means the manager's default of 8 frames.
  int precached = numPrecachedOverride ? numPrecachedOverride : m_defaultNumPrecachedFrames;
  TheoraVideoClip* clip = nullptr;
  try {
    clip = new TheoraVideoClip_Theora(dataSource, outputMode, precached, usePower2Stride);
  } catch (...) {
    delete dataSource;  // the clip never took it
    throw;
  }
  try {
    clip->load(dataSource);
  } catch (...) {
    // No half-built clip stays behind; the work mutex is released by the guard.
    delete clip;
    throw;
  }
  // Added only after load succeeded, while the mutex is still held.
  m_clips.push_back(clip);
  clip->m_managed = true;
  return clip;
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip) {
  if (!clip) return;
  log("Destroying video clip: " + clip->getName());
  TheoraMutex::ScopeLock guard(m_workMutex);
  // Holding the work mutex while waiting stops nextClipForWorker from assigning the clip again.
  waitUntilNoWorkerHolds(clip, "Waiting for WorkerThread to finish decoding in order to destroy",
                         "WorkerThread done, destroying..");
  m_clips.erase(std::remove(m_clips.begin(), m_clips.end(), clip), m_clips.end());
  // Every log entry for the clip goes, so trimming the log never decrements a deleted clip's
  // count.
  m_workLog.remove(clip);
  delete clip;
  log("Destroyed video.");
}

void TheoraVideoManager::replaceClipTimer(TheoraVideoClip* clip, TheoraTimer* timer) {
  TheoraMutex::ScopeLock guard(m_workMutex);
  waitUntilNoWorkerHolds(clip, "Waiting for WorkerThread to finish decoding in order to replace the clock",
                         "WorkerThread done, replacing the clock..");
  clip->m_timer = timer;
}

void TheoraVideoManager::waitUntilNoWorkerHolds(TheoraVideoClip* clip, const std::string& waiting,
                                                const std::string& done) {
  bool waited = false;
  // Polls with a short sleep until the clip's worker clears its mark.
  while (clip->m_assignedWorker) {
    if (!waited) log(waiting);
    waited = true;
    _psleep(1);
  }
  if (waited) log(done);
}

TheoraVideoClip* TheoraVideoManager::getVideoClipByName(const std::string& name) {
  for (TheoraVideoClip* clip : m_clips)
    if (clip->getName() == name) return clip;
  return nullptr;
}

void TheoraVideoManager::update(float timeIncrease) {
  for (TheoraVideoClip* clip : m_clips) {
    clip->update(timeIncrease);
    // Sound decoded by workers reaches the audio interface here, on the application's thread.
    clip->flushAudioPackets();
  }
}

// ---------------------------------------------------------------------------
// Workers and scheduling
// ---------------------------------------------------------------------------

void TheoraVideoManager::createWorkerThreads(int n) {
  for (int i = 0; i < n; i++) {
    TheoraWorkerThread* worker = new TheoraWorkerThread();
    worker->start();
    m_workerThreads.push_back(worker);
  }
}

void TheoraVideoManager::destroyWorkerThreads() {
  // All are told first, so their last sleeps overlap.
  for (TheoraWorkerThread* worker : m_workerThreads) worker->requestStop();
  for (TheoraWorkerThread* worker : m_workerThreads) {
    worker->join();
    delete worker;
  }
  m_workerThreads.clear();
}

void TheoraVideoManager::setNumWorkerThreads(int n) {
  // Asking for the current count does nothing; any other count restarts every worker.
  if (n == getNumWorkerThreads()) return;
  if (n < 1)
    throw _THEORA_GENERIC_EXCEPTION(
        "Unable to change the number of worker threads in TheoraVideoManager, at least one worker thread is reqired");
  log("changing number of worker threats to: " + str(n));
  destroyWorkerThreads();
  createWorkerThreads(n);
}

TheoraVideoClip* TheoraVideoManager::nextClipForWorker(TheoraWorkerThread* caller) {
  // After the destructor clears the mutex, workers get no clip.
  if (!m_workMutex) return nullptr;
  TheoraMutex::ScopeLock guard(m_workMutex);

  // First the clips that play (or wait for their cache); only when none needs
  // work, the paused ones too.
  std::vector<Candidate> candidates;
  for (int pass = 0; pass < 2 && candidates.empty(); pass++) {
    for (TheoraVideoClip* clip : m_clips) {
      // Skips clips another worker holds and clips whose frames are being rebuilt for a new output
      // mode.
      if (clip->m_assignedWorker || clip->m_requestedOutputMode != clip->m_outputMode) continue;
      TheoraTimer* timer = clip->m_timer;
      if (pass == 0 && timer->isPaused() && !clip->m_waitingForCache) continue;
      TheoraFrameQueue* queue = clip->m_frameQueue;
      queue->lock();
      int ready = queue->_getReadyCount();
      bool full = ready == static_cast<int>(queue->_getFrameQueue().size());
      queue->unlock();
      // A full queue needs no work, unless a seek waits for a worker: the seek
      // empties the queue, and until then no frame is handed out.
      if (full && clip->m_seekFrame < 0) continue;
      Candidate c;
      c.clip = clip;
      c.priority = clip->m_priority;
      // Example: 4 ready frames at 25 fps and speed 1 give 0.16 s; at speed 2, 0.08 s.
      c.queuedTime = static_cast<float>(ready) / (timer->getSpeed() * clip->m_fps);
      c.work = clip->m_threadAccessCount;
      c.entitled = 0.0f;
      candidates.push_back(c);
    }
  }
  if (candidates.empty()) return nullptr;

  int totalWork = 0;
  float maxQueued = 0.0f;
  for (const Candidate& c : candidates) {
    totalWork += c.work;
    maxQueued = std::max(maxQueued, c.queuedTime);
  }
  // Both guards stop divisions by zero when no clip has logged work or none has video queued.
  if (totalWork == 0) totalWork = 1;
  if (maxQueued == 0.0f) maxQueued = 1.0f;

  // A clip with less video queued is entitled to more than its priority alone gives.
  float sumPriority = 0.0f;
  for (Candidate& c : candidates) {
    // Example: equal priorities of 1 with 0.4 s and 0.1 s queued give 0.5 and 0.875. Their shares
    // of the sum 1.375 are 0.364 and 0.636.
    c.entitled = c.priority * (1.0f - 0.5f * c.queuedTime / maxQueued);
    sumPriority += c.entitled;
  }
  TheoraVideoClip* best = nullptr;
  float bestValue = -1.0f;
  for (Candidate& c : candidates) {
    float entitled = sumPriority > 0.0f ? c.entitled / sumPriority : 0.0f;
    // A share minus the clip's part of recent work. Continuing the example with 30 and 10 log
    // entries, the values are 0.364 − 0.75 and 0.636 − 0.25, so the second clip wins.
    float value = entitled - static_cast<float>(c.work) / totalWork;
    if (value > bestValue) {  // the first clip wins ties
      bestValue = value;
      best = c.clip;
    }
  }
  if (!best) return nullptr;

  best->m_assignedWorker = caller;
  // A lone clip is not logged, since the log's limit is then zero.
  if (m_clips.size() > 1) {
    m_workLog.push_back(best);
    best->m_threadAccessCount++;
  }
  // The oldest entries are dropped and their clips' counts lowered, so each count matches its
  // entries in the log.
  while (m_workLog.size() > WORK_LOG_PER_CLIP * (m_clips.size() - 1)) {
    m_workLog.front()->m_threadAccessCount--;
    m_workLog.pop_front();
  }
  return best;
}
