// In-memory Ogg Vorbis decoding: lengths, waveforms, buffer reuse, damaged data
// and the memory callbacks.
#include "audio/vorbis_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_test_support.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

// Two sines per channel, different on each side, so that a wrong channel order
// or a shifted stream does not match.
std::vector<int16_t> testSignal(int rate, int channels, int frames) {
  // Samples are interleaved frames × channels. Casting to size_t before multiplying keeps the
  // product out of int.
  std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double t = static_cast<double>(i) / rate;
      // Channel c's first sine is 440 + 110c Hz, and the shared 1250 Hz sine is shifted by c
      // radians. The peak of 0.4 + 0.2 = 0.6 keeps v × 32767 inside int16.
      double v = 0.4 * std::sin(2 * M_PI * (440.0 + 110.0 * c) * t) + 0.2 * std::sin(2 * M_PI * 1250.0 * t + c);
      samples[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v * 32767));
    }
  }
  return samples;
}

// Error energy relative to the signal's: a few percent for a good encoding.
double relativeError(const std::vector<int16_t>& expected, const int16_t* decoded) {
  double error = 0, signal = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    double d = static_cast<double>(decoded[i]) - expected[i];
    error += d * d;
    signal += static_cast<double>(expected[i]) * expected[i];
  }
  // Square root of error energy over signal energy. An all-zero signal returns 0 rather than
  // dividing by zero.
  return signal > 0 ? std::sqrt(error / signal) : 0.0;
}

int decodeSize(const std::vector<uint8_t>& ogg) { return static_cast<int>(ogg.size()); }

// Every sample vorbisfile reads from the file on disk, past any announced
// length: the reference the in-memory decoder is held to.
std::vector<int16_t> vorbisfileSamples(const std::vector<uint8_t>& ogg) {
  // ov_fopen reads from a path, so the bytes are written to a temporary file first.
  kz8test::TempDir dir;
  kz8test::writeFile(dir.file("sound.ogg"), ogg);
  std::vector<int16_t> samples;
  OggVorbis_File vf;
  if (ov_fopen(dir.file("sound.ogg").c_str(), &vf) != 0) {
    ADD_FAILURE() << "vorbisfile cannot open the reference";
    return samples;
  }
  char chunk[4096];
  int bitstream = 0;
  long n;
  // ov_read is asked for little-endian (0), 2-byte (2), signed (1) samples. It returns the bytes
  // read, 0 at the end or a negative error, and either of the last two ends the loop.
  while ((n = ov_read(&vf, chunk, sizeof(chunk), 0, 2, 1, &bitstream)) > 0) {
    const size_t at = samples.size();
    // n bytes become n / 2 samples.
    samples.resize(at + static_cast<size_t>(n) / 2);
    memcpy(samples.data() + at, chunk, static_cast<size_t>(n));
  }
  // ov_clear releases the decoder and closes the file ov_fopen opened.
  ov_clear(&vf);
  return samples;
}

// Whether pcm holds the first samples of the reference, as many as its byte count.
testing::AssertionResult holdsTheHeadOf(const PcmBuffer& pcm, const std::vector<int16_t>& reference) {
  const size_t count = static_cast<size_t>(pcm.byteCount) / 2;
  // Output longer than the reference fails before any sample is compared.
  if (count > reference.size())
    return testing::AssertionFailure() << count << " samples, the reference has " << reference.size();
  // Samples must match vorbisfile exactly, not approximately, over the whole length of pcm.
  for (size_t i = 0; i < count; ++i)
    if (pcm.samples[i] != reference[i])
      return testing::AssertionFailure() << "sample " << i << " of " << count << " is " << pcm.samples[i] << ", not "
                                         << reference[i];
  return testing::AssertionSuccess();
}

}  // namespace

TEST(VorbisMemory, DecodesTheExactLengthAndTheWaveform) {
  struct Case {
    int rate, channels, frames;
  };
  // The cases are one second of mono, an odd frame count in stereo, and a single frame.
  for (const Case& c : {Case{22050, 1, 22050}, Case{44100, 2, 30001}, Case{8000, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.frames << " frames");
    std::vector<int16_t> signal = testSignal(c.rate, c.channels, c.frames);
    std::vector<uint8_t> ogg = encodeOgg(wavFile(signal, c.channels, c.rate), 0.6f);

    PcmBuffer pcm;
    ASSERT_NE(decodeVorbisMemory(ogg.data(), decodeSize(ogg), pcm), nullptr);
    // For example, 30001 stereo frames are 30001 × 2 × 2 = 120004 bytes.
    const int bytes = c.frames * c.channels * 2;
    EXPECT_EQ(pcm.byteCount, bytes);
    // A fresh buffer is sized to exactly the decoded length.
    EXPECT_EQ(pcm.capacity, bytes);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, c.rate);
    // The single-frame case skips the waveform check; the longer ones must come within 5% error
    // energy.
    if (c.frames > 1000) {
      EXPECT_LT(relativeError(signal, pcm.samples), 0.05);
    }

    // Every output starts at -1, so any the query leaves unset shows up as a mismatch.
    int needed = -1, byteCount = -1, channels = -1, rate = -1;
    ASSERT_TRUE(queryVorbisMemory(ogg.data(), decodeSize(ogg), &needed, &byteCount, &channels, &rate));
    EXPECT_EQ(needed, bytes);
    EXPECT_EQ(byteCount, bytes);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(rate, c.rate);
  }
}

