// kz8-data movie and its reading side: what the writer is told (coded size,
// picture, frame rate, frames, a tone or a sound track) comes back from
// `--info`, which reads the file through the engine's video library; a recipe
// of timed layers comes back as the pictures it describes, decoded by the same
// library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

namespace kz8test {
namespace {

TEST(MovieInfo, TheWritersSettingsComeBackThroughTheVideoLibrary) {
  TempDir dir;
  writeFile(dir.file("bed.synth"), "format rate=44100 channels=2 length=3\ntone at=0 dur=3 freq=330 amp=0.4\n");
  writeFile(dir.file("mono.synth"), "format rate=22050 channels=1 length=1\ntone at=0 dur=1 freq=330 amp=0.4\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string info;
  } cases[] = {
      {"silent", {"--frame", "60,128,128*4", "--frame", "pattern*6"},
       "size 64x64\npicture 64x64 at 0,0\nframe rate 25\nframes 10\nduration 0.400 s\nsound none\n"},
      {"picture smaller than the frame", {"--size", "128x64", "--picture", "120x50", "--fps", "15", "--frame", "pattern*15"},
       "size 128x64\npicture 120x50 at 0,0\nframe rate 15\nframes 15\nduration 1.000 s\nsound none\n"},
      {"tone", {"--fps", "15", "--frame", "pattern*15", "--tone", "440", "--channels", "1", "--rate", "22050"},
       "size 64x64\npicture 64x64 at 0,0\nframe rate 15\nframes 15\nduration 1.000 s\nsound 1 channel, 22050 Hz\n"},
      {"sound track cut to the pictures", {"--fps", "15", "--frame", "pattern*15", "--sound", dir.file("bed.synth")},
       "size 64x64\npicture 64x64 at 0,0\nframe rate 15\nframes 15\nduration 1.000 s\nsound 2 channels, 44100 Hz\n"},
      {"sound track in its own format", {"--fps", "15", "--frame", "pattern*15", "--sound", dir.file("mono.synth")},
       "size 64x64\npicture 64x64 at 0,0\nframe rate 15\nframes 15\nduration 1.000 s\nsound 1 channel, 22050 Hz\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"movie", dir.file("out.ogv")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandResult made = runTool(args);
    ASSERT_EQ(made.status, 0) << made.output;
    CommandResult info = runTool({"movie", "--info", dir.file("out.ogv")});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.output, c.info);
  }
}

TEST(MovieInfo, BadInputIsRefusedWithAMessage) {
  TempDir dir;
  writeFile(dir.file("junk.ogv"), std::string(3000, 'x'));
  writeFile(dir.file("bad.synth"), "format rate=44100 channels=2 length=1\nwhistle\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--info", dir.file("missing.ogv")}, "cannot read"},
      {{"--info", dir.file("junk.ogv")}, "invalid theora stream"},
      {{dir.file("o.ogv"), "--frame", "pattern", "--picture", "80x16"}, "the picture must fit the frame"},
      {{dir.file("o.ogv"), "--frame", "pattern", "--sound", dir.file("bad.synth")}, "bad.synth"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"movie"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandResult result = runTool(args);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// Every frame of a movie as RGB rows, decoded by the engine's video library.
std::vector<std::vector<unsigned char>> decodeAll(const std::string& path, int* width) {
  std::vector<std::vector<unsigned char>> frames;
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB, 4);
  *width = clip->getWidth();
  // The reader can reach the end of the file before the last frames are
  // decoded: wait for as many frames as the clip says it has, or (a held
  // picture gives no frame of its own) a while after the end.
  for (int polls = 0, idle = 0; polls < 30000 && static_cast<int>(frames.size()) < clip->getNumFrames();) {
    if (clip->countReadyFrames() == 0) {
      if (clip->getEndOfFile() && ++idle > 1000) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      polls++;
      continue;
    }
    clip->updateToNextFrame();
    TheoraVideoFrame* frame = clip->getNextFrame();
    if (!frame) {
      clip->update(1e-4f);
      continue;
    }
    EXPECT_EQ(frame->getFrameNumber(), static_cast<int>(frames.size()));
    const unsigned char* p = frame->getBuffer();
    frames.emplace_back(p, p + static_cast<size_t>(clip->getWidth()) * clip->getHeight() * 3);
    clip->popFrame();
  }
  manager.destroyVideoClip(clip);
  return frames;
}

struct Rgb {
  int r, g, b;
};
Rgb pixelAt(const std::vector<unsigned char>& frame, int width, int x, int y) {
  const unsigned char* p = &frame[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}
bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24; }

// Whether every beginning-of-stream page comes before the first other page.
bool beginningPagesFirst(const std::string& bytes) {
  bool other = false;
  for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4)) {
    if (at + 27 > bytes.size()) break;
    bool bos = (static_cast<unsigned char>(bytes[at + 5]) & 2) != 0;
    if (bos && other) return false;
    other = other || !bos;
  }
  return other;
}

class MovieRecipe : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandResult font =
        runTool({"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "24", m_dir.file("title")});
    ASSERT_EQ(font.status, 0) << font.output;
    writeFile(m_dir.file("bed.synth"), "format rate=44100 channels=2 length=2\ntone at=0 dur=2 freq=330 amp=0.4\n");
  }
  CommandResult make(const std::string& recipe) {
    writeFile(m_dir.file("m.movie"), recipe);
    return runTool({"movie", m_dir.file("m.ogv"), "--recipe", m_dir.file("m.movie")});
  }
  TempDir m_dir;
};

