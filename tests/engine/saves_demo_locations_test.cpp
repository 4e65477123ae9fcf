// The save check in every location of the demo, in the engine's own process
// on the headless System: a game in the hall, the archive and the reading
// table is saved, changed and restored during play, then restored from the
// main menu after a restart, and its autosave resumed through Continue. Each
// time the player's position, the carried items in their order, the globals
// and the return stack come back, and the slot's caption names the location,
// the percent and the play time.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/carried_items.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// 1 h 23 min and a few seconds: the caption cuts the seconds.
constexpr int PLAY_TIME = (83 * 60 + 7) * 1000;
constexpr int PERCENT = 35;

struct SavedLocation {
  const char* location;
  const char* caption;                  // what the slot list shows
  bool hasPlayer;                       // the reading table has none
  float x, y;                           // where the player stands when saved
  std::vector<std::string> returnStack; // bottom first
};

void PrintTo(const SavedLocation& at, std::ostream* os) { *os << at.location; }

const SavedLocation LOCATIONS[] = {
    {"scene_01_gallery_interior", "The Gallery Hall - 35% - 1:23", true, 880.0f, 810.0f, {"scene_02_archive"}},
    {"scene_02_archive", "The Archive - 35% - 1:23", true, 520.0f, 640.0f, {"scene_01_gallery_interior"}},
    {"scene_00_map_velmo_closeup", "The Reading Table - 35% - 1:23", false, 0.0f, 0.0f,
     {"scene_01_gallery_interior", "scene_02_archive"}},
};

// Taken in this order on purpose: neither by name nor by the data's order.
const std::vector<std::string> CARRIED_ITEMS = {"sardine_tin", "archive_key", "pencil"};

class SavesInEveryLocation : public EngineTest, public ::testing::WithParamInterface<SavedLocation> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  }

  void start() {
    startEngine(KZ8_DEMO_DATA);
    // No recordings: the openings' lines last as their texts ask on the
    // simulated clock (a voice would play on the real one).
    g_audioManager->setSpeechLanguage("none");
    setMainMenuPage(0);  // as a new process starts
    frame();
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), std::vector<int>({MODE_MENU}));
  }

  void restart() {
    kz8_shutdown();
    m_started = false;
    start();
  }

  // A developer start in the location (the hall's opening skipped), until the
  // player may act.
  void playIn(const char* location) {
    system()->queueMouseMove(640, 400);  // away from the top band, which opens the system menu
    newGame(location, 1);
    g_screenEffects->start(FADE_DOWN, 0.5f);
    ASSERT_TRUE(untilPlaying()) << location << ": mode " << g_modeStack->topMode() << ", location "
                                << (g_location ? g_location->name() : "none") << ", fading "
                                << g_screenEffects->inEffect() << ", ui mode " << (g_ui ? g_ui->m_mode : -1);
    ASSERT_EQ(g_location->name(), location);
  }

  bool untilPlaying() {
    for (int i = 0; i < 3000 && !playing(); ++i) frame();
    return playing();
  }

  bool playing() {
    return g_modeStack->topMode() == MODE_GAME && g_location && !g_screenEffects->inEffect() &&
           g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY;
  }

  Mega* player() { return dynamic_cast<Mega*>(g_location->findObject("tamsel")); }

  // The state the save holds (and, with changed, a different one).
  void setState(const SavedLocation& at, bool changed) {
    const int shift = changed ? 50 : 0;
    g_globalVars->setGVar("last_dropped_x", 321 + shift);
    g_globalVars->setGVar("last_dropped_y", 77 + shift);
    g_inventory->clear();
    for (const std::string& item : CARRIED_ITEMS) g_inventory->addItem("tamsel", item.c_str(), INV_TYPE_OBJECT, false);
    if (changed) g_inventory->removeItem("tamsel", "sardine_tin");
    if (at.hasPlayer) player()->setPositionAndDirection(at.x + shift, at.y, "sw");
    g_game->m_pushedLocations = at.returnStack;
    if (changed) g_game->m_pushedLocations.pop_back();
    g_game->setPercent(PERCENT);
    g_game->setPlayTime(PLAY_TIME);
  }

  void expectSavedState(const SavedLocation& at, const char* how) {
    SCOPED_TRACE(how);
    ASSERT_NE(g_location, nullptr);
    EXPECT_EQ(g_location->name(), at.location);
    EXPECT_EQ(g_globalVars->getGVar("last_dropped_x"), 321);
    EXPECT_EQ(g_globalVars->getGVar("last_dropped_y"), 77);
    EXPECT_EQ(carriedItems(), CARRIED_ITEMS);
    EXPECT_EQ(g_game->m_pushedLocations, at.returnStack);
    EXPECT_EQ(g_game->m_percent, PERCENT);
    if (at.hasPlayer) {
      ASSERT_NE(player(), nullptr);
      EXPECT_EQ(player()->givePosition()->x, at.x);
      EXPECT_EQ(player()->givePosition()->y, at.y);
    }
  }

  // Presses a button of the open menu screen through the platform's input.
  void pressButton(MenuButton* button) {
    ASSERT_NE(button, nullptr);
    const int x = button->getX() + 2, y = button->getY() + 2;
    system()->queueMouseMove(x, y);
    frame();
    system()->queueInput({x, y, INPUT_LEFT_DOWN, 0});
    frame();
    system()->queueInput({x, y, INPUT_LEFT_UP, 0});
    frame();
  }

  MenuButton* buttonLabelled(const std::string& label) {
    for (MenuElement* element : g_menuManager->top()->elements()) {
      auto* button = dynamic_cast<MenuButton*>(element);
      if (button && button->isEnabled() && button->label().getText() == label) return button;
    }
    return nullptr;
  }

  bool untilGame() {
    for (int i = 0; i < 300 && !(g_modeStack->topMode() == MODE_GAME && g_location); ++i) frame();
    return g_modeStack->topMode() == MODE_GAME && g_location;
  }
};