TEST(VorbisMemory, AShorterSoundReusesTheBuffer) {
  // One second of mono at 22050 Hz is 22050 frames, or 44100 bytes, the capacity checked below.
  std::vector<uint8_t> longer = encodeOgg(sineDescription(22050, 1, 1.0, 440, 0.5));
  std::vector<uint8_t> shorter = encodeOgg(sineDescription(22050, 1, 0.2, 440, 0.5));
  PcmBuffer pcm;
  ASSERT_NE(decodeVorbisMemory(longer.data(), decodeSize(longer), pcm), nullptr);
  const int16_t* allocation = pcm.samples;
  EXPECT_EQ(pcm.capacity, 44100);

  // 0.2 s is 4410 frames, 8820 bytes. That fits in the 44100-byte capacity, so the same allocation
  // comes back and capacity stays unchanged.
  ASSERT_EQ(decodeVorbisMemory(shorter.data(), decodeSize(shorter), pcm), allocation);
  EXPECT_EQ(pcm.capacity, 44100);
  EXPECT_EQ(pcm.byteCount, 4410 * 2);
}

TEST(VorbisMemory, DataThatIsNoStreamGivesNothing) {
  const std::vector<uint8_t> good = encodeOgg(sineDescription(22050, 1, 1.0, 440, 0.5));

  std::vector<std::pair<const char*, std::vector<uint8_t>>> notStreams = {
      {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
      {"capture pattern only", std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 2}},
      {"the first 60 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
  };
  std::vector<uint8_t> badMagic = good;
  // Overwriting the first byte breaks the "OggS" capture pattern of the first page.
  badMagic[0] = 'X';
  notStreams.push_back({"a first page without its capture pattern", badMagic});
  for (auto& [what, bytes] : notStreams) {
    SCOPED_TRACE(what);
    PcmBuffer pcm;
    EXPECT_EQ(decodeVorbisMemory(bytes.data(), decodeSize(bytes), pcm), nullptr);
    // A failed decode also leaves the byte count at zero.
    EXPECT_EQ(pcm.byteCount, 0);
    int needed = -1, byteCount = -1, channels = -1, rate = -1;
    EXPECT_FALSE(queryVorbisMemory(bytes.data(), decodeSize(bytes), &needed, &byteCount, &channels, &rate));
    // The OR of the four outputs is 0 only if each one is 0, so a failed query must zero every
    // output that started at -1.
    EXPECT_EQ(needed | byteCount | channels | rate, 0);
  }
  PcmBuffer pcm;
  // Both a null pointer and a zero size give nothing.
  EXPECT_EQ(decodeVorbisMemory(nullptr, 100, pcm), nullptr);
  EXPECT_EQ(decodeVorbisMemory(good.data(), 0, pcm), nullptr);
}

// A cut file is as long as the granule position of its last whole page says:
// it decodes to that head of the full sound, or to nothing when no page of
// sound is whole.
TEST(VorbisMemory, ACutFileGivesTheHeadOfTheSoundUpToItsLastWholePage) {
  // Ten seconds of mono at 22050 Hz is 220500 frames, the reference length asserted below.
  const std::vector<uint8_t> good = encodeOgg(sineDescription(22050, 1, 10.0, 440, 0.5), 1.0f);
  const std::vector<OggPage> pages = pagesOf(good);
  const std::vector<int16_t> full = vorbisfileSamples(good);
  ASSERT_EQ(full.size(), 220500u);

  auto granuleOf = [&](const OggPage& page) {
    uint64_t granule = 0;
    // The granule position is bytes 6 to 13 of the page header, little-endian. The loop starts at
    // the most significant byte and shifts each one in.
    for (int i = 7; i >= 0; --i) granule = granule << 8 | good[page.at + 6 + i];
    // Read as signed, an all-ones granule is -1. The scan below skips it along with the header
    // pages' 0.
    return static_cast<int64_t>(granule);
  };
  size_t firstSoundPage = 0;
  while (firstSoundPage < pages.size() && granuleOf(pages[firstSoundPage]) <= 0) ++firstSoundPage;
  ASSERT_LT(firstSoundPage + 3, pages.size()) << "too few pages of sound to cut between";
  const size_t headersEnd = pages[firstSoundPage].at;
  const size_t firstSoundEnd = headersEnd + pages[firstSoundPage].size;

  // The cuts fall at the end of the headers, one byte short of the first sound page, exactly at
  // its end, and one byte past it. The loop below adds 5%, 20%, 35%, 50%, 65%, 80% and 95% of the
  // file.
  std::vector<size_t> cuts = {headersEnd, firstSoundEnd - 1, firstSoundEnd, firstSoundEnd + 1};
  for (int percent = 5; percent < 100; percent += 15) cuts.push_back(good.size() * percent / 100);
  for (size_t cut : cuts) {
    SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << good.size() << " bytes");
    int64_t frames = 0;
    // The expected frame count is the granule of the last page lying wholly before the cut, or 0
    // when there is none.
    for (const OggPage& page : pages)
      if (page.at + page.size <= cut && granuleOf(page) > 0) frames = granuleOf(page);
    const std::vector<uint8_t> head(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));

    PcmBuffer pcm;
    int16_t* samples = decodeVorbisMemory(head.data(), decodeSize(head), pcm);
    // The cut at the end of the headers and the cut one byte short of the first sound page leave
    // no whole sound page, so they must give null and a zero byte count.
    if (frames == 0) {
      EXPECT_EQ(samples, nullptr);
      EXPECT_EQ(pcm.byteCount, 0);
      continue;
    }
    ASSERT_NE(samples, nullptr);
    // Mono 16-bit, so two bytes per frame.
    EXPECT_EQ(pcm.byteCount, frames * 2);
    EXPECT_TRUE(holdsTheHeadOf(pcm, full));
  }
}

