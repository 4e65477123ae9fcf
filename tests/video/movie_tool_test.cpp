// `kz8-data movie` refuses what it cannot write; what it writes is read back by
// the clip tests of this folder.
#include <gtest/gtest.h>

#include "video/video_test_support.h"

using namespace kz8test;

namespace {

// Each case is one run of the tool that must exit with status 1 and print its message: no output
// path, a missing or malformed --frame, a repeat count of zero, a size not in multiples of 16, a
// zero frame rate, three channels or an unknown option.
TEST(MovieTool, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"movie"}, "movie takes OUT.ogv"},
      {{"movie", "out.ogv"}, "no --frame given"},
      {{"movie", "out.ogv", "--frame", "1,2"}, "bad --frame 1,2"},
      {{"movie", "out.ogv", "--frame", "1,2,300"}, "bad --frame 1,2,300"},
      {{"movie", "out.ogv", "--frame", "1,2,3*0"}, "bad --frame 1,2,3*0"},
      {{"movie", "out.ogv", "--frame", "1,2,3", "--size", "100x64"}, "multiples of 16"},
      {{"movie", "out.ogv", "--frame", "1,2,3", "--fps", "0"}, "bad --fps 0"},
      {{"movie", "out.ogv", "--frame", "1,2,3", "--channels", "3"}, "--channels takes 1 or 2"},
      {{"movie", "out.ogv", "--frame", "1,2,3", "--wobble"}, "unknown option --wobble"},
  };
  for (const Case& c : cases) {
    CommandResult result = runTool(c.args);
    EXPECT_EQ(result.status, 1) << c.message;
    // The message may appear anywhere in the output, so other text printed around it does not fail
    // the case.
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
  // Asking for help is not an error: the tool exits with 0 and prints its usage line.
  CommandResult help = runTool({"movie", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: kz8-data movie OUT.ogv"), std::string::npos);
}

}  // namespace
