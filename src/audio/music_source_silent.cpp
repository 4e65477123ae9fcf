// A music stream's silent source (see music_source_silent.h).
#include "audio/music_source_silent.h"

#include <algorithm>
#include <cmath>

#include "core/run_clock.h"

namespace {

// Only read to test that a track yields sound; the decoded bytes are thrown away, so both silent
// sources can share this one block.
char s_block[MUSIC_BLOCK_BYTES];  // the first sound of a track, decoded to see that there is some

}  // namespace

bool MusicSource_Silent::open(FILE* file, uint32_t size, const char* name) {
  close();
  if (!m_decoder.open(file, size)) return false;
  m_name = name ? name : "";
  // A length of 0 makes prepare refuse the track, just as the OpenAL source refuses a track that
  // fills no buffer.
  m_seconds = m_decoder.seconds();
  return true;
}

void MusicSource_Silent::close() {
  // STOP is written only for a track that started and has not already reported END, at its
  // position within the current pass.
  if (m_started && !m_ended) note(SoundChange::STOP, inTrack(played()));
  m_started = m_ended = m_paused = false;
  m_decoder.close();
}

// As the OpenAL source, which finds a track without a single sample when it
// fills its first buffer.
bool MusicSource_Silent::prepare(bool loop) {
  m_loop = loop;
  m_started = m_ended = m_paused = false;
  m_held = 0.0;
  m_wraps = 0;
  return m_seconds > 0.0 && m_decoder.read(s_block, MUSIC_BLOCK_BYTES, loop) > 0;
}

double MusicSource_Silent::played() const {
  if (m_paused) return m_held;
  // The elapsed milliseconds are cut to 32 bits, so the count survives the clock wrapping.
  // Example: 2.0 s held, 1500 ms since → 3.5.
  return m_held + static_cast<uint32_t>(g_runClock.nowMs() - m_sinceMs) / 1000.0;
}

double MusicSource_Silent::inTrack(double seconds) const {
  // A track that does not loop stops at its length. A looping one folds into the current pass: 130
  // s into a 60 s track gives 10.
  if (!m_loop || m_seconds <= 0.0) return std::min(seconds, m_seconds);
  return std::fmod(seconds, m_seconds);
}

void MusicSource_Silent::note(SoundChange change, double position) {
  if (!m_record) return;
  SoundEvent event;
  event.source = m_which;
  event.index = m_index;
  event.change = change;
  event.gain = m_gain;
  event.position = position;
  event.length = m_seconds;
  event.loop = m_loop;
  // Only START carries the track's name; later events are tied to it by source and index.
  if (change == SoundChange::START) event.name = m_name;
  m_record->add(event);
}

void MusicSource_Silent::play() {
  if (!isOpen() || m_ended) return;
  // The first play starts the count at 0. After that, play only resumes a pause.
  if (!m_started) {
    m_started = true;
    m_sinceMs = g_runClock.nowMs();
    note(SoundChange::START, 0.0);
    return;
  }
  if (!m_paused) return;
  m_paused = false;
  // The clock restarts from now; m_held keeps the time played before the pause.
  m_sinceMs = g_runClock.nowMs();
  note(SoundChange::RESUME, inTrack(m_held));
}

void MusicSource_Silent::pause() {
  if (!m_started || m_ended || m_paused) return;
  m_held = played();
  m_paused = true;
  note(SoundChange::PAUSE, inTrack(m_held));
}

bool MusicSource_Silent::isPlaying() const {
  // A track that does not loop stops counting as playing once its time is up, even before stream
  // marks it ended.
  return m_started && !m_ended && !m_paused && (m_loop || played() < m_seconds);
}

void MusicSource_Silent::setGain(float gain) {
  // Setting the same gain writes no event, so reapplying the gain every frame adds nothing to the
  // record.
  if (gain == m_gain) return;
  m_gain = gain;
  if (m_started && !m_ended) note(SoundChange::GAIN, inTrack(played()));
}

void MusicSource_Silent::stream(bool) {
  if (!m_started || m_ended) return;
  const double seconds = played();
  if (!m_loop) {
    if (seconds < m_seconds) return;
    m_ended = true;
    note(SoundChange::END, m_seconds);
    return;
  }
  // One WRAP per pass completed since the last check. Example: a 60 s track at 130 s after no
  // wraps notes two, both at position 10.
  for (const int64_t passes = static_cast<int64_t>(seconds / m_seconds); m_wraps < passes;) {
    ++m_wraps;
    note(SoundChange::WRAP, inTrack(seconds));
  }
}
