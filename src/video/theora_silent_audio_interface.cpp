// The silent sound sink and clock of a video clip (see
// theora_silent_audio_interface.h).
#include "video/theora_silent_audio_interface.h"

#include "audio/audio_manager.h"
#include "video/theora_exception.h"
#include "video/theora_util.h"
#include "video/theora_video_clip.h"

namespace {

// The movie's sound follows the music volume setting, as through OpenAL.
float movieGain() { return g_audioManager ? g_audioManager->musicVolume() : 1.0f; }

}  // namespace

// Throws before setTimer, so a sink for a refused format never becomes the clip's clock.
Theora_Silent_AudioInterface::Theora_Silent_AudioInterface(TheoraVideoClip* owner, int nChannels, int freq,
                                                           SoundRecord* record)
    : TheoraAudioInterface(owner, nChannels, freq), TheoraTimer(), m_record(record) {
  if (!theoraAudioFormatPlayable(nChannels, freq))
    throw _THEORA_GENERIC_EXCEPTION("Unsupported sound format (channels: " + str(nChannels) + ", rate: " + str(freq) +
                                    " Hz)");
  owner->setTimer(this);
}

Theora_Silent_AudioInterface::~Theora_Silent_AudioInterface() {
  // A sound that started but never reached its end is recorded as stopped at the clock the last
  // update saw, not at any later worker seek.
  if (m_started && !m_ended) note(SoundChange::STOP, m_updatedTime);
}

void Theora_Silent_AudioInterface::note(SoundChange change, float position) {
  // Without a record the sink is only a clock. The length is 0 while the clip's duration is
  // unknown (-1).
  if (!m_record) return;
  SoundEvent event;
  event.source = SoundSource::MOVIE;
  event.change = change;
  event.gain = m_gain;
  event.position = position;
  const float duration = m_clip->getDuration();
  event.length = duration > 0.0f ? duration : 0.0f;
  m_record->add(event);
}

// The order matters: clamp to the duration, note a pending seek, start, then end. For example,
// with duration 10 and time 9.98 advanced by 0.04, the clock is clamped to 10 and END is noted at
// 10 in the same update.
void Theora_Silent_AudioInterface::update(float timeIncrease) {
  // m_lock is held across the step and the flag clear, so a worker's seek can't slip in between
  // and have its flag cleared unnoted.
  std::lock_guard<std::mutex> guard(m_lock);
  TheoraTimer::update(timeIncrease);
  // As the OpenAL sink: a clip whose length is known ends its clock there.
  const float duration = m_clip->getDuration();
  if (duration > 0.0f && m_time > duration) m_time = duration;
  // A seek made before the start is not noted on its own; START then carries the seeked position.
  if (m_seeked && m_started) note(SoundChange::SEEK, m_time);
  m_seeked = false;
  if (!m_started && !m_paused) {
    m_started = true;
    m_gain = movieGain();
    note(SoundChange::START, m_time);
  }
  if (m_started && !m_ended && duration > 0.0f && m_time >= duration) {
    m_ended = true;
    note(SoundChange::END, m_time);
  }
  m_updatedTime = m_time;
}

void Theora_Silent_AudioInterface::seek(float time) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The flag is raised under the same lock as the clock moves, so the next update notes SEEK at
  // the new time.
  m_seeked = true;
  TheoraTimer::seek(time);
}

Theora_Silent_AudioInterface* Theora_Silent_AudioInterfaceFactory::create(TheoraVideoClip* owner, int nChannels,
                                                                          int freq) {
  return new Theora_Silent_AudioInterface(owner, nChannels, freq, m_record);
}
