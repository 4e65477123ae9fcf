// One streamed music track on four rotating OpenAL buffers (see music_stream.h).
#include "audio/music_stream.h"

#include <algorithm>
#include <vector>

#include "audio/vorbis_headers.h"
#include "core/log.h"

namespace {

char s_block[MUSIC_BLOCK_BYTES];  // one block of decoded sound on its way to a buffer

const ov_callbacks MUSIC_CALLBACKS = {vorbis_music_read, vorbis_music_seek, vorbis_music_close, vorbis_music_tell};

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Reads the track once for the decoder set-up check (see vorbis_headers.h) and
// leaves the file at the track's start.
bool decodersCanStart(const MusicSlice& slice) {
  std::vector<unsigned char> bytes(slice.size);
  size_t got = slice.size ? fread(bytes.data(), 1, slice.size, slice.file) : 0;
  fseek(slice.file, slice.start, SEEK_SET);
  return kz8_vorbis_decoders_can_start(bytes.data(), got);
}

}  // namespace

// ---------------------------------------------------------------------------
// vorbisfile callbacks over an archive slice
// ---------------------------------------------------------------------------

size_t vorbis_music_read(void* destination, size_t itemSize, size_t itemCount, void* source) {
  MusicSlice* slice = static_cast<MusicSlice*>(source);
  if (itemSize == 0) return 0;
  size_t n = std::min<size_t>(itemSize * itemCount, slice->size - slice->position);
  if (n > 0) {
    n = fread(destination, 1, n, slice->file);
    slice->position += static_cast<uint32_t>(n);
  }
  return n / itemSize;
}

int vorbis_music_seek(void* source, ogg_int64_t offset, int whence) {
  MusicSlice* slice = static_cast<MusicSlice*>(source);
  const int64_t low = static_cast<int32_t>(static_cast<uint32_t>(offset));
  int64_t position;
  switch (whence) {
    case SEEK_SET: position = low; break;
    case SEEK_CUR: position = int64_t{slice->position} + low; break;
    case SEEK_END: position = int64_t{slice->size} + low; break;
    default: kz8_fatal("Invalid whence in vorbis_music_seek!");
  }
  // Never outside the slice: the file beyond it belongs to other entries.
  position = std::clamp<int64_t>(position, 0, slice->size);
  slice->position = static_cast<uint32_t>(position);
  fseek(slice->file, slice->start + static_cast<long>(slice->position), SEEK_SET);
  return static_cast<int>(slice->position);
}

int vorbis_music_close(void* source) {
  delete static_cast<MusicSlice*>(source);
  return 0;
}

long vorbis_music_tell(void* source) { return static_cast<long>(static_cast<MusicSlice*>(source)->position); }

// ---------------------------------------------------------------------------
// MusicStream
// ---------------------------------------------------------------------------

