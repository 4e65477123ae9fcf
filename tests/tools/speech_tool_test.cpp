// kz8-data speech --lines and --test-voice, run as the program: archives of
// spoken lines read back through the engine's speech archive and decoder
// (mono 22,050 Hz, one entry per key, a mouth that opens and closes on every
// line), repeatable babble builds, refused lists, and the test voice's
// segments.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/speech_archive.h"
#include "audio/vorbis_memory.h"
#include "core/data_manager.h"
#include "core/hash.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

const char* const VOICES =
    "# test voices\n"
    "plain  pitch=200 rate=5 formants=1.1 espeak=en+f3\n"
    "phone  pitch=110 rate=4 effect=phone\n"
    "shout  pitch=230 rate=6 effect=echo gain=3\n"
    "cat    kind=chirp\n"
    "purr   kind=purr\n";

const char* const LINES =
    "# key, voice, text\n"
    "gal_tam_intro_1\tplain\tFour thousand years old, and still no one can read you.\n"
    "ph_osk_1\tphone\tSplendid, splendid! Then you know. The tablet is a map of the sky.\n"
    "roof_tam_oov_1\tshout\tZarin? Are you up? Don't fall off!\n"
    "gal_pim_3\tcat\tMRRAOW!\n"
    "gal_pim_2\tpurr\tPrrrrrr\\xE2\\x80\\xA6\n";

struct Decoded {
  std::vector<int16_t> samples;
  int rate = 0;
  int channels = 0;
};

Decoded decode(SpeechArchive& archive, const char* key) {
  Decoded out;
  const uint32_t id = kz8_hash(key);
  const uint32_t size = archive.size(id);
  EXPECT_GT(size, 0u) << key;
  if (!size) return out;
  FileBuffer bytes(archive.read(id));
  PcmBuffer pcm;
  EXPECT_NE(decodeVorbisMemory(bytes.get(), static_cast<int>(size), pcm), nullptr) << key;
  if (!pcm.samples) return out;
  out.samples.assign(pcm.samples, pcm.samples + pcm.byteCount / 2);
  out.rate = pcm.rate;
  out.channels = pcm.channels;
  return out;
}

// The engine's mouth over a mono line, polled once a logic step: a 1/15 s
// window, every 16th sample squared into a 32-bit sum, opening above a mean
// of 120000 and closing below 5000.
struct Mouth {
  int opens = 0;
  int closes = 0;
  bool wrapped = false;  // a window's sum passed 32 bits
};

Mouth watchMouth(const Decoded& line) {
  Mouth mouth;
  bool open = false;
  const size_t window = static_cast<size_t>(line.rate / 30) * 2;
  for (size_t step = 0;; ++step) {
    const size_t at = step * line.rate / 30;
    if (at >= line.samples.size()) break;
    const size_t n = (std::min(line.samples.size(), at + window) - at) / 16;
    uint32_t sum = 0;
    uint64_t wide = 0;
    for (size_t k = 0; k < n; ++k) {
      const int32_t v = line.samples[at + 16 * k];
      sum += static_cast<uint32_t>(v * v);
      wide += static_cast<uint64_t>(v * v);
    }
    mouth.wrapped = mouth.wrapped || wide != sum;
    const bool nowOpen = n > 0 && sum / n > (open ? 5000u : 120000u);
    mouth.opens += nowOpen && !open;
    mouth.closes += !nowOpen && open;
    open = nowOpen;
  }
  return mouth;
}

class SpeechLines : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(m_dir.file("voices.txt"), VOICES);
    writeFile(m_dir.file("lines.tsv"), LINES);
  }
  CommandResult build(const std::string& out, const std::string& lines = "lines.tsv") {
    return runTool({"speech", "--lines", m_dir.file(lines), "--voices", m_dir.file("voices.txt"), "--babble",
                    m_dir.file(out)});
  }
  std::unique_ptr<SpeechArchive> open(const std::string& name) {
    FILE* fp = fopen(m_dir.file(name).c_str(), "rb");
    EXPECT_NE(fp, nullptr);
    return std::make_unique<SpeechArchive>(fp, name);
  }
  TempDir m_dir;
};

