// The hint screen and the credits drawn for real at 1280 x 720 (a window under
// Xvfb, Mesa's software renderer) and read back: the question in white and a
// revealed answer in yellow where they stand, and a credits line where its
// scrolled y puts it. Skipped without an X display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/data_manager.h"
#include "engine/game.h"
#include "menus/credits_menu.h"
#include "menus/menu_manager.h"
#include "progress_menu_fixture.h"
#include "screen_rgb.h"
#include "system/system_sdl_gl.h"
#include "world/hints.h"

namespace kz8test {
namespace {

class ProgressScreensGl : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(started) << SDL_GetError();
    m_system = std::make_unique<System_SDL_GL>();
    g_system = m_system.get();
    DisplayConfig request;
    m_system->setFullscreen(false);
    m_system->initDisplay(&request);
    startMenuServices(m_user.path(), progressMenuData());
    m_started = true;
  }
  void TearDown() override {
    delete g_hints;
    g_hints = nullptr;
    delete g_game;
    g_game = nullptr;
    m_process.reset();
    if (m_started) stopMenuServices();
    g_system = nullptr;
    m_system.reset();
  }
  void shoot() {
    m_system->beginFrame();
    m_system->clear(Colour{0, 0, 0, 0});
    g_menuManager->render(1.0f / 60);
    m_pixels.reset(m_system->screenshot());
    ASSERT_NE(m_pixels, nullptr);
    m_system->swapBuffers();
  }
  ::testing::AssertionResult is(int x, int y, Rgb want) const {
    const uint8_t* p = m_pixels.get() + (size_t(y) * 1280 + x) * 4;
    if (std::abs(p[0] - want.r) <= 3 && std::abs(p[1] - want.g) <= 3 && std::abs(p[2] - want.b) <= 3)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") got (" << int(p[0]) << ", " << int(p[1])
                                         << ", " << int(p[2]) << ")";
  }

  std::unique_ptr<System_SDL_GL> m_system;
  std::unique_ptr<uint8_t, FreeDeleter> m_pixels;  // malloc'd by screenshot
  TempDir m_user;
  bool m_started = false;
  std::unique_ptr<ProcessServices> m_process;  // made by the tests that make a Game
};

// Glyphs are 6 x 14 rectangles 4 below the pen: the question's first one at
// (64, 36 + 4), the first answer's at (64, 90 + 4), over the background.
TEST_F(ProgressScreensGl, TheHintScreenShowsTheQuestionAndTheRevealedAnswer) {
  g_hints = new Hints("<hints><hint id=\"H_DOOR\"><equals global=\"door\" value=\"0\"/></hint></hints>");
  m_process = std::make_unique<ProcessServices>();  // the services a Game reaches
  g_game = new Game(g_system);
  g_hints->setStartHint("H_DOOR");
  g_hints->refresh();
  g_hints->revealNextAnswer();
  MenuManager::runMenu(MENU_TYPE_HINTS);
  shoot();
  EXPECT_TRUE(is(66, 47, {255, 255, 255}));
  EXPECT_TRUE(is(66, 101, {250, 246, 137}));
  EXPECT_TRUE(is(72, 101, {BACKGROUND_COLOUR.r, BACKGROUND_COLOUR.g, BACKGROUND_COLOUR.b}));
}

// After 100 frames the heading stands at 768 - 100: its first glyph ("T" of
// "Team", centred at 620) on black.
TEST_F(ProgressScreensGl, TheCreditsHeadingRisesOnBlack) {
  MenuManager::runMenu(MENU_TYPE_CREDITS);
  for (int i = 0; i < 100; ++i) g_menuManager->render(1.0f / 60);
  shoot();  // draws at 668, then moves on
  // The glyph's first and last rows, and the rows just outside them.
  EXPECT_TRUE(is(622, 668 + 4, {255, 255, 255}));
  EXPECT_TRUE(is(622, 668 + 4 + 13, {255, 255, 255}));
  EXPECT_TRUE(is(622, 668 + 3, {0, 0, 0}));
  EXPECT_TRUE(is(622, 668 + 4 + 14, {0, 0, 0}));
  EXPECT_TRUE(is(617, 668 + 4 + 7, {0, 0, 0}));
}

}  // namespace
}  // namespace kz8test
