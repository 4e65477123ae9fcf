// The voice generator of `kz8-data speech`: speaks a line of text for a named
// voice and returns mono 22,050 Hz PCM ready for the speech archive.
//
// A line is spoken by espeak-ng when it is installed (and not refused by the
// caller), else by the babble synthesiser; cat voices are always synthesised
// chirps or purrs. The voice's effect (telephone band, echo, reverb) follows,
// then the level is set so that the engine's lip-sync can read it (see
// voice_fit_level). Everything but espeak-ng is repeatable: the same text,
// voice and seed give the same samples on every machine.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "synth.h"

constexpr int VOICE_RATE = 22050;  // the speech archive's recordings: mono at this rate

enum VoiceKind { VOICE_SPEECH, VOICE_CHIRP, VOICE_PURR };
enum VoiceEffect { EFFECT_NONE, EFFECT_PHONE, EFFECT_ECHO, EFFECT_REVERB };

struct VoiceSpec {
  std::string name;
  VoiceKind kind = VOICE_SPEECH;
  float pitch = 180.0f;         // babble: the voice's pitch in Hz
  float syllableRate = 5.0f;    // babble: syllables per second, 4 to 6
  float formantScale = 1.0f;    // babble: the vowel formants times this (smaller heads, higher formants)
  std::string espeakVoice;      // espeak-ng: -v (empty: babble only)
  int espeakPitch = 50;         // espeak-ng: -p, 0 to 99
  int espeakSpeed = 160;        // espeak-ng: -s, words per minute
  VoiceEffect effect = EFFECT_NONE;
  float gainDb = 0.0f;          // the level against the other voices, -24 to +3 dB (a shout)
};

// The voices file: one voice a line, "NAME SETTING=VALUE...", '#' starts a
// comment (settings listed in `kz8-data speech --help`). False with a message
// naming the line on a mistake.
bool voice_read_table(const std::string& path, std::map<std::string, VoiceSpec>* out, std::string* error);

// Whether an espeak-ng program is on the PATH.
bool voice_espeak_available();

// Speaks the text. useEspeak: try espeak-ng for a speech voice that names one.
// False with a message when espeak-ng was asked for and failed.
bool voice_speak(const std::string& text, const VoiceSpec& voice, uint32_t seed, bool useEspeak, SynthSound* out,
                 std::string* error);

// The synthesised voices (repeatable; seed varies the intonation and noise).
SynthSound voice_babble(const std::string& text, const VoiceSpec& voice, uint32_t seed);
SynthSound voice_chirp(const std::string& text, uint32_t seed);
SynthSound voice_purr(const std::string& text, uint32_t seed);

// espeak-ng's recording of the text, resampled to VOICE_RATE mono.
bool voice_espeak(const std::string& text, const VoiceSpec& voice, SynthSound* out, std::string* error);

// A test voice: one 200 ms segment per character of pattern, '1' loud (a
// steady buzz well above the lip-sync's opening level) and '0' silent.
bool voice_test_segments(const std::string& pattern, SynthSound* out, std::string* error);

// The speaker's effect, applied in place (the sound may grow by its tail).
void voice_apply_effect(SynthSound* sound, VoiceEffect effect, uint32_t seed);

// The engine's lip-sync sums the squares of every 16th sample of a 1/15 s
// window in 32 bits; a recording loud enough to overflow that sum would make
// the mouth snap shut on its loudest syllables. This scales the sound so that
// the loudest window's mean square is VOICE_TARGET_MEAN_SQUARE times the gain
// (and no sample clips): at +3 dB still a third below the overflow, and far
// above the mouth's opening level of 120000.
constexpr double VOICE_TARGET_MEAN_SQUARE = 1.6e7;
constexpr double VOICE_OVERFLOW_MEAN_SQUARE = 4294967296.0 / 91;  // 91 squares in a 32-bit sum
void voice_fit_level(SynthSound* sound, float gainDb);

// The largest mean square over the lip-sync's windows (computed in 64 bits),
// for the level above and for tests.
double voice_loudest_window(const SynthSound& sound);
