// Texture-page animations and sprites: pages and frame lists written by
// `kz8-data anim pages` (or by hand) load, select frames and draw through the
// world-to-screen transform on the headless platform.
#include "graphics/animation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/graphics_fixture.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "support/system/headless_system.h"

using namespace kz8test;

namespace {

// Each test installs its own headless system and starts from unit scale and zero offset. The
// transform lives in globals such as g_screenOffsetX, so TearDown restores it for the tests that
// change it.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_system.install();
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
  }
  void TearDown() override {
    setGraphicsScale(1.0f, 1.0f);
    setGraphicsOffset(0.0f, 0.0f);
  }

  // Frame i: a w x h image with an opaque block inside a transparent border.
  std::string frame(int i, int w, int h, int border) {
    // Each image is saved under its index, so one test's frames never overwrite each other. For
    // example, frame(0, 10, 8, 2) paints a red 6 x 4 block covering x 2 to 7 and y 2 to 5.
    TestImage image(w, h);
    for (int y = border; y < h - border; ++y)
      for (int x = border; x < w - border; ++x) image.at(x, y) = RED;
    std::string path = m_data.work() + "f" + std::to_string(i) + ".png";
    writePng(path, image);
    return path;
  }
  // An ASSERT here returns only from this helper, so the calling test still goes on to its own
  // checks on the load.
  void pages(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"anim", "pages"};
    all.insert(all.end(), args.begin(), args.end());
    CommandResult result = runTool(all);
    ASSERT_EQ(result.status, 0) << result.output;
  }

  // Tests write into stage() and call remount() before loading anything. work() holds the source
  // images that the tool reads.
  GraphicsData m_data;
  HeadlessSystem m_system;
};

TEST_F(AnimationTest, NumberedPagesAndTrimmedFramesRoundTrip) {
  std::string out = m_data.stage() + "ui/ring";
  std::filesystem::create_directories(m_data.stage() + "ui");
  // With --per-page 1, each of the three frames gets its own numbered page. --trim cuts away the
  // transparent border, and --centre measures the offsets from the centre of the untrimmed image.
  pages({"--per-page", "1", "--trim", "--centre", out, frame(0, 10, 8, 2), frame(1, 12, 6, 1), frame(2, 4, 4, 0)});
  m_data.remount();

  std::unique_ptr<Animation> a(loadAnimation("ui/ring"));
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->isPacked());
  EXPECT_EQ(a->pages().count(), 3);  // stops at the missing "_3.tex"
  ASSERT_EQ(a->frameCount(), 3);
  const AnimFrame* f0 = a->frame(0);
  EXPECT_EQ(f0->width, 6);
  EXPECT_EQ(f0->height, 4);
  EXPECT_EQ(f0->xOffset, -5 + 2);  // centred on the untrimmed 10 x 8, then trimmed
  EXPECT_EQ(f0->yOffset, -4 + 2);
  EXPECT_EQ(f0->origWidth, 10);
  EXPECT_EQ(f0->origHeight, 8);
  EXPECT_EQ(a->frame(2)->page, 2);
  EXPECT_FLOAT_EQ(f0->uRight, 1.0f);  // one frame per page
  // The expected 96 bytes are page 0's trimmed 6 x 4 pixels at 4 bytes each, so pages 1 and 2 are
  // not counted here.
  EXPECT_EQ(a->memorySize(), 6 * 4 * 4);  // page 0: RGBA

  a->setFrame(1);
  EXPECT_EQ(a->pages().currentIndex(), 1);
  a->setFrame(-1);  // out of range: the current frame stays
  EXPECT_EQ(a->currentFrame(), 1);
  a->setFrame(3);
  EXPECT_EQ(a->currentFrame(), 1);
  // A frame index out of range reports width 0. Frame 1 reports 10, its trimmed width, since its
  // 12 x 6 image has a one-pixel border.
  EXPECT_EQ(a->frameWidth(3), 0);
  EXPECT_EQ(a->frameWidth(1), 10);
}

