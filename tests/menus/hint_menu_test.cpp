// The hint and achievement screens over a running game: what they show, where
// it stands, and what a reveal changes.
#include <gtest/gtest.h>

#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "engine/game.h"
#include "menus/achievements_menu.h"
#include "menus/hint_menu.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "progress_menu_fixture.h"
#include "script/global_vars.h"
#include "world/achievements.h"
#include "world/hints.h"

namespace kz8test {
namespace {

// Builds on ProgressMenuTest: start() loads the menu data, startGame() begins a game, and the
// helpers below open a screen over it and pick the door hint.
class HintMenuTest : public ProgressMenuTest {
 protected:
  // The game runs; its system menu opens a screen.
  void openOverGame(int type) {
    // MODE_GAME is pushed before the menu runs so the screen sits over a running game, which is
    // where its return button later sends the mode stack.
    g_modeStack->push(MODE_GAME);
    MenuManager::runMenu(type);
    ASSERT_NE(top(), nullptr);
  }
  void chooseDoorHint(int revealed) {
    // Naming the start hint and refreshing makes H_DOOR the chosen hint; each revealNextAnswer
    // after that shows one more answer, so chooseDoorHint(1) leaves one answer shown.
    g_hints->setStartHint("H_DOOR");
    g_hints->refresh();
    ASSERT_TRUE(g_hints->hintChosen());
    for (int i = 0; i < revealed; ++i) g_hints->revealNextAnswer();
  }
  // The screen's elements after the background and the return button.
  std::vector<MenuElement*> content() const {
    const std::vector<MenuElement*>& all = top()->elements();
    // Elements 0 and 1 are always the background and the return button, so the screen must hold at
    // least two elements.
    return std::vector<MenuElement*>(all.begin() + 2, all.end());
  }
};

TEST_F(HintMenuTest, ThreeAnswersWithOneShownGiveTheQuestionOneAnswerAndTwoButtons) {
  start();
  startGame();
  chooseDoorHint(1);
  openOverGame(MENU_TYPE_HINTS);
  ASSERT_NE(dynamic_cast<MenuBackground*>(top()->elements()[0]), nullptr);
  EXPECT_EQ(top()->elements()[1], top()->getBackButton());
  std::vector<MenuElement*> elements = content();
  ASSERT_EQ(elements.size(), 4u);
  MenuText* question = dynamic_cast<MenuText*>(elements[0]);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->getText(), "Where is the door?");
  EXPECT_EQ(question->font(), HINT_QUESTION_FONT);
  EXPECT_EQ(question->wrapWidth(), 1152);
  MenuText* answer = dynamic_cast<MenuText*>(elements[1]);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->getText(), "Look left.");
  EXPECT_EQ(answer->font(), HINT_ANSWER_FONT);
  EXPECT_EQ(answer->colour().r, 250);
  EXPECT_EQ(answer->colour().b, 137);
  MenuButton* next = dynamic_cast<MenuButton*>(elements[2]);
  MenuButton* later = dynamic_cast<MenuButton*>(elements[3]);
  ASSERT_TRUE(next && later);
  EXPECT_EQ(next->label().getText(), "Next hint");
  // With one of three answers shown, the first button can reveal and the second stays disabled.
  EXPECT_TRUE(next->isEnabled());
  EXPECT_FALSE(later->isEnabled());
  // Each below the one before, 1.5 of its height down, at 5 % of the width.
  const int expected[4][2] = {{64, 36},
                              {64, 36 + LINE_HEIGHT_FONT_5 * 3 / 2},
                              {64, 90 + LINE_HEIGHT_FONT_4 * 3 / 2},
                              {64, 138 + 40 * 3 / 2}};
  // Each element is checked against the table's x and y, so a change in spacing or order fails at
  // its index.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(elements[i]->getX(), expected[i][0]) << i;
    EXPECT_EQ(elements[i]->getY(), expected[i][1]) << i;
  }
}

TEST_F(HintMenuTest, ARevealRebuildsWithOneMoreAnswerAndCountsIt) {
  start();
  startGame();
  chooseDoorHint(1);
  openOverGame(MENU_TYPE_HINTS);
  MenuButton* next = dynamic_cast<MenuButton*>(content()[2]);
  ASSERT_NE(next, nullptr);
  // Clicks two pixels inside the button's top-left corner, so the click lands on the button and
  // not on its edge.
  clickAt(next->getX() + 2, next->getY() + 2);
  // One reveal updates three counters: the hint's own answer count, the game's reveal count and
  // the play statistics.
  EXPECT_EQ(g_hints->answersShown(), 2);
  EXPECT_EQ(g_game->m_hintsRevealed, 1);
  EXPECT_EQ(g_playStatistics->m_hintsUsed, 1);
  // The click's frame drew the rebuilt screen.
  std::vector<MenuElement*> elements = content();
  ASSERT_EQ(elements.size(), 4u);
  // The size was checked just above, so the cast is not checked; the new answer now stands where
  // the next button stood.
  EXPECT_EQ(static_cast<MenuText*>(elements[2])->getText(), "Look harder.");
  MenuButton* last = dynamic_cast<MenuButton*>(elements[3]);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->isEnabled());
  // The disabled button does nothing.
  ASSERT_EQ(g_hints->history().size(), 1u);
  // The door hint keeps a single history entry, whose answer count follows the reveal.
  EXPECT_EQ(g_hints->history()[0].answers, 2);
}

