// The engine's sound sink for video clips: plays a clip's decoded sound through
// OpenAL in quarter-second buffers on a source of its own, and serves as the
// clip's clock, so the pictures follow the sound's playing position. Needs a
// current OpenAL context. addSamples and update run on the application's thread;
// a worker may pause, play or seek the clock while it seeks or rewinds the clip,
// so the interface's state is guarded by a lock of its own (taken last). Raises
// _TheoraGenericException for a format OpenAL does not play (see
// theoraAudioFormatPlayable).
#pragma once

#include <AL/al.h>

#include <cstddef>
#include <deque>
#include <mutex>

#include "video/theora_audio_interface.h"
#include "video/theora_timer.h"

class Theora_OpenAL_AudioInterface : public TheoraAudioInterface, public TheoraTimer {
 public:
  Theora_OpenAL_AudioInterface(TheoraVideoClip* owner, int nChannels, int freq);
  ~Theora_OpenAL_AudioInterface() override;

  void addSamples(float* data, int sampleCount) override;
  void update(float timeIncrease) override;
  void pause() override;
  void play() override;
  void seek(float time) override;

  ALuint getSource() const { return m_source; }

 private:
  struct QueuedBuffer {
    ALuint id;
    int frames;  // sample frames
  };

  void queueSampleBuffer();      // with m_lock held
  void stopAndReleaseBuffers();  // with m_lock held

  size_t m_maxBuffSize;       // frequency × channels × 2 samples
  size_t m_buffSize;          // samples waiting in m_tempBuffer
  short* m_tempBuffer;        // owned
  float m_idleTime;           // seconds the clock ran on without playing sound
  std::deque<QueuedBuffer> m_bufferQueue;
  ALuint m_source;
  int m_numProcessedSamples;  // frames queued since the last seek (counting from its position)
  int m_numPlayedSamples;     // frames of buffers already unqueued
  std::mutex m_lock;
};

class Theora_OpenAL_AudioInterfaceFactory : public TheoraAudioInterfaceFactory {
 public:
  Theora_OpenAL_AudioInterface* create(TheoraVideoClip* owner, int nChannels, int freq) override;
};
