// kz8-data ogg: Ogg Vorbis files for effects, speech and music, encoded from a
// WAV file or generated from a description of tones, noise and envelopes.
#include <cstring>

#include "core/hash.h"
#include "synth.h"
#include "tool.h"
#include "tool_io.h"

namespace {

// Encodes one sound to an Ogg Vorbis file. runOgg reads the two options and the two paths, loads
// IN as WAV when it starts with RIFF or renders it as a synth description otherwise, and hands the
// samples to ogg_encode with the quality and a stream serial. By default the serial is a hash of
// the output file's name, so the same build writes identical bytes.
const char* const USAGE =
    "usage: kz8-data ogg [--quality Q] [--serial N] IN OUT.ogg\n"
    "\n"
    "Encodes IN as one Ogg Vorbis stream (libvorbisenc, VBR quality Q from -0.1\n"
    "to 1, default 0.4). The stream serial is N, or by default the hash of OUT's\n"
    "file name, so a build gives the same bytes every time.\n"
    "\n"
    "IN is either a 16-bit PCM WAV file (mono or stereo), or a sound description:\n"
    "text lines; '#' at the start of a line or after a blank starts a comment.\n"
    "\n"
    "  format rate=22050 channels=1 length=1.0 gain=1 seed=1 [loop]\n"
    "      The output's sample rate, channel count (1 or 2), length in seconds,\n"
    "      a gain on the whole mix and the noise seed. With loop, sound that runs\n"
    "      past the end continues at the start, so the file loops seamlessly.\n"
    "  tone FIELDS    a note: freq=HZ or note=A4 (C..B, # or b, octave), or\n"
    "                 notes=D4,F#4,A4+D5 (one per repetition; + sounds together)\n"
    "      wave=sine|square|saw|triangle   partials=1,0.5,0.25 (harmonic levels)\n"
    "      to=HZ|NOTE (glide over dur)     vibrato=RATE:DEPTH (depth: share of freq)\n"
    "  noise FIELDS   white noise\n"
    "  fields of both:\n"
    "      at=S dur=S amp=0..1 attack=S decay=S sustain=0..1 release=S (after dur)\n"
    "      pan=-1..1 lowpass=HZ highpass=HZ tremolo=RATE:DEPTH\n"
    "      every=S count=N   repeat the event N times, S seconds apart\n"
    "\n"
    "example: a 300 ms two-note bell\n"
    "  format rate=22050 length=0.3\n"
    "  tone at=0 dur=0.05 notes=C6,G6 every=0.12 count=2 partials=1,0.3 amp=0.4 release=0.15\n";

// Checks only the four-byte RIFF tag; shorter input is treated as a description.
bool isWav(const Bytes& bytes) { return bytes.size() >= 4 && memcmp(bytes.data(), "RIFF", 4) == 0; }

int runOgg(const ToolArgs& args) {
  float quality = 0.4f;
  int serial = 0;
  bool serialGiven = false;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option missing its value, such as a trailing --quality, falls to the next branch and is
    // reported as unknown.
    if ((arg == "--quality" || arg == "--serial") && i + 1 < args.size()) {
      char* end = nullptr;
      const std::string& value = args[++i];
      if (arg == "--quality") {
        quality = strtof(value.c_str(), &end);
        // The whole value must parse and lie between -0.1 and 1: "0.6" passes, but "0.6q" does
        // not.
        if (*end || quality < -0.1f || quality > 1.0f) return tool_fail("ogg: bad quality " + value);
      } else {
        // Any whole decimal is accepted and cast to int.
        serial = static_cast<int>(strtol(value.c_str(), &end, 10));
        if (*end) return tool_fail("ogg: bad serial " + value);
        serialGiven = true;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return tool_fail("ogg: unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  // Exactly two positional arguments are needed: input first, then output.
  if (positional.size() != 2) return tool_fail("ogg takes IN and OUT.ogg (see --help)");
  const std::string& inPath = positional[0];
  const std::string& outPath = positional[1];

  Bytes input;
  if (!tool_read_file(inPath, &input)) return tool_fail("ogg: cannot read " + inPath);
  SynthSound sound;
  std::string error;
  bool ok = isWav(input) ? wav_read(input, &sound, &error)
                         : synth_render(std::string(input.begin(), input.end()), &sound, &error);
  if (!ok) return tool_fail("ogg: " + inPath + ": " + error);

  if (!serialGiven) {
    // Only the name after the last slash is hashed, so out/sfx/beep.ogg and other/beep.ogg get the
    // same serial.
    size_t slash = outPath.find_last_of('/');
    serial = static_cast<int>(kz8_hash(outPath.substr(slash == std::string::npos ? 0 : slash + 1).c_str()));
  }
  Bytes ogg;
  if (!ogg_encode(sound, quality, serial, &ogg, &error)) return tool_fail("ogg: " + inPath + ": " + error);
  if (!tool_write_file(outPath, ogg)) return tool_fail("ogg: cannot write " + outPath);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(ogg, "ogg", "Ogg Vorbis from a WAV file or a sound description", USAGE, runOgg);
