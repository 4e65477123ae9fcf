// The movie's sound sink for runs on the run's clock: it plays nothing, and as
// the clip's clock it moves by each frame's time (so on the fixed clock a
// movie's pictures and subtitles come at the same frames in every run). It
// writes the movie sound's start, its end, a seek and a stop to a SoundRecord
// with their frames. update, addSamples and the destructor run on the
// application's thread, which alone writes the record; a worker may pause,
// play or seek the clock while it seeks or rewinds the clip, so a seek is
// only noted here and written at the next update.
#pragma once

#include <mutex>

#include "audio/sound_record.h"
#include "video/theora_audio_interface.h"
#include "video/theora_timer.h"

class Theora_Silent_AudioInterface : public TheoraAudioInterface, public TheoraTimer {
 public:
  // Raises _TheoraGenericException for a format OpenAL would not play, as the
  // OpenAL sink does. The record may be null.
  Theora_Silent_AudioInterface(TheoraVideoClip* owner, int nChannels, int freq, SoundRecord* record);
  ~Theora_Silent_AudioInterface() override;  // notes a stop before the end

  void addSamples(float* data, int sampleCount) override {}
  void update(float timeIncrease) override;
  void seek(float time) override;

 private:
  void note(SoundChange change, float position);

  SoundRecord* m_record;
  std::mutex m_lock;       // m_seeked against a worker's seek
  bool m_seeked = false;   // a seek since the last update
  bool m_started = false;  // the clock has run: the sound "plays"
  bool m_ended = false;
  float m_gain = 0.0f;     // the music volume when the sound started
  // The clock as the last update left it: a stop notes where the sound had
  // played to, not a seek the worker may have made since (a stopped clip asks
  // it for the start), so that the record is the same in every run.
  float m_updatedTime = 0.0f;
};

class Theora_Silent_AudioInterfaceFactory : public TheoraAudioInterfaceFactory {
 public:
  explicit Theora_Silent_AudioInterfaceFactory(SoundRecord* record) : m_record(record) {}
  Theora_Silent_AudioInterface* create(TheoraVideoClip* owner, int nChannels, int freq) override;

 private:
  SoundRecord* m_record;
};
