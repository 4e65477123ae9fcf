// The demo's tutorial played in the engine's own process on the headless
// System, driven by injected input: New game, "Play the tutorial", every lesson
// from the welcome to the last Continue (walking, looking, the pickups, the
// inventory and its combination, the polished duster on the bust, the talk
// with Pim, the lit staff door that is not the way out, the east arch that
// brings Tamsel back by the west door, the game menu at the top edge), each
// lesson after its Continue keeping only what it asks for on the screen, and
// back to the main menu with the player's classic
// inventory layout restored and "Quick Study" earned; the duster used straight
// from the open inventory; and Escape in the middle of the tutorial leaving it
// the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/text_table.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "engine/tutorial_screen.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/achievements.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

bool continueWaits() {
  return g_ui->m_mode == UI_MODE_TUTORIAL && g_ui->m_tutorialContinueButton &&
         g_ui->m_tutorialContinueButton->isEnabled();
}

// A ChapterTest whose game is the tutorial: the player had chosen the classic
// inventory layout before, which the tutorial puts aside.
class TutorialOnTheDemo : public ChapterTest {
 protected:
  void SetUp() override {
    DemoInterfaceTest::SetUp();
    if (IsSkipped()) return;
    g_configManager->setInt("classic_inv", 1);
    ASSERT_TRUE(newGameFromMainMenu("main_menu_straight_to_tutorial", 34));
    ASSERT_TRUE(stepUntil([] {
      return g_modeStack->topMode() == MODE_GAME && g_ui && g_location && g_location->name() == TUTORIAL &&
             !g_screenEffects->inEffect();
    }));
    ASSERT_TRUE(g_game->m_inTutorial);
    EXPECT_FALSE(g_configManager->hasKey("classic_inv")) << "the tutorial teaches the modern layout";
  }

  // The fixture's state with the lesson's step and the tutorial screen's lines.
  std::string where() const {
    std::string text = state() + ", tut_step " + std::to_string(tutStep()) + ", lines:";
    for (const std::string& line : tutorialLines()) text += " [" + line + "]";
    return text;
  }

  // Steps until a lesson waits on its Continue button; true when its lines are
  // these keys' texts.
  ::testing::AssertionResult lessonWaits(std::initializer_list<const char*> keys) {
    if (!stepUntil(continueWaits)) return ::testing::AssertionFailure() << "no Continue: " << where();
    if (tutorialLines() != textsOf(keys)) return ::testing::AssertionFailure() << "other lines: " << where();
    return ::testing::AssertionSuccess();
  }

  void clickContinue() {
    const MenuElement* button = g_ui->m_tutorialContinueButton;
    click(button->getX() + button->getWidth() / 2, button->getY() + button->getHeight() / 2);
  }

  // After its Continue the lesson keeps on the screen only what it asks the
  // player to do: these keys' texts, and no button.
  ::testing::AssertionResult asksStill(std::initializer_list<const char*> keys) {
    if (greyedContinueShows()) return ::testing::AssertionFailure() << "a greyed Continue: " << where();
    if (tutorialLines() != textsOf(keys)) return ::testing::AssertionFailure() << "other lines: " << where();
    return ::testing::AssertionSuccess();
  }

  void clickSatchel() {
    click(static_cast<int>(std::lround(g_ui->m_inventoryButton->centreX())),
          static_cast<int>(std::lround(g_ui->m_inventoryButton->centreY())));
  }

