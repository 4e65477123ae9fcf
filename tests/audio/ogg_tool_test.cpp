// `kz8-data ogg`: sound descriptions come out as described, mistakes name their
// line; and the demo data carries the sounds the engine itself asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/vorbis_memory.h"
#include "audio_test_support.h"
#include "core/archive_file.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

// The strongest of a few candidate frequencies in mono PCM (Goertzel).
double strongest(const PcmBuffer& pcm, std::initializer_list<double> candidates) {
  // Goertzel power is never negative, so starting bestLevel at -1 lets the first candidate always
  // win the first comparison.
  double best = 0, bestLevel = -1;
  // byteCount is in bytes of 16-bit samples: halving gives samples and dividing by channels gives
  // frames, so only the first channel of each frame is read.
  const int n = pcm.byteCount / 2 / pcm.channels;
  for (double f : candidates) {
    // Goertzel coefficient 2·cos(2πf/rate). For example, 440 Hz at 22050 Hz gives 2·cos(0.1254) ≈
    // 1.984.
    const double c = 2 * std::cos(2 * M_PI * f / pcm.rate);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
      double s = pcm.samples[i * pcm.channels] + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    // Squared magnitude of the frequency bin at f after all n samples.
    double level = s1 * s1 + s2 * s2 - c * s1 * s2;
    // The comparison is strict, so on a tie the earlier candidate is kept.
    if (level > bestLevel) bestLevel = level, best = f;
  }
  return best;
}

}  // namespace

TEST(OggTool, DescriptionsComeOutAsDescribed) {
  struct Case {
    const char* description;
    int rate, channels, frames;
    double tone;
  };
  // Frames are rate × length: 22050 × 0.5 = 11025 and 8000 × 0.25 = 2000. The second case puts a
  // line starting with # beside the # inside F#4. The third case's tone runs from 0.2 s to 0.4 s,
  // past the 0.25 s length, yet only 2000 frames are expected.
  const Case cases[] = {
      {"format rate=22050 length=0.5\ntone at=0 dur=0.5 note=A4 amp=0.5  # A4 is 440 Hz\n", 22050, 1, 11025, 440},
      {"# a sharp is no comment\nformat rate=44100 channels=2 length=1\ntone dur=1 note=F#4 amp=0.5\n", 44100, 2,
       44100, 369.99},
      {"format rate=8000 length=0.25 loop\ntone at=0.2 dur=0.2 freq=1000 amp=0.5\n", 8000, 1, 2000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::vector<uint8_t> ogg = encodeOgg(std::string(c.description));
    PcmBuffer pcm;
    ASSERT_NE(decodeVorbisMemory(ogg.data(), static_cast<int>(ogg.size()), pcm), nullptr);
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.channels, c.channels);
    // Two bytes per 16-bit sample. For example, the stereo case gives 44100 × 2 × 2 = 176400
    // bytes.
    EXPECT_EQ(pcm.byteCount, c.frames * c.channels * 2);
    // The expected tone is always among the candidates, and strongest returns a candidate value
    // unchanged, so exact equality of doubles holds.
    EXPECT_EQ(strongest(pcm, {c.tone, 261.63, 440, 500, 1000, 369.99}), c.tone);
  }
}

TEST(OggTool, MistakesNameTheirLine) {
  kz8test::TempDir dir;
  const char* mistakes[] = {
      "format rate=22050\ntone dur=1 note=H4\n",
      "format rate=22050\nnoise dur=1 note=A4\n",
      "format rate=22050\ntone dur=1 freq=440 wave=organ\n",
      "format rate=22050\ntone dur=1 freq=440 count=3\n",
      "format rate=22050\nchord dur=1\n",
      "format channels=3\n",
  };
  for (const char* mistake : mistakes) {
    SCOPED_TRACE(mistake);
    // The same input and output paths are reused on every pass, so a rejected run must leave no
    // bad.ogg behind for the next check to be meaningful.
    kz8test::writeFile(dir.file("bad.synth"), std::string(mistake));
    kz8test::CommandResult result = kz8test::runTool({"ogg", dir.file("bad.synth"), dir.file("bad.ogg")});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("line "), std::string::npos) << result.output;
    EXPECT_FALSE(kz8test::fileExists(dir.file("bad.ogg")));
  }
  // The literal holds embedded zero bytes, so the explicit length of 12 is needed; without it the
  // string would end at the first zero.
  kz8test::writeFile(dir.file("bad.wav"), std::string("RIFF\x04\0\0\0WAVE", 12));
  EXPECT_NE(kz8test::runTool({"ogg", dir.file("bad.wav"), dir.file("bad.ogg")}).status, 0);
}

TEST(DemoData, HoldsTheMenuMusicAndTheInterfaceSounds) {
  // The folder path is joined directly to file names, so it must end with a separator.
  const std::string data = KZ8_DEMO_DATA;
  if (!kz8test::fileExists(data + "music.kz8a")) GTEST_SKIP() << "no demo data in " << data;
  ArchiveFile music(fopen((data + "music.kz8a").c_str(), "rb"), "music.kz8a");
  const ArchiveEntry* menu = music.findEntry("audio/music/MENU_01_168.ogg");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->packedSize, 0u);  // read in place: stored

  ArchiveFile sfx(fopen((data + "sfx.kz8a").c_str(), "rb"), "sfx.kz8a");
  for (const char* name : {"UI_interact", "UI_floor_click", "UI_menu_click", "UI_item_received",
                           "UI_item_combine_fail", "UI_item_combine_success", "UI_item_inventory_drop",
                           "UI_item_inventory_inspect", "UI_item_inventory_pickup", "UI_item_used_on_object",
                           "UI_achievement_unlocked"}) {
    SCOPED_TRACE(name);
    size_t size = 0;
    // getFileByName hands back a buffer that is released with free, and it writes the entry's
    // length into size.
    std::unique_ptr<char, decltype(&free)> bytes(
        sfx.getFileByName((std::string("audio/sfx/") + name + ".ogg").c_str(), &size), &free);
    // A null buffer means the entry is not in the archive.
    ASSERT_NE(bytes, nullptr);
    PcmBuffer pcm;
    EXPECT_NE(decodeVorbisMemory(bytes.get(), static_cast<int>(size), pcm), nullptr);
  }
}
