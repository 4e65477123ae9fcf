// The system menu and the tutorial's start and end on the demo data, in the
// engine's own process on the headless System, driven by injected input: in a
// story game the top band opens the menu's five entries with their pictures,
// "Options" leads to the main menu and "Return to game" comes back; the main
// menu's "Play the tutorial" starts the tutorial's game; Escape in the
// tutorial quits to the main menu; clicks made as the menu closes after a save
// stay out of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "core/text_table.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

const char* const ENTRIES[] = {"system-menu-options", "system-menu-hints", "system-menu-achievements",
                               "system-menu-save", "system-menu-restore"};

class SystemMenuOnTheDemo : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
    startEngine(KZ8_DEMO_DATA);
    g_audioManager->setSpeechLanguage("none");
    frame();
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
  }

  void TearDown() override {
    if (m_started) kz8_shutdown();
    m_started = false;
    EngineTest::TearDown();
  }

  void untilGameRuns() {
    for (int i = 0; i < 1000 && !(g_modeStack->topMode() == MODE_GAME && g_ui && !g_screenEffects->inEffect()); ++i)
      frame();
    ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
    for (int i = 0; i < 3000 && !(g_ui->m_inputOn && g_sceneManager->runnerCount() == 0); ++i) frame(34);
    ASSERT_TRUE(g_ui->m_inputOn) << "the story's opening ends";
  }

  void untilTop(int mode) {
    for (int i = 0; i < 300 && g_modeStack->topMode() != mode; ++i) frame();
    ASSERT_EQ(g_modeStack->topMode(), mode);
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
  }

  void enterTheHall() {
    ASSERT_TRUE(clickMenuButton("main_menu_new_game", [this] { frame(); }));
    ASSERT_TRUE(clickMenuButton("main_menu_straight_to_game", [this] { frame(); }));
    untilGameRuns();
  }

  // The pointer rests in the top band until the list is open.
  void openTheSystemMenu() {
    system()->queueMouseMove(640, 8);
    for (int i = 0; i < 60 && g_ui->m_mode != UI_MODE_SYSTEM_MENU; ++i) frame();
    ASSERT_EQ(g_ui->m_mode, UI_MODE_SYSTEM_MENU);
  }

  // A game as the tutorial's start leaves it, with the player's classic
  // layout put aside; the game menu's Options, then New game and the choice.
  void newGameOverTheTutorial(const char* choice) {
    enterTheHall();
    ASSERT_FALSE(HasFatalFailure());
    g_game->m_inTutorial = true;
    g_game->m_tutorialMode = true;
    g_configManager->erase("classic_inv");
    g_configManager->setInt("was_classic_inv", 1);
    openTheSystemMenu();
    ASSERT_FALSE(HasFatalFailure());
    pressEntry("system-menu-options");
    untilTop(MODE_MENU);
    ASSERT_TRUE(clickMenuButton("main_menu_new_game", [this] { frame(); }));
    ASSERT_TRUE(clickMenuButton(choice, [this] { frame(); }));
    ASSERT_NE(g_game, nullptr);
  }

  void clickButton(const MenuButton& button) {
    clickThroughFrames(button.getX() + 2, button.getY() + 2, [this] { frame(); });
  }

  // The game menu's Save, then the first free slot: "Game saved." shows.
  void saveIntoAFreeSlot() {
    openTheSystemMenu();
    ASSERT_FALSE(HasFatalFailure());
    pressEntry("system-menu-save");
    untilTop(MODE_MENU);
    const std::string unused = TextTable::get("menu_unused");
    MenuButton* free = nullptr;
    for (MenuElement* element : g_menuManager->top()->elements())
      if (auto* button = dynamic_cast<MenuButton*>(element); button && button->isEnabled() && button->label().getText() == unused) {
        free = button;
        break;
      }
    ASSERT_NE(free, nullptr) << "a free slot";
    clickButton(*free);
    frame();
    ASSERT_EQ(mainMenuPage(), PAGE_SAVE_SUCCEEDED);
    ASSERT_EQ(g_modeStack->topMode(), MODE_MENU);
  }

  // Something of the scene answered a click: a scene runs, input is off or
  // the player walks.
  bool sceneAnswered() const {
    return g_sceneManager->runnerCount() > 0 || !g_ui->m_inputOn ||
           g_location->givePlayerObject()->isCurrentAction(ACTION_ROUTE);
  }

  void pressEntry(const std::string& name) {
    for (int i = 0; i < g_systemMenu->slotCount(); ++i) {
      const InventorySlot& slot = g_systemMenu->slot(i);
      if (slot.name != name) continue;
      clickThroughFrames(static_cast<int>(slot.x + slot.width / 2), static_cast<int>(slot.y + slot.height / 2),
                         [this] { frame(); });
      return;
    }
    FAIL() << "no entry " << name;
  }
};

