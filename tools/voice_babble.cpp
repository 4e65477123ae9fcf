// The synthesised voices of the voice generator: babble that follows the
// rhythm of its text, a cat's chirps and purrs, and the lip-sync test voice.
//
// Babble: 70 ms per character of the text. Each word is cut into syllables at
// the voice's syllable rate; a syllable is a band-limited sawtooth at the
// voice's pitch through two formant filters tuned to one of the word's vowels,
// under an envelope that rises and falls back to silence, with a noise burst
// where a consonant starts it. Blanks and punctuation stay silent, so the
// loudness alternates the way the engine's mouth movement expects of speech.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "voice.h"
#include "voice_dsp.h"

using namespace voice_dsp;

namespace {

const double SECONDS_PER_CHARACTER = 0.07;
const double LEAD_SECONDS = 0.05;   // silence before the first syllable
const double TAIL_SECONDS = 0.15;   // and after the last
const double VOICED_PART = 0.8;     // of a syllable; the rest is a breath of silence
const double SEGMENT_SECONDS = 0.2;  // the test voice's segments

// The first two formants of the vowels, in Hz, for a voice of formant scale 1.
struct Vowel {
  char letter;
  double f1, f2;
};
const Vowel VOWELS[] = {{'a', 730, 1090}, {'e', 530, 1840}, {'i', 270, 2290},
                        {'o', 570, 840},  {'u', 300, 870},  {'y', 400, 1900}};

bool isVowel(char c) {
  for (const Vowel& v : VOWELS)
    if (v.letter == c) return true;
  return false;
}

const Vowel& vowelOf(char c) {
  for (const Vowel& v : VOWELS)
    if (v.letter == c) return v;
  return VOWELS[1];
}

// One character of UTF-8 text as the babble sees it: a letter of a word, or
// anything else (blank, punctuation; the General Punctuation block, with
// "…" and "—", counts as punctuation).
struct Character {
  char lower = 0;  // ASCII letters and digits lower-cased; 'e' for other letters
  bool letter = false;
  char punctuation = 0;
};

std::vector<Character> characters(const std::string& text) {
  std::vector<Character> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    Character ch;
    if (c < 0x80) {
      ch.letter = std::isalnum(c) || c == '\'';
      ch.lower = static_cast<char>(std::tolower(c));
      if (!ch.letter) ch.punctuation = static_cast<char>(c);
    } else {
      bool punctuation = c == 0xE2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80;
      ch.letter = !punctuation;
      ch.lower = 'e';
      if (punctuation) ch.punctuation = '.';
    }
    out.push_back(ch);
    i += length;
  }
  return out;
}

struct Syllable {
  double start = 0, duration = 0;  // seconds
  char vowel = 'e';
  bool burst = false;     // a consonant starts it
  bool sibilant = false;  // the consonant hisses (longer, higher noise)
  double pitch = 1.0;     // times the voice's pitch
};

// The syllables of a text for a voice: words where the letters are, pauses
// where the rest is.
std::vector<Syllable> syllables(const std::vector<Character>& text, const VoiceSpec& voice, Noise& noise,
                                double* length) {
  std::vector<Syllable> out;
  double t = LEAD_SECONDS;
  for (size_t i = 0; i < text.size();) {
    if (!text[i].letter) {
      t += SECONDS_PER_CHARACTER;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end].letter) ++end;
    const size_t letters = end - i;
    std::string vowels;
    for (size_t k = i; k < end; ++k)
      if (isVowel(text[k].lower)) vowels += text[k].lower;
    if (vowels.empty()) vowels = "e";
    bool question = false;
    for (size_t k = end; k < text.size() && !text[k].letter; ++k) question = question || text[k].punctuation == '?';
    const double duration = letters * SECONDS_PER_CHARACTER;
    const int count = std::max(1, static_cast<int>(std::lround(duration * voice.syllableRate)));
    for (int s = 0; s < count; ++s) {
      Syllable syllable;
      syllable.start = t + duration * s / count;
      syllable.duration = duration / count;
      syllable.vowel = vowels[s % vowels.size()];
      char onset = text[i + std::min(letters - 1, static_cast<size_t>(letters * s / count))].lower;
      syllable.burst = !isVowel(onset) && std::isalpha(static_cast<unsigned char>(onset));
      syllable.sibilant = onset == 's' || onset == 'z' || onset == 'f' || onset == 'c' || onset == 'x';
      syllable.pitch = 1.0 + (noise.uniform() - 0.5) * 0.08;
      if (question && s == count - 1) syllable.pitch *= 1.15;  // a question rises at its end
      out.push_back(syllable);
    }
    t += duration;
    i = end;
  }
  *length = t + TAIL_SECONDS;
  return out;
}

