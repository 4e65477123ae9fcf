// The data tool's synthesizer, WAV reader/writer and Ogg Vorbis encoder (see synth.h).
#include "synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// ---------------------------------------------------------------------------
// Description parsing
// ---------------------------------------------------------------------------

constexpr double TWO_PI = 6.283185307179586;
// The longest sound a format line may ask for, in seconds.
constexpr double MAX_LENGTH_SECONDS = 3600.0;

using Fields = std::map<std::string, std::string>;

// One tone or noise line with its defaults: times in seconds, amp a linear factor, pan from -1
// (left) to 1 (right), filter cut-offs in Hz with 0 meaning off, and count repetitions starting
// every seconds apart.
struct Event {
  bool noise = false;
  double at = 0, dur = 0.1;
  std::vector<std::vector<double>> notes;  // per repetition: the frequencies sounding together
  double glideTo = 0;                      // ratio of the end frequency to the start, 0: none
  std::string wave = "sine";
  // Amplitude of each harmonic in turn; the default is the fundamental alone.
  std::vector<double> partials = {1.0};
  double amp = 0.5;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
  double pan = 0;
  double vibratoRate = 0, vibratoDepth = 0, tremoloRate = 0, tremoloDepth = 0;
  double lowpass = 0, highpass = 0;
  double every = 0;
  int count = 1;
};

// Accepts only text that strtod reads in full as a finite value; "", "12abc", "inf" and "nan" are
// refused.
bool parseNumber(const std::string& text, double* out) {
  char* end = nullptr;
  *out = strtod(text.c_str(), &end);
  return !text.empty() && *end == 0 && std::isfinite(*out);
}

// "A4" = 440 Hz; letters C to B, then "#" or "b", then the octave; or a number in Hz.
bool parseFrequency(const std::string& text, double* out) {
  // A plain number is taken as Hz and must be positive, so "440" and "A4" give the same tone.
  if (parseNumber(text, out)) return *out > 0;
  // Semitones from A in the same octave.
  static const std::map<char, int> semitone = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                               {'G', -2}, {'A', 0},  {'B', 2}};
  if (text.size() < 2 || !semitone.count(text[0])) return false;
  int offset = semitone.at(text[0]);
  size_t i = 1;
  if (text[i] == '#') ++offset, ++i;
  else if (text[i] == 'b') --offset, ++i;
  double octave;
  if (!parseNumber(text.substr(i), &octave)) return false;
  *out = 440.0 * std::pow(2.0, (offset + 12.0 * (octave - 4.0)) / 12.0);
  return true;
}

// Refuses an empty item between separators, as in "a,,b"; an empty text gives no items and fails
// too.
bool splitList(const std::string& text, char separator, std::vector<std::string>* out) {
  out->clear();
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, separator)) {
    if (item.empty()) return false;
    out->push_back(item);
  }
  return !out->empty();
}

// "C4+E4+G4,D4" gives two chords, a triad and then a single note. Chords are appended, so the
// caller clears out first.
bool parseNotes(const std::string& text, std::vector<std::vector<double>>* out) {
  std::vector<std::string> items, parts;
  if (!splitList(text, ',', &items)) return false;
  for (const std::string& item : items) {
    if (!splitList(item, '+', &parts)) return false;
    std::vector<double> chord;
    for (const std::string& part : parts) {
      double f;
      if (!parseFrequency(part, &f)) return false;
      chord.push_back(f);
    }
    out->push_back(chord);
  }
  return true;
}

// "RATE:DEPTH", e.g. "5:0.02", both plain numbers.
bool parsePair(const std::string& text, double* a, double* b) {
  size_t colon = text.find(':');
  return colon != std::string::npos && parseNumber(text.substr(0, colon), a) &&
         parseNumber(text.substr(colon + 1), b);
}

