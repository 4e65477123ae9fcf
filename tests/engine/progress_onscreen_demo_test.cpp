// Hints, achievements, banners and the credits on the demo data as the player
// meets them: the real SDL/OpenGL platform (Xvfb, Mesa), the real clock and
// mouse and key events injected into SDL's queue. New game; the top band's
// system menu opens the hall's hint screen, which reveals HINT_ARCHIVE_DOOR's
// answers one by one; a scene completing two achievements slides two banners
// in, one row below the other at the top right, seen in the frame as drawn;
// the system menu's achievement screen lists them with the game's percentage;
// the end of the game runs the credits into the main menu; there Options ->
// More -> Credits scrolls them and a click returns to the "more" page.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/achievement_banners.h"
#include "engine/demo_frame.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/hooked_sdl_system.h"
#include "graphics/screen_effects.h"
#include "menus/credits_menu.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/notices.h"

namespace kz8test {
namespace {

using namespace onscreen;

constexpr int TOP_BAND_Y = 4;                            // inside the band that opens the system menu
constexpr int STRIP_GREY = 50;                           // the banner strip's colour and opacity
constexpr int STRIP_ALPHA = 196;

std::vector<std::string> texts() {
  std::vector<std::string> found;
  if (!g_menuManager || !g_menuManager->top()) return found;
  for (MenuElement* element : g_menuManager->top()->elements())
    if (auto* text = dynamic_cast<MenuText*>(element)) found.push_back(text->getText());
  return found;
}

bool screenShows(int type) {
  return g_menuManager && g_menuManager->top() && g_menuManager->top()->getType() == type &&
         !g_screenEffects->inEffect();
}

// In a rectangle of the frame with banners, the share of pixels that show
// the banner strip (its translucent grey over the same pixel of the frame
// without banners), the share left as they were, and how many are white
// (banner text).
struct Seen {
  double strip = 0.0;
  double unchanged = 0.0;
  int white = 0;
};
Seen seenIn(const Frame& banners, const Frame& plain, int left, int top, int right, int bottom) {
  const int width = g_system->displayWidth();
  const double alpha = STRIP_ALPHA / 255.0;
  Seen seen;
  int strip = 0, unchanged = 0, all = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint8_t* p = banners.data() + (static_cast<size_t>(y) * width + x) * 4;
      const uint8_t* q = plain.data() + (static_cast<size_t>(y) * width + x) * 4;
      int offStrip = 0, offPlain = 0;
      for (int c = 0; c < 3; ++c) {
        offStrip += static_cast<int>(std::abs(p[c] - (q[c] * (1.0 - alpha) + STRIP_GREY * alpha)));
        offPlain += std::abs(p[c] - q[c]);
      }
      ++all;
      if (offStrip < 24) ++strip;
      if (offPlain < 24) ++unchanged;
      if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++seen.white;
    }
  }
  seen.strip = all ? static_cast<double>(strip) / all : 0.0;
  seen.unchanged = all ? static_cast<double>(unchanged) / all : 0.0;
  return seen;
}

class ProgressOnScreen : public DemoWindowTest {
 protected:
  // The system menu from the top band, then its entry of that name.
  void openSystemMenuEntry(const char* entry) {
    ASSERT_TRUE(runSkippingLines([this] { return inGame() && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY; }))
        << "the player may act";
    // The list opens while the pointer rests in the band; no click is needed.
    pushMouse(SDL_MOUSEMOTION, g_system->logicalWidth() / 2, TOP_BAND_Y);
    ASSERT_TRUE(runUntil([] { return g_ui->m_mode == UI_MODE_SYSTEM_MENU; })) << "the system menu opens";
    const InventorySlot* slot = nullptr;
    for (int i = 0; i < g_systemMenu->slotCount(); ++i)
      if (g_systemMenu->slot(i).name == entry) slot = &g_systemMenu->slot(i);
    ASSERT_NE(slot, nullptr) << entry;
    clickAt(static_cast<int>(slot->x + slot->width / 2), static_cast<int>(slot->y + slot->height / 2));
  }
};