// A red night cut to blue at 1 s, a white disc panned 60 pixels to the right,
// a title fading in over the blue: each comes back where and when the recipe
// puts it.
TEST_F(MovieRecipe, LayersComeBackAsTheDecodedPictures) {
  CommandResult made = make(
      "movie size=96x64 fps=10 length=2\n"
      "sound file=bed.synth\n"
      "fill colour=c00000\n"
      "fill at=1 dur=1 colour=0000c0\n"
      "disc x=12 y=50 r=7 colour=ffffff move=60,0\n"
      "text at=1 dur=1 in=0.5 x=4 y=0 font=title colour=ffffff \"HH\"\n");
  ASSERT_EQ(made.status, 0) << made.output;
  CommandResult info = runTool({"movie", "--info", m_dir.file("m.ogv")});
  EXPECT_EQ(info.output,
            "size 96x64\npicture 96x64 at 0,0\nframe rate 10\nframes 20\nduration 2.000 s\n"
            "sound 2 channels, 44100 Hz\n");
  EXPECT_TRUE(beginningPagesFirst(readFile(m_dir.file("m.ogv"))));

  int width = 0;
  std::vector<std::vector<unsigned char>> frames = decodeAll(m_dir.file("m.ogv"), &width);
  ASSERT_EQ(frames.size(), 20u);
  const Rgb red{192, 0, 0}, blue{0, 0, 192}, white{255, 255, 255};
  struct Look {
    int frame, x, y;
    Rgb colour;
    const char* what;
  } looks[] = {
      {0, 90, 10, red, "the first fill"},      {9, 90, 10, red, "the last frame before the cut"},
      {10, 90, 10, blue, "the cut"},           {0, 12, 50, white, "the disc at its start"},
      {0, 72, 50, red, "where the disc ends"}, {19, 72, 50, white, "the disc at the end of its pan"},
      {19, 12, 50, blue, "where it started"},  {10, 10, 12, blue, "the title not yet faded in"},
  };
  for (const Look& look : looks) {
    Rgb got = pixelAt(frames[look.frame], width, look.x, look.y);
    EXPECT_TRUE(near(got, look.colour)) << look.what << ": " << got.r << "," << got.g << "," << got.b;
  }
  // The title's letters: white in the top band once faded in, none before.
  auto whiteInTitle = [&](int f) {
    int count = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) count += pixelAt(frames[f], width, x, y).r > 200;
    return count;
  };
  EXPECT_EQ(whiteInTitle(9), 0);
  EXPECT_GT(whiteInTitle(19), 20);
  for (size_t f = 1; f < frames.size(); f++) EXPECT_NE(frames[f], frames[f - 1]) << "frame " << f;
}

TEST_F(MovieRecipe, RecipesThatBreakTheRulesAreRefusedWithTheLine) {
  writeFile(m_dir.file("mono.synth"), "format rate=44100 channels=1 length=1\ntone at=0 dur=1 freq=330 amp=0.4\n");
  const std::string head = "movie size=64x64 fps=10 length=1\n";
  const std::string moving = "disc x=0 y=30 r=6 colour=ffffff move=60,0\n";
  struct Case {
    std::string recipe;
    const char* message;
  } cases[] = {
      {"fill colour=102030\n", "the first line must be movie"},
      {"movie size=100x64 fps=10 length=1\n", "multiples of 16"},
      {"movie size=64x64 fps=10\n", "length="},
      {head + "fill colour=102030\n", "frame 1 is the same as the one before"},
      {head + moving + "sound file=mono.synth\n", "stereo 44100 Hz"},
      {head + moving + "sound file=none.synth\n", "cannot read"},
      {head + moving + "blob x=1\n", "m.movie:3: unknown layer blob"},
      {head + moving + "rect x=1 y=1 w=4 h=4 colour=red\n", "bad colour=red"},
      {head + moving + "rect x=1 y=1 w=4 h=4 colour=ffffff tint=3\n", "unknown key tint"},
      {head + moving + "text x=1 y=1 font=nofont colour=ffffff \"A\"\n", "cannot read the font"},
      {head + moving + "text x=1 y=1 font=title colour=ffffff \"A\n", "unclosed text"},
      {head + "stars count=0 colour=ffffff\n", "count=1 to 5000"},
  };
  for (const Case& c : cases) {
    CommandResult result = make(c.recipe);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// Shapes far larger than the frame or wholly outside it cost no more than the
// frame and draw only what falls inside.
TEST_F(MovieRecipe, ShapesOutsideTheFrameAreClipped) {
  CommandResult made = make(
      "movie size=32x32 fps=10 length=0.5\n"
      "rect x=-1000000000 y=-1000000000 w=2000000000 h=2000000000 colour=203040\n"
      "disc x=-5000 y=-5000 r=3 colour=ffffff\n"
      "wedge x=16 y=16 r=100000000 from=0 to=180 spread=20 colour=ffffff\n"
      "stars count=20 seed=2 x=-100 y=-100 w=300 h=300 size=6 colour=ffffff\n"
      "text x=100000 y=-100000 font=title colour=ffffff \"far\"\n");
  ASSERT_EQ(made.status, 0) << made.output;
  int width = 0;
  EXPECT_EQ(decodeAll(m_dir.file("m.ogv"), &width).size(), 5u);
}

}  // namespace
}  // namespace kz8test