  // Lessons T1 to T7: from the welcome to the polished duster, made in the
  // inventory, which is still open.
  void playToThePolishedDuster() {
    // T1: the welcome on the tutorial screen, the satchel button hidden.
    ASSERT_TRUE(lessonWaits({"tut_welcome_1", "tut_walk_1"}));
    EXPECT_FALSE(g_ui->m_inventoryButton->isEnabled());
    EXPECT_TRUE(g_game->m_tutorialMode);
    EXPECT_FALSE(g_game->m_autosaveAllowed);
    clickContinue();
    ASSERT_TRUE(untilPlayable()) << where();
    EXPECT_EQ(tutStep(), 1);
    EXPECT_TRUE(asksStill({"tut_walk_2"}));

    // T2: a floor click walks Tamsel.
    Mega& tamsel = static_cast<Mega&>(*g_location->findObject("tamsel"));
    const float startX = tamsel.m_feet.x;
    click(900, 650);
    ASSERT_TRUE(lessonWaits({"tut_look_1", "tut_look_2"}));
    EXPECT_TRUE(stepUntil([&] { return tamsel.m_feet.x != startX; }, 100)) << "she walks";

    // T3: names show under the pointer; a look at the bust.
    clickContinue();
    ASSERT_TRUE(untilPlayable()) << where();
    EXPECT_TRUE(asksStill({"tut_look_2"}));
    int x = 0, y = 0;
    ASSERT_TRUE(hotspotPoint("bust_founder", &x, &y));
    moveTo(x, y);
    step();
    EXPECT_EQ(g_globalVars->getGVar("tut_hovered"), 1) << "the tutor saw a name shown";
    ASSERT_TRUE(clickObject("bust_founder", true));
    ASSERT_TRUE(lessonWaits({"tut_camera_1", "tut_camera_2"}));
    EXPECT_TRUE(said("tut_tam_bust_look_1"));

    // T4 and T5: the camera lesson, a while in play to drag the view, then
    // the pickup lesson.
    clickContinue();
    ASSERT_TRUE(untilPlayable()) << where();
    EXPECT_TRUE(asksStill({"tut_camera_3"}));
    ASSERT_TRUE(lessonWaits({"tut_pickup_1"}));
    clickContinue();
    ASSERT_TRUE(untilPlayable()) << where();
    EXPECT_TRUE(asksStill({"tut_pickup_1"}));
    for (const char* item : {"feather_duster", "polish_tin"}) {
      ASSERT_TRUE(clickObject(item)) << item;
      ASSERT_TRUE(untilPlayable()) << item << ": " << where();
      EXPECT_TRUE(g_inventory->playerHolds(item)) << item;
    }
    EXPECT_TRUE(said("tut_tam_duster_take_1"));

    // T6: the inventory lesson shows the satchel button, which opens the
    // inventory while the lesson still waits (the "i" key would not).
    ASSERT_TRUE(lessonWaits({"tut_inv_1"}));
    clickContinue();
    step();
    EXPECT_EQ(g_ui->m_mode, UI_MODE_TUTORIAL);
    EXPECT_TRUE(g_ui->m_inventoryButton->isEnabled());
    EXPECT_TRUE(asksStill({"tut_inv_1"}));
    clickSatchel();
    ASSERT_TRUE(stepUntil([] {
      return tutorialLines() == textsOf({"tut_combine_1", "tut_combine_2"}) && inventoryReady();
    })) << where();
    EXPECT_EQ(tutStep(), 6);

    // T7: a look at an item, then the polish on the duster.
    ASSERT_TRUE(clickEntry("feather_duster", true));
    ASSERT_TRUE(stepUntil([this] { return said("tut_tam_duster_look_1") && inventoryReady(); })) << where();
    ASSERT_TRUE(combine("polish_tin", "feather_duster")) << where();
    ASSERT_TRUE(stepUntil([this] { return said("tut_tam_combine_1") && inventoryReady(); })) << where();
    EXPECT_TRUE(g_inventory->playerHolds("polished_duster"));
  }

  // Steps until the dusting is over and the next lesson waits; true when
  // Tamsel played her "dust_high" body animation, the bust its sparkle, and
  // the duster is used up.
  ::testing::AssertionResult dustTheBust() {
    Mega& tamsel = static_cast<Mega&>(*g_location->findObject("tamsel"));
    GameObject& bust = *g_location->findObject("bust_founder");
    bool dusted = false, sparkled = false;
    if (!stepUntil([&] {
          dusted = dusted || tamsel.m_animPath.find("tamsel_dust_high") != std::string::npos;
          sparkled = sparkled || bust.m_animPath.find("bust_sparkle") != std::string::npos;
          return continueWaits();
        }))
      return ::testing::AssertionFailure() << "no next lesson: " << where();
    if (!dusted || !sparkled) return ::testing::AssertionFailure() << "dusted " << dusted << ", sparkled " << sparkled;
    if (!said("tut_tam_bust_done_1") || g_inventory->playerHolds("polished_duster"))
      return ::testing::AssertionFailure() << "the duster is not used up: " << where();
    return ::testing::AssertionSuccess();
  }

  // Steps to the main menu, noting whether "Quick Study" was complete while
  // the game's achievements lasted.
  bool untilTheMainMenu(bool* quickStudy) {
    return stepUntil([quickStudy] {
      if (g_achievements && achievementPercent("ACH_TUTORIAL") == 100) *quickStudy = true;
      return g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect();
    });
  }

};