TEST_F(HintMenuTest, TheDisabledButtonRevealsNothing) {
  start();
  startGame();
  chooseDoorHint(1);
  openOverGame(MENU_TYPE_HINTS);
  MenuElement* later = content()[3];
  // A click on the disabled button changes neither the shown answers nor the game's count.
  clickAt(later->getX() + 2, later->getY() + 2);
  EXPECT_EQ(g_hints->answersShown(), 1);
  EXPECT_EQ(g_game->m_hintsRevealed, 0);
}

// "menu_no_hint" stands at half the logical height, in a window and in full
// screen on a display twice the logical size.
TEST_F(HintMenuTest, WithoutAHintTheNoHintTextStandsMidScreenOnAnyDisplay) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    // At scale 2 the display is 2560 x 1440 while the logical height stays 720, so the expected y
    // of 360 is half the logical height, not half the display height.
    start(progressMenuData(), 1280 * scale, 720 * scale);
    ASSERT_EQ(g_system->displayHeight(), 720 * scale);
    ASSERT_EQ(g_system->logicalHeight(), 720);
    startGame();
    openOverGame(MENU_TYPE_HINTS);
    std::vector<MenuElement*> elements = content();
    ASSERT_EQ(elements.size(), 1u);
    MenuText* text = dynamic_cast<MenuText*>(elements[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "No hint right now");
    EXPECT_EQ(text->getX(), 0);
    EXPECT_EQ(text->getY(), 360);
    // TearDown ends each pass so the next start() begins from a clean fixture.
    TearDown();
  }
}

TEST_F(HintMenuTest, AHintWithoutAnswersIsFatal) {
  start();
  startGame();
  // The loaded hints are replaced by one hint that holds only a condition and no answers.
  delete g_hints;
  g_hints = new Hints("<hints><hint id=\"H_BARE\"><equals global=\"door\" value=\"0\"/></hint></hints>");
  g_hints->setStartHint("H_BARE");
  g_hints->refresh();
  // The mode is pushed directly, because the ASSERT in openOverGame cannot follow a call that
  // exits.
  g_modeStack->push(MODE_GAME);
  EXPECT_EXIT(MenuManager::runMenu(MENU_TYPE_HINTS), ::testing::ExitedWithCode(1), "count != 0");
}

TEST_F(HintMenuTest, TheReturnButtonFadesBackToTheGame) {
  start();
  startGame();
  openOverGame(MENU_TYPE_HINTS);
  click(top()->getBackButton());
  EXPECT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
}

TEST_F(HintMenuTest, TheAchievementScreenListsProgressOnlyFrom60In30Steps) {
  start();
  startGame();
  // ACH_A is at 100 and ACH_P at 40, and both must appear as lines below the heading.
  g_achievements->award("ACH_A", 100, false);
  g_achievements->award("ACH_P", 40, false);
  openOverGame(MENU_TYPE_ACHIEVEMENTS);
  std::vector<MenuElement*> elements = content();
  ASSERT_EQ(elements.size(), 3u);
  MenuText* heading = static_cast<MenuText*>(elements[0]);
  EXPECT_EQ(heading->getText(), "Achievements");
  EXPECT_EQ(heading->font(), ACHIEVEMENTS_HEADING_FONT);
  // The heading is centred on x 640: "Achievements" has 12 characters, each PROGRESS_ADVANCE wide,
  // so half that width is taken off.
  EXPECT_EQ(heading->getX(), 640 - 12 * PROGRESS_ADVANCE / 2);
  EXPECT_EQ(heading->getY(), 10);
  const struct {
    const char* text;
    int y;
  } lines[] = {{"Door: Opened it 100%", 60}, {"Rooms: Seen 40%", 90}};
  // The lines start at y 60 and step down by 30, and each is centred from its own character count.
  for (int i = 0; i < 2; ++i) {
    MenuText* line = static_cast<MenuText*>(elements[i + 1]);
    EXPECT_EQ(line->getText(), lines[i].text);
    EXPECT_EQ(line->getY(), lines[i].y);
    EXPECT_EQ(line->getX(), 640 - static_cast<int>(strlen(lines[i].text)) * TEXT_ADVANCE / 2);
  }
}

}  // namespace
}  // namespace kz8test