TEST(VorbisMemory, ADecodingErrorLeavesSilenceNotTheBuffersOldSound) {
  // The loud 440 Hz sound is decoded first, so the buffer holds its samples when the broken one is
  // decoded into it.
  const std::vector<uint8_t> loud = encodeOgg(sineDescription(22050, 1, 10.0, 440, 0.9));
  std::vector<uint8_t> broken = encodeOgg(sineDescription(22050, 1, 10.0, 300, 0.5), 1.0f);
  std::vector<OggPage> pages = pagesOf(broken);
  ASSERT_GE(pages.size(), 6u);
  // Damage a page in the middle: its checksum no longer matches and it is lost.
  const OggPage& middle = pages[pages.size() / 2];
  for (size_t i = middle.at + 40; i < middle.at + middle.size; i += 7) broken[i] ^= 0x5A;

  PcmBuffer pcm;
  ASSERT_NE(decodeVorbisMemory(loud.data(), decodeSize(loud), pcm), nullptr);
  ASSERT_NE(decodeVorbisMemory(broken.data(), decodeSize(broken), pcm), nullptr);
  // 220500 frames × 2 bytes = 441000 bytes.
  EXPECT_EQ(pcm.byteCount, 441000);  // the announced length, as before
  const int frames = pcm.byteCount / 2;
  double head = 0;
  // The undamaged first tenth must hold real sound. The 0.5 amplitude peaks near 16383, well above
  // 10000.
  for (int i = 0; i < frames / 10; ++i) head = std::max(head, std::fabs(static_cast<double>(pcm.samples[i])));
  EXPECT_GT(head, 10000.0);
  // The last quarter must be zero, so none of the loud sound's old samples survive in the reused
  // buffer.
  for (int i = frames * 3 / 4; i < frames; ++i) ASSERT_EQ(pcm.samples[i], 0) << "sample " << i;
}

