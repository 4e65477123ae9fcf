// kz8-data movie and its reading side: what the writer is told (coded size,
// picture, frame rate, frames, a tone or a sound track) comes back from
// `--info`, which reads the file through the engine's video library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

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

}  // namespace
}  // namespace kz8test