// Fields arrive sorted by key from the map, not in written order, so with both note and notes
// given, notes comes later and wins. Tone-only fields on a noise line fall through to "unknown
// field"; tremolo works on both. A bare word without '=' has an empty value and fails as a bad
// number.
bool parseEvent(bool noise, const Fields& fields, Event* e, std::string* error) {
  e->noise = noise;
  for (const auto& [key, value] : fields) {
    double* number = nullptr;
    if (key == "at") number = &e->at;
    else if (key == "dur") number = &e->dur;
    else if (key == "amp") number = &e->amp;
    else if (key == "attack") number = &e->attack;
    else if (key == "decay") number = &e->decay;
    else if (key == "sustain") number = &e->sustain;
    else if (key == "release") number = &e->release;
    else if (key == "pan") number = &e->pan;
    else if (key == "lowpass") number = &e->lowpass;
    else if (key == "highpass") number = &e->highpass;
    else if (key == "every") number = &e->every;
    if (number) {
      if (!parseNumber(value, number)) return *error = "bad number for " + key, false;
      continue;
    }
    if (key == "count") {
      double c;
      // Fractional counts are truncated: 2.7 repeats twice.
      if (!parseNumber(value, &c) || c < 1 || c > 100000) return *error = "bad count", false;
      e->count = static_cast<int>(c);
    } else if (!noise && (key == "freq" || key == "note")) {
      double f;
      if (!parseFrequency(value, &f)) return *error = "bad frequency " + value, false;
      e->notes = {{f}};
    } else if (!noise && key == "notes") {
      e->notes.clear();
      if (!parseNotes(value, &e->notes)) return *error = "bad notes " + value, false;
    } else if (!noise && key == "to") {
      if (!parseFrequency(value, &e->glideTo)) return *error = "bad frequency " + value, false;
    } else if (!noise && key == "wave") {
      if (value != "sine" && value != "square" && value != "saw" && value != "triangle")
        return *error = "unknown wave " + value, false;
      e->wave = value;
    } else if (!noise && key == "partials") {
      std::vector<std::string> items;
      e->partials.clear();
      if (!splitList(value, ',', &items)) return *error = "bad partials", false;
      for (const std::string& item : items) {
        double a;
        if (!parseNumber(item, &a)) return *error = "bad partials", false;
        e->partials.push_back(a);
      }
    } else if (!noise && key == "vibrato") {
      if (!parsePair(value, &e->vibratoRate, &e->vibratoDepth)) return *error = "vibrato wants RATE:DEPTH", false;
    } else if (key == "tremolo") {
      if (!parsePair(value, &e->tremoloRate, &e->tremoloDepth)) return *error = "tremolo wants RATE:DEPTH", false;
    } else {
      return *error = "unknown field " + key, false;
    }
  }
  if (!noise && e->notes.empty()) return *error = "a tone needs freq, note or notes", false;
  if (e->dur <= 0 || e->at < 0 || e->attack < 0 || e->decay < 0 || e->release < 0)
    return *error = "negative or zero time", false;
  if (e->count > 1 && e->every <= 0) return *error = "count wants every", false;
  // The glide is kept as a ratio to the first note's first frequency.
  if (e->glideTo > 0) e->glideTo /= e->notes[0][0];
  return true;
}

// ---------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------

