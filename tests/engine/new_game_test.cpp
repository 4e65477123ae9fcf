// New game on the demo data, in the engine's own process on the headless
// System: the main menu's New game button stops the menu music, the menu fades
// out and the start mode leads to the game mode, whose first frame loads the
// gallery hall with the demo's objects; the game runs 30 logic steps per
// simulated second whatever the frame rate; the prologue shows for its time.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/text_table.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "support/test_support.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

// The gallery hall's objects in slot order, as the demo's design lists them.
const std::vector<std::string> HALL_OBJECTS = {
    "tamsel",      "zarin",        "pim",           "door_archive",   "door_staff",     "arch_east",
    "door_main",   "stairs_basement", "ladder_roof", "tablet_case",   "plaque_tablet",  "painting_harbour",
    "bust_founder", "clock_wall",  "gallery_window", "bench_cushion", "archive_key",    "pim_dish",
    "desk",        "desk_lamp",    "sardine_tin",   "pencil",         "blank_label",    "toolbag",
    "mousehole"};

class NewGame : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
    startEngine(KZ8_DEMO_DATA);
  }

  MenuButton* button(const char* key) { return menuButton(key); }

  void press(const char* key) { ASSERT_TRUE(clickMenuButton(key, [this] { frame(); })) << "no button " << key; }

  void toMainMenu() {
    frame();
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), Modes({MODE_MENU}));
  }

  // Runs `seconds` of simulated time at `fps` frames a second, the clock in
  // whole milliseconds as the platform gives it; answers the logic steps run.
  int runFor(int seconds, int fps) {
    const int32_t before = g_game->m_logicFrames;
    const uint32_t start = system()->ticks();
    for (int i = 1; i <= seconds * fps; ++i) {
      const uint32_t at = start + static_cast<uint32_t>(std::lround(i * 1000.0 / fps));
      frame(at - system()->ticks());
    }
    return g_game->m_logicFrames - before;
  }
};

TEST_F(NewGame, PressingNewGameFadesTheMenuOutAndLoadsTheGalleryHall) {
  toMainMenu();
  EXPECT_TRUE(g_audioManager->menuMusicOn());
  const int gameNum = g_configManager->getInt("game_num");

  press("main_menu_new_game");
  ASSERT_NE(button("main_menu_straight_to_game"), nullptr) << "page 8 shows the new-game choice";
  press("main_menu_straight_to_game");

  ASSERT_NE(g_game, nullptr);
  EXPECT_FALSE(g_audioManager->menuMusicOn());
  EXPECT_EQ(g_configManager->getInt("game_num"), gameNum + 1);
  EXPECT_EQ(g_game->m_gameNum, gameNum);
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_START_GAME, MODE_MENU_FADE_OUT}));

  // The menu fades out (mode 7), the start mode sees black (mode 8), then the game.
  std::vector<Modes> seen = {stack()};
  for (int i = 0; i < 200 && g_modeStack->topMode() != MODE_GAME; ++i) {
    frame();
    if (stack() != seen.back()) seen.push_back(stack());
  }
  EXPECT_EQ(seen, (std::vector<Modes>{{MODE_MENU, MODE_START_GAME, MODE_MENU_FADE_OUT},
                                      {MODE_MENU, MODE_START_GAME},
                                      {MODE_MENU, MODE_GAME}}));

  frame();  // the game's first update loads its location
  ASSERT_NE(g_location, nullptr);
  EXPECT_EQ(g_location->name(), NEW_GAME_LOCATION);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) names.push_back(g_location->giveObject(i)->m_name);
  ASSERT_GE(names.size(), HALL_OBJECTS.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + HALL_OBJECTS.size()), HALL_OBJECTS);
  EXPECT_EQ(g_game->m_activePlayerName, "tamsel");
  EXPECT_EQ(g_location->givePlayerObject(), g_location->findObject("tamsel"));
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_UP) << "the game fades in";

  // "game_num" reaches the settings file.
  kz8_shutdown();
  m_started = false;
  EXPECT_NE(readFile(m_user.file(CONFIG_FILE_NAME)).find("game_num=" + std::to_string(gameNum + 1)),
            std::string::npos);
}

TEST_F(NewGame, TheGameStepsThirtyTimesASimulatedSecondAtAnyFrameRate) {
  toMainMenu();
  press("main_menu_new_game");
  press("main_menu_straight_to_game");
  // Past the story's prologue message: the game itself runs from there.
  for (int i = 0; i < 1000 && !(g_modeStack->topMode() == MODE_GAME && g_location && !g_screenEffects->inEffect()); ++i)
    frame();
  frame();
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
  ASSERT_EQ(g_location->name(), NEW_GAME_LOCATION);

  for (int fps : {60, 144}) {
    const int steps = runFor(10, fps);
    EXPECT_GE(steps, 299) << fps << " frames a second";
    EXPECT_LE(steps, 301) << fps << " frames a second";
  }
  EXPECT_EQ(g_game->giveGameTime(), kz8_game_clock_ms(g_game->m_logicFrames));
}

TEST_F(NewGame, ThePrologueShowsItsTextForTwiceItsSpeechTimeThenFades) {
  toMainMenu();
  press("main_menu_new_game");
  press("main_menu_straight_to_game");
  for (int i = 0; i < 200 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
  frame();
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();

  // Direct: false on the first call that takes the time below 0.
  g_game->showMessage("abc");
  EXPECT_FLOAT_EQ(g_game->m_messageTime, 1.44f);
  system()->clearRecord();
  EXPECT_TRUE(g_game->renderMessage(1.0f));
  EXPECT_FALSE(system()->drawsOf(DrawKind::Quad).empty()) << "the text is drawn";
  EXPECT_TRUE(g_game->renderMessage(0.43f));
  EXPECT_FALSE(g_game->renderMessage(0.02f));
  g_modeStack->pop();

  // Through the mode loop at 100 frames a second.
  g_game->showMessage("abc");
  ASSERT_EQ(g_modeStack->topMode(), MODE_PROLOGUE);
  for (int i = 0; i < 140; ++i) frame(10);
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE) << "1.40 s";
  for (int i = 0; i < 10; ++i) frame(10);
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE_FADE) << "1.50 s";
  framesUntilBlack();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
}

// The main menu's page belongs to the run: a start after a shutdown in the
// same process opens the first page, as a new process does (an earlier run
// left on the options page would leave New game disabled).
TEST_F(NewGame, AStartAfterAShutdownOpensTheMenusFirstPage) {
  toMainMenu();
  press("main_menu_options");
  ASSERT_EQ(mainMenuPage(), PAGE_OPTIONS);
  kz8_shutdown();
  startEngine(KZ8_DEMO_DATA);
  toMainMenu();
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  press("main_menu_new_game");
  EXPECT_NE(button("main_menu_straight_to_game"), nullptr) << "page 8 shows the new-game choice";
}

}  // namespace
}  // namespace kz8test