TEST_P(SavesInEveryLocation, SavedStateComesBackDuringPlayAfterARestartAndThroughContinue) {
  const SavedLocation& at = GetParam();
  const int SLOT = 5;
  start();
  playIn(at.location);
  setState(at, false);
  ASSERT_TRUE(g_gameServices->saveToSlot(SLOT));
  EXPECT_EQ(kz8_slot_caption(g_saveFileManager->profileSlot(0, SLOT)), at.caption);

  // During play: the changed game gives way to the saved one.
  setState(at, true);
  ASSERT_TRUE(g_gameServices->restoreSlot(SLOT));
  expectSavedState(at, "restored during play");
  ASSERT_TRUE(untilGame());
  expectSavedState(at, "restored during play, shown");

  // The autosave is slot 0 with the same caption.
  setState(at, false);
  ASSERT_TRUE(kz8_autosave());
  EXPECT_TRUE(g_saveFileManager->isProfileSlotUsed(0, 0));
  EXPECT_EQ(kz8_slot_caption(g_saveFileManager->profileSlot(0, 0)), at.caption);

  // After a restart: Restore, then the slot's caption on the restore page.
  restart();
  ASSERT_NE(menuButton("main_menu_restore"), nullptr);
  ASSERT_TRUE(menuButton("main_menu_restore")->isEnabled());
  ASSERT_TRUE(clickMenuButton("main_menu_restore", [this] { frame(); }));
  ASSERT_EQ(mainMenuPage(), PAGE_RESTORE);
  pressButton(buttonLabelled(at.caption));
  ASSERT_TRUE(untilGame()) << "the restore page leads into the game";
  expectSavedState(at, "restored from the menu after a restart");
  EXPECT_EQ(g_game->m_sessions, 2);

  // After another restart: Continue resumes the autosave.
  restart();
  ASSERT_NE(menuButton("main_menu_continue"), nullptr);
  EXPECT_EQ(kz8_slot_caption(g_saveFileManager->profileSlot(0, 0)), at.caption);
  ASSERT_TRUE(clickMenuButton("main_menu_continue", [this] { frame(); }));
  ASSERT_TRUE(untilGame()) << "Continue leads into the game";
  expectSavedState(at, "continued after a restart");
}

INSTANTIATE_TEST_SUITE_P(Demo, SavesInEveryLocation, ::testing::ValuesIn(LOCATIONS),
                         [](const ::testing::TestParamInfo<SavedLocation>& info) {
                           std::string name = info.param.location;
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

}  // namespace
}  // namespace kz8test
