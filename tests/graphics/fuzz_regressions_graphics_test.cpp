// Damaged packed-animation streams that once made the reader allocate
// gigabytes: texture pages beyond any texture, and frame rectangles larger
// than their packed pixels could ever inflate to. Each is now the stream's
// fatal error; the largest sound sizes still load and draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "graphics/graphics_fixture.h"
#include "graphics/little_endian_bytes.h"
#include "graphics/packed_animation.h"
#include "graphics/screen_transform.h"
#include "graphics/strm_format.h"
#include "support/system/headless_system.h"

using namespace kz8test;

namespace {

PackedAnimation* loadBadStream(const std::vector<uint8_t>& bytes) {
  char* copy = static_cast<char*>(malloc(bytes.size()));
  memcpy(copy, bytes.data(), bytes.size());
  PackedAnimation* animation = new PackedAnimation(copy, bytes.size(), "bad.stream");
  animation->setPosition(100.0f, 100.0f);
  return animation;
}

class StreamSizesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_system.install();
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
    TestImage frame(6, 4, {200, 40, 40, 255});
    writePng(m_dir.file("f.png"), frame);
    writeFile(m_dir.file("s.xml"), R"(<stream version="4" flags="0x08">
  <entry><main name="stand"><frame image="f.png"/></main><head name="h"><frame image="f.png"/></head></entry>
</stream>)");
    buildStream(m_dir.file("s.xml"), m_dir.file("s.stream"));
    m_bytes = readBytes(m_dir.file("s.stream"));
    m_pack = 8;
    m_rects = m_pack + le32(m_bytes, m_pack + 12);
  }

  HeadlessSystem m_system;
  TempDir m_dir;
  std::vector<uint8_t> m_bytes;
  size_t m_pack = 0;   // the pack header (version 4)
  size_t m_rects = 0;  // the first frame rectangle
};

TEST_F(StreamSizesTest, PagesBeyondATextureAndFramesBeyondTheirPixelsAreFatal) {
  struct Case {
    const char* what;
    size_t field;  // u16 offset from the pack header, or from the first rectangle when onRect
    bool onRect;
    uint16_t value;
    const char* message;
  } cases[] = {
      {"head page width", 0, false, STREAM_MAX_PAGE_SIDE + 1, "a texture page is larger than 4096 pixels"},
      {"head page height", 2, false, 0xFFFF, "a texture page is larger than 4096 pixels"},
      {"body page width", 4, false, 0xFFFF, "a texture page is larger than 4096 pixels"},
      {"body page height", 6, false, STREAM_MAX_PAGE_SIDE + 1, "a texture page is larger than 4096 pixels"},
      {"frame width", 4, true, 0xFFFF, "a frame rectangle holds more pixels than its packed size can give"},
      {"frame height", 6, true, 0xFFFF, "a frame rectangle holds more pixels than its packed size can give"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = m_bytes;
    setLe16(bytes, (c.onRect ? m_rects : m_pack) + c.field, c.value);
    EXPECT_EXIT(delete loadBadStream(bytes), ::testing::ExitedWithCode(1),
                std::string("Damaged stream 'bad.stream': ") + c.message)
        << c.what;
  }
}

TEST_F(StreamSizesTest, PagesOfTheLargestSideStillLoadAndDraw) {
  std::vector<uint8_t> bytes = m_bytes;
  for (size_t field : {0, 2, 4, 6}) setLe16(bytes, m_pack + field, STREAM_MAX_PAGE_SIDE);
  std::unique_ptr<PackedAnimation> animation(loadBadStream(bytes));
  EXPECT_EQ(animation->stream().bodyPageWidth(), STREAM_MAX_PAGE_SIDE);
  EXPECT_EQ(animation->stream().unpackBytes(), size_t(STREAM_MAX_PAGE_SIDE) * STREAM_MAX_PAGE_SIDE);
  EXPECT_TRUE(animation->draw());
}

}  // namespace
