// The demo's hall and archive scenes run in the engine's own process on a real
// window (Xvfb, Mesa): the hall's opening camera move as a new game starts it,
// then scenes started through SceneManager::addScene as the interface starts
// them: the archive door (out to the archive and back), the archive's oil lamp
// and its drawer. Skips without an X display or without the demo data.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/demo_characters.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/ui.h"
#include "world/camera.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

Mega* tamsel() { return g_location ? static_cast<Mega*>(g_location->findObject("tamsel")) : nullptr; }

// A frame's pixels, RGBA rows from the top.
using DrawnPixels = std::vector<uint8_t>;

// On the engine's default display (full screen).
class DemoScenes : public DemoWindowTest {
 protected:
  DemoScenes() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(start());
    newGameIn(HALL, 0);
    // The hall, faded in; its begin scene (the story's opening) is running.
    ASSERT_TRUE(runUntil([this] { return inGame(); })) << "the hall";
    ASSERT_NE(tamsel(), nullptr);
  }

  // Frames on the real clock until the condition holds (at most seconds of
  // play), clicking through the speech lines when m_skipLines says so.
  bool runUntil(const std::function<bool()>& done, int seconds = 60) {
    if (m_skipLines) return onscreen::runSkippingLines(done, seconds);
    return onscreen::runUntil(done, seconds);
  }

  // Starts a scene of the current location as a click does.
  static bool startScene(const char* name) {
    return g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false);
  }

  // Runs frames until no scene runs and Tamsel rests.
  bool settle(int seconds = 60) {
    return runUntil([] { return g_sceneManager->runnerCount() == 0 && tamsel() && resting(*tamsel()); }, seconds);
  }

  static DrawnPixels drawGame() {
    g_system->beginFrame();
    g_system->clear(Colour{0, 0, 0, 0});
    g_game->render(0.0f);
    uint8_t* pixels = g_system->screenshot();
    const size_t bytes = static_cast<size_t>(g_system->displayWidth()) * g_system->displayHeight() * 4;
    DrawnPixels copy(pixels, pixels + bytes);
    free(pixels);
    return copy;
  }

  // r + g + b of the pixel at a world point (the archive does not scroll).
  static int brightnessAt(const DrawnPixels& pixels, float x, float y) {
    const float sx = kz8_world_to_screen_x(x) + g_location->m_camera.scrollX();
    const float sy = kz8_world_to_screen_y(y);
    const int px = static_cast<int>(sx * g_system->displayWidth() / g_system->logicalWidth());
    const int py = static_cast<int>(sy * g_system->displayHeight() / g_system->logicalHeight());
    const uint8_t* p = &pixels[(static_cast<size_t>(py) * g_system->displayWidth() + px) * 4];
    return p[0] + p[1] + p[2];
  }

  // Tamsel's mean r + g + b over the pixels above her feet that change when
  // she is not drawn (her drop shadows lie at and below her feet).
  static double figureBrightness(Mega& mega) {
    const float feetY = kz8_world_to_screen_y(mega.m_feet.y) * g_system->displayHeight() / g_system->logicalHeight();
    const size_t rowBytes = static_cast<size_t>(g_system->displayWidth()) * 4;
    const size_t end = static_cast<size_t>(std::max(0.0f, feetY - 20.0f)) * rowBytes;
    const DrawnPixels with = drawGame();
    mega.m_rendered = false;
    const DrawnPixels without = drawGame();
    mega.m_rendered = true;
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i + 3 < std::min(with.size(), end); i += 4) {
      const int d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                    std::abs(with[i + 2] - without[i + 2]);
      if (d > 24) {
        sum += with[i] + with[i + 1] + with[i + 2];
        ++count;
      }
    }
    return count ? sum / static_cast<double>(count) : -1.0;
  }

  // The shadow map's brightness at a world point.
  static uint8_t shadeAt(float x, float y) {
    return g_location->m_shadowMap.brightness(kz8_world_to_screen_x(x), kz8_world_to_screen_y(y),
                                              g_location->m_backgroundWidth, g_location->m_backgroundHeight);
  }

  // Whether a walk to the point passes through the cell (column, row) of the
  // archive's grid (96 x 24 world units from y 640), and where it ends.
  bool walkCrosses(float x, float y, int column, int row, WorldPoint* end) {
    Mega& mega = *tamsel();
    mega.queueRouteTo(WorldPoint{x, y}, "e", true);
    bool crossed = false;
    onscreen::PlayClock clock;
    while (!resting(mega) && clock.tick() <= 60000) {
      onscreen::frame();
      const int c = static_cast<int>(std::floor(mega.m_feet.x / 96.0f));
      const int r = static_cast<int>(std::floor((mega.m_feet.y - 640.0f) / 24.0f));
      if (c == column && r == row) crossed = true;
    }
    *end = mega.m_feet;
    return crossed;
  }

  bool m_skipLines = false;  // click through the speech lines, as a player may
};