TEST_F(SpeechLines, EveryLineIsMonoAtTheArchiveRateAndMovesTheMouth) {
  CommandResult result = build("english.kzs");
  ASSERT_EQ(result.status, 0) << result.output;
  std::unique_ptr<SpeechArchive> archive = open("english.kzs");
  EXPECT_EQ(archive->count(), 5u);
  struct Case {
    const char* key;
    size_t characters;
    int opens;  // at least; the pauses between words close the mouth
  };
  // The shout's echo fills its pauses (it is an out-of-view line: no head
  // shows it); the others open the mouth at least every other word.
  const Case cases[] = {
      {"gal_tam_intro_1", 56, 6}, {"ph_osk_1", 66, 7}, {"roof_tam_oov_1", 34, 1}, {"gal_pim_3", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Decoded line = decode(*archive, c.key);
    EXPECT_EQ(line.rate, 22050);
    EXPECT_EQ(line.channels, 1);
    // 70 ms a character, the silence around it and an effect's tail.
    const double seconds = static_cast<double>(line.samples.size()) / 22050;
    EXPECT_GE(seconds, c.characters * 0.07);
    EXPECT_LE(seconds, c.characters * 0.07 + 0.8);
    Mouth mouth = watchMouth(line);
    EXPECT_FALSE(mouth.wrapped) << "the lip-sync sum overflows";
    EXPECT_GE(mouth.opens, c.opens);
    EXPECT_GE(mouth.closes, mouth.opens - 1);
  }
  Decoded purr = decode(*archive, "gal_pim_2");
  EXPECT_EQ(purr.rate, 22050);
  EXPECT_GE(purr.samples.size(), 22050u);  // a purr lasts at least a second
}

TEST_F(SpeechLines, BabbleBuildsGiveTheSameBytesEveryTime) {
  ASSERT_EQ(build("a.kzs").status, 0);
  ASSERT_EQ(build("b.kzs").status, 0);
  EXPECT_EQ(readFile(m_dir.file("a.kzs")), readFile(m_dir.file("b.kzs")));
}

TEST_F(SpeechLines, RefusesBadListsAndVoicesAndWritesNothing) {
  struct Case {
    const char* lines;
    const char* voices;  // nullptr: the good voices
    const char* message;
  };
  const Case cases[] = {
      {"a\tplain\n", nullptr, "bad.tsv:1: a line is KEY<TAB>VOICE<TAB>TEXT"},
      {"a\twhisper\tHello.\n", nullptr, "bad.tsv:1: unknown voice whisper"},
      {"a\tplain\tHello.\n\n#\na\tplain\tAgain.\n", nullptr, "bad.tsv:4: a second line a"},
      {"a\tplain\t\n", nullptr, "no text to speak for a"},
      {"a\tplain\tbad \\q escape\n", nullptr, "bad.tsv:1: a bad escape"},
      // "Az" and "B\xF7" hash alike (65 x 131 + 122 = 66 x 131 - 9).
      {"Az\tplain\tOne.\nB\xF7\tplain\tTwo.\n", nullptr, "have the same hash"},
      {"a\tplain\tHello.\n", "plain pitch=2000\n", "voices.txt:1: bad setting 'pitch=2000'"},
      {"a\tplain\tHello.\n", "plain effect=radio\n", "bad setting 'effect=radio'"},
      {"a\tplain\tHello.\n", "plain gain=6\n", "bad setting 'gain=6'"},
      {"a\tplain\tHello.\n", "plain\nplain\n", "voices.txt:2: a second voice plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writeFile(m_dir.file("bad.tsv"), c.lines);
    writeFile(m_dir.file("voices.txt"), c.voices ? c.voices : VOICES);
    CommandResult result = build("bad.kzs", "bad.tsv");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fileExists(m_dir.file("bad.kzs")));
  }
  EXPECT_EQ(runTool({"speech", "--lines", m_dir.file("lines.tsv"), m_dir.file("x.kzs")}).status, 1);
}

TEST(SpeechTestVoice, LoudSegmentsOpenTheMouthAndSilentOnesCloseIt) {
  TempDir dir;
  CommandResult result = runTool({"speech", "--test-voice", "1101", dir.file("test.ogg")});
  ASSERT_EQ(result.status, 0) << result.output;
  std::string ogg = readFile(dir.file("test.ogg"));
  PcmBuffer pcm;
  ASSERT_NE(decodeVorbisMemory(ogg.data(), static_cast<int>(ogg.size()), pcm), nullptr);
  EXPECT_EQ(pcm.rate, 22050);
  EXPECT_EQ(pcm.channels, 1);
  const size_t segment = 22050 / 5;
  ASSERT_GE(static_cast<size_t>(pcm.byteCount / 2), 4 * segment - 64);
  for (size_t s = 0; s < 4; ++s) {
    // The middle of each segment: mean square of every 16th sample.
    double sum = 0;
    size_t n = 0;
    for (size_t i = s * segment + segment / 4; i < s * segment + 3 * segment / 4; i += 16, ++n)
      sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
    const double mean = sum / n;
    if (s == 2) {
      EXPECT_LT(mean, 5000) << "segment " << s;
    } else {
      EXPECT_GT(mean, 120000) << "segment " << s;
      EXPECT_LT(mean, 4294967296.0 / 91) << "segment " << s;
    }
  }
  // A WAV when asked, 200 ms a segment exactly; patterns are 0s and 1s.
  ASSERT_EQ(runTool({"speech", "--test-voice", "10", dir.file("test.wav")}).status, 0);
  EXPECT_EQ(readFile(dir.file("test.wav")).size(), 44u + 2 * 2 * segment);
  EXPECT_EQ(runTool({"speech", "--test-voice", "1x0", dir.file("bad.ogg")}).status, 1);
  EXPECT_EQ(runTool({"speech", "--test-voice", "", dir.file("bad.ogg")}).status, 1);
}

}  // namespace
}  // namespace kz8test