TEST_F(SystemMenuOnTheDemo, TheTopBandOpensTheMenuItsOptionsLeadToTheMainMenuAndBack) {
  enterTheHall();
  openTheSystemMenu();
  ASSERT_EQ(g_systemMenu->slotCount(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(ENTRIES[i]);
    EXPECT_EQ(g_systemMenu->slot(i).name, ENTRIES[i]);
    EXPECT_NE(g_resourceCaches->getAnimation((std::string("icons/") + ENTRIES[i]).c_str(), 0), nullptr)
        << "the demo draws its picture";
    EXPECT_LT(g_systemMenu->slot(i).y, 64.0f) << "along the top edge";
  }
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_START_OPTIONS);

  pressEntry("system-menu-options");
  untilTop(MODE_MENU);
  ASSERT_NE(g_menuManager->top(), nullptr);
  EXPECT_EQ(g_menuManager->top()->getType(), MENU_TYPE_MAIN);
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  EXPECT_NE(g_game, nullptr) << "the game waits under the menu";

  ASSERT_TRUE(clickMenuButton("menu_button_return_to_game", [this] { frame(); }));
  untilTop(MODE_GAME);
  EXPECT_TRUE(g_ui->m_inputOn);
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY);
  EXPECT_TRUE(g_systemMenu->isClosed());
}

TEST_F(SystemMenuOnTheDemo, PlayTheTutorialStartsTheTutorialsGameWithoutTheIntro) {
  // Only the start is looked at.
  g_configManager->setInt("classic_inv", 1);
  ASSERT_TRUE(clickMenuButton("main_menu_new_game", [this] { frame(); }));
  ASSERT_TRUE(clickMenuButton("main_menu_straight_to_tutorial", [this] { frame(); }));
  ASSERT_NE(g_game, nullptr);
  EXPECT_EQ(g_game->m_locationName, TUTORIAL_LOCATION);
  EXPECT_TRUE(g_game->m_changePending);
  EXPECT_TRUE(g_game->m_tutorialMode);
  EXPECT_TRUE(g_game->m_inTutorial);
  EXPECT_FALSE(g_game->m_autosaveAllowed);
  EXPECT_FALSE(g_configManager->hasKey("classic_inv")) << "the tutorial teaches the modern layout";
  EXPECT_TRUE(g_configManager->hasKey("was_classic_inv"));
  std::vector<int> modes = stack();
  EXPECT_EQ(std::count(modes.begin(), modes.end(), MODE_MOVIE), 0) << "no intro";
  EXPECT_EQ(std::count(modes.begin(), modes.end(), MODE_START_GAME), 1);
}

// From the game menu over a tutorial (its menu lesson shows the menu), a story
// game gets the player's classic layout back, and the tutorial chosen again
// keeps it put aside until its own end.
TEST_F(SystemMenuOnTheDemo, AStoryGameOverTheTutorialGetsThePlayersLayoutBack) {
  newGameOverTheTutorial("main_menu_straight_to_game");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(g_game->m_inTutorial);
  EXPECT_TRUE(g_configManager->hasKey("classic_inv"));
  EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
}

TEST_F(SystemMenuOnTheDemo, TheTutorialChosenAgainKeepsThePlayersLayoutPutAside) {
  newGameOverTheTutorial("main_menu_straight_to_tutorial");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(g_game->m_inTutorial);
  EXPECT_FALSE(g_configManager->hasKey("classic_inv")) << "the tutorial teaches the modern layout";
  EXPECT_TRUE(g_configManager->hasKey("was_classic_inv"));
}

TEST_F(SystemMenuOnTheDemo, EscapeInTheTutorialQuitsToTheMainMenu) {
  enterTheHall();
  // As a tutorial started from the menu leaves it.
  g_game->m_inTutorial = true;
  g_game->m_tutorialMode = true;
  g_game->m_autosaveAllowed = false;
  system()->queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_QUIT_GAME);
  untilTop(MODE_MENU);
  EXPECT_EQ(g_game, nullptr);
  ASSERT_NE(g_menuManager->top(), nullptr);
  EXPECT_EQ(g_menuManager->top()->getType(), MENU_TYPE_MAIN);
  EXPECT_NE(menuButton("main_menu_new_game"), nullptr);
}