TEST_F(DemoScenes, TheHallsOpeningGlidesToTheCaseAndEndsFollowingThePlayer) {
  Location& hall = *g_location;
  Mega* player = tamsel();
  bool lookedAtCase = false;
  ASSERT_TRUE(runUntil(
      [&] {
        if (hall.m_camera.m_mode == CAMERA_LOOK_AT && hall.m_camera.m_object == hall.findObject("tablet_case"))
          lookedAtCase = true;
        return g_sceneManager->runnerCount() == 0;
      },
      240))
      << "the opening ends";
  EXPECT_TRUE(lookedAtCase);
  EXPECT_EQ(hall.m_camera.m_mode, CAMERA_FOLLOW);
  EXPECT_EQ(hall.m_camera.m_object, player);
  EXPECT_EQ(g_globalVars->getGVar("gallery_intro_done"), 1);
  // The scroll has ended with Tamsel in view.
  const float screenX = player->giveScreenX() + hall.m_camera.scrollX();
  EXPECT_GT(screenX, 0.0f);
  EXPECT_LT(screenX, static_cast<float>(g_system->logicalWidth()));

  // A later entry does nothing: the camera keeps following.
  ASSERT_TRUE(startScene("begin-gallery"));
  ASSERT_TRUE(onscreen::framesUntil([] { return g_sceneManager->runnerCount() == 0; }, 10));
  EXPECT_EQ(hall.m_camera.m_mode, CAMERA_FOLLOW);
}

