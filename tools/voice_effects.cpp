// The voice generator's speaker effects (telephone band, echo, reverb) and its
// level: the loudest lip-sync window is set to one mean square, so every line
// opens the engine's mouth alike and none overflows its 32-bit sum.
#include <algorithm>
#include <cmath>
#include <vector>

#include "voice.h"
#include "voice_dsp.h"

using namespace voice_dsp;

namespace {

// The lip-sync window of the engine for mono at VOICE_RATE: (rate / 30) x 2
// samples, of which every 16th is squared.
const size_t LIPSYNC_WINDOW = (VOICE_RATE / 30) * 2;
const size_t LIPSYNC_STRIDE = 16;
const double PEAK_LIMIT = 30000.0;

std::vector<double> toDouble(const SynthSound& sound) {
  return std::vector<double>(sound.samples.begin(), sound.samples.end());
}

void store(SynthSound* sound, const std::vector<double>& mix) {
  sound->samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    sound->samples[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i]), -32767L, 32767L));
}

// 300 to 3400 Hz, as a telephone line carries it, a little overdriven, with a
// faint crackle.
void telephone(std::vector<double>& mix, uint32_t seed) {
  Biquad high1, high2, low1, low2;
  high1.highPass(VOICE_RATE, 300);
  high2.highPass(VOICE_RATE, 300);
  low1.lowPass(VOICE_RATE, 3400);
  low2.lowPass(VOICE_RATE, 3400);
  Noise noise(seed ^ 0x5A5A5A5Au);
  const double drive = 1.5, norm = std::tanh(drive);
  for (double& s : mix) {
    double x = low2.run(low1.run(high2.run(high1.run(s)))) / 32768.0;
    x = std::tanh(x * drive) / norm;
    // The hiss stays far below the lip-sync's closing level, so the mouth
    // still shuts in the pauses.
    double crackle = noise.white() * 0.001;
    if (noise.uniform() < 6.0 / VOICE_RATE) crackle += noise.white() * 0.08;  // about six clicks a second
    s = (x + crackle) * 32768.0;
  }
}

// One 120 ms echo that repeats, fading (a shout from below a roof hatch).
void echo(std::vector<double>& mix) {
  const size_t delay = static_cast<size_t>(0.12 * VOICE_RATE);
  mix.resize(mix.size() + 4 * delay, 0.0);
  for (size_t i = delay; i < mix.size(); ++i) mix[i] += 0.35 * mix[i - delay];
}

// A light room: four combs and two all-passes (Schroeder), a fifth of the mix.
void reverb(std::vector<double>& mix) {
  const double combSeconds[4] = {0.0297, 0.0371, 0.0411, 0.0437};
  const double allpassSeconds[2] = {0.005, 0.0017};
  const size_t tail = static_cast<size_t>(0.4 * VOICE_RATE);
  mix.resize(mix.size() + tail, 0.0);
  std::vector<double> wet(mix.size(), 0.0);
  for (double seconds : combSeconds) {
    const size_t d = static_cast<size_t>(seconds * VOICE_RATE);
    std::vector<double> line(mix.size(), 0.0);
    for (size_t i = 0; i < mix.size(); ++i) {
      line[i] = mix[i] + (i >= d ? 0.72 * line[i - d] : 0.0);
      wet[i] += line[i] * 0.25;
    }
  }
  for (double seconds : allpassSeconds) {
    const size_t d = static_cast<size_t>(seconds * VOICE_RATE);
    std::vector<double> out(wet.size(), 0.0);
    for (size_t i = 0; i < wet.size(); ++i) {
      const double delayedIn = i >= d ? wet[i - d] : 0.0, delayedOut = i >= d ? out[i - d] : 0.0;
      out[i] = -0.7 * wet[i] + delayedIn + 0.7 * delayedOut;
    }
    wet.swap(out);
  }
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = 0.8 * mix[i] + 0.2 * wet[i];
}

}  // namespace

void voice_apply_effect(SynthSound* sound, VoiceEffect effect, uint32_t seed) {
  std::vector<double> mix = toDouble(*sound);
  if (effect == EFFECT_PHONE) telephone(mix, seed);
  else if (effect == EFFECT_ECHO) echo(mix);
  else if (effect == EFFECT_REVERB) reverb(mix);
  // The level is set afterwards; keep the headroom here rather than clip.
  double peak = 1.0;
  for (double s : mix) peak = std::max(peak, std::fabs(s));
  if (peak > 32767.0)
    for (double& s : mix) s *= 32767.0 / peak;
  store(sound, mix);
}

double voice_loudest_window(const SynthSound& sound) {
  const std::vector<int16_t>& s = sound.samples;
  const size_t window = LIPSYNC_WINDOW * static_cast<size_t>(std::max(1, sound.channels));
  const size_t count = window / LIPSYNC_STRIDE;
  double loudest = 0;
  // The engine's window starts wherever playback stands, so every start is
  // tried: for each phase of the stride, a running sum over the squared
  // samples of that phase (windows at the end are cut short, as the engine's).
  for (size_t phase = 0; phase < LIPSYNC_STRIDE && phase < s.size(); ++phase) {
    std::vector<double> squares;
    for (size_t i = phase; i < s.size(); i += LIPSYNC_STRIDE) squares.push_back(static_cast<double>(s[i]) * s[i]);
    double sum = 0;
    for (size_t k = 0; k < std::min(count, squares.size()); ++k) sum += squares[k];
    for (size_t start = 0; start < squares.size(); ++start) {
      const size_t n = std::min(count, squares.size() - start);
      loudest = std::max(loudest, sum / n);
      sum -= squares[start];
      if (start + count < squares.size()) sum += squares[start + count];
    }
  }
  return loudest;
}

void voice_fit_level(SynthSound* sound, float gainDb) {
  const double loudest = voice_loudest_window(*sound);
  if (loudest <= 0) return;
  double gain = std::sqrt(VOICE_TARGET_MEAN_SQUARE * std::pow(10.0, gainDb / 10.0) / loudest);
  double peak = 0;
  for (int16_t s : sound->samples) peak = std::max(peak, std::fabs(static_cast<double>(s)));
  if (peak * gain > PEAK_LIMIT) gain = PEAK_LIMIT / peak;
  std::vector<double> mix = toDouble(*sound);
  for (double& s : mix) s *= gain;
  store(sound, mix);
}
