// An AudioDriver that plays nothing: each channel keeps its sound's length,
// gain and loop flag and tells its position from the run's clock
// (core/run_clock.h), so a voice of 3.7 s plays for 3.7 s of the run's time,
// getSampleOffset follows it, a sound that does not loop ends when its time is
// up and a looping one wraps. Every start, stop, end, pause, resume, gain
// change and wrap goes into a SoundRecord with its frame. Needs no sound
// device. Main thread only.
#pragma once

#include <cstdint>

#include "audio/audio_driver.h"
#include "audio/sound_record.h"

class AudioDriver_Silent : public AudioDriver {
 public:
  // The record may be null (nothing is written).
  explicit AudioDriver_Silent(SoundRecord* record) : m_record(record) {}

  bool init() override;
  bool shutdown() override;
  // False for a channel outside 0 to 9, a rate of 0 or less, or a byte count
  // that is no whole number of sample frames (as OpenAL refuses them).
  bool play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int reserved, float gain,
            bool loop) override;
  bool isPlaying(int channel) override;
  void stop(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setVolume(int channel, float gain) override;
  int getSampleOffset(int channel) override;
  void update() override;

 private:
  struct Channel {
    bool active = false;  // started, and neither stopped nor noted as ended
    bool paused = false;
    bool loop = false;
    float gain = 0.0f;
    int rate = 0;
    int64_t frames = 0;       // sample frames of the sound
    int64_t heldFrames = 0;   // frames played up to sinceMs (or to the pause)
    uint32_t sinceMs = 0;     // the run's time the position counts on from
    int64_t wraps = 0;        // passes of a looping sound noted so far
  };

  // Frames played since the start, counting every pass of a loop.
  int64_t playedFrames(const Channel& c) const;
  // The frame of the sound that plays: within one pass of a loop.
  int64_t inSound(const Channel& c, int64_t played) const;
  bool ended(const Channel& c) const { return !c.loop && playedFrames(c) >= c.frames; }
  double seconds(const Channel& c, int64_t frames) const;
  // Notes an end or the wraps of a loop that the clock has reached.
  void settle(int channel);
  void note(int channel, SoundChange change, double position);

  SoundRecord* m_record;
  Channel m_channels[NUM_AUDIO_CHANNELS];
  bool m_initialised = false;
};