std::vector<int16_t> toSamples(const std::vector<double>& mix, double gain) {
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(mix[i] * gain, -32767.0, 32767.0));
  return out;
}

SynthSound mono(std::vector<int16_t> samples) {
  SynthSound sound;
  sound.rate = VOICE_RATE;
  sound.channels = 1;
  sound.samples = std::move(samples);
  return sound;
}

// The words of a text with their start and length in seconds (for the cat).
struct Word {
  double start, duration;
  std::string letters;
};

std::vector<Word> words(const std::string& text, double* length) {
  std::vector<Character> chars = characters(text);
  std::vector<Word> out;
  double t = LEAD_SECONDS;
  for (size_t i = 0; i < chars.size();) {
    if (!chars[i].letter) {
      t += SECONDS_PER_CHARACTER, ++i;
      continue;
    }
    Word w{t, 0, ""};
    for (; i < chars.size() && chars[i].letter; ++i) w.letters += chars[i].lower, t += SECONDS_PER_CHARACTER;
    w.duration = std::max(0.15, t - w.start);
    out.push_back(w);
  }
  *length = std::max(t, out.empty() ? t : out.back().start + out.back().duration) + TAIL_SECONDS;
  return out;
}

}  // namespace

SynthSound voice_babble(const std::string& text, const VoiceSpec& voice, uint32_t seed) {
  Noise noise(seed);
  double length = 0;
  std::vector<Syllable> parts = syllables(characters(text), voice, noise, &length);
  const size_t frames = static_cast<size_t>(length * VOICE_RATE);
  std::vector<double> mix(frames, 0.0);
  Sawtooth saw;
  Biquad f1, f2, body, hiss;
  body.lowPass(VOICE_RATE, 800);
  hiss.highPass(VOICE_RATE, 2500);
  size_t next = 0;
  const Syllable* current = nullptr;
  for (size_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / VOICE_RATE;
    if (next < parts.size() && t >= parts[next].start) {
      current = &parts[next++];
      const Vowel& v = vowelOf(current->vowel);
      f1.bandPass(VOICE_RATE, v.f1 * voice.formantScale, 5.0);
      f2.bandPass(VOICE_RATE, std::min(v.f2 * voice.formantScale, VOICE_RATE * 0.45), 8.0);
      hiss.highPass(VOICE_RATE, current->sibilant ? 4000 : 2500);
    }
    // The pitch falls a little over the line, wavers slowly and varies by syllable.
    double pitch = voice.pitch * (1.06 - 0.12 * t / length) * (1.0 + 0.012 * std::sin(2 * PI * 5.5 * t));
    if (current) pitch *= current->pitch;
    const double source = saw.run(pitch, VOICE_RATE);
    const double voiced = f1.run(source) + 0.5 * f2.run(source) + 0.15 * body.run(source);
    const double white = noise.white();
    const double hissed = hiss.run(white);
    double sample = 0;
    if (current) {
      const double x = (t - current->start) / (current->duration * VOICED_PART);
      if (x >= 0 && x < 1) {
        const double s = std::sin(PI * x);
        sample = voiced * s * s;
      }
      const double burstLength = current->sibilant ? 0.06 : 0.025;
      const double since = t - current->start;
      if (current->burst && since >= 0 && since < burstLength)
        sample += 0.35 * hissed * std::min(1.0, since / 0.003) * (1.0 - since / burstLength);
    }
    mix[n] = sample;
  }
  return mono(toSamples(mix, 12000.0));
}

