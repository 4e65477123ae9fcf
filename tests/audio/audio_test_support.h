// Support for the sound tests: an OpenAL driver that renders through OpenAL
// Soft's loopback device (so a test decides exactly how much sound has been
// played and reads it back), level measurements, and Ogg files made with
// `kz8-data ogg`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_driver_openal.h"

namespace kz8test {

constexpr int RENDER_RATE = 44100;  // frames per second of the loopback output (stereo float)
// One game frame at 30 a second, and the loopback output it renders.
inline constexpr double FRAME = 1.0 / 30.0;
inline constexpr int FRAME_SAMPLES = RENDER_RATE / 30;

class LoopbackDriver : public AudioDriver_OpenAL {
 public:
  // Interleaved stereo of the next frames of output.
  std::vector<float> render(int frames);
  std::vector<float> renderSeconds(double seconds) { return render(static_cast<int>(seconds * RENDER_RATE + 0.5)); }

 protected:
  ALCdevice* openDevice() override;
  const ALCint* contextAttributes() const override;
};

// Root mean square of both channels of stereo output.
double rms(const std::vector<float>& stereo);
// Amplitude of one frequency in the left channel of stereo output (Goertzel).
double toneLevel(const std::vector<float>& stereo, double frequency);

// 16-bit PCM as a WAV file.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, int channels, int rate);
// The Ogg Vorbis bytes of a WAV file or a sound description (see `kz8-data ogg --help`).
std::vector<uint8_t> encodeOgg(const std::vector<uint8_t>& input, float quality = 0.4f);
std::vector<uint8_t> encodeOgg(const std::string& description, float quality = 0.4f);
// A sine of the given amplitude (0..1) and frequency: "format" plus one tone.
std::string sineDescription(int rate, int channels, double seconds, double frequency, double amplitude);

// The path of a committed fuzzing input, tests/fuzz/corpus/<target>/<name>.
std::string corpusFile(const char* target, const char* name);

std::string asString(const std::vector<uint8_t>& bytes);

// The archive path of a music track, by name.
inline std::string track(const char* name) { return std::string("audio/music/") + name + ".ogg"; }

// The pages of an Ogg file, as byte ranges.
struct OggPage {
  size_t at;
  size_t size;
};
std::vector<OggPage> pagesOf(const std::vector<uint8_t>& ogg);
// The file with its last page's granule position (the stream's length in
// sample frames, for a reader) replaced, and that page's checksum mended.
std::vector<uint8_t> withClaimedLength(std::vector<uint8_t> ogg, uint64_t frames);

}  // namespace kz8test