TEST_F(AnimationTest, FrameListDefaultsAndTextureCoordinates) {
  std::filesystem::create_directories(m_data.stage() + "menu");
  pages({m_data.stage() + "menu/strip", frame(0, 40, 20, 0)});  // one page, no list
  writeFile(m_data.stage() + "menu/strip.xml", std::string(R"(<animation>
  <!-- the left half, then the right half on page -1 (keeps the page) -->
  <frame x="0" y="0" width="20" height="20" xOffset="-3" yOffset="4"/>
  <frame x="20" y="10" width="20" height="10" origWidth="64" page="-1"/>
</animation>)"));
  m_data.remount();
  std::unique_ptr<Animation> a(loadAnimation("menu/strip"));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->frameCount(), 2);
  const AnimFrame* f1 = a->frame(1);
  EXPECT_EQ(a->frame(0)->origWidth, 20);  // defaults to the width
  EXPECT_EQ(f1->origWidth, 64);
  EXPECT_EQ(f1->origHeight, 10);
  EXPECT_FLOAT_EQ(f1->uLeft, 0.5f);
  EXPECT_FLOAT_EQ(f1->uRight, 1.0f);
  EXPECT_FLOAT_EQ(f1->vTop, 0.5f);
  EXPECT_FLOAT_EQ(f1->vBottom, 1.0f);
  EXPECT_FLOAT_EQ(a->frameXOffset(0), -3.0f);
}

TEST_F(AnimationTest, SinglePageWithoutListIsOneWholeFrame) {
  std::filesystem::create_directories(m_data.stage() + "menu");
  pages({m_data.stage() + "menu/background", frame(0, 30, 20, 0)});
  m_data.remount();
  // The tool writes no frame list for a single page without options, so this load takes the
  // whole-page default: one 30 x 20 frame.
  EXPECT_FALSE(fileExists(m_data.stage() + "menu/background.xml"));
  std::unique_ptr<Animation> a(loadAnimation("menu/background"));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->frameCount(), 1);
  EXPECT_EQ(a->frameWidth(0), 30);
  EXPECT_EQ(a->frame(0)->origHeight, 20);
  EXPECT_FLOAT_EQ(a->frame(0)->uRight, 1.0f);
  EXPECT_FLOAT_EQ(a->frame(0)->vBottom, 1.0f);
}

// Each case stages a valid page beside a damaged list and expects exit code 1 with a matching
// message. The cases are page 8 against the page bound, text that is not an element, and a root
// other than <animation>.
TEST_F(AnimationTest, BadFrameListsAreFatal) {
  std::filesystem::create_directories(m_data.stage() + "x");
  struct Case {
    const char* name;
    const char* list;
    const char* message;
  } cases[] = {
      {"page8", R"(<animation><frame width="1" height="1" page="8"/></animation>)", "page < ANIM_MAX_TEXTURE_PAGES"},
      {"text", R"(<animation>loose text<frame/></animation>)", "TINYXML_ELEMENT"},
      {"root", R"(<frames><frame/></frames>)", "Damaged frame list 'x/root.xml'"},
  };
  for (const Case& c : cases) {
    pages({m_data.stage() + "x/" + c.name, frame(0, 4, 4, 0)});
    writeFile(m_data.stage() + "x/" + c.name + ".xml", std::string(c.list));
  }
  m_data.remount();
  for (const Case& c : cases)
    EXPECT_EXIT(loadAnimation((std::string("x/") + c.name).c_str()), ::testing::ExitedWithCode(1), c.message) << c.name;
}

