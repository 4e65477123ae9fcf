// Animations and fonts drawn for real (Xvfb, Mesa's software renderer) and read
// back: palette frames with every row padding and texture-page frames land on
// the expected pixels through the world-to-screen transform, and a wrapped,
// centred paragraph in a baked demo font lights the expected lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/graphics_fixture.h"
#include "graphics/packed_animation.h"
#include "graphics/screen_transform.h"
#include "system/gl_fixture.h"

using namespace kz8test;

namespace {

constexpr Colour CLEAR{0, 0, 0, 255};  // drawing leaves the alpha channel alone

// 5 x 3 pixels, every one a different colour.
TestImage distinctFrame() {
  TestImage image(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.at(x, y) = Rgba{uint8_t(40 + 50 * x), uint8_t(60 + 80 * y), uint8_t(200 - 30 * x), 255};
  return image;
}

class GLDraw : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    setGraphicsScale(0.5f, 0.5f);  // world units are twice the screen's
  }
  void TearDown() override {
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
    GLTest::TearDown();
  }

  // Expects the image's pixels on screen with its top-left corner at (sx, sy).
  void expectImageAt(const TestImage& image, int sx, int sy, const std::string& what) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        Rgba want = image.pixels[size_t(y) * image.width + x];
        EXPECT_TRUE(near(pixel(sx + x, sy + y), Pixel{want.r, want.g, want.b, 255}))
            << what << " pixel " << x << "," << y;
      }
    EXPECT_TRUE(near(pixel(sx - 1, sy), Pixel{0, 0, 0, 255})) << what << ": left of the frame";
    EXPECT_TRUE(near(pixel(sx + image.width, sy + image.height), Pixel{0, 0, 0, 255})) << what << ": past the frame";
  }

  TempDir m_dir;
};

TEST_F(GLDraw, PaletteFramesWithEveryRowPaddingDrawTheirPixels) {
  writePng(m_dir.file("f.png"), distinctFrame());
  for (const char* flags : {"0", "0x08", "0x0810", "0x0200"}) {
    std::string xml = std::string(R"(<stream version="5" flags=")") + flags +
                      R"("><entry><main name="a"><frame image="f.png" origin="2,1"/></main></entry></stream>)";
    writeFile(m_dir.file("s.xml"), xml);
    buildStream(m_dir.file("s.xml"), m_dir.file("s.stream"));
    std::vector<uint8_t> bytes = readBytes(m_dir.file("s.stream"));
    char* copy = static_cast<char*>(malloc(bytes.size()));
    memcpy(copy, bytes.data(), bytes.size());
    PackedAnimation animation(copy, bytes.size(), "s.stream");

    m_system->clear(CLEAR);
    setGraphicsOffset(7.0f, 3.0f);
    animation.setPosition(100.0f, 60.0f);  // screen (57, 33), the frame one pixel up and two left
    ASSERT_TRUE(animation.draw()) << flags;
    expectImageAt(distinctFrame(), 57 - 2, 33 - 1, flags);
  }
}

TEST_F(GLDraw, TexturePageFramesDrawTheirPartOfThePage) {
  GraphicsData data;
  std::filesystem::create_directories(data.stage() + "ui");
  TestImage other(3, 3, Rgba{255, 255, 255, 255});
  writePng(data.work() + "a.png", other);
  writePng(data.work() + "b.png", distinctFrame());
  CommandResult r = runTool({"anim", "pages", "--offset", "-4,-2", data.stage() + "ui/two", data.work() + "a.png",
                             data.work() + "b.png"});
  ASSERT_EQ(r.status, 0) << r.output;
  data.remount();
  std::unique_ptr<Animation> animation(loadAnimation("ui/two"));
  ASSERT_NE(animation, nullptr);
  animation->setFrame(1);  // the second frame, right of the first on the page
  animation->setPosition(200.0f, 100.0f);
  m_system->clear(CLEAR);
  ASSERT_TRUE(animation->draw());
  expectImageAt(distinctFrame(), 100 - 4, 50 - 2, "page frame");
}

TEST_F(GLDraw, WrappedCentredParagraphLightsTheExpectedLines) {
  GraphicsData data;
  std::filesystem::create_directories(data.stage() + "graphics/common/fonts");
  CommandResult r = runTool({"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "24",
                             data.stage() + "graphics/common/fonts/gosmicksans_24"});
  ASSERT_EQ(r.status, 0) << r.output;
  data.remount();
  FontManager::init();
  Font* font = FontManager::getFont(FONT_GOSMICKSANS_24);
  ASSERT_NE(font, nullptr);

  const char* text = "The lantern star of Velmo shines over the harbour";
  const int x = 20, y = 10, width = 280, lh = font->lineHeight();
  int lines = font->countLines(text, width);
  ASSERT_GE(lines, 2);
  m_system->clear(CLEAR);
  EXPECT_EQ(font->drawWrappedText(text, x, y, width, Colour{255, 255, 255, 255}, ALIGN_CENTRE), lines * lh);

  // Each line's band holds glyph pixels, centred in [x, x + width]; nothing
  // lies outside the bands.
  for (int k = 0; k <= lines; ++k) {
    int left = GL_TEST_WIDTH, right = -1;
    for (int py = y + k * lh; py < y + (k + 1) * lh && py < GL_TEST_HEIGHT; ++py)
      for (int px = 0; px < GL_TEST_WIDTH; ++px)
        if (pixel(px, py).r > 128) {
          left = std::min(left, px);
          right = std::max(right, px);
        }
    if (k == lines) {
      EXPECT_EQ(right, -1) << "below the last line";
      continue;
    }
    ASSERT_GE(right, 0) << "line " << k << " is dark";
    EXPECT_GE(left, x) << "line " << k;
    EXPECT_LE(right, x + width) << "line " << k;
    EXPECT_NEAR((left + right) / 2.0, x + width / 2.0, 4.0) << "line " << k << " is not centred";
  }
  FontManager::unloadAll();
}

}  // namespace
