// The voice generator in-process: the speakers' effects (the telephone band
// drops a low voice's fundamental, the echo repeats past the line), the level
// that every line is set to, and espeak-ng's path when it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voice.h"

namespace {

const char* const TEXT = "Splendid, splendid! Then you know. The tablet is a map of the sky.";

// Energy of the sound at one frequency (Goertzel), over the whole sound.
double energyAt(const SynthSound& sound, double hz) {
  const double k = 2 * std::cos(2 * 3.14159265358979 * hz / sound.rate);
  double s1 = 0, s2 = 0;
  for (int16_t v : sound.samples) {
    const double s0 = v + k * s1 - s2;
    s2 = s1, s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The share of the energy around a 110 Hz voice's fundamental.
double lowShare(const SynthSound& sound) {
  double low = 0, all = 0;
  for (double hz = 80; hz < 3000; hz += 10) {
    const double e = energyAt(sound, hz);
    all += e;
    if (hz < 160) low += e;
  }
  return low / all;
}

VoiceSpec lowVoice(VoiceEffect effect) {
  VoiceSpec voice;
  voice.name = "osk";
  voice.pitch = 110;
  voice.syllableRate = 4;
  voice.effect = effect;
  return voice;
}

SynthSound speak(const VoiceSpec& voice) {
  SynthSound sound;
  std::string error;
  EXPECT_TRUE(voice_speak(TEXT, voice, 7, false, &sound, &error)) << error;
  return sound;
}

TEST(VoiceEffects, TheTelephoneBandDropsTheFundamentalTheEchoRepeats) {
  const SynthSound plain = speak(lowVoice(EFFECT_NONE));
  const SynthSound phone = speak(lowVoice(EFFECT_PHONE));
  const SynthSound echo = speak(lowVoice(EFFECT_ECHO));
  EXPECT_EQ(phone.samples.size(), plain.samples.size());
  EXPECT_GT(lowShare(plain), 0.05);
  EXPECT_LT(lowShare(phone), lowShare(plain) / 10);
  // Four repeats of 120 ms follow the line, and its last syllable is heard again.
  ASSERT_EQ(echo.samples.size(), plain.samples.size() + 4 * static_cast<size_t>(0.12 * VOICE_RATE));
  double tail = 0;
  for (size_t i = plain.samples.size(); i < echo.samples.size(); ++i)
    tail = std::max(tail, std::fabs(static_cast<double>(echo.samples[i])));
  EXPECT_GT(tail, 200);
}

TEST(VoiceLevel, EveryLineMeetsTheLipSyncAtOneLevelAndAShoutIsLouder) {
  for (VoiceEffect effect : {EFFECT_NONE, EFFECT_PHONE, EFFECT_ECHO, EFFECT_REVERB}) {
    SCOPED_TRACE(effect);
    const double loudest = voice_loudest_window(speak(lowVoice(effect)));
    EXPECT_NEAR(loudest, VOICE_TARGET_MEAN_SQUARE, VOICE_TARGET_MEAN_SQUARE * 0.05);
  }
  VoiceSpec shout = lowVoice(EFFECT_ECHO);
  shout.gainDb = 3;
  const double loudest = voice_loudest_window(speak(shout));
  EXPECT_NEAR(loudest, VOICE_TARGET_MEAN_SQUARE * 2, VOICE_TARGET_MEAN_SQUARE * 0.1);
  EXPECT_LT(loudest, VOICE_OVERFLOW_MEAN_SQUARE * 0.75);
}

TEST(VoiceEspeak, SpeaksAtTheArchiveRateWhenInstalled) {
  if (!voice_espeak_available()) GTEST_SKIP() << "espeak-ng is not installed";
  VoiceSpec voice;
  voice.espeakVoice = "en+f3";
  voice.espeakPitch = 62;
  SynthSound sound;
  std::string error;
  ASSERT_TRUE(voice_speak("Four thousand years old.", voice, 1, true, &sound, &error)) << error;
  EXPECT_EQ(sound.rate, VOICE_RATE);
  EXPECT_EQ(sound.channels, 1);
  EXPECT_GT(sound.samples.size(), static_cast<size_t>(VOICE_RATE / 2));
  EXPECT_NEAR(voice_loudest_window(sound), VOICE_TARGET_MEAN_SQUARE, VOICE_TARGET_MEAN_SQUARE * 0.05);
}

}  // namespace