// "Game saved." shows over the menu's page, whose buttons are drawn but not
// live; then the menu closes and the game fades up. A press on one of those
// buttons, or a click as the scene fades in, was meant for the menu: it
// neither walks Tamsel nor opens what lies under the button (the archive's
// door, under Restore). A click once the scene is back does.
TEST_F(SystemMenuOnTheDemo, ClicksAsTheMenuClosesAfterASaveStayOutOfTheScene) {
  enum Moment { GAME_SAVED, MENU_CLOSING, GAME_FADING_UP };
  const struct {
    const char* what;
    Moment press, release;
  } cases[] = {
      {"pressed over \"Game saved.\", released as the menu closes", GAME_SAVED, MENU_CLOSING},
      {"pressed over \"Game saved.\", released as the game fades up", GAME_SAVED, GAME_FADING_UP},
      {"pressed and released as the game fades up", GAME_FADING_UP, GAME_FADING_UP},
  };
  const auto until = [this](Moment moment) {
    if (moment == MENU_CLOSING) {
      for (int i = 0; i < 300 && g_modeStack->topMode() != MODE_RETURN_TO_GAME; ++i) frame();
      ASSERT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
    } else if (moment == GAME_FADING_UP) {
      for (int i = 0; i < 300 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
      ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
      frame();
      frame();
      ASSERT_TRUE(g_screenEffects->inEffect()) << "still fading up";
    }
  };
  enterTheHall();
  int x = 0, y = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    saveIntoAFreeSlot();
    ASSERT_FALSE(HasFatalFailure());
    MenuButton* restore = menuButton("main_menu_restore");
    ASSERT_NE(restore, nullptr);
    x = restore->getX() + restore->getWidth() / 3;
    y = restore->getY() + restore->getHeight() / 2;
    system()->queueMouseMove(x, y);
    frame();
    until(c.press);
    ASSERT_FALSE(HasFatalFailure());
    system()->queueInput({x, y, INPUT_LEFT_DOWN, 0});
    frame();
    until(c.release);
    ASSERT_FALSE(HasFatalFailure());
    system()->queueInput({x, y, INPUT_LEFT_UP, 0});
    frame();
    untilTop(MODE_GAME);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(sceneAnswered());
  }

  system()->queueInput({x, y, INPUT_LEFT_DOWN, 0});
  frame();
  system()->queueInput({x, y, INPUT_LEFT_UP, 0});
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(sceneAnswered()) << "a click on the scene opens the archive's door";
}

// The main menu's Restore, with no game running, fades the saved game in:
// a click as it comes up leaves the scene alone; one after it does not.
TEST_F(SystemMenuOnTheDemo, ClicksAsTheMainMenuRestoresAGameStayOutOfTheScene) {
  enterTheHall();
  saveIntoAFreeSlot();
  ASSERT_FALSE(HasFatalFailure());
  untilTop(MODE_GAME);
  // A later start of the game finds the save.
  kz8_shutdown();
  m_started = false;
  SetUp();
  ASSERT_TRUE(clickMenuButton("main_menu_restore", [this] { frame(); }));
  MenuButton* saved = nullptr;
  for (MenuElement* element : g_menuManager->top()->elements())
    if (auto* button = dynamic_cast<MenuButton*>(element); button && button->isEnabled() && button->getValue() == 1)
      saved = button;
  ASSERT_NE(saved, nullptr) << "the saved slot's row";
  clickButton(*saved);
  for (int i = 0; i < 300 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
  frame();
  frame();
  ASSERT_TRUE(g_screenEffects->inEffect()) << "still fading in";

  const int x = 140, y = 540;  // the archive's door
  for (bool fadedIn : {false, true}) {
    SCOPED_TRACE(fadedIn ? "faded in" : "fading in");
    system()->queueInput({x, y, INPUT_LEFT_DOWN, 0});
    frame();
    system()->queueInput({x, y, INPUT_LEFT_UP, 0});
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(sceneAnswered(), fadedIn);
    untilTop(MODE_GAME);
  }
}

}  // namespace
}  // namespace kz8test