struct Noise {
  // A linear congruential step; next() keeps the top 24 bits of the state and scales them by
  // 2^-23, giving values from -1 up to just under 1.
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// Attack to 1, decay to the sustain level, held until dur; the release follows dur.
double envelope(const Event& e, double t) {
  // Linear rise from 0 to 1 over attack, then a linear fall to sustain over decay; attack 0.01 s
  // at t = 0.005 gives 0.5. A zero attack or decay skips that stage; renderEvent caps t at dur and
  // applies the release itself.
  if (e.attack > 0 && t < e.attack) return t / e.attack;
  t -= e.attack;
  if (e.decay > 0 && t < e.decay) return 1.0 - (1.0 - e.sustain) * t / e.decay;
  return e.sustain;
}

// Maps a phase in cycles to -1..1 by its fractional part; triangle runs from -1 at 0 to 1 at half
// a cycle, and any name other than the three gives a sine.
double oscillator(const std::string& wave, double phase) {  // phase in cycles
  double p = phase - std::floor(phase);
  if (wave == "square") return p < 0.5 ? 1.0 : -1.0;
  if (wave == "saw") return 2.0 * p - 1.0;
  if (wave == "triangle") return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
  return std::sin(TWO_PI * p);
}

// Adds one repetition of the event into the interleaved mix for dur + release seconds from its
// start. Samples past the end are dropped, or with wrap folded back to the start so a loop's tail
// sounds over its beginning. Filter, phase and noise state begin afresh for each repetition.
void renderEvent(const Event& e, int repetition, uint32_t seed, bool wrap, int rate, int channels,
                 std::vector<double>& mix) {
  const size_t frames = mix.size() / channels;
  const double start = e.at + repetition * e.every;
  const double length = e.dur + e.release;
  // Start and length are rounded to whole samples: at = 0.5 s at 22,050 Hz starts at frame 11,025.
  const size_t first = static_cast<size_t>(std::llround(start * rate));
  const size_t count = static_cast<size_t>(std::llround(length * rate));
  const std::vector<double> noFreq;
  // Repetition r uses chord r modulo the number of chords, so notes=C4,E4 with count=4 plays C4,
  // E4, C4, E4.
  const std::vector<double>& chord = e.noise ? noFreq : e.notes[repetition % e.notes.size()];
  // One phase accumulator per chord note and partial; accumulating phase rather than computing f *
  // t keeps the wave continuous while glide or vibrato change the frequency.
  std::vector<double> phases(chord.size() * e.partials.size(), 0.0);
  Noise noise{seed * 2654435761u + 12345u};
  double low1 = 0, low2 = 0, highLow1 = 0, highLow2 = 0;
  // One-pole coefficient 1 - exp(-2π fc / rate); a cut-off of rate / 2π gives 1 - e^-1 ≈ 0.63.
  const double lowA = e.lowpass > 0 ? 1.0 - std::exp(-TWO_PI * e.lowpass / rate) : 1.0;
  const double highA = e.highpass > 0 ? 1.0 - std::exp(-TWO_PI * e.highpass / rate) : 0.0;
  // Equal-power pan; with the √2 applied when mixing, pan 0 gives each channel a gain of 1 and pan
  // -1 puts everything on the left at √2.
  const double left = std::sqrt(0.5 * (1.0 - e.pan)), right = std::sqrt(0.5 * (1.0 + e.pan));

  for (size_t i = 0; i < count; ++i) {
    size_t frame = first + i;
    if (frame >= frames) {
      if (!wrap) break;
      frame %= frames;
    }
    const double t = static_cast<double>(i) / rate;
    // The envelope is frozen at its dur value during the release, which then fades it linearly to
    // 0 over release seconds.
    double level = envelope(e, std::min(t, e.dur));
    if (t > e.dur && e.release > 0) level *= std::max(0.0, 1.0 - (t - e.dur) / e.release);
    // The tremolo factor runs from 1 down to 1 - depth and back once per cycle of tremoloRate.
    if (e.tremoloDepth > 0) level *= 1.0 - e.tremoloDepth * 0.5 * (1.0 - std::cos(TWO_PI * e.tremoloRate * t));
    double value = 0;
    if (e.noise) {
      value = noise.next();
    } else {
      double bend = 1.0;
      // Exponential glide from the start frequency to glideTo times it across dur, held there
      // during the release.
      if (e.glideTo > 0) bend = std::pow(e.glideTo, std::min(1.0, t / e.dur));
      if (e.vibratoDepth > 0) bend *= 1.0 + e.vibratoDepth * std::sin(TWO_PI * e.vibratoRate * t);
      size_t k = 0;
      for (double f : chord) {
        for (size_t h = 0; h < e.partials.size(); ++h, ++k) {
          // Partial h is the (h + 1)th harmonic of each chord note.
          phases[k] += f * bend * static_cast<double>(h + 1) / rate;
          value += e.partials[h] * oscillator(e.wave, phases[k]);
        }
      }
      // Dividing by the chord size keeps a triad about as loud as a single note.
      value /= static_cast<double>(chord.size());
    }
    // Two one-pole low-pass stages in series; the high-pass below subtracts a two-stage low-pass
    // of the signal from it.
    if (e.lowpass > 0) {
      low1 += lowA * (value - low1);
      low2 += lowA * (low1 - low2);
      value = low2;
    }
    if (e.highpass > 0) {
      highLow1 += highA * (value - highLow1);
      highLow2 += highA * (highLow1 - highLow2);
      value -= highLow2;
    }
    value *= e.amp * level;
    if (channels == 1) {
      mix[frame] += value;
    } else {
      mix[frame * channels] += value * left * std::sqrt(2.0);
      mix[frame * channels + 1] += value * right * std::sqrt(2.0);
    }
  }
}

// The first word is the command; every other blank-separated word is KEY=VALUE, so values cannot
// hold blanks, and a word without '=' becomes a key with an empty value, as "loop" on a format
// line. A key given twice with '=' is refused.
bool parseLine(const std::string& line, std::string* command, Fields* fields, std::string* error) {
  std::stringstream in(line);
  in >> *command;
  std::string word;
  fields->clear();
  while (in >> word) {
    size_t equals = word.find('=');
    if (equals == std::string::npos) {
      (*fields)[word] = "";
      continue;
    }
    std::string key = word.substr(0, equals);
    if (fields->count(key)) return *error = "field " + key + " given twice", false;
    (*fields)[key] = word.substr(equals + 1);
  }
  return true;
}

}  // namespace

