// Damaged sounds that once made the in-memory decoder or the music stream
// misbehave. Inputs the fuzzing found are kept in tests/fuzz/corpus/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/music_stream.h"
#include "audio/vorbis_memory.h"
#include "audio_test_support.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

// A few kilobytes whose last page announced a length of up to 2^30 frames had
// the decoder allocate and clear up to 2 GB before decoding a packet. The
// announcement is now held to MAX_VORBIS_MEMORY_BYTES: at the limit it is
// still a sound, past it the block is no stream (answered without allocating).
TEST(VorbisMemoryFuzzRegressions, AnAnnouncedLengthAboveTheLimitIsNotAStream) {
  struct Case {
    int channels;
    uint64_t frames;
    bool accepted;
  } cases[] = {
      {1, MAX_VORBIS_MEMORY_BYTES / 2, true},
      {1, MAX_VORBIS_MEMORY_BYTES / 2 + 1, false},
      {2, MAX_VORBIS_MEMORY_BYTES / 4, true},
      {2, MAX_VORBIS_MEMORY_BYTES / 4 + 1, false},
      {1, uint64_t{1} << 30, false},  // 2 GB, once allocated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
    std::vector<uint8_t> ogg =
        withClaimedLength(encodeOgg(sineDescription(22050, c.channels, 10.0, 440, 0.5), 1.0f), c.frames);
    int needed = -1, byteCount = -1, channels = -1, rate = -1;
    EXPECT_EQ(queryVorbisMemory(ogg.data(), static_cast<int>(ogg.size()), &needed, &byteCount, &channels, &rate),
              c.accepted);
    EXPECT_EQ(needed, c.accepted ? MAX_VORBIS_MEMORY_BYTES : 0);
    if (c.accepted) continue;
    PcmBuffer pcm;
    EXPECT_EQ(decodeVorbisMemory(ogg.data(), static_cast<int>(ogg.size()), pcm), nullptr);
    EXPECT_EQ(pcm.capacity, 0);
  }
}

std::string corpusFile(const char* target, const char* name) {
  return sourcePath(std::string("tests/fuzz/corpus/") + target + "/" + name);
}

// Setup headers that parse, with codebooks the decoder refuses: vorbisfile
// sets the decoder up when it first decodes, the failure leaves half-built
// tables, and the next read or seek set it up again from them and divided by
// zero inside libvorbis. Both readers now check on fresh decoder state before
// vorbisfile opens the file: the music stream does not open, the in-memory
// decoder answers "no stream"; a good file still plays.
TEST(VorbisFuzzRegressions, HeadersNoDecoderStartsWithAreRefused) {
  LoopbackDriver driver;
  ASSERT_TRUE(driver.init());
  MusicStream stream;
  struct Case {
    std::string bytes;
    bool plays;
  } cases[] = {
      {readFile(corpusFile("fuzz_music_stream", "codebook-refused-then-decoded.ogg")), false},
      {readFile(corpusFile("fuzz_music_stream", "codebook-refused-at-open.ogg")), false},
      {asString(encodeOgg(sineDescription(22050, 2, 0.25, 440, 0.5))), true},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty());
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    fwrite(c.bytes.data(), 1, c.bytes.size(), file);
    rewind(file);
    stream.open(file, static_cast<uint32_t>(c.bytes.size()));
    EXPECT_EQ(stream.isOpen(), c.plays);
    EXPECT_EQ(stream.start(1.0f, true, 0.0f), c.plays);
    stream.close();
    fclose(file);

    PcmBuffer pcm;
    EXPECT_EQ(decodeVorbisMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), pcm) != nullptr, c.plays);
  }
}

}  // namespace
}  // namespace kz8test
