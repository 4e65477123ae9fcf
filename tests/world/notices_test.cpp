// The achievement banners: one banner's slide, hold and exit frame by frame at
// 60 frames per second, the sound, stacking, the setting that silences them,
// the missing icon, and the strip on a real window.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "graphics/resource_manager.h"
#include "progress_fixture.h"
#include "world/achievements.h"
#include "world/notices.h"

namespace kz8test {
namespace {

constexpr float DT = 1.0f / 60;

class NoticesTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    g_achievements = new Achievements();
  }
  // One frame of the cycle's notice step.
  void frame() {
    m_system->clearRecord();
    updateNotices(DT);
  }
  const Notice& banner(size_t i = 0) const { return g_notices->notices().at(i); }
  std::vector<DrawCall> strips() const { return m_system->drawsOf(DrawKind::Rect); }
};

// "Door opener": 11 glyphs of 10 pixels plus 0.8 x the 60-pixel icon is 158
// wide. It slides 10 a frame until 158 are done (frame 16 passes them by 2),
// then slows by 0.8 a frame until the speed is below 0.2: 10 x 0.8^18 on frame
// 33, when it holds at 1280 - 160 - (10 x 0.8 + ... + 10 x 0.8^17).
TEST_F(NoticesTest, OneBannerSlidesInHoldsTwoSecondsAndLeaves) {
  g_achievements->award("ACH_A", 100, true);
  ASSERT_EQ(g_notices->notices().size(), 1u);
  EXPECT_FLOAT_EQ(banner().width, 158.0f);
  EXPECT_FLOAT_EQ(banner().x, 1280.0f);
  EXPECT_EQ(banner().state, NOTICE_NEW);

  const float heldX = 1120.0f - 40.0f * (1.0f - std::pow(0.8f, 17.0f));
  const struct {
    int frame;
    int state;
    float x;
    float speed;
  } table[] = {
      {1, NOTICE_SLIDING_IN, 1270.0f, 10.0f},
      {15, NOTICE_SLIDING_IN, 1130.0f, 10.0f},
      {16, NOTICE_SLIDING_IN, 1120.0f, 8.0f},
      {17, NOTICE_SLIDING_IN, 1112.0f, 6.4f},
      {32, NOTICE_SLIDING_IN, heldX + 10.0f * std::pow(0.8f, 17.0f), 10.0f * std::pow(0.8f, 17.0f)},
      {33, NOTICE_HOLDING, heldX, 10.0f * std::pow(0.8f, 18.0f)},
      {100, NOTICE_HOLDING, heldX, 10.0f * std::pow(0.8f, 18.0f)},
      {151, NOTICE_HOLDING, heldX, 10.0f * std::pow(0.8f, 18.0f)},
  };
  int n = 0;
  for (const auto& row : table) {
    while (n < row.frame) {
      frame();
      ++n;
    }
    EXPECT_EQ(banner().state, row.state) << "frame " << n;
    EXPECT_NEAR(banner().x, row.x, 1e-3) << "frame " << n;
    EXPECT_NEAR(banner().speed, row.speed, 1e-4) << "frame " << n;
  }
  // 120 frames of 1/60 s after frame 33 use up the two seconds (give or take
  // the rounding of the last one); then it accelerates back to 10 a frame.
  for (; n < 155; ++n) frame();
  EXPECT_EQ(banner().state, NOTICE_SLIDING_OUT);
  EXPECT_GT(banner().x, heldX);
  float lastSpeed = banner().speed;
  while (!g_notices->notices().empty() && n < 400) {
    lastSpeed = banner().speed;
    EXPECT_EQ(banner().state, NOTICE_SLIDING_OUT) << "frame " << n;
    EXPECT_LE(banner().speed, 10.0f);
    EXPECT_EQ(strips().size(), 1u) << "frame " << n;
    frame();
    ++n;
  }
  // The frame it passes the edge draws nothing, and the list empties then.
  EXPECT_TRUE(g_notices->notices().empty());
  EXPECT_TRUE(strips().empty());
  EXPECT_FLOAT_EQ(lastSpeed, 10.0f);
  EXPECT_EQ(bannerSounds(), 1);
}