SynthSound voice_chirp(const std::string& text, uint32_t seed) {
  Noise noise(seed);
  double length = 0;
  std::vector<Word> parts = words(text, &length);
  std::vector<double> mix(static_cast<size_t>(length * VOICE_RATE), 0.0);
  for (const Word& w : parts) {
    // A meow ("mraow") glides up and back down; a chirp ("mrrp") only up.
    const bool meow = w.letters.find('a') != std::string::npos && w.letters.find('o') != std::string::npos;
    const bool rolled = w.letters.find("rr") != std::string::npos;
    const double top = 850 + 100 * noise.uniform();
    double phase = 0;
    const size_t first = static_cast<size_t>(w.start * VOICE_RATE);
    const size_t count = static_cast<size_t>(w.duration * VOICE_RATE);
    for (size_t k = 0; k < count && first + k < mix.size(); ++k) {
      const double t = static_cast<double>(k) / VOICE_RATE, x = t / w.duration;
      double hz = meow ? (x < 0.4 ? 500 + (top - 500) * x / 0.4 : top - (top - 600) * (x - 0.4) / 0.6)
                       : 500 + (top - 500) * std::sqrt(x);
      hz *= 1.0 + 0.03 * std::sin(2 * PI * 6 * t);
      phase += hz / VOICE_RATE;
      double tone = std::sin(2 * PI * phase) + 0.3 * std::sin(4 * PI * phase) + 0.1 * std::sin(6 * PI * phase);
      double envelope = std::min(1.0, t / 0.015) * std::min(1.0, (w.duration - t) / 0.06);
      if (rolled && x < 0.5) envelope *= 0.6 + 0.4 * std::sin(2 * PI * 25 * t);
      mix[first + k] += tone * std::max(0.0, envelope);
    }
  }
  return mono(toSamples(mix, 9000.0));
}

SynthSound voice_purr(const std::string& text, uint32_t seed) {
  Noise noise(seed);
  const double length = std::max(1.0, characters(text).size() * SECONDS_PER_CHARACTER) + TAIL_SECONDS;
  std::vector<double> mix(static_cast<size_t>(length * VOICE_RATE), 0.0);
  Biquad low1, low2;
  low1.lowPass(VOICE_RATE, 300);
  low2.lowPass(VOICE_RATE, 300);
  for (size_t n = 0; n < mix.size(); ++n) {
    const double t = static_cast<double>(n) / VOICE_RATE;
    const double rumble = low2.run(low1.run(noise.white()));
    const double beat = 0.5 + 0.5 * std::sin(2 * PI * 25 * t);
    const double breath = 0.6 + 0.4 * std::sin(2 * PI * 0.5 * t);  // purring in and out
    const double fade = std::min(1.0, t / 0.1) * std::min(1.0, (length - t) / 0.15);
    mix[n] = rumble * beat * beat * breath * std::max(0.0, fade);
  }
  return mono(toSamples(mix, 60000.0));
}

bool voice_test_segments(const std::string& pattern, SynthSound* out, std::string* error) {
  if (pattern.empty() || pattern.find_first_not_of("01") != std::string::npos)
    return *error = "the test voice's pattern is made of 0 (silent) and 1 (loud)", false;
  const size_t segment = static_cast<size_t>(SEGMENT_SECONDS * VOICE_RATE);
  std::vector<int16_t> samples(segment * pattern.size(), 0);
  Sawtooth saw;
  for (size_t n = 0; n < samples.size(); ++n) {
    const double buzz = saw.run(150, VOICE_RATE);
    if (pattern[n / segment] == '1') samples[n] = static_cast<int16_t>(7000 * buzz);
  }
  *out = mono(std::move(samples));
  return true;
}