TEST_F(TutorialOnTheDemo, EveryLessonFromTheWelcomeToTheMainMenu) {
  playToThePolishedDuster();
  if (HasFatalFailure()) return;

  // T8: the inventory closed, the use lesson; then the polished duster on the
  // bust: Tamsel dusts high, the bust sparkles.
  click(640, 80);
  ASSERT_TRUE(lessonWaits({"tut_use_1"}));
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_use_1"}));
  ASSERT_TRUE(openInventory()) << where();
  ASSERT_TRUE(useOn("polished_duster", "bust_founder")) << where();
  ASSERT_TRUE(dustTheBust());

  // T9: Pim's two picture topics; with both said the talk is over.
  ASSERT_TRUE(lessonWaits({"tut_talk_1"}));
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_talk_1"}));
  ASSERT_TRUE(clickObject("pim"));
  for (const char* topic : {"subj_tut_hello", "subj_tut_dinner"}) {
    ASSERT_TRUE(stepUntil([this] { return menuOpen(); })) << topic << ": " << where();
    ASSERT_TRUE(clickEntry(topic)) << topic;
    step();
  }
  ASSERT_TRUE(lessonWaits({"tut_exit_1"}));
  for (const char* line : {"tut_tam_pim_hello_1", "tut_pim_1", "tut_pim_2"}) EXPECT_TRUE(said(line)) << line;

  // T10: out through the east arch and in again by the west door, where the
  // menu lesson waits; after its Continue the screen is clear for the menu.
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({"tut_exit_1"}));
  // The lit staff door in the middle of the hall has a name and sends her on.
  const GameObject* staffDoor = g_location->findObject("door_staff");
  ASSERT_NE(staffDoor, nullptr);
  ASSERT_TRUE(TextTable::has(staffDoor->m_labelKey.c_str())) << staffDoor->m_labelKey;
  ASSERT_TRUE(clickObject("door_staff"));
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(said("tut_tam_staff_door_1"));
  EXPECT_EQ(tutStep(), 9);
  ASSERT_TRUE(clickObject("door_east"));
  ASSERT_TRUE(lessonWaits({"tut_menu_1"}));
  Mega& back = static_cast<Mega&>(*g_location->findObject("tamsel"));
  EXPECT_EQ(back.m_feet.x, 300.0f) << "back by the west door";
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  EXPECT_TRUE(asksStill({}));
  step();
  EXPECT_EQ(tutStep(), 12) << "the tutor waits a little before the last Continue";

  // T11: the game menu at the top edge, with its hints entry; it closes below.
  moveTo(640, 3);
  ASSERT_TRUE(stepUntil([] { return g_ui->m_mode == UI_MODE_SYSTEM_MENU; }, 100)) << where();
  bool hints = false;
  for (int i = 0; i < g_systemMenu->slotCount(); ++i) hints = hints || g_systemMenu->slot(i).name == SYSTEM_MENU_HINTS;
  EXPECT_TRUE(hints);
  moveTo(640, 500);
  ASSERT_TRUE(stepUntil([] { return g_ui->m_mode == UI_MODE_PLAY; }, 100)) << where();

  // T12: Escape, the last Continue, the spoken goodbye, and the main menu.
  ASSERT_TRUE(lessonWaits({"tut_menu_2"}));
  clickContinue();
  bool quickStudy = false;
  ASSERT_TRUE(untilTheMainMenu(&quickStudy)) << where();
  EXPECT_TRUE(said("tut_bye_1"));
  EXPECT_TRUE(quickStudy);
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
  EXPECT_NE(g_configManager->getInt("classic_inv"), 0) << "the player's layout is back";
  EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
}

// With the inventory still open after the combination the tutor never finds
// the game idle before the duster is used: the dusting then counts for the
// use lesson, and the talk lesson follows.
TEST_F(TutorialOnTheDemo, TheDusterStraightFromTheInventoryStillLeadsToTheTalkLesson) {
  playToThePolishedDuster();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(useOn("polished_duster", "bust_founder")) << where();
  ASSERT_TRUE(dustTheBust());
  EXPECT_EQ(tutorialLines(), textsOf({"tut_talk_1"}));
}

TEST_F(TutorialOnTheDemo, EscapeInTheMiddleLeavesForTheMainMenuTheSameWay) {
  ASSERT_TRUE(lessonWaits({"tut_welcome_1", "tut_walk_1"}));
  clickContinue();
  ASSERT_TRUE(untilPlayable()) << where();
  click(900, 650);
  ASSERT_TRUE(lessonWaits({"tut_look_1", "tut_look_2"}));

  system()->queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  step(16);
  EXPECT_EQ(g_modeStack->topMode(), MODE_QUIT_GAME);
  EXPECT_FALSE(g_game->m_inTutorial);
  bool quickStudy = false;
  ASSERT_TRUE(untilTheMainMenu(&quickStudy)) << where();
  EXPECT_FALSE(quickStudy) << "only the end of the lessons earns it";
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
  EXPECT_NE(g_configManager->getInt("classic_inv"), 0);
  EXPECT_FALSE(g_configManager->hasKey("was_classic_inv"));
}

}  // namespace
}  // namespace kz8test
