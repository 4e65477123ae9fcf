// The OpenAL sound sink and clock of a video clip (see
// theora_openal_audio_interface.h). OpenAL errors are printed and otherwise
// ignored: the clock runs on from the queued sound or the frame time.
#include "video/theora_openal_audio_interface.h"

#include <cstdio>

#include "audio/audio_manager.h"
#include "video/theora_exception.h"
#include "video/theora_util.h"
#include "video/theora_video_clip.h"

namespace {

void checkAL(int site) {
  ALenum error = alGetError();
  if (error != AL_NO_ERROR) printf("OpenAL error: %d on line %d\n", error, site);
}

// The movie's sound follows the music volume setting.
float movieGain() { return g_audioManager ? g_audioManager->musicVolume() : 1.0f; }

}  // namespace

Theora_OpenAL_AudioInterface::Theora_OpenAL_AudioInterface(TheoraVideoClip* owner, int nChannels, int freq)
    : TheoraAudioInterface(owner, nChannels, freq), TheoraTimer(), m_maxBuffSize(0), m_buffSize(0),
      m_tempBuffer(nullptr), m_idleTime(0.0f), m_source(0), m_numProcessedSamples(0), m_numPlayedSamples(0) {
  // Nothing is owned yet, so a refused format leaves nothing behind.
  if (!theoraAudioFormatPlayable(nChannels, freq))
    throw _THEORA_GENERIC_EXCEPTION("Unsupported sound format (channels: " + str(nChannels) + ", rate: " + str(freq) +
                                    " Hz)");
  m_maxBuffSize = static_cast<size_t>(freq) * static_cast<size_t>(nChannels) * 2;
  m_tempBuffer = new short[m_maxBuffSize];
  alGenSources(1, &m_source);
  checkAL(__LINE__);
  owner->setTimer(this);
}

Theora_OpenAL_AudioInterface::~Theora_OpenAL_AudioInterface() {
  std::lock_guard<std::mutex> guard(m_lock);
  stopAndReleaseBuffers();
  alDeleteSources(1, &m_source);
  checkAL(__LINE__);
  delete[] m_tempBuffer;
}

void Theora_OpenAL_AudioInterface::stopAndReleaseBuffers() {
  alSourceStop(m_source);
  checkAL(__LINE__);
  for (QueuedBuffer& buffer : m_bufferQueue) {
    alSourceUnqueueBuffers(m_source, 1, &buffer.id);
    checkAL(__LINE__);
    alDeleteBuffers(1, &buffer.id);
    checkAL(__LINE__);
  }
  m_bufferQueue.clear();
}

void Theora_OpenAL_AudioInterface::addSamples(float* data, int sampleCount) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A quarter second of whole frames: "frequency × channels / 4" would split a
  // frame for 22,050 Hz stereo, which OpenAL refuses.
  const size_t flushSize = static_cast<size_t>(m_freq / 4) * static_cast<size_t>(m_numChannels);
  for (int i = 0; i < sampleCount && m_buffSize < m_maxBuffSize; i++) {
    float sample = data[i];
    short value;
    if (sample > 1.0f) value = 32767;
    else if (sample < -1.0f) value = -32767;
    else value = static_cast<short>(sample * 32767);
    m_tempBuffer[m_buffSize++] = value;
    if (m_buffSize == flushSize) queueSampleBuffer();
  }
}

void Theora_OpenAL_AudioInterface::queueSampleBuffer() {
  QueuedBuffer buffer;
  buffer.frames = static_cast<int>(m_buffSize / static_cast<size_t>(m_numChannels));
  alGenBuffers(1, &buffer.id);
  checkAL(__LINE__);
  ALenum format = m_numChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  alBufferData(buffer.id, format, m_tempBuffer, static_cast<ALsizei>(m_buffSize * sizeof(short)), m_freq);
  checkAL(__LINE__);
  alSourceQueueBuffers(m_source, 1, &buffer.id);
  checkAL(__LINE__);
  m_numProcessedSamples += buffer.frames;
  m_bufferQueue.push_back(buffer);
  m_buffSize = 0;

  ALint state = 0;  // stays so when OpenAL refuses the query
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  checkAL(__LINE__);
  if (state != AL_PLAYING) {
    // After an underrun, start at the newest quarter second so the sound catches
    // up. The offset counts from the first buffer still on the source (the played
    // ones are unqueued by update), not from the start of the sound.
    int attached = m_numProcessedSamples - m_numPlayedSamples;
    alSourcei(m_source, AL_SAMPLE_OFFSET, attached - m_freq / 4);
    checkAL(__LINE__);
    alSourcef(m_source, AL_GAIN, movieGain());
    checkAL(__LINE__);
    alSourcePlay(m_source);
    checkAL(__LINE__);
  }
}

void Theora_OpenAL_AudioInterface::update(float timeIncrease) {
  std::lock_guard<std::mutex> guard(m_lock);
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  checkAL(__LINE__);
  for (int i = 0; i < processed && !m_bufferQueue.empty(); i++) {
    QueuedBuffer buffer = m_bufferQueue.front();
    m_bufferQueue.pop_front();
    m_numPlayedSamples += buffer.frames;
    alSourceUnqueueBuffers(m_source, 1, &buffer.id);
    checkAL(__LINE__);
    alDeleteBuffers(1, &buffer.id);
    checkAL(__LINE__);
  }

  ALint state = 0;  // stays so when OpenAL refuses the query
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  checkAL(__LINE__);
  float time;
  if (state == AL_PLAYING) {
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    checkAL(__LINE__);
    time = static_cast<float>(offset) / m_freq + static_cast<float>(m_numPlayedSamples) / m_freq;
    m_idleTime = 0.0f;
  } else {
    // No sound yet, or it ran dry: the clock runs on from the end of what was queued.
    time = m_idleTime + static_cast<float>(m_numProcessedSamples) / m_freq;
    m_idleTime += timeIncrease;
  }
  // A clip whose length is unknown (-1) is not capped: the clock would stand still.
  float duration = m_clip->getDuration();
  if (duration > 0.0f && time > duration) time = duration;
  m_time = time;
}

void Theora_OpenAL_AudioInterface::pause() {
  std::lock_guard<std::mutex> guard(m_lock);
  alSourcePause(m_source);
  checkAL(__LINE__);
  TheoraTimer::pause();
}

void Theora_OpenAL_AudioInterface::play() {
  std::lock_guard<std::mutex> guard(m_lock);
  alSourcef(m_source, AL_GAIN, movieGain());
  checkAL(__LINE__);
  alSourcePlay(m_source);
  checkAL(__LINE__);
  TheoraTimer::play();
}

void Theora_OpenAL_AudioInterface::seek(float time) {
  std::lock_guard<std::mutex> guard(m_lock);
  stopAndReleaseBuffers();
  m_buffSize = 0;
  m_idleTime = 0.0f;
  m_numProcessedSamples = m_numPlayedSamples = static_cast<int>(time * m_freq);
  TheoraTimer::seek(time);
}

Theora_OpenAL_AudioInterface* Theora_OpenAL_AudioInterfaceFactory::create(TheoraVideoClip* owner, int nChannels,
                                                                          int freq) {
  return new Theora_OpenAL_AudioInterface(owner, nChannels, freq);
}
