// kz8-data anim stream against the engine's texture limit, run as the program:
// pages and trimmed frames of exactly 4096 pixels a side are written and read
// back through the engine's stream reader; a page or a frame one pixel larger
// is refused with a message naming the limit, and no file is left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "graphics/stream_data.h"
#include "graphics/strm_format.h"
#include "support/test_support.h"
#include "tool_io.h"

namespace kz8test {
namespace {

constexpr int LIMIT = STREAM_MAX_PAGE_SIDE;

// An opaque w x h picture with `border` transparent columns on each side.
void writePicture(const std::string& path, int w, int h, int border = 0) {
  ToolImage image;
  image.width = w + 2 * border;
  image.height = h;
  image.channels = 4;
  image.pixels.assign(size_t(image.width) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = border; x < border + w; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
      p[0] = static_cast<uint8_t>(x * 7);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = 90;
      p[3] = 255;
    }
  ASSERT_TRUE(tool_write_png(path, image)) << path;
}

class StreamWriterLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    writePicture(m_dir.file("wide_in_border.png"), LIMIT, 1, 3);  // trims to LIMIT x 1
    writePicture(m_dir.file("tall.png"), 1, LIMIT);
    writePicture(m_dir.file("wider.png"), LIMIT + 1, 1);
    writePicture(m_dir.file("taller.png"), 1, LIMIT + 1);
    writePicture(m_dir.file("small.png"), 2, 2);
  }

  CommandResult build(const std::string& description) {
    writeFile(m_dir.file("anim.xml"), description);
    return runTool({"anim", "stream", m_dir.file("anim.xml"), out()});
  }
  std::string out() const { return m_dir.file("anim.stream"); }

  TempDir m_dir;
};

TEST_F(StreamWriterLimit, PagesAndFramesAtTheLimitReadBack) {
  CommandResult result = build(R"(<stream version="5">
  <entry>
    <main name="walk"><frame image="wide_in_border.png"/><frame image="tall.png"/></main>
    <head name="normal"><frame image="tall.png"/><frame image="small.png"/></head>
  </entry>
</stream>)");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string bytes = readFile(out());
  StreamData stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "anim.stream");
  EXPECT_EQ(stream.bodyPageWidth(), LIMIT);
  EXPECT_EQ(stream.bodyPageHeight(), LIMIT);
  EXPECT_EQ(stream.headPageWidth(), 2);
  EXPECT_EQ(stream.headPageHeight(), LIMIT);
  StreamSequence walk = stream.entry(0).main();
  ASSERT_EQ(walk.frameCount(), 2);
  EXPECT_EQ(stream.rect(walk.rectIndex(0)).width, LIMIT);
  EXPECT_EQ(stream.rect(walk.rectIndex(0)).height, 1);
  EXPECT_EQ(stream.rect(walk.rectIndex(1)).height, LIMIT);
}

TEST_F(StreamWriterLimit, RefusesPagesAndFramesAboveTheLimit) {
  struct Case {
    const char* description;
    const char* message;
  } cases[] = {
      // Default pages follow the largest frame.
      {R"(<stream><entry><main name="walk"><frame image="small.png"/><frame image="wider.png"/></main></entry></stream>)",
       "the body page is 4097 x 2"},
      {R"(<stream><entry><main name="m"><frame image="small.png"/></main>
          <head name="normal"><frame image="taller.png"/></head></entry></stream>)",
       "the head page is 1 x 4097"},
      // Pages given in the description.
      {R"(<stream body-page="4097x8"><entry><main name="m"><frame image="small.png"/></main></entry></stream>)",
       "the body page is 4097 x 8"},
      {R"(<stream head-page="8x4097"><entry><main name="m"><frame image="small.png"/></main></entry></stream>)",
       "the head page is 8 x 4097"},
      // A frame larger than the page given for it: still one texture.
      {R"(<stream body-page="8x8"><entry><main name="walk"><frame image="taller.png"/></main></entry></stream>)",
       "a frame of 'walk' is 1 x 4097"},
      {R"(<stream head-page="8x8"><entry><main name="m"><frame image="small.png"/></main>
          <head name="normal"><frame image="wider.png"/></head></entry></stream>)",
       "a frame of 'normal' is 4097 x 1"},
  };
  for (const Case& c : cases) {
    std::remove(out().c_str());
    CommandResult result = build(c.description);
    EXPECT_EQ(result.status, 1) << c.description;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.description << "\n" << result.output;
    EXPECT_NE(result.output.find("at most 4096 pixels a side"), std::string::npos) << result.output;
    EXPECT_FALSE(fileExists(out())) << c.description;
  }
}

}  // namespace
}  // namespace kz8test
