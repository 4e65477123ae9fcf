// The in-game system menu: the top band that opens it, the entries it lists
// (the hints entry comes and goes), what each entry does when it is pressed
// (the main menu's page or a history event, input back, the fade to the
// menus), how it closes, the filter that holds it back, and a press on an
// entry while it stands beside the reopened modern inventory; and the list
// drawn for real under Xvfb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "engine/game.h"
#include "engine/game_owner.h"
#include "fixture_colours.h"
#include "graphics/screen_effects.h"
#include "inventory_fixtures.h"
#include "menus/main_menu.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/ui_button.h"
#include "ui_gl_fixture.h"
#include "world/location.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

constexpr int BAND_X = 640, BAND_Y = 10;
constexpr int FAR_Y = 500;  // well below the list, nothing hovered there

const std::vector<std::string> ALL_ENTRIES = {"system-menu-options", "system-menu-hints",
                                              "system-menu-achievements", "system-menu-save",
                                              "system-menu-restore"};

class SystemMenu : public InventoryTest {
 protected:
  // The pointer rests in the top band until the list is open (mode 27).
  void openFromTopBand() {
    moveTo(BAND_X, BAND_Y);
    for (int i = 0; i < 40 && ui().m_mode != UI_MODE_SYSTEM_MENU; ++i) frame();
    ASSERT_EQ(ui().m_mode, UI_MODE_SYSTEM_MENU);
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (int i = 0; i < MAX_inv_items; ++i)
      if (g_systemMenu->item(1, i).present) names.push_back(g_systemMenu->item(1, i).name);
    return names;
  }

  std::pair<int, int> entryCentre(const std::string& name) {
    for (int i = 0; i < g_systemMenu->slotCount(); ++i) {
      const InventorySlot& slot = g_systemMenu->slot(i);
      if (slot.name == name) return {static_cast<int>(slot.x + slot.width / 2), static_cast<int>(slot.y + slot.height / 2)};
    }
    ADD_FAILURE() << "no slot " << name;
    return {0, 0};
  }

  void pressEntry(const std::string& name) {
    auto [x, y] = entryCentre(name);
    moveTo(x, y);
    press(x, y);
    frame();
  }

  int32_t lastHistory() const {
    const auto& events = g_playerHistory->events();
    return events.empty() ? -1 : events.back().type;
  }
};

// ---------------------------------------------------------------------------
// Opening and the entries
// ---------------------------------------------------------------------------

TEST_F(SystemMenu, TheTopBandOpensTheListOnceTheButtonIsUp) {
  world();
  moveTo(BAND_X, BAND_Y);
  EXPECT_EQ(ui().m_mode, UI_MODE_SYSTEM_MENU_OPENING);
  EXPECT_EQ(lastHistory(), UIM_START_OPTIONS);
  EXPECT_FALSE(ui().m_inventoryButton->isEnabled());
  EXPECT_FALSE(ui().m_locationBackButton->isEnabled());
  EXPECT_EQ(g_systemMenu->visualType(), MENU_LIST);
  // Still opening while a button is held.
  press(BAND_X + 300, BAND_Y);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_SYSTEM_MENU_OPENING);
  release(BAND_X + 300, BAND_Y);
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_SYSTEM_MENU);
  EXPECT_EQ(entries(), ALL_ENTRIES);
  // Along the top edge, in the order listed.
  ASSERT_EQ(g_systemMenu->slotCount(), 5);
  for (int i = 1; i < 5; ++i) EXPECT_GT(g_systemMenu->slot(i).x, g_systemMenu->slot(i - 1).x);
  EXPECT_LT(g_systemMenu->slot(0).y, 100.0f);
}

TEST_F(SystemMenu, TheHintsEntryIsLeftOutInTheMapCloseUpAndWhenHintsAreOff) {
  struct Case {
    const char* what;
    bool hintsOff;
    bool mapCloseUp;
  };
  const std::vector<std::string> withoutHints = {"system-menu-options", "system-menu-achievements",
                                                 "system-menu-save", "system-menu-restore"};
  world();
  for (const Case& c : {Case{"plain", false, false}, Case{"hints off", true, false}, Case{"close-up", false, true}}) {
    SCOPED_TRACE(c.what);
    if (c.hintsOff) g_configManager->setInt("hints_off", 1);
    GameOwner().recreateInterface();  // the interface reads the setting when it is made
    g_location->m_name = c.mapCloseUp ? "scene_00_map_velmo_closeup" : UI_LOCATION;
    ui().buildSystemMenu();
    EXPECT_EQ(entries(), c.hintsOff || c.mapCloseUp ? withoutHints : ALL_ENTRIES);
    g_configManager->erase("hints_off");
  }
  g_location->m_name = UI_LOCATION;
}