TEST_F(DemoScenes, TheArchiveDoorLeadsToTheArchiveWhoseLampAndDrawerWorkAndBack) {
  m_skipLines = true;
  ASSERT_TRUE(settle(240)) << "the opening ends";
  // The locked door only rattles.
  ASSERT_TRUE(startScene("action-tamsel-door_archive"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(g_location->name(), HALL);
  EXPECT_NEAR(tamsel()->m_feet.x, 330.0f, 1e-3f);
  EXPECT_NEAR(tamsel()->m_feet.y, 880.0f, 1e-3f);

  // Open: she goes through, the screen fades, the archive loads with the hall
  // to return to, and she walks in.
  g_globalVars->setGVar("archive_open", 1);
  ASSERT_TRUE(startScene("action-tamsel-door_archive"));
  bool faded = false;
  ASSERT_TRUE(runUntil([&] {
    if (g_screenEffects->inEffect()) faded = true;
    return g_location->name() == ARCHIVE && !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0 &&
           tamsel() && resting(*tamsel());
  }, 120)) << "in the archive: " << g_location->name();
  EXPECT_TRUE(faded);
  ASSERT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
  // From wp_arrive (1700, 900) in to wp_inside (1450, 930), then a step back
  // from the clattering telegraph (her feet move back with it).
  EXPECT_LT(tamsel()->m_feet.x, 1560.0f) << "walked in";
  EXPECT_GT(tamsel()->m_feet.x, 1450.0f - 1e-3f) << "stepped back";
  EXPECT_NEAR(tamsel()->m_feet.y, 930.0f, 1.0f);
  EXPECT_EQ(g_globalVars->getGVar("archive_entry"), 0);
  EXPECT_EQ(g_globalVars->getGVar("archive_visited"), 1);
  EXPECT_EQ(g_globalVars->getGVar("gallery_entry"), 1);
  EXPECT_FALSE(g_location->m_lights[0].m_on) << "the lamp's light starts off";

  // The drawer: with it shut a walk along the row in front of the desk crosses
  // cell (13, 4); open, the cell is blocked and the route goes round it.
  WorldPoint end;
  tamsel()->m_feet = WorldPoint{1160.0f, 748.0f};
  EXPECT_TRUE(walkCrosses(1430.0f, 748.0f, 13, 4, &end));
  EXPECT_NEAR(end.x, 1430.0f, 1e-3f);
  ASSERT_TRUE(startScene("action-tamsel-desk_drawer"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(g_globalVars->getGVar("drawer_open"), 1);
  EXPECT_EQ(g_globalVars->getGVar("matches_state"), 1);
  EXPECT_TRUE(g_location->findObject("matches")->m_rendered);
  tamsel()->m_feet = WorldPoint{1160.0f, 748.0f};
  EXPECT_FALSE(walkCrosses(1430.0f, 748.0f, 13, 4, &end));
  EXPECT_NEAR(end.x, 1430.0f, 1e-3f) << "she still gets there";
  EXPECT_NEAR(end.y, 748.0f, 1e-3f);

  // The lamp: Tamsel at the lamp first, so that only the light changes. The
  // room is compared without her (she stands before the lamp); her own
  // brightness with the lamp's light itself off, so that only the exchanged
  // shadow map counts.
  tamsel()->queueRouteTo(WorldPoint{1300.0f, 820.0f}, "n", true);
  tamsel()->queueTurnToDirection("n");
  ASSERT_TRUE(settle());
  tamsel()->m_rendered = false;
  const DrawnPixels dark = drawGame();
  tamsel()->m_rendered = true;
  const double darkFigure = figureBrightness(*tamsel());
  const uint8_t darkShade = shadeAt(1300.0f, 820.0f);
  ASSERT_TRUE(startScene("carry-tamsel-oil_lamp-matches"));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(g_location->m_lights[0].m_on);
  EXPECT_EQ(g_globalVars->getGVar("archive_lit"), 1);
  tamsel()->m_rendered = false;
  const DrawnPixels lit = drawGame();
  tamsel()->m_rendered = true;
  // Where the lamp shines: the flame, the desk and the wall in its pool are
  // far brighter; the far corner by the back stairs hardly changes.
  const int flame = brightnessAt(lit, 1320.0f, 495.0f) - brightnessAt(dark, 1320.0f, 495.0f);
  const int desk = brightnessAt(lit, 1450.0f, 580.0f) - brightnessAt(dark, 1450.0f, 580.0f);
  const int wall = brightnessAt(lit, 1500.0f, 380.0f) - brightnessAt(dark, 1500.0f, 380.0f);
  const int corner = brightnessAt(lit, 60.0f, 60.0f) - brightnessAt(dark, 60.0f, 60.0f);
  // The flame flickers through its frames: any of them is far brighter than
  // the dark lamp, the dimmest by about 140.
  EXPECT_GT(flame, 100) << "the flame";
  EXPECT_GT(desk, 60) << "the desk";
  EXPECT_GT(wall, 60) << "the wall";
  EXPECT_LT(corner, wall / 2) << "the far corner";
  EXPECT_GT(shadeAt(1300.0f, 820.0f), darkShade + 60) << "the lit shadow map at her feet";
  g_location->m_lights[0].m_on = false;
  const double litFigure = figureBrightness(*tamsel());
  g_location->m_lights[0].m_on = true;
  EXPECT_GT(darkFigure, 0.0);
  EXPECT_GT(litFigure, darkFigure * 1.1) << "Tamsel in the lit shadow map";

  // Back through the door: the hall again, the return stack empty, Tamsel at
  // the archive door's side of the hall.
  ASSERT_TRUE(startScene("action-tamsel-door_hall"));
  ASSERT_TRUE(runUntil([] {
    return g_location->name() == HALL && !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0;
  })) << "back in the hall: " << g_location->name();
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
  EXPECT_NEAR(tamsel()->m_feet.x, 440.0f, 1e-3f);
  EXPECT_NEAR(tamsel()->m_feet.y, 930.0f, 1e-3f);
}

}  // namespace
}  // namespace kz8test
