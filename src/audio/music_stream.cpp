// One music stream's fades and volumes over its source (see music_stream.h).
#include "audio/music_stream.h"

namespace {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

MusicStream::MusicStream(MusicSource* source) : m_source(source) {}

// The stream owns its source and deletes it after closing the track.
MusicStream::~MusicStream() {
  close();
  delete m_source;
}

void MusicStream::open(FILE* file, uint32_t size, const char* name) { m_source->open(file, size, name); }

bool MusicStream::start(float volume, bool loop, float fadeSeconds) {
  if (!m_source->isOpen()) return false;
  // A track already playing is left as it is, fade included, and counts as started.
  if (m_source->isPlaying()) return true;
  if (!m_source->prepare(loop)) return false;

  m_targetVolume = volume;
  m_fadingOut = false;
  m_fadingIn = true;
  if (fadeSeconds > 0.0f) {
    // Example: volume 0.6 over 2 s rises 0.3 per second from silence.
    m_fadeInRate = volume / fadeSeconds;
    m_volume = 0.0f;
  } else {
    // Without a fade the volume starts at its target; the first update clears m_fadingIn.
    m_fadeInRate = 1.0f;
    m_volume = m_targetVolume;
  }
  m_stopAfterFade = false;
  m_paused = false;

  setGain(m_volume);
  m_source->play();
  return true;
}

void MusicStream::update(float dt) {
  if (!m_source->isOpen()) return;
  // The source is fed before the fades so a track that ran dry can play on this frame.
  m_source->stream(m_paused);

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
    // Reaching 0 closes the track when a stop was asked for, and only pauses it otherwise.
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
    // The rate comes from the target, so a fade takes fadeSeconds from full volume.
    m_fadeOutRate = from / fadeSeconds;
  } else {
    m_fadeOutRate = 1.0f;
    // With no fade the sound goes silent at once, and the next update closes the track.
    setGain(0.0f);
  }
  m_stopAfterFade = true;
}

void MusicStream::pause() {
  // A stream fading out is not paused, so its fade can still finish and close it.
  if (m_paused || m_fadingOut || !isSourcePlaying()) return;
  m_paused = true;
  m_source->pause();
}

void MusicStream::resume() {
  if (!m_paused) return;
  m_paused = false;
  m_source->play();
}

void MusicStream::setGain(float volume) {
  m_volume = clamp01(volume);
  // The source's gain is the product of the three: 0.6 × 0.5 × 0.8 gives 0.24.
  m_source->setGain(m_volume * m_duck * m_masterVolume);
}

void MusicStream::setDuck(float share) {
  m_duck = clamp01(share);
  // Reapplying the volume makes the new duck share heard at once, not at the next fade step.
  setGain(m_volume);
}

void MusicStream::setMasterVolume(float volume) {
  m_masterVolume = clamp01(volume);
  setGain(m_volume);
}

void MusicStream::close() { m_source->close(); }
