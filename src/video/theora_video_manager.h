// The video playback library's manager: owns the clips and a pool of worker
// threads that decode them ahead of time, and shares the workers between clips by
// priority, queued time and recent work. One manager exists at a time
// (TheoraVideoManager::getSingleton()). The application's thread calls every
// operation except nextClipForWorker, which the workers call. The work mutex
// guards the clip array, the work log and clip assignment.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "video/theora_mutex.h"
#include "video/theora_pixel_transform.h"

class TheoraAudioInterfaceFactory;
class TheoraDataSource;
class TheoraTimer;
class TheoraVideoClip;
class TheoraWorkerThread;

class TheoraVideoManager {
 public:
  // Raises _TheoraGenericException for fewer than one worker.
  explicit TheoraVideoManager(int numWorkerThreads = 1);
  virtual ~TheoraVideoManager();

  static TheoraVideoManager& getSingleton() { return *instance; }
  static TheoraVideoManager* getSingletonPtr() { return instance; }
  static TheoraVideoManager* instance;

  // Used for every clip created afterwards that has sound; not owned.
  void setAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory) { m_audioFactory = factory; }
  TheoraAudioInterfaceFactory* getAudioInterfaceFactory() { return m_audioFactory; }

  // The clip owns the source from the call on, also when its load raises
  // _TheoraGenericException (the clip and the source are then deleted).
  // numPrecachedFrames 0 means the default of 8.
  TheoraVideoClip* createVideoClip(TheoraDataSource* dataSource, TheoraOutputMode outputMode = TH_RGB,
                                   int numPrecachedOverride = 0, bool usePower2Stride = false);
  TheoraVideoClip* createVideoClip(const std::string& filename, TheoraOutputMode outputMode = TH_RGB,
                                   int numPrecachedOverride = 0, bool usePower2Stride = false);
  // Waits for a worker that holds the clip to finish its step.
  void destroyVideoClip(TheoraVideoClip* clip);
  // TheoraVideoClip::setTimer for a clip of this manager: waits for a worker
  // that holds the clip to finish its step and swaps the clock before any worker
  // can take the clip again.
  void replaceClipTimer(TheoraVideoClip* clip, TheoraTimer* timer);
  TheoraVideoClip* getVideoClipByName(const std::string& name);

  // Advances every clip's clock and passes decoded sound on; once per frame.
  void update(float timeIncrease);
  // The clip a worker should decode next, now assigned to it; null when none needs work.
  TheoraVideoClip* nextClipForWorker(TheoraWorkerThread* caller);

  int getNumWorkerThreads() { return static_cast<int>(m_workerThreads.size()); }
  void setNumWorkerThreads(int n);
  void setWorkerCount(int n) { setNumWorkerThreads(n); }
  int getDefaultNumPrecachedFrames() { return m_defaultNumPrecachedFrames; }
  void setDefaultNumPrecachedFrames(int n) { m_defaultNumPrecachedFrames = n; }

  // Informational messages; the default log function discards them.
  static void setLogFunction(void (*function)(const std::string&));
  static void log(const std::string& text);

  std::string getVersionString();
  void getVersion(int* major, int* minor, int* revision);
  std::vector<std::string> getSupportedDecoders();

 private:
  void createWorkerThreads(int n);
  void destroyWorkerThreads();
  // With the work mutex held, so no worker can take the clip meanwhile; the
  // texts are logged when there was a wait.
  void waitUntilNoWorkerHolds(TheoraVideoClip* clip, const std::string& waiting, const std::string& done);

  std::vector<TheoraWorkerThread*> m_workerThreads;
  std::vector<TheoraVideoClip*> m_clips;  // in creation order
  std::list<TheoraVideoClip*> m_workLog;  // recent assignments, oldest first
  int m_defaultNumPrecachedFrames;
  TheoraMutex* m_workMutex;
  TheoraAudioInterfaceFactory* m_audioFactory;
};
