// The silent audio driver (see audio_driver_silent.h).
#include "audio/audio_driver_silent.h"

#include "core/run_clock.h"

namespace {

// The unsigned cast turns a negative channel such as -1 into a huge value, so one comparison
// refuses both ends.
bool validChannel(int channel) { return static_cast<unsigned>(channel) < NUM_AUDIO_CHANNELS; }

}  // namespace

bool AudioDriver_Silent::init() {
  if (m_initialised) return false;
  for (Channel& c : m_channels) c = Channel();
  m_initialised = true;
  return true;
}

bool AudioDriver_Silent::shutdown() {
  if (!m_initialised) return false;
  // The stops come before m_initialised is cleared, because stop does nothing once it is false;
  // each sound still playing records its STOP or END.
  for (int channel = 0; channel < NUM_AUDIO_CHANNELS; ++channel) stop(channel);
  m_initialised = false;
  return true;
}

int64_t AudioDriver_Silent::playedFrames(const Channel& c) const {
  if (c.paused) return c.heldFrames;
  // The elapsed time is taken modulo 2^32 ms, so a clock that wraps still gives the right
  // difference. For example, 250 ms at 44100 Hz adds 11025 frames to heldFrames.
  const int64_t elapsedMs = static_cast<uint32_t>(g_runClock.nowMs() - c.sinceMs);
  return c.heldFrames + elapsedMs * c.rate / 1000;
}

int64_t AudioDriver_Silent::inSound(const Channel& c, int64_t played) const {
  // A looping sound of 100 frames that has played 250 frames is at frame 50. A loop with no frames
  // is left as it is, which avoids division by zero.
  return c.loop && c.frames > 0 ? played % c.frames : played;
}

double AudioDriver_Silent::seconds(const Channel& c, int64_t frames) const {
  return c.rate > 0 ? static_cast<double>(frames) / c.rate : 0.0;
}

void AudioDriver_Silent::note(int channel, SoundChange change, double position) {
  if (!m_record) return;
  const Channel& c = m_channels[channel];
  SoundEvent event;
  event.source = SoundSource::CHANNEL;
  event.index = channel;
  event.change = change;
  event.gain = c.gain;
  event.position = position;
  event.length = seconds(c, c.frames);
  event.loop = c.loop;
  m_record->add(event);
}

void AudioDriver_Silent::settle(int channel) {
  Channel& c = m_channels[channel];
  if (!c.active) return;
  // Position is worked out from the clock, so the END is noted here at the sound's full length,
  // and the channel goes inactive.
  if (ended(c)) {
    c.active = false;
    c.paused = false;
    note(channel, SoundChange::END, seconds(c, c.frames));
    return;
  }
  if (!c.loop || c.frames <= 0) return;
  const int64_t played = playedFrames(c);
  // One WRAP is noted for each finished pass not yet noted. Each one takes the current position in
  // the loop. For example, with a 1 s loop, 2.5 s after the start and no wraps yet, two WRAPs are
  // noted at 0.5 s.
  for (const int64_t passes = played / c.frames; c.wraps < passes;) {
    ++c.wraps;
    note(channel, SoundChange::WRAP, seconds(c, played % c.frames));
  }
}

bool AudioDriver_Silent::play(int channel, const int16_t*, int byteCount, int rate, int channels, int, float gain,
                              bool loop) {
  if (!m_initialised || !validChannel(channel)) return false;
  // Stopping before the checks means a refused play still ends the old sound. frameBytes is 2 for
  // mono and 4 for stereo 16-bit, so 6 stereo bytes are refused.
  stop(channel);
  const int frameBytes = channels == 1 ? 2 : 4;
  if (rate <= 0 || byteCount < 0 || byteCount % frameBytes != 0) return false;
  Channel& c = m_channels[channel];
  c = Channel();
  c.active = true;
  c.loop = loop;
  c.gain = gain;
  c.rate = rate;
  c.frames = byteCount / frameBytes;
  c.sinceMs = g_runClock.nowMs();
  note(channel, SoundChange::START, 0.0);
  return true;
}

bool AudioDriver_Silent::isPlaying(int channel) {
  if (!m_initialised || !validChannel(channel)) return false;
  const Channel& c = m_channels[channel];
  return c.active && !c.paused && !ended(c);
}

void AudioDriver_Silent::stop(int channel) {
  if (!m_initialised || !validChannel(channel)) return;
  // Settling first records a sound that has already run out as END rather than STOP, and the
  // channel is then inactive.
  settle(channel);
  Channel& c = m_channels[channel];
  if (!c.active) return;
  c.active = false;
  c.paused = false;
  note(channel, SoundChange::STOP, seconds(c, inSound(c, playedFrames(c))));
}

void AudioDriver_Silent::pause(int channel) {
  if (!m_initialised || !validChannel(channel)) return;
  settle(channel);
  Channel& c = m_channels[channel];
  if (!c.active || c.paused) return;
  // Freezing the frames played lets playedFrames return them unchanged while the sound is paused.
  c.heldFrames = playedFrames(c);
  c.paused = true;
  note(channel, SoundChange::PAUSE, seconds(c, inSound(c, c.heldFrames)));
}

void AudioDriver_Silent::resume(int channel) {
  if (!m_initialised || !validChannel(channel)) return;
  Channel& c = m_channels[channel];
  if (!c.active || !c.paused) return;
  c.paused = false;
  // Restarting sinceMs keeps paused time out of the position, while heldFrames carries the frames
  // played before the pause.
  c.sinceMs = g_runClock.nowMs();
  note(channel, SoundChange::RESUME, seconds(c, inSound(c, c.heldFrames)));
}

void AudioDriver_Silent::setVolume(int channel, float gain) {
  if (!m_initialised || !validChannel(channel)) return;
  settle(channel);
  Channel& c = m_channels[channel];
  // The gain is stored even on an idle channel; a GAIN event is recorded only when the gain
  // changes and a sound is active.
  if (c.gain == gain) return;
  c.gain = gain;
  if (c.active) note(channel, SoundChange::GAIN, seconds(c, inSound(c, playedFrames(c))));
}

int AudioDriver_Silent::getSampleOffset(int channel) {
  if (!m_initialised || !validChannel(channel)) return 0;
  const Channel& c = m_channels[channel];
  if (!c.active || ended(c)) return 0;
  return static_cast<int>(inSound(c, playedFrames(c)));
}

void AudioDriver_Silent::update() {
  if (!m_initialised) return;
  for (int channel = 0; channel < NUM_AUDIO_CHANNELS; ++channel) settle(channel);
}
