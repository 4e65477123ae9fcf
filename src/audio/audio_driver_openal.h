// The OpenAL back end of AudioDriver: one source and one buffer per channel on
// the default device. Its init creates the OpenAL device and context that the
// music players and the movie sound share, so it runs before they make sources;
// shutdown (or the destructor) destroys them, so those users release their
// sources first. Main thread only.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/audio_driver.h"

class AudioDriver_OpenAL : public AudioDriver {
 public:
  AudioDriver_OpenAL() = default;
  ~AudioDriver_OpenAL() override;

  // Without a device or context: the box "Failed to initialize audio" and exit 1.
  bool init() override;
  bool shutdown() override;
  bool play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int reserved, float gain,
            bool loop) override;
  bool isPlaying(int channel) override;
  void stop(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setVolume(int channel, float gain) override;
  int getSampleOffset(int channel) override;

  // The shared device and context (null before init and after shutdown), for
  // other OpenAL users such as the movie sound.
  ALCdevice* device() const { return m_device; }
  ALCcontext* context() const { return m_context; }

 protected:
  // Where the device comes from; a test renders through a loopback device.
  virtual ALCdevice* openDevice();
  virtual const ALCint* contextAttributes() const { return nullptr; }

 private:
  bool m_paused[NUM_AUDIO_CHANNELS] = {};  // set by this driver's pause only
  ALuint m_sources[NUM_AUDIO_CHANNELS] = {};
  ALuint m_buffers[NUM_AUDIO_CHANNELS] = {};
  ALCcontext* m_context = nullptr;
  ALCdevice* m_device = nullptr;
  bool m_initialised = false;
};