TEST_F(NoticesTest, AFrameDrawsTheStripTheTextAndTheIconAtTheBannersRow) {
  // The world scaled as the demo's is: the banner still stands in screen pixels.
  ScopedScreenTransform transform(2.0f / 3, 2.0f / 3);
  g_achievements->award("ACH_A", 100, true);
  frame();
  std::vector<DrawCall> rects = strips();
  ASSERT_EQ(rects.size(), 1u);
  const float expected[4] = {1270.0f, 40.0f, 1280.0f, 40.0f + ICON_HEIGHT};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rects[0].positions[i], expected[i]) << i;
  EXPECT_EQ(rects[0].colour.r, 50);
  EXPECT_EQ(rects[0].colour.a, 196);
  // Glyph quads of the text start at x + 1.1 x 60, y + 20 - 5 (the glyphs' own
  // offset of 4 below); the icon is the last quad, 60 x 40 at the banner.
  std::vector<DrawCall> quads = m_system->drawsOf(DrawKind::Quad);
  ASSERT_EQ(quads.size(), 12u);
  EXPECT_FLOAT_EQ(quads[0].positions[0], 1270.0f + 66.0f);
  EXPECT_FLOAT_EQ(quads[0].positions[1], 55.0f + 4.0f);
  const DrawCall& icon = quads.back();
  EXPECT_FLOAT_EQ(icon.positions[0], 1270.0f);
  EXPECT_FLOAT_EQ(icon.positions[1], 40.0f);
  EXPECT_FLOAT_EQ(icon.params.w, ICON_WIDTH);
  EXPECT_FLOAT_EQ(icon.params.h, ICON_HEIGHT);
}

TEST_F(NoticesTest, TwoBannersOfOneFrameStackAnIconRowApartEachWithItsSound) {
  g_achievements->award("ACH_A", 100, true);
  g_achievements->award("ACH_P", 100, true);
  frame();
  std::vector<DrawCall> rects = strips();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_FLOAT_EQ(rects[0].positions[1], 40.0f);
  EXPECT_FLOAT_EQ(rects[1].positions[1], 40.0f + 1.1f * ICON_HEIGHT);
  for (int i = 0; i < 300; ++i) frame();
  EXPECT_EQ(bannerSounds(), 2);
  EXPECT_TRUE(g_notices->notices().empty());
}

TEST_F(NoticesTest, NoAchievementAnnounceGivesNeitherBannerNorSound) {
  g_configManager->setInt("no_achievement_announce", 1);
  g_achievements->award("ACH_A", 100, true);
  EXPECT_TRUE(g_notices->notices().empty());
  frame();
  EXPECT_TRUE(strips().empty());
  EXPECT_EQ(bannerSounds(), 0);
}

TEST_F(NoticesTest, AMissingIconShowsMissingIcon) {
  g_achievements->award("ACH_H", 100, true);
  // "Hidden one": 10 glyphs plus 0.8 x the 30-pixel stand-in.
  EXPECT_FLOAT_EQ(banner().width, 100.0f + 24.0f);
  frame();
  std::vector<DrawCall> rects = strips();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_FLOAT_EQ(rects[0].positions[3], 40.0f + MISSING_ICON_HEIGHT);
  const DrawCall icon = m_system->drawsOf(DrawKind::Quad).back();
  EXPECT_FLOAT_EQ(icon.params.w, MISSING_ICON_WIDTH);
  EXPECT_FLOAT_EQ(icon.params.h, MISSING_ICON_HEIGHT);
}

TEST_F(NoticesTest, WithoutTheIconAndMissingIconTheBannerIsFatal) {
  // A graphics folder with no icons at all.
  g_resourceCaches->setResolution(640, 360);
  EXPECT_EXIT(g_achievements->award("ACH_A", 100, true), ::testing::ExitedWithCode(1),
              rx("notice icon [icons/ach_a] not found, nor [icons/missing_icon]"));
}

// On a real window: the strip stands at the top right of the screen.
class NoticesDrawTest : public LocationDrawTest {
 protected:
  void SetUp() override {
    LocationDrawTest::SetUp();
    if (IsSkipped()) return;
    addGlobals();
    addProgressData([this](const std::string& path, const std::string& bytes) { addFile(path, bytes); });
    mount();
    startProgressServices(new RecordingDriver());
    g_achievements = new Achievements();
  }
  void TearDown() override {
    if (g_notices) stopProgressServices();
    LocationDrawTest::TearDown();
  }
};

TEST_F(NoticesDrawTest, TheStripStandsAtTheTopRight) {
  g_achievements->award("ACH_A", 100, true);
  for (int i = 0; i < 40; ++i) {
    g_system->clear(Colour());
    updateNotices(DT);
  }
  // 320 x 180: the banner holds at x = 320 - 160 - 39.1; the strip is grey 50
  // at alpha 196 over black, the icon red at its left end.
  Pixel strip = pixel(GL_TEST_WIDTH - 3, 40 + ICON_HEIGHT / 2);
  EXPECT_NEAR(strip.r, 50 * 196 / 255, 3);
  EXPECT_NEAR(strip.g, 50 * 196 / 255, 3);
  Pixel icon = pixel(125, 40 + ICON_HEIGHT / 2);
  EXPECT_GT(icon.r, 150);
  EXPECT_LT(icon.g, 60);
  Pixel left = pixel(10, 40 + ICON_HEIGHT / 2);
  EXPECT_EQ(left.r, 0);
  Pixel above = pixel(GL_TEST_WIDTH - 3, 20);
  EXPECT_EQ(above.r, 0);
}

}  // namespace
}  // namespace kz8test