TEST_F(AnimationTest, DrawPlacesTheFrameThroughTheTransformAndCulls) {
  std::filesystem::create_directories(m_data.stage() + "ui");
  // Here --offset -8,-4 moves the frame. At scale 0.5, world (100, 50) lands at (50 - 8, 25 - 4) =
  // (42, 21), and the 16-wide frame spans x 42 to 58.
  pages({"--offset", "-8,-4", m_data.stage() + "ui/pointer", frame(0, 16, 8, 0)});
  m_data.remount();
  std::unique_ptr<Animation> a(loadAnimation("ui/pointer"));
  ASSERT_NE(a, nullptr);
  setGraphicsScale(0.5f, 0.5f);
  a->setPosition(100.0f, 50.0f);
  a->sprite().w = 0;  // a zero size takes the frame's
  m_system.clearRecord();
  ASSERT_TRUE(a->draw());
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].positions[0], 50.0f - 8);  // world (100, 50) x 0.5, plus the offset
  EXPECT_FLOAT_EQ(quads[0].positions[1], 25.0f - 4);
  EXPECT_FLOAT_EQ(quads[0].positions[6], 42.0f + 16);  // the size is not scaled
  EXPECT_FLOAT_EQ(a->screenX(), 42.0f);
  EXPECT_FLOAT_EQ(a->width(), 16.0f);

  // The scale is still 0.5. x 2576 puts the left edge at 1288 - 8 = 1280, while 2575 gives 1279.5.
  // x -17 gives -16.5 + 16 = -0.5 for the right edge. y -9 puts the bottom at -8.5 + 8 = -0.5.
  struct Case {
    float x, y;
    bool drawn;
  } cases[] = {
      {2576.0f, 50.0f, false},   // its left edge at the view's right edge (1280)
      {2575.0f, 50.0f, true},
      {-17.0f, 50.0f, false},    // its right edge left of 0
      {100.0f, 1448.0f, false},  // its top at the view's bottom (720)
      {100.0f, -9.0f, false},
  };
  for (const Case& c : cases) {
    a->setPosition(c.x, c.y);
    EXPECT_EQ(a->draw(), c.drawn) << c.x << "," << c.y;
  }
}

// Caches made for 1280 x 720 find "menu/logo" staged under graphics/1280x720/. The image counts 32
// x 16 x 4 = 2048 bytes in use.
TEST_F(AnimationTest, SpritesAndTheImageCache) {
  std::filesystem::create_directories(m_data.stage() + "graphics/1280x720/menu");
  pages({m_data.stage() + "graphics/1280x720/menu/logo", frame(0, 32, 16, 0)});
  m_data.remount();
  ResourceCaches caches(1280, 720);
  Sprite* logo = caches.getImage("menu/logo", 0);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->width, 32.0f);
  EXPECT_EQ(logo->height, 16.0f);
  EXPECT_EQ(caches.images().memoryInUse(), 32 * 16 * 4);
  EXPECT_EQ(caches.getImage("menu/missing", 0), nullptr);

  logo->x = 10;
  logo->y = 20;
  // scaleX 2 doubles the drawn width, so the right edge sits at 10 + 2 x 32 = 74.
  logo->scaleX = 2;
  m_system.clearRecord();
  logo->draw();
  std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].positions[6], 10.0f + 64);
  // The record is not cleared, so a count that stays at 1 shows that the hidden sprite drew
  // nothing.
  logo->visible = false;
  logo->draw();
  EXPECT_EQ(m_system.drawsOf(DrawKind::Quad).size(), 1u);
}

// This test runs without the fixture. Y maps as world times scale plus offset, 100 x 0.75 + 5 =
// 80, and back as (80 - 5) / 0.75 = 100. The last two lines restore the globals.
TEST(ScreenTransform, NegativeOffsetsAreStoredAsZero) {
  setGraphicsOffset(-3.0f, 5.0f);
  EXPECT_EQ(g_screenOffsetX, 0.0f);
  EXPECT_EQ(g_screenOffsetY, 5.0f);
  setGraphicsScale(0.5f, 0.75f);
  EXPECT_FLOAT_EQ(kz8_world_to_screen_y(100.0f), 80.0f);
  EXPECT_FLOAT_EQ(kz8_screen_to_world_y(80.0f), 100.0f);
  setGraphicsScale(1.0f, 1.0f);
  setGraphicsOffset(0.0f, 0.0f);
}

}  // namespace