TEST_F(SystemMenu, TheFilterHoldsTheTopBandAndEscapeBackButNotTheInventoryButton) {
  world();
  g_game->m_buttonFilter = BUTTON_FILTER_NO_SYSTEM_MENU;
  moveTo(BAND_X, BAND_Y);
  frames(3);
  fprintf(stderr, "filter %d history %d\n", g_game->m_buttonFilter, lastHistory());
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  EXPECT_TRUE(g_systemMenu->isClosed());
  system().queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
  EXPECT_FALSE(g_screenEffects->inEffect());

  const int x = ui().m_inventoryButton->getX() + 48, y = ui().m_inventoryButton->getY() + 48;
  moveTo(x, y);
  click(x, y);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_OPENING) << "the HUD inventory button still works";
}

// ---------------------------------------------------------------------------
// The entries' actions
// ---------------------------------------------------------------------------

TEST_F(SystemMenu, EachEntryLeavesForItsScreenWithInputBackAndAFade) {
  struct Case {
    const char* entry;
    int page;       // the main menu's page; -1 another screen
    int32_t event;  // the history event then
  };
  const Case cases[] = {
      {"system-menu-options", PAGE_NONE, UIM_START_OPTIONS},
      {"system-menu-save", PAGE_SAVE, UIM_START_OPTIONS},
      {"system-menu-restore", PAGE_RESTORE, UIM_START_OPTIONS},
      {"system-menu-hints", -1, UIM_START_HELP},
      {"system-menu-achievements", -1, UIM_START_ACHIEVEMENTS},
  };
  world();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    setMainMenuPage(PAGE_OPTIONS);
    openFromTopBand();
    takeSounds();
    const int top = g_modeStack->top;
    pressEntry(c.entry);
    EXPECT_EQ(mainMenuPage(), c.page < 0 ? PAGE_OPTIONS : c.page);
    EXPECT_EQ(lastHistory(), c.event);
    EXPECT_EQ(g_modeStack->top, top + 1) << "one push";
    EXPECT_EQ(g_modeStack->topMode(), MODE_GAME_TO_MENU);
    EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
    EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
    EXPECT_TRUE(ui().m_inventoryButton->isEnabled()) << "input is back";
    EXPECT_FALSE(g_systemMenu->touching());
    EXPECT_EQ(g_systemMenu->state(), INV_CLOSING);
    std::vector<std::string> sounds = soundNames();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "UI_menu_click"), sounds.end());
    // Back to the game for the next entry.
    release(BAND_X, FAR_Y);
    g_modeStack->pop();
    g_screenEffects->start(FADE_UP, 0.0f);
    moveTo(BAND_X, FAR_Y);
    settle();
    frames(2);
  }
}

// A press and its release in one frame (a tap) on an entry act as a press.
TEST_F(SystemMenu, AnEntryTappedLeavesForItsScreen) {
  world();
  openFromTopBand();
  auto [x, y] = entryCentre("system-menu-save");
  moveTo(x, y);
  system().queueInput({x, y, INPUT_LEFT_DOWN | INPUT_LEFT_UP, 0});
  frame();
  EXPECT_EQ(mainMenuPage(), PAGE_SAVE);
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME_TO_MENU);
}

TEST_F(SystemMenu, TheListClosesWhenThePointerLeavesItOrAButtonIsPressedBesideIt) {
  world();
  struct Case {
    const char* what;
    bool leave;  // else a press beside the entries, inside the panel
    bool right;
  };
  for (const Case& c : {Case{"pointer leaves", true, false}, Case{"left press beside", false, false},
                        Case{"right press beside", false, true}}) {
    SCOPED_TRACE(c.what);
    openFromTopBand();
    const InventoryPanel panel = g_systemMenu->panel();
    const InventorySlot last = g_systemMenu->slot(g_systemMenu->slotCount() - 1);
    const int besideX = static_cast<int>(last.x + last.width + 2);
    const int besideY = static_cast<int>(last.y + last.height / 2);
    ASSERT_TRUE(g_systemMenu->panelContains(besideX, besideY)) << panel.right;
    moveTo(besideX, besideY);
    EXPECT_EQ(ui().m_mode, UI_MODE_SYSTEM_MENU) << "resting inside the panel keeps it open";
    if (c.leave) {
      moveTo(BAND_X, FAR_Y);
    } else {
      press(besideX, besideY, c.right);
      frame();
    }
    EXPECT_EQ(ui().m_mode, UI_MODE_WAIT_RELEASE);
    EXPECT_EQ(g_systemMenu->state(), INV_CLOSING);
    EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
    release(BAND_X, FAR_Y, c.right);
    moveTo(BAND_X, FAR_Y);
    settle();
    frames(2);
    ASSERT_EQ(ui().m_mode, UI_MODE_PLAY);
  }
}