// Parses the whole description before rendering, so a format line takes effect wherever it stands;
// defaults are 1 s of mono at 22,050 Hz, gain 1, seed 1. Each repetition of each event gets its
// own noise seed from seed, the event index and the repetition. The mix stays in doubles and is
// clipped to 16 bits only after gain.
bool synth_render(const std::string& description, SynthSound* out, std::string* error) {
  double length = 1.0, gain = 1.0;
  bool wrap = false;
  uint32_t seed = 1;
  out->rate = 22050;
  out->channels = 1;
  std::vector<Event> events;

  std::stringstream in(description);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string where = "line " + std::to_string(number) + ": ";
    // A comment starts with '#' at the start of a line or after a blank ("F#4" is a note).
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line.resize(i);
        break;
      }
    }
    std::string command;
    Fields fields;
    if (!parseLine(line, &command, &fields, error)) return *error = where + *error, false;
    if (command.empty()) continue;
    if (command == "format") {
      for (const auto& [key, value] : fields) {
        double v = 0;
        // loop takes no value; any value given is ignored.
        if (key == "loop") wrap = true;
        else if (!parseNumber(value, &v)) return *error = where + "bad number for " + key, false;
        else if (key == "rate" && v >= 8000 && v <= 192000) out->rate = static_cast<int>(v);
        else if (key == "channels" && (v == 1 || v == 2)) out->channels = static_cast<int>(v);
        else if (key == "length" && v >= 0 && v <= MAX_LENGTH_SECONDS) length = v;
        else if (key == "gain") gain = v;
        else if (key == "seed") seed = static_cast<uint32_t>(v);
        else return *error = where + "bad format field " + key, false;
      }
    } else if (command == "tone" || command == "noise") {
      Event e;
      if (!parseEvent(command == "noise", fields, &e, error)) return *error = where + *error, false;
      events.push_back(e);
    } else {
      return *error = where + "unknown command " + command, false;
    }
  }

  // length=0 gives no frames, so nothing is rendered and samples end empty.
  const size_t frames = static_cast<size_t>(std::llround(length * out->rate));
  std::vector<double> mix(frames * out->channels, 0.0);
  if (frames > 0) {
    for (size_t i = 0; i < events.size(); ++i)
      for (int r = 0; r < events[i].count; ++r)
        renderEvent(events[i], r, seed + static_cast<uint32_t>(i * 7919 + r), wrap, out->rate, out->channels, mix);
  }
  out->samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out->samples[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * gain * 32767.0), -32768L, 32767L));
  return true;
}

// ---------------------------------------------------------------------------
// WAV
// ---------------------------------------------------------------------------

