/*
 * Test helpers for the sound tests: an OpenAL driver that renders stereo float through the
 * loopback device at RENDER_RATE, level measures (RMS, and a Goertzel tone level on the left
 * channel), builders for WAV bytes and for Ogg bytes made by running the `ogg` tool, and a walker
 * over Ogg pages that is used to rewrite a stream's claimed length. A global test environment,
 * registered during static initialisation, switches death tests to the threadsafe style before any
 * test runs.
 */
#include "audio_test_support.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/test_support.h"

namespace kz8test {

namespace {
// The tests run OpenAL's threads: a death test starts a fresh process instead of forking this one.
class ThreadsafeDeathTests : public testing::Environment {
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
testing::Environment* const s_threadsafeDeathTests = testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);
}  // namespace

ALCdevice* LoopbackDriver::openDevice() { return alcLoopbackOpenDeviceSOFT(nullptr); }

const ALCint* LoopbackDriver::contextAttributes() const {
  // Stereo float at RENDER_RATE with the output limiter off, so measured levels are what the mixer
  // produced; the trailing 0 ends the attribute list.
  static const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                      ALC_FREQUENCY,            RENDER_RATE,     ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                      0};
  return attributes;
}

std::vector<float> LoopbackDriver::render(int frames) {
  // Two interleaved floats per frame; with zero frames the render call is skipped and the vector
  // is empty.
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  if (frames > 0) alcRenderSamplesSOFT(device(), out.data(), frames);
  return out;
}

double rms(const std::vector<float>& stereo) {
  if (stereo.empty()) return 0.0;
  double sum = 0;
  for (float v : stereo) sum += double{v} * v;
  return std::sqrt(sum / stereo.size());
}

double toneLevel(const std::vector<float>& stereo, double frequency) {
  const size_t n = stereo.size() / 2;
  if (n == 0) return 0.0;
  // Goertzel filter at an exact, unrounded frequency, run over the even indices only, which are
  // the left channel.
  const double w = 2.0 * M_PI * frequency / RENDER_RATE;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double s = stereo[2 * i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // Squared magnitude of the last filter state; max() keeps rounding from producing a negative
  // value under the root. Scaling by 2/n turns it into an amplitude: a 0.5-amplitude sine spanning
  // many periods yields about 0.5.
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / n;
}

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, int channels, int rate) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
  };
  auto text = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  // The RIFF size counts "WAVE" (4), the fmt chunk (8 + 16) and the data header (8), which is 36,
  // plus the data. Two samples give 36 + 4 = 40.
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  text("RIFF");
  u32(36 + dataBytes);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Byte rate; for example 44100 * 2 channels * 2 bytes = 176400.
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  text("data");
  u32(dataBytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint8_t> encodeOgg(const std::vector<uint8_t>& input, float quality) {
  kz8test::TempDir dir;
  kz8test::writeFile(dir.file("in"), input);
  char q[32];
  snprintf(q, sizeof(q), "%g", quality);
  kz8test::CommandResult result = kz8test::runTool({"ogg", "--quality", q, dir.file("in"), dir.file("out.ogg")});
  // A failure is recorded without stopping, so the result is whatever output file was read,
  // possibly empty.
  EXPECT_EQ(result.status, 0) << result.output;
  std::string bytes = kz8test::readFile(dir.file("out.ogg"));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> encodeOgg(const std::string& description, float quality) {
  return encodeOgg(std::vector<uint8_t>(description.begin(), description.end()), quality);
}

std::string sineDescription(int rate, int channels, double seconds, double frequency, double amplitude) {
  char text[256];
  snprintf(text, sizeof(text),
           "format rate=%d channels=%d length=%g\n"
           "tone at=0 dur=%g freq=%g amp=%g attack=0 release=0\n",
           rate, channels, seconds, seconds, frequency, amplitude);
  return text;
}

std::vector<OggPage> pagesOf(const std::vector<uint8_t>& ogg) {
  std::vector<OggPage> pages;
  size_t at = 0;
  // An Ogg page header is 27 bytes, with the segment count at byte 26. The segment table follows,
  // and the body is the sum of its lacing values. The walk stops at a truncated header or missing
  // capture pattern.
  while (at + 27 <= ogg.size() && memcmp(&ogg[at], "OggS", 4) == 0) {
    size_t segments = ogg[at + 26];
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += ogg[at + 27 + i];
    pages.push_back({at, size});
    at += size;
  }
  // Trailing bytes, or a last page claiming more bytes than remain, leave the offset off the end.
  EXPECT_EQ(at, ogg.size()) << "the test file is not a sequence of pages";
  return pages;
}

std::vector<uint8_t> withClaimedLength(std::vector<uint8_t> ogg, uint64_t frames) {
  std::vector<OggPage> pages = pagesOf(ogg);
  // The first audio page gives the start, the last the end: two of them at least.
  EXPECT_GE(pages.size(), 5u) << "too short a file to claim another length";
  // The expectation above does not return, so an empty file is handed back unchanged.
  if (pages.empty()) return ogg;
  const OggPage& last = pages.back();
  // Bytes 6..13 of the header hold the 64-bit granule position, little-endian.
  for (int i = 0; i < 8; ++i) ogg[last.at + 6 + i] = static_cast<uint8_t>(frames >> (8 * i));
  ogg_page page;
  page.header = &ogg[last.at];
  page.header_len = 27 + ogg[last.at + 26];
  page.body = &ogg[last.at + page.header_len];
  page.body_len = static_cast<long>(last.size) - page.header_len;
  // Recomputes the CRC over this page's header and body, since the granule bytes changed.
  ogg_page_checksum_set(&page);
  return ogg;
}

std::string corpusFile(const char* target, const char* name) {
  return sourcePath(std::string("tests/fuzz/corpus/") + target + "/" + name);
}

}  // namespace kz8test