MusicStream::MusicStream() {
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

MusicStream::~MusicStream() {
  close();
  alDeleteSources(1, &m_source);
  alDeleteBuffers(MUSIC_STREAM_BUFFERS, m_buffers);
  alGetError();
}

void MusicStream::open(FILE* file, uint32_t size) {
  if (m_open) close();
  m_open = false;
  m_file = file;
  MusicSlice* slice = new MusicSlice{file, ftell(file), size, 0};
  if (!decodersCanStart(*slice)) {
    delete slice;
    return;
  }
  if (ov_open_callbacks(slice, &m_vorbis, nullptr, 0, MUSIC_CALLBACKS) < 0) {
    delete slice;  // a failed open leaves the data source to its owner
    return;
  }
  m_info = ov_info(&m_vorbis, -1);
  if (!m_info) {
    ov_clear(&m_vorbis);
    return;
  }
  m_format = m_info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  m_open = true;
}

bool MusicStream::isSourcePlaying() const {
  ALint state = AL_STOPPED;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  alGetError();
  return state == AL_PLAYING;
}

bool MusicStream::start(float volume, bool loop, float fadeSeconds) {
  if (!m_open) return false;
  if (isSourcePlaying()) return true;

  m_loop = loop;
  // A track shorter than the four buffers still plays: queue what filled.
  int filled = 0;
  while (filled < MUSIC_STREAM_BUFFERS && fillBuffer(m_buffers[filled])) ++filled;
  if (filled == 0) return false;

  m_targetVolume = volume;
  m_fadingOut = false;
  m_fadingIn = true;
  if (fadeSeconds > 0.0f) {
    m_fadeInRate = volume / fadeSeconds;
    m_volume = 0.0f;
  } else {
    m_fadeInRate = 1.0f;
    m_volume = m_targetVolume;
  }
  m_stopAfterFade = false;
  m_paused = false;

  alSourceQueueBuffers(m_source, filled, m_buffers);
  setGain(m_volume);
  alSourcePlay(m_source);
  alGetError();
  return true;
}

bool MusicStream::fillBuffer(ALuint buffer) {
  int filled = 0;
  int errorsInRow = 0;
  bool rewound = false;  // a track that yields nothing after a rewind would spin for ever
  while (filled < MUSIC_BLOCK_BYTES) {
    int bitstream = 0;
    long got = ov_read(&m_vorbis, s_block + filled, MUSIC_BLOCK_BYTES - filled, 0, 2, 1, &bitstream);
    if (got > 0) {
      filled += static_cast<int>(got);
      errorsInRow = 0;
      continue;
    }
    if (got < 0) {
      // A damaged packet is skipped; a track that answers nothing but errors ends.
      if (++errorsInRow < MAX_MUSIC_DECODE_ERRORS) continue;
      if (filled > 0) break;
      return false;
    }
    // End of the track.
    if (filled > 0) break;
    if (!m_loop || rewound || ov_pcm_seek(&m_vorbis, 0) != 0) return false;
    rewound = true;
  }
  alBufferData(buffer, m_format, s_block, filled, static_cast<ALsizei>(m_info->rate));
  alGetError();
  return true;
}

void MusicStream::update(float dt) {
  if (!m_open) return;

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
  if (!m_paused && state == AL_STOPPED && requeued > 0) {
    alSourcePlay(m_source);
    alGetError();
  }

  if (m_fadingIn) {
    float volume = m_volume;
    if (volume < m_targetVolume) volume += dt * m_fadeInRate;
    if (volume >= m_targetVolume) {
      volume = m_targetVolume;
      m_fadingIn = false;
    }
    setGain(volume);
  } else if (m_fadingOut) {
    float volume = m_volume;
    if (volume > 0.0f) volume -= dt * m_fadeOutRate;
    if (volume <= 0.0f) {
      volume = 0.0f;
      m_fadingOut = false;
    }
    setGain(volume);
    if (volume <= 0.0f) {
      if (m_stopAfterFade) close();
      else pause();
      m_stopAfterFade = false;
    }
  }
}

void MusicStream::fadeOutAndStop(float fadeSeconds) {
  m_fadingIn = false;
  m_fadingOut = true;
  if (fadeSeconds > 0.0f) {
    // A track whose volume was changed from a start at 0 still fades (and ends).
    float from = m_targetVolume > 0.0f ? m_targetVolume : m_volume;
    m_fadeOutRate = from / fadeSeconds;
  } else {
    m_fadeOutRate = 1.0f;
    setGain(0.0f);
  }
  m_stopAfterFade = true;
}

void MusicStream::pause() {
  if (m_paused || m_fadingOut || !isSourcePlaying()) return;
  m_paused = true;
  alSourcePause(m_source);
  alGetError();
}

void MusicStream::resume() {
  if (!m_paused) return;
  m_paused = false;
  alSourcePlay(m_source);
  alGetError();
}

void MusicStream::setGain(float volume) {
  m_volume = clamp01(volume);
  alSourcef(m_source, AL_GAIN, m_volume * m_masterVolume);
  alGetError();
}

void MusicStream::setMasterVolume(float volume) {
  m_masterVolume = clamp01(volume);
  setGain(m_volume);
}

void MusicStream::close() {
  if (!m_open) return;
  alSourceStop(m_source);
  ALint queued = 0;
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  for (ALint i = 0; i < queued; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_source, 1, &buffer);
  }
  alGetError();
  ov_clear(&m_vorbis);  // frees the slice through the close callback
  m_info = nullptr;
  m_open = false;
}
