// The audio manager's output: ten numbered channels, each playing one whole
// buffer of 16-bit PCM at a time, once or looping, at a gain. One back end per
// sound library (AudioDriver_OpenAL), and one that plays nothing on the run's
// clock (AudioDriver_Silent). Main thread only.
#pragma once

#include <cstdint>

constexpr int NUM_AUDIO_CHANNELS = 10;

class AudioDriver {
 public:
  virtual ~AudioDriver() = default;

  virtual bool init() = 0;
  virtual bool shutdown() = 0;
  // Starts samples (byteCount bytes, interleaved, mono when channels is 1,
  // stereo otherwise) on a channel, replacing what it played. The driver keeps
  // no pointer to the samples. reserved is always 0.
  virtual bool play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int reserved,
                    float gain, bool loop) = 0;
  virtual bool isPlaying(int channel) = 0;
  virtual void stop(int channel) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void setVolume(int channel, float gain) = 0;
  // Sample frames played of the channel's current buffer.
  virtual int getSampleOffset(int channel) = 0;
  // Once a frame, from the audio manager's update: a back end that keeps its
  // own time notes what happened since (sounds that ended or looped).
  virtual void update() {}
};