// After an examine scene the modern inventory comes back with the list beside
// it; a press on an entry there leaves for the menus.
TEST_F(SystemMenu, AnEntryActsBesideTheReopenedModernInventory) {
  setGlobalsScript(
      ".funct table\n"
      ".script \"default-interact-script-missing-tamsel\"\n.scene\n    end\n"
      ".script \"default-carry-fail-tamsel\"\n.scene\n    end\n"
      ".script \"default-lift-fail-tamsel\"\n.scene\n    end\n"
      ".script \"pencil_examine\"\n.scene\n    call scene_time_wait 200\n    end\n");
  world();
  give("tamsel", {"pencil"});
  ui().buildSystemMenu();
  openCarried();
  auto [x, y] = slotCentre("pencil");
  press(x, y, true);
  frame();
  release(x, y, true);
  frame();
  ASSERT_TRUE(ui().m_reopenInventory);
  for (int i = 0; i < 200 && !(ui().m_mode == UI_MODE_INVENTORY && g_systemMenu->isOpen()); ++i) frame();
  ASSERT_EQ(ui().m_mode, UI_MODE_INVENTORY);
  ASSERT_TRUE(g_systemMenu->isOpen());
  const int top = g_modeStack->top;
  pressEntry("system-menu-save");
  EXPECT_EQ(mainMenuPage(), PAGE_SAVE);
  EXPECT_EQ(g_modeStack->top, top + 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME_TO_MENU);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  EXPECT_EQ(inv().state(), INV_CLOSING);
}


// ---------------------------------------------------------------------------
// Drawn (a window under Xvfb, Mesa's software renderer; skipped without X)
// ---------------------------------------------------------------------------

const Rgb CROSS_WHITE = {255, 255, 255};

using SystemMenuGL = DrawnForReal<SystemMenu>;

// Five 64-px cells from the top left (the entries have no pictures of their
// own here: "missing_icon" stands in), the cross on the touched entry and its
// name below it.
TEST_F(SystemMenuGL, TheFiveEntriesLineTheTopEdgeAndTheTouchedOneShowsTheCrossAndItsName) {
  world();
  pointAt(BAND_X, BAND_Y);
  for (int i = 0; i < 40 && ui().m_mode != UI_MODE_SYSTEM_MENU; ++i) frame();
  ASSERT_EQ(ui().m_mode, UI_MODE_SYSTEM_MENU);
  settle();
  pointAt(160, 32);  // the third entry
  ASSERT_TRUE(g_systemMenu->touching());
  ASSERT_EQ(g_systemMenu->touchedName(), "system-menu-achievements");
  shoot();
  for (int x : {32, 96, 224, 288}) EXPECT_EQ(at(x, 32), MISSING) << x;
  EXPECT_NE(at(352, 32), MISSING) << "no sixth entry";
  EXPECT_EQ(at(160, 32), CROSS_WHITE) << "the cross, centred on the pointer";
  EXPECT_EQ(at(160 - 12, 32 - 12), CROSS_WHITE);
  EXPECT_EQ(at(140, 32), MISSING) << "the cross is 32 px wide";
  // The entry's name in white from a quarter cell in, below the list.
  int white = 0, left = 1280;
  for (int y = 64; y < 110; ++y)
    for (int x = 128; x < 600; ++x)
      if (at(x, y) == CROSS_WHITE) {
        ++white;
        left = std::min(left, x);
      }
  EXPECT_GT(white, 20);
  EXPECT_GE(left, 128 + 16);
  EXPECT_LT(left, 128 + 30);
}

}  // namespace
}  // namespace kz8test
