// Opening a music track: only its headers (and the last page that tells its
// length) are read, however long the track, and a chained track whose later
// stream no decoder can be set up for is refused as a whole before anything
// decodes.
#include "audio/music_decoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio_test_support.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

// A read-only stream over bytes that counts what it hands out.
struct CountedBytes {
  std::string bytes;
  size_t at = 0;
  size_t served = 0;
};

ssize_t countedRead(void* cookie, char* buffer, size_t size) {
  CountedBytes* c = static_cast<CountedBytes*>(cookie);
  const size_t n = std::min(size, c->bytes.size() - c->at);
  memcpy(buffer, c->bytes.data() + c->at, n);
  c->at += n;
  c->served += n;
  return static_cast<ssize_t>(n);
}

int countedSeek(void* cookie, off64_t* offset, int whence) {
  CountedBytes* c = static_cast<CountedBytes*>(cookie);
  const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(c->at)
                                                                   : static_cast<off64_t>(c->bytes.size());
  const off64_t to = base + *offset;
  if (to < 0 || to > static_cast<off64_t>(c->bytes.size())) return -1;
  c->at = static_cast<size_t>(to);
  *offset = to;
  return 0;
}

FILE* openCounted(CountedBytes* bytes) {
  cookie_io_functions_t functions = {countedRead, nullptr, countedSeek, nullptr};
  return fopencookie(bytes, "r", functions);
}

TEST(MusicDecoder, OpeningALongTrackReadsItsHeadersNotTheWholeTrack) {
  CountedBytes track;
  // Noise, which compresses least: over half a megabyte.
  track.bytes = asString(encodeOgg("format rate=44100 channels=2 length=60\nnoise at=0 dur=60 amp=0.3\n"));
  ASSERT_GT(track.bytes.size(), 500000u);
  FILE* file = openCounted(&track);
  ASSERT_NE(file, nullptr);
  MusicDecoder decoder;
  ASSERT_TRUE(decoder.open(file, static_cast<uint32_t>(track.bytes.size())));
  EXPECT_LT(track.served, track.bytes.size() / 4) << "of " << track.bytes.size() << " bytes";
  EXPECT_NEAR(decoder.seconds(), 60.0, 0.01);
  char block[4096];
  EXPECT_EQ(decoder.read(block, sizeof(block), false), static_cast<int>(sizeof(block)));
  decoder.close();
  fclose(file);
}

std::string musicCorpusFile(const char* name) { return kz8test::corpusFile("fuzz_music_stream", name); }

TEST(MusicDecoder, AChainedTrackIsRefusedWhenALaterStreamCannotDecode) {
  const std::string good = asString(encodeOgg(sineDescription(22050, 1, 1.0, 440, 0.5)));
  const std::string refused = readFile(musicCorpusFile("codebook-refused-then-decoded.ogg"));
  ASSERT_FALSE(refused.empty());
  struct Case {
    std::string bytes;
    bool opens;
  } cases[] = {{good + good, true}, {good + refused, false}, {refused + good, false}};
  for (const Case& c : cases) {
    CountedBytes bytes;
    bytes.bytes = c.bytes;
    FILE* file = openCounted(&bytes);
    ASSERT_NE(file, nullptr);
    MusicDecoder decoder;
    EXPECT_EQ(decoder.open(file, static_cast<uint32_t>(c.bytes.size())), c.opens);
    EXPECT_EQ(decoder.isOpen(), c.opens);
    decoder.close();
    fclose(file);
  }
}

}  // namespace
