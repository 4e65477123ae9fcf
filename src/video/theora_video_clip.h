// A video clip: its frame queue, clock, sound sink and playback state. The
// application's thread calls every public operation; the workers run only the
// decoding operations (performSeek, decodeNextFrame, decodeAudio, _readData,
// rewindDecoder) while holding the clip's thread-access mutex. Fields that both
// sides touch are atomic. Lock order: a worker holding the thread-access mutex
// may take the audio mutex and the frame queue's mutex; the manager's work mutex
// is never held together with the thread-access mutex.
#pragma once

#include <atomic>
#include <string>

#include "video/theora_mutex.h"
#include "video/theora_timer.h"

class TheoraAudioInterface;
class TheoraDataSource;
class TheoraFrameQueue;
class TheoraVideoFrame;
class TheoraWorkerThread;

class TheoraVideoClip {
  friend class TheoraVideoManager;
  friend class TheoraWorkerThread;

 public:
  // Raises _TheoraGenericException for TH_UNDEFINED. The source becomes the clip's.
  TheoraVideoClip(TheoraDataSource* dataSource, int outputMode, int nPrecachedFrames, bool usePower2Stride);
  virtual ~TheoraVideoClip();

  // --- decoding, run by a worker holding the thread-access mutex
  virtual void performSeek() = 0;
  virtual bool _readData() = 0;
  virtual float decodeAudio() = 0;  // time of the first sound decoded, or -1
  virtual void load(TheoraDataSource* source) = 0;
  virtual void rewindDecoder() = 0;
  virtual std::string getDecoderName() = 0;
  virtual bool decodeNextFrame() = 0;
  virtual void flushAudioPackets() = 0;  // application's thread

  std::string getName() { return m_name; }
  int getWidth();   // the output width: half the coded width for modes with alpha
  int getHeight() { return m_height; }
  int getStride() { return m_stride; }
  // The visible picture inside the coded frame (whose width and height are
  // multiples of 16): its offset and size in coded pixels, set by load. Beyond
  // it the frame holds the encoder's padding.
  int getPictureX() { return m_picX; }
  int getPictureY() { return m_picY; }
  int getPictureWidth() { return m_picWidth; }
  int getPictureHeight() { return m_picHeight; }
  float getDuration() { return m_duration; }  // seconds; -1 when unknown
  float getFPS() { return m_fps; }
  int getNumFrames() { return m_numFrames; }

  TheoraTimer* getTimer() { return m_timer; }
  // null restores the clip's own clock. Once the manager has the clip, this waits
  // for a worker's step on it to end, so the old clock may be destroyed as soon
  // as the call returns.
  void setTimer(TheoraTimer* timer);
  float getPlaybackTime();
  void play() { m_timer.load()->play(); }
  void pause() { m_timer.load()->pause(); }
  bool isPaused() { return m_timer.load()->isPaused(); }
  void setPlaybackSpeed(float speed) { m_timer.load()->setSpeed(speed); }
  float getPlaybackSpeed() { return m_timer.load()->getSpeed(); }

  TheoraFrameQueue* getFrameQueue() { return m_frameQueue; }
  int getQueueSize();
  int countReadyFrames();  // 0 while a seek is pending
  int getNumPrecachedFrames() { return m_numPrecachedFrames; }
  void setNumPrecachedFrames(int n);

  // The frame due now on the clip's clock, or null; popFrame releases it once shown.
  TheoraVideoFrame* getNextFrame();
  void popFrame();
  // Advances the clock by dt and handles the wrap of a looping clip.
  void update(float timeDelta);
  // Advances to the first ready frame; answers the time it advanced, 0 when none is ready.
  float updateToNextFrame();

  // End of file reached and no ready frame in front; with a known duration, also
  // only once the clock has reached its last frame (held pictures are not decoded).
  bool isDone();
  // The decoder has reached the end of the data: no further frames will come.
  bool getEndOfFile() { return m_endOfFile; }
  void stop();
  void restart();
  void seek(float time);
  void seekToFrame(int frame);
  // Sleeps until ready frames reach ratio × queue size or timeout seconds pass; the
  // clock is held meanwhile.
  float waitForCache(float desiredCacheFactor = 0.5f, float maxWaitTime = 1.0f);
  // Whether the frame due on the clock can be told apart from a frame still to
  // be decoded: a ready frame later than the clock waits behind the ready ones,
  // every frame of the queue is ready, or the decoder has read the whole clip.
  bool dueFrameKnown();
  // Sleeps until dueFrameKnown or timeout seconds pass; false on the timeout.
  // Then getNextFrame gives the same frame however fast the workers are.
  bool waitForDueFrame(float maxWaitTime);

  void setLooping(bool looping);
  bool isLooping() { return m_looping; }
  float getPriority() { return m_priority; }
  void setPriority(float priority) { m_priority = priority; }
  void setAudioGain(float gain);
  float getAudioGain() { return m_audioGain; }
  int getOutputMode() { return m_outputMode; }
  int getRequestedOutputMode() { return m_requestedOutputMode; }
  void setOutputMode(int mode);
  int getNumDroppedFrames() { return m_droppedFrames; }
  int getNumDisplayedFrames() { return m_displayedFrames; }
  TheoraAudioInterface* getAudioInterface() { return m_audioInterface; }
  void setAudioInterface(TheoraAudioInterface* iface);

 protected:
  void _restart();  // under the thread-access mutex

  TheoraFrameQueue* m_frameQueue;          // created by load, owned
  TheoraAudioInterface* m_audioInterface;  // owned
  TheoraDataSource* m_stream;              // owned
  std::atomic<TheoraTimer*> m_timer;       // the clock in use
  TheoraTimer* m_defaultTimer;             // owned
  std::atomic<TheoraWorkerThread*> m_assignedWorker;  // holds the clip for one step
  std::atomic<bool> m_useAlpha;
  std::atomic<bool> m_waitingForCache;
  std::atomic<int> m_droppedFrames;
  std::atomic<int> m_displayedFrames;
  std::atomic<int> m_numPrecachedFrames;
  int m_threadAccessCount;  // entries of this clip in the manager's work log (work mutex)
  bool m_managed;           // in the manager's clip array: workers may take it
  std::atomic<int> m_seekFrame;  // -1: no seek pending
  float m_duration;   // seconds; set by load
  // Seconds of one pass of a looping clip: the duration, or, when that is unknown,
  // the end of the data as the decoder found it (set before m_restarted); -1 until known.
  std::atomic<float> m_loopDuration;
  float m_frameDuration;
  float m_fps;
  std::atomic<float> m_priority;
  std::string m_name;
  int m_width, m_height;  // coded frame size
  int m_stride;           // pixels per output row
  int m_picX = 0, m_picY = 0;            // picture region, from the top-left of the coded frame
  int m_picWidth = 0, m_picHeight = 0;
  int m_numFrames;
  std::atomic<float> m_audioGain;
  std::atomic<int> m_outputMode;
  std::atomic<int> m_requestedOutputMode;
  std::atomic<bool> m_looping;
  std::atomic<bool> m_endOfFile;
  std::atomic<bool> m_restarted;  // the decoder has wrapped ahead of the clock
  std::atomic<int> m_iteration;   // 0 or 1: the pass being decoded
  std::atomic<int> m_lastIteration;
  bool m_usePower2Stride;
  TheoraMutex* m_audioMutex;         // made with the audio interface
  TheoraMutex* m_threadAccessMutex;  // held by a worker for each decoding step
};