TEST_F(ProgressOnScreen, HintsBannersAchievementsAndCreditsThroughThePlayersInput) {
  start();
  ASSERT_TRUE(click("main_menu_new_game"));
  ASSERT_TRUE(click("main_menu_straight_to_game"));
  ASSERT_TRUE(runSkippingLines([this] { return inGame() && g_gameServices->interfaceTakesInput(); }, 60))
      << "the hall's opening ends and the player may act";
  ASSERT_EQ(g_location->name(), NEW_GAME_LOCATION);

  // The hint screen: the question, then one more answer at each press.
  if (!g_hints->startHintSet()) {  // until the hall's description names it
    g_hints->setStartHint("HINT_ARCHIVE_DOOR");
    g_hints->refresh();
  }
  ASSERT_NO_FATAL_FAILURE(openSystemMenuEntry(SYSTEM_MENU_HINTS));
  ASSERT_TRUE(runUntil([] { return screenShows(MENU_TYPE_HINTS); }));
  EXPECT_EQ(texts(), (std::vector<std::string>{TextTable::get("HINT_ARCHIVE_DOOR_QUESTION")}));
  for (size_t shown = 1; shown <= 3; ++shown) {
    SCOPED_TRACE(shown);
    ASSERT_TRUE(click("menu_button_next_hint"));
    ASSERT_TRUE(runUntil([shown] { return texts().size() == 1 + shown; }));
    char key[64];
    snprintf(key, sizeof(key), "HINT_ARCHIVE_DOOR_ANSWER_%03zu", shown);
    EXPECT_EQ(texts().back(), TextTable::get(key));
  }
  EXPECT_EQ(keyButton("menu_button_next_hint"), nullptr) << "every answer shown";
  EXPECT_EQ(g_game->m_hintsRevealed, 3);
  ASSERT_TRUE(click("menu_button_back"));
  ASSERT_TRUE(runUntil([this] { return inGame(); })) << "back in the hall";

  // Two achievements of one scene: two banners, one row apart, against the
  // right edge; the percentage shows none.
  const Frame plain = drawnCycle();
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("test-progress-two-awards"), false));
  ASSERT_TRUE(runUntil([] {
    const std::vector<Notice>& shown = g_notices->notices();
    return shown.size() == 2 && shown[0].state == NOTICE_HOLDING && shown[1].state == NOTICE_HOLDING;
  })) << "two banners come to rest";
  const int left0 = static_cast<int>(g_notices->notices()[0].x) + 1;
  const int left1 = static_cast<int>(g_notices->notices()[1].x) + 1;
  const Frame banners = drawnCycle();
  const int right = g_system->logicalWidth();
  const int top0 = static_cast<int>(NOTICE_TOP), top1 = static_cast<int>(NOTICE_TOP + ICON_ROW);
  const Seen first = seenIn(banners, plain, left0, top0 + 1, right, top0 + ICON_HEIGHT - 1);
  const Seen second = seenIn(banners, plain, left1, top1 + 1, right, top1 + ICON_HEIGHT - 1);
  const Seen above = seenIn(banners, plain, left0, 0, right, top0 - 1);
  const Seen between = seenIn(banners, plain, left0, top0 + ICON_HEIGHT + 1, right, top1 - 1);
  EXPECT_GT(first.strip, 0.5) << "the first banner's strip";
  EXPECT_GT(first.white, 30) << "its title";
  EXPECT_GT(second.strip, 0.5) << "the second banner's strip, one row below";
  EXPECT_GT(second.white, 30) << "its title";
  EXPECT_GT(above.unchanged, 0.9) << "nothing above the first";
  EXPECT_GT(between.unchanged, 0.9) << "a gap between the rows";
  EXPECT_EQ(g_game->m_percent, 20);
  ASSERT_TRUE(runUntil([] { return g_notices->notices().empty(); }, 15)) << "the banners slide out";

  // The achievement screen: the three with progress, the percentage last.
  ASSERT_NO_FATAL_FAILURE(openSystemMenuEntry(SYSTEM_MENU_ACHIEVEMENTS));
  ASSERT_TRUE(runUntil([] { return screenShows(MENU_TYPE_ACHIEVEMENTS); }));
  const std::vector<std::string> listed = texts();
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[3], std::string(TextTable::get("ACHIEVEMENT_GAME_COMPLETE_TITLE")) + ": " +
                           TextTable::get("ACHIEVEMENT_GAME_COMPLETE_DESCRIPTION") + " 20%");
  ASSERT_TRUE(click("menu_button_back"));
  ASSERT_TRUE(runUntil([this] { return inGame(); })) << "back in the hall";

  // The end of the game with credits ("end_game 1"), a click stops them and
  // the main menu opens without the game.
  g_modeStack->push(MODE_END_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  ASSERT_TRUE(runUntil([] { return screenShows(MENU_TYPE_CREDITS) && kz8_credits_running(); }));
  ASSERT_TRUE(runUntil(kz8_credits_showing)) << "the heading rises into the screen";
  clickAt(5, 5);
  ASSERT_TRUE(runUntil([] { return g_game == nullptr && screenShows(MENU_TYPE_MAIN); })) << "the main menu";
  EXPECT_EQ(kz8_credit_lines(), nullptr);

  // Options -> More -> Credits: they scroll, and a click returns to "more".
  ASSERT_TRUE(click("main_menu_options"));
  ASSERT_TRUE(click("main_menu_more"));
  ASSERT_TRUE(click("main_menu_credits"));
  ASSERT_TRUE(runUntil([] { return screenShows(MENU_TYPE_CREDITS) && kz8_credit_lines(); }));
  const float startY = kz8_credit_lines()->front().y;
  frames(20);  // the credits move up a pixel each frame
  EXPECT_LT(kz8_credit_lines()->front().y, startY - 10) << "the credits scroll up";
  ASSERT_TRUE(runUntil(kz8_credits_showing));
  clickAt(5, 5);
  ASSERT_TRUE(runUntil([] { return screenShows(MENU_TYPE_MAIN); }));
  EXPECT_EQ(mainMenuPage(), PAGE_MORE);
  EXPECT_NE(keyButton("main_menu_credits"), nullptr);
}

}  // namespace
}  // namespace kz8test
