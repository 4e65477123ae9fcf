// A music stream's OpenAL source (see music_source_openal.h).
#include "audio/music_source_openal.h"

namespace {

char s_block[MUSIC_BLOCK_BYTES];  // one block of decoded sound on its way to a buffer

}  // namespace

MusicSource_OpenAL::MusicSource_OpenAL() {
  alGenBuffers(MUSIC_STREAM_BUFFERS, m_buffers);
  alGenSources(1, &m_source);
  // Music is never attenuated by distance.
  alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
  alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
  alGetError();
}

MusicSource_OpenAL::~MusicSource_OpenAL() {
  close();
  alDeleteSources(1, &m_source);
  alDeleteBuffers(MUSIC_STREAM_BUFFERS, m_buffers);
  alGetError();
}

bool MusicSource_OpenAL::open(FILE* file, uint32_t size, const char*) {
  close();
  if (!m_decoder.open(file, size)) return false;
  m_format = m_decoder.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  return true;
}

void MusicSource_OpenAL::close() {
  if (!m_decoder.isOpen()) return;
  alSourceStop(m_source);
  ALint queued = 0;
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  for (ALint i = 0; i < queued; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_source, 1, &buffer);
  }
  alGetError();
  m_decoder.close();
}

bool MusicSource_OpenAL::prepare(bool loop) {
  m_loop = loop;
  // A track shorter than the four buffers still plays: queue what filled.
  int filled = 0;
  while (filled < MUSIC_STREAM_BUFFERS && fillBuffer(m_buffers[filled])) ++filled;
  if (filled == 0) return false;
  alSourceQueueBuffers(m_source, filled, m_buffers);
  alGetError();
  return true;
}

void MusicSource_OpenAL::play() {
  alSourcePlay(m_source);
  alGetError();
}

void MusicSource_OpenAL::pause() {
  alSourcePause(m_source);
  alGetError();
}

bool MusicSource_OpenAL::isPlaying() const {
  ALint state = AL_STOPPED;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  alGetError();
  return state == AL_PLAYING;
}

void MusicSource_OpenAL::setGain(float gain) {
  alSourcef(m_source, AL_GAIN, gain);
  alGetError();
}

bool MusicSource_OpenAL::fillBuffer(ALuint buffer) {
  const int filled = m_decoder.read(s_block, MUSIC_BLOCK_BYTES, m_loop);
  if (filled <= 0) return false;
  alBufferData(buffer, m_format, s_block, filled, static_cast<ALsizei>(m_decoder.rate()));
  alGetError();
  return true;
}

void MusicSource_OpenAL::stream(bool paused) {
  if (!m_decoder.isOpen()) return;
  ALint state = AL_STOPPED;
  ALint processed = 0;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  alGetError();
  // Played buffers leave the queue before they are refilled (a queued buffer
  // cannot take new data); those that find no more sound stay out, so the end
  // of a track that does not loop leaves the source stopped and empty.
  int requeued = 0;
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) break;
    if (fillBuffer(buffer)) {
      alSourceQueueBuffers(m_source, 1, &buffer);
      alGetError();
      ++requeued;
    }
  }
  // The source ran dry (a long frame) and stopped: play on with the new sound.
  if (!paused && state == AL_STOPPED && requeued > 0) play();
}
