// Sound for the data tool: a small synthesizer that renders a text description
// of tones, noise and envelopes to 16-bit PCM (so the demo's sounds and music
// are generated, not recorded), and the Ogg Vorbis encoder (libvorbisenc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool_io.h"

struct SynthSound {
  int rate = 22050;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Renders a description (see the usage text of `kz8-data ogg`). False with a
// message naming the line on a mistake.
bool synth_render(const std::string& description, SynthSound* out, std::string* error);

// Encodes interleaved 16-bit PCM as one Ogg Vorbis stream (VBR quality -0.1..1).
// The same input and serial give the same bytes.
bool ogg_encode(const SynthSound& sound, float quality, int serial, Bytes* out, std::string* error);

// A 16-bit PCM RIFF/WAVE file.
bool wav_read(const Bytes& file, SynthSound* out, std::string* error);
Bytes wav_write(const SynthSound& sound);
