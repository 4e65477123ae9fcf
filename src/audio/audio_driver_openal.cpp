// The OpenAL audio driver (see audio_driver_openal.h).
#include "audio/audio_driver_openal.h"

#include <cstdio>
#include <cstdlib>

#include "core/log.h"
#include "core/os.h"

namespace {

// Channel numbers come from saved games and scripts through the audio manager;
// anything outside the table is refused here as well, so no caller can index
// past the arrays.
bool validChannel(int channel) { return static_cast<unsigned>(channel) < NUM_AUDIO_CHANNELS; }

}  // namespace

// The destructor relies on shutdown returning early when init never succeeded, so an unused driver
// releases nothing.
AudioDriver_OpenAL::~AudioDriver_OpenAL() { shutdown(); }

ALCdevice* AudioDriver_OpenAL::openDevice() { return alcOpenDevice(nullptr); }

bool AudioDriver_OpenAL::init() {
  if (m_initialised) return false;

  m_device = openDevice();
  if (m_device) {
    m_context = alcCreateContext(m_device, contextAttributes());
    if (m_context) {
      alcMakeContextCurrent(m_context);
      // Clears any earlier error so that the check after alGenBuffers reports only that call; any
      // failure to create the buffers or sources ends the program.
      alGetError();
      alGenBuffers(NUM_AUDIO_CHANNELS, m_buffers);
      if (ALenum error = alGetError(); error != AL_NO_ERROR) kz8_fatal(kz8_format("Error generating buffers: %x", error));
      alGenSources(NUM_AUDIO_CHANNELS, m_sources);
      if (ALenum error = alGetError(); error != AL_NO_ERROR) kz8_fatal(kz8_format("Error generating sources: %x", error));
    }
  }
  // Runs whether or not a device opened, so no error left from init shows up in a later call's
  // check.
  alGetError();

  if (!m_device || !m_context) {
    // Headless runs have no box to read, so the reason goes to standard error as well.
    fputs("ERROR: Failed to initialize audio: Please (re-)install OpenAL.\n", stderr);
    kz8_os_show_error_box("Failed to initialize audio", "Please (re-)install OpenAL.");
    exit(1);
  }

  // No channel starts paused, so resume does nothing until pause has been called on it.
  for (bool& paused : m_paused) paused = false;
  m_initialised = true;
  return true;
}

bool AudioDriver_OpenAL::shutdown() {
  if (!m_initialised) return false;
  // Sources are deleted before buffers because OpenAL refuses to delete a buffer still attached to
  // a source; the context is released as current before it is destroyed.
  alDeleteSources(NUM_AUDIO_CHANNELS, m_sources);
  alDeleteBuffers(NUM_AUDIO_CHANNELS, m_buffers);
  alGetError();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m_context);
  alcCloseDevice(m_device);
  m_context = nullptr;
  m_device = nullptr;
  m_initialised = false;
  return true;
}

bool AudioDriver_OpenAL::play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int,
                              float gain, bool loop) {
  if (!m_initialised || !validChannel(channel)) return false;
  // The source is stopped and its buffer detached first, because OpenAL refuses new data for a
  // buffer attached to a source. If alBufferData then fails, the method returns false and leaves
  // the channel stopped.
  stop(channel);
  ALuint source = m_sources[channel];
  alSourcei(source, AL_BUFFER, 0);
  alGetError();
  alBufferData(m_buffers[channel], channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples, byteCount, rate);
  if (alGetError() != AL_NO_ERROR) return false;
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, gain);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(m_buffers[channel]));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
  // Errors from the settings and from starting playback are cleared but ignored, so play returns
  // true once the buffer has been filled.
  alGetError();
  m_paused[channel] = false;
  return true;
}

bool AudioDriver_OpenAL::isPlaying(int channel) {
  if (!m_initialised || !validChannel(channel)) return false;
  // Starts at AL_STOPPED so a failed query reads as not playing; a paused source is also not
  // AL_PLAYING.
  ALint state = AL_STOPPED;
  alGetSourcei(m_sources[channel], AL_SOURCE_STATE, &state);
  alGetError();
  return state == AL_PLAYING;
}

void AudioDriver_OpenAL::stop(int channel) {
  if (!m_initialised || !validChannel(channel)) return;
  alSourceStop(m_sources[channel]);
  alGetError();
  m_paused[channel] = false;
}

void AudioDriver_OpenAL::pause(int channel) {
  if (!m_initialised || !validChannel(channel)) return;
  // Only a source that is playing gets paused, so a later resume cannot restart a sound that had
  // already finished or been stopped.
  if (m_paused[channel] || !isPlaying(channel)) return;
  alSourcePause(m_sources[channel]);
  alGetError();
  m_paused[channel] = true;
}

void AudioDriver_OpenAL::resume(int channel) {
  if (!m_initialised || !validChannel(channel)) return;
  if (!m_paused[channel]) return;
  alSourcePlay(m_sources[channel]);
  alGetError();
  m_paused[channel] = false;
}

void AudioDriver_OpenAL::setVolume(int channel, float gain) {
  if (!m_initialised || !validChannel(channel)) return;
  alSourcef(m_sources[channel], AL_GAIN, gain);
  alGetError();
}

// Gives 0 for an uninitialised driver, a bad channel, or a failed query.
int AudioDriver_OpenAL::getSampleOffset(int channel) {
  if (!m_initialised || !validChannel(channel)) return 0;
  ALint offset = 0;
  alGetSourcei(m_sources[channel], AL_SAMPLE_OFFSET, &offset);
  alGetError();
  return offset;
}