// The last page's granule position is the length a reader announces; lowered
// below what the pages hold, the decoder still hands out every packet. The
// buffer is sized by the announcement, so that is what comes back: the head of
// the sound, nothing past it, and no end of the process.
TEST(VorbisMemory, ALoweredLastGranuleGivesTheAnnouncedLength) {
  struct Case {
    int channels;
    uint64_t claimedFrames;  // of 220500 encoded
  };
  // The cases are half the frames in mono and in stereo, a claim just 500 frames short, and a
  // single stereo frame.
  for (const Case& c : {Case{1, 110250}, Case{2, 110250}, Case{1, 220000}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.claimedFrames << " frames claimed");
    const std::vector<uint8_t> good = encodeOgg(sineDescription(22050, c.channels, 10.0, 440, 0.5), 1.0f);
    const std::vector<uint8_t> lowered = withClaimedLength(good, c.claimedFrames);
    // For example, 110250 stereo frames are 110250 × 2 × 2 = 441000 bytes.
    const int bytes = static_cast<int>(c.claimedFrames) * c.channels * 2;

    const std::vector<int16_t> full = vorbisfileSamples(good);
    // vorbisfile reads past the lowered claim, so the reference still holds all 220500 frames of
    // each channel.
    ASSERT_EQ(full.size(), 220500u * c.channels);

    int needed = -1, byteCount = -1, channels = -1, rate = -1;
    ASSERT_TRUE(queryVorbisMemory(lowered.data(), decodeSize(lowered), &needed, &byteCount, &channels, &rate));
    EXPECT_EQ(needed, bytes);
    EXPECT_EQ(byteCount, bytes);

    PcmBuffer pcm;
    ASSERT_NE(decodeVorbisMemory(lowered.data(), decodeSize(lowered), pcm), nullptr);
    EXPECT_EQ(pcm.byteCount, bytes);
    // Capacity equals the announced size, so the decoder writes nothing past it.
    EXPECT_EQ(pcm.capacity, bytes);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_TRUE(holdsTheHeadOf(pcm, full));
  }
}

TEST(VorbisMemory, ALengthNoBufferCanHoldIsNotAStream) {
  // 2^40 frames × 2 channels × 2 bytes is 2^42 bytes, far beyond what the int byte counts can
  // hold.
  std::vector<uint8_t> ogg =
      withClaimedLength(encodeOgg(sineDescription(22050, 2, 10.0, 440, 0.5), 1.0f), uint64_t{1} << 40);

  int needed = -1, byteCount = -1, channels = -1, rate = -1;
  EXPECT_FALSE(queryVorbisMemory(ogg.data(), decodeSize(ogg), &needed, &byteCount, &channels, &rate));
  PcmBuffer pcm;
  EXPECT_EQ(decodeVorbisMemory(ogg.data(), decodeSize(ogg), pcm), nullptr);
  // A refused length allocates nothing.
  EXPECT_EQ(pcm.capacity, 0);
}

TEST(VorbisMemory, CallbacksStayInsideTheBlock) {
  uint8_t block[20];
  for (int i = 0; i < 20; ++i) block[i] = static_cast<uint8_t>(i);
  // The three fields are the block, its size and the read position.
  VorbisMemorySource source = {block, 20, 0};

  struct Seek {
    int start;
    int64_t offset;
    int whence;
    int expected;
  };
  // Seeks move within the block or stop at its end of 20, whether the target is set directly,
  // taken from the current position or taken from the end.
  for (const Seek& s : {Seek{0, 5, SEEK_SET, 5}, Seek{5, 3, SEEK_CUR, 8}, Seek{0, -4, SEEK_END, 16},
                        Seek{0, 120, SEEK_SET, 20}, Seek{10, 100, SEEK_CUR, 20}, Seek{0, 100, SEEK_END, 20},
                        Seek{0, (int64_t{1} << 32) + 7, SEEK_SET, 7}}) {
    SCOPED_TRACE(testing::Message() << "seek " << s.offset << " whence " << s.whence << " from " << s.start);
    source.position = s.start;
    // seek returns the new position, and tell must report the same value.
    EXPECT_EQ(vorbis_memory_seek(&source, s.offset, s.whence), s.expected);
    EXPECT_EQ(vorbis_memory_tell(&source), s.expected);
  }

  uint8_t out[16] = {};
  source.position = 20;
  // At the end of the block a read copies no items.
  EXPECT_EQ(vorbis_memory_read(out, 1, 8, &source), 0u);  // at the end

  source.position = 10;
  EXPECT_EQ(vorbis_memory_read(out, 4, 3, &source), 2u);  // 10 bytes left: all copied, 2 whole items
  // The position moves past all 10 bytes even though only 2 whole items are reported.
  EXPECT_EQ(source.position, 20);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[9], 19);
  // Bytes past those copied stay untouched.
  EXPECT_EQ(out[10], 0);
  EXPECT_EQ(vorbis_memory_close(&source), 0);
}

TEST(VorbisMemoryDeathTest, AnUnknownWhenceIsFatal) {
  uint8_t block[4] = {};
  VorbisMemorySource source = {block, 4, 0};
  // Any whence other than SEEK_SET, SEEK_CUR or SEEK_END must exit with code 1 and this message.
  EXPECT_EXIT(vorbis_memory_seek(&source, 0, 77), testing::ExitedWithCode(1), "Invalid whence in vorbis_memory_seek!");
}