namespace {

// p[3] is widened before the shift so bit 31 is set in an unsigned value instead of shifting into
// a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Walks the RIFF chunks after the 12-byte header, needs a fmt chunk before the first data chunk
// and returns on that data chunk. Format 1 (PCM) and 0xFFFE (WAVE_FORMAT_EXTENSIBLE) are read at
// 16 bits, mono or stereo, 8,000 to 192,000 Hz.
bool wav_read(const Bytes& file, SynthSound* out, std::string* error) {
  if (file.size() < 12 || memcmp(file.data(), "RIFF", 4) != 0 || memcmp(file.data() + 8, "WAVE", 4) != 0)
    return *error = "not a RIFF/WAVE file", false;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint8_t* chunk = file.data() + at;
    // Held in 64 bits so at + 8 + size cannot wrap before the bounds test.
    const uint64_t size = le32(chunk + 4);
    if (at + 8 + size > file.size()) return *error = "a chunk runs past the end of the file", false;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return *error = "short fmt chunk", false;
      uint16_t format = le16(chunk + 8), bits = le16(chunk + 22);
      out->channels = le16(chunk + 10);
      out->rate = static_cast<int>(le32(chunk + 12));
      if ((format != 1 && format != 0xFFFE) || bits != 16) return *error = "only 16-bit PCM is read", false;
      if (out->channels < 1 || out->channels > 2) return *error = "only mono and stereo are read", false;
      if (out->rate < 8000 || out->rate > 192000) return *error = "unsupported sample rate", false;
      haveFormat = true;
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return *error = "data before fmt", false;
      // Rounded down to whole frames: a 10-byte stereo data chunk holds 2 frames, 4 samples.
      const size_t count = static_cast<size_t>(size / (2 * out->channels)) * out->channels;
      out->samples.resize(count);
      for (size_t i = 0; i < count; ++i) out->samples[i] = static_cast<int16_t>(le16(chunk + 8 + 2 * i));
      return true;
    }
    // A chunk of odd size is followed by one pad byte.
    at += 8 + size + (size & 1);
  }
  return *error = "no data chunk", false;
}

// Writes the 44-byte header with a 16-byte fmt chunk of 16-bit PCM, then the samples
// little-endian; the RIFF size is 36 plus the data bytes.
Bytes wav_write(const SynthSound& sound) {
  Bytes out;
  const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  put_bytes(out, "RIFF", 4);
  put_u32(out, 36 + dataBytes);
  put_bytes(out, "WAVEfmt ", 8);
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, static_cast<uint16_t>(sound.channels));
  put_u32(out, static_cast<uint32_t>(sound.rate));
  // Byte rate and block align for 2-byte samples: 22,050 Hz stereo gives 88,200 bytes a second and
  // 4 bytes a frame.
  put_u32(out, static_cast<uint32_t>(sound.rate * sound.channels * 2));
  put_u16(out, static_cast<uint16_t>(sound.channels * 2));
  put_u16(out, 16);
  put_bytes(out, "data", 4);
  put_u32(out, dataBytes);
  for (int16_t s : sound.samples) put_u16(out, static_cast<uint16_t>(s));
  return out;
}

// ---------------------------------------------------------------------------
// Ogg Vorbis encoding
// ---------------------------------------------------------------------------

bool ogg_encode(const SynthSound& sound, float quality, int serial, Bytes* out, std::string* error) {
  // Follows libvorbis's order: VBR setup, analysis state, the three header packets, audio in
  // chunks, then the end-of-input signal; serial becomes the Ogg stream's serial number. Only the
  // encoder setup can fail, and then out stays empty.
  out->clear();
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, quality) != 0) {
    vorbis_info_clear(&info);
    return *error = "the encoder refuses these channels, rate and quality", false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "kz8-data");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  // Flushing forces the header packets onto pages of their own, so the audio begins on a fresh
  // page.
  while (ogg_stream_flush(&stream, &page)) {
    put_bytes(*out, page.header, page.header_len);
    put_bytes(*out, page.body, page.body_len);
  }

  const size_t frames = sound.frames();
  const size_t CHUNK = 4096;
  size_t done = 0;
  bool ended = false;
  // Each pass feeds up to CHUNK frames; the first pass with nothing left calls
  // vorbis_analysis_wrote with 0, which marks the end of input, and drains the encoder. A sound
  // with no frames takes that path on the first pass.
  while (!ended) {
    const size_t n = std::min(CHUNK, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < sound.channels; ++c)
          buffer[c][i] = sound.samples[(done + i) * sound.channels + c] / 32768.0f;
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          put_bytes(*out, page.header, page.header_len);
          put_bytes(*out, page.body, page.body_len);
          // The outer loop ends once the end-of-stream page has been written.
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (n == 0 && !ended) {
      // Whatever the encoder still holds goes out on a last page.
      while (ogg_stream_flush(&stream, &page)) {
        put_bytes(*out, page.header, page.header_len);
        put_bytes(*out, page.body, page.body_len);
      }
      ended = true;
    }
  }

  ogg_stream_clear(&stream);
  // The block is released before the dsp state it was made from.
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return true;
}
