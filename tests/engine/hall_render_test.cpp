// The demo's Gallery Hall drawn by a new game, in the engine's own process on
// a real window (Xvfb, Mesa): once the game has faded in, the view starts on
// the player (Tamsel at x 1700, the hall 3840 world units wide, 2560 render
// pixels at 1280 x 720), and probe pixels find the red carpet of the main
// background, a brass post of the near foreground scrolled with its parallax,
// and the bronze bust where the demo's design places them. Skips without an X
// display or without the demo data's hall pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/mode_stack.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "system/system.h"
#include "world/location.h"

namespace kz8test {
namespace {

struct Rgb {
  int r, g, b;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// On the engine's default display: full screen, larger than the logical
// screen, so the probes go through the scale from logical to window pixels.
class HallRender : public DemoWindowTest {
 protected:
  HallRender() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(start());
  }

  // One frame of the game drawn without presenting it, read back.
  void drawGame() {
    m_pixels = onscreen::drawGame();
    ASSERT_NE(m_pixels, nullptr);
  }

  // The pixel at a world point of the main layer, scrolled by the view.
  Rgb atWorld(float x, float y) const {
    return at(kz8_world_to_screen_x(x) + g_location->m_camera.scrollX(), kz8_world_to_screen_y(y));
  }

  // A pixel at logical coordinates; the window may be larger than the logical screen.
  Rgb at(float x, float y) const {
    const int px = static_cast<int>(x * g_system->displayWidth() / g_system->logicalWidth());
    const int py = static_cast<int>(y * g_system->displayHeight() / g_system->logicalHeight());
    const uint8_t* p = m_pixels.get() + (static_cast<size_t>(py) * g_system->displayWidth() + px) * 4;
    return Rgb{p[0], p[1], p[2]};
  }

  onscreen::Pixels m_pixels;
};

TEST_F(HallRender, ANewGameDrawsTheHallWhereTheDesignPlacesIt) {
  // A developer start, so that the story's opening leaves the view on Tamsel.
  newGameIn(HALL, 1);
  ASSERT_TRUE(onscreen::runUntil([this] { return inGame(); })) << "the game, faded in: mode " << g_modeStack->topMode() << ", fader " << g_screenEffects->state()
       << ", location " << (g_location ? g_location->name() : "none");
  Location& hall = *g_location;
  ASSERT_EQ(hall.name(), HALL);
  if (hall.m_backgroundCount == 0) GTEST_SKIP() << "the demo hall has no pictures yet";

  // The view is on Tamsel: x 1700 world units, 1133 pixels, put at the centre.
  ASSERT_EQ(hall.m_backgroundWidth, 2560.0f);
  ASSERT_EQ(hall.m_camera.scrollX(), 640.0f - 1133.0f);
  ASSERT_EQ(hall.m_camera.scrollY(), 0.0f);
  drawGame();

  // Background layer 0: the red runner down the middle of the floor, and the
  // grey marble between it and the wall.
  const Rgb carpet = atWorld(1500, 900);
  EXPECT_GT(carpet.r, carpet.g + 25) << carpet;
  EXPECT_GT(carpet.r, carpet.b + 10) << carpet;
  const Rgb marble = atWorld(1500, 790);
  EXPECT_LT(marble.r, marble.g + 15) << marble;

  // Foreground layer 0, 3200 pixels wide, scrolls (3200 - 1280) / 1280 times as
  // far as the view: its brass post at x 1300 of 4800 reference units stands at
  // 867 - 740 = 127 pixels, y 1065 reference units (710 pixels) on the post.
  const float shift = hall.m_camera.m_x.layerShift(3200.0f, 1280.0f);
  const float post = 1300.0f * 3200.0f / 4800.0f + shift;
  ASSERT_NEAR(post, 127.0f, 1.0f);
  const Rgb brass = at(post, 710);
  EXPECT_GT(brass.r, brass.b + 50) << brass;
  EXPECT_GT(brass.g, brass.b + 30) << brass;
  const Rgb besidePost = at(post + 14, 710);
  EXPECT_LT(besidePost.g, besidePost.b + 30) << besidePost << " the floor beside it";

  // The bust of the founder: its bronze head at (2125, 505), before the wall.
  const Rgb head = atWorld(2125, 505);
  EXPECT_GT(head.r, head.b + 50) << head;
  EXPECT_GT(head.g, head.b + 20) << head;
  const Rgb wall = atWorld(2040, 505);
  EXPECT_GT(wall.b, wall.r) << wall << " the blue-grey wall beside it";
}

}  // namespace
}  // namespace kz8test
