// The credits: where the lines start, how they scroll, when the screen
// closes, the click that stops them, and the files and fonts that are missing.
#include <gtest/gtest.h>

#include "core/mode_stack.h"
#include "menus/credits_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "progress_menu_fixture.h"

namespace kz8test {
namespace {

// Line step 48 (the heading font): the first line starts at 720 + 48, each
// next one 24 + the line's height further down.
constexpr float HEADING_Y = 768.0f;
constexpr float NAME_Y = HEADING_Y + 24 + LINE_HEIGHT_CREDITS_HEADING;
constexpr float BLANK_Y = NAME_Y + 24 + LINE_HEIGHT_CREDITS_NAME;

class CreditsTest : public ProgressMenuTest {
 protected:
  void openCredits(const std::string& data = progressMenuData()) {
    start(data);
    MenuManager::runMenu(MENU_TYPE_CREDITS);
    ASSERT_NE(top(), nullptr);
  }
  bool frame() { return MenuTest::frame(5, 5); }
  const std::vector<CreditLine>& lines() const { return *kz8_credit_lines(); }
  // The glyph quads drawn since the record was cleared, without the pointer
  // that ends each frame.
  std::vector<DrawCall> glyphs() const {
    std::vector<DrawCall> quads = m_system.drawsOf(DrawKind::Quad);
    if (!quads.empty()) quads.pop_back();
    return quads;
  }
};

TEST_F(CreditsTest, LinesStartBelowTheScreenWithTheirFontsColoursAndCentres) {
  openCredits();
  ASSERT_NE(kz8_credit_lines(), nullptr);
  ASSERT_EQ(lines().size(), 3u);  // the unknown element ends the list
  EXPECT_TRUE(kz8_credits_running());
  const struct {
    float y;
    const char* text;
    int font;
    int grey;
    int x;
  } table[] = {
      {HEADING_Y, "Team", 10, 255, 640 - 20},
      {NAME_Y, "Ann Example", 9, 180, 640 - 55},
      {BLANK_Y, "", 0, 255, 0},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(lines()[i].y, table[i].y);
    EXPECT_EQ(lines()[i].text->getText(), table[i].text);
    EXPECT_EQ(lines()[i].text->colour().r, table[i].grey);
    EXPECT_EQ(lines()[i].text->colour().a, 255);
    EXPECT_EQ(lines()[i].text->getX(), table[i].x);
    if (table[i].font) { EXPECT_EQ(lines()[i].text->font(), table[i].font); }
  }
}

TEST_F(CreditsTest, TheLinesRiseOnePixelAFrameAndTheScreenClosesAfterTheLastPasses) {
  openCredits();
  // The heading is drawn from the first frame it stands above 768.
  m_system.clearRecord();
  frame();
  EXPECT_FLOAT_EQ(lines()[0].y, HEADING_Y - 1);
  EXPECT_TRUE(glyphs().empty());
  m_system.clearRecord();
  frame();
  EXPECT_FLOAT_EQ(lines()[0].y, HEADING_Y - 2);
  std::vector<DrawCall> drawn = glyphs();
  ASSERT_EQ(drawn.size(), 4u);  // "Team"
  EXPECT_FLOAT_EQ(drawn[0].positions[1] , 767.0f + 4.0f);
  // The blank line passes -48 after 904 + 49 frames in all; the next frame's
  // drawing frees the list and closes, the frame after removes the screen.
  int n = 2;
  while (kz8_credits_running() && n < 2000) {
    frame();
    ++n;
  }
  EXPECT_EQ(n, static_cast<int>(BLANK_Y) + 49);
  EXPECT_NE(kz8_credit_lines(), nullptr);
  EXPECT_TRUE(frame());
  EXPECT_EQ(kz8_credit_lines(), nullptr);
  EXPECT_TRUE(top()->isClosed());
  EXPECT_TRUE(frame());
  EXPECT_FALSE(g_menuManager->isActive());
  EXPECT_FALSE(frame());
}

// Clicks before the first line has risen into the screen are the ending
// movie's skip clicks landing late: they do not stop credits nobody has seen.
// Once the heading shows, a press then a release stops them.
TEST_F(CreditsTest, AClickStopsThemOnceTheyShowAndAReleaseAloneDoesNot) {
  openCredits();
  MenuTest::frame(100, 100, INPUT_LEFT_DOWN);
  MenuTest::frame(100, 100, INPUT_LEFT_UP);
  MenuTest::frame(100, 100, INPUT_LEFT_DOWN | INPUT_LEFT_UP);
  EXPECT_TRUE(kz8_credits_running()) << "clicked before a line showed";
  while (lines()[0].y >= 720.0f) frame();
  MenuTest::frame(100, 100, INPUT_LEFT_UP);
  EXPECT_TRUE(kz8_credits_running());
  MenuTest::frame(100, 100, INPUT_LEFT_DOWN);
  EXPECT_TRUE(kz8_credits_running());
  MenuTest::frame(100, 100, INPUT_LEFT_UP);
  // Freed in the same frame's drawing; removed at the next update.
  EXPECT_EQ(kz8_credit_lines(), nullptr);
  EXPECT_TRUE(frame());
  EXPECT_FALSE(g_menuManager->isActive());
}

TEST_F(CreditsTest, BlankLinesOnlyScrollEmptyAndClose) {
  openCredits(progressMenuData("<credits><blank/><blank/><blank/></credits>"));
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_FLOAT_EQ(lines()[2].y, HEADING_Y + 2 * 72);
  int n = 0;
  while (g_menuManager->isActive() && n < 2000) {
    frame();
    ++n;
  }
  EXPECT_EQ(n, static_cast<int>(HEADING_Y) + 2 * 72 + 49 + 2);
}

TEST_F(CreditsTest, WithoutRootOrFontsTheScreenClosesOnItsFirstFrame) {
  for (const std::string& data : {progressMenuData("<names><name>x</name></names>"),
                                  progressMenuData(FIXTURE_CREDITS, false)}) {
    openCredits(data);
    EXPECT_FALSE(kz8_credits_running());
    frame();
    EXPECT_EQ(kz8_credit_lines(), nullptr);
    EXPECT_TRUE(top()->isClosed());
    frame();
    EXPECT_FALSE(g_menuManager->isActive());
    TearDown();
  }
}

// The players' message for it stays, followed by the archive that lacks the
// list, as the other start-up and font errors name theirs.
TEST_F(CreditsTest, AMissingCreditsFileIsFatalWithItsOldMessageAndTheArchive) {
  const std::string& data = progressMenuData(nullptr);
  start(data);
  std::string pattern = "Couldn't open font file! (" + data + "general.kz8a holds no globals/credits.xml)";
  for (size_t at = pattern.find_first_of(".()"); at != std::string::npos; at = pattern.find_first_of(".()", at + 2))
    pattern.insert(at, "\\");
  EXPECT_EXIT(MenuManager::runMenu(MENU_TYPE_CREDITS), ::testing::ExitedWithCode(1), pattern);
}

// Shutdown or a close of every menu deletes the credits while they scroll:
// the list goes with them, so the next credits can load.
TEST_F(CreditsTest, DeletingTheScreenWhileItScrollsFreesTheList) {
  openCredits();
  frame();
  g_menuManager->closeAll();
  EXPECT_EQ(kz8_credit_lines(), nullptr);
  EXPECT_FALSE(kz8_credits_running());
  MenuManager::runMenu(MENU_TYPE_CREDITS);
  EXPECT_EQ(lines().size(), 3u);
}

TEST_F(CreditsTest, CreditsOverTheMainMenuReturnToItsPage) {
  start();
  setMainMenuPage(PAGE_MORE);
  MenuManager::runMenu(MENU_TYPE_MAIN);
  MenuManager::runMenu(MENU_TYPE_CREDITS);
  ASSERT_EQ(g_menuManager->screens().size(), 2u);
  while (lines()[0].y >= 720.0f) frame();
  MenuTest::frame(5, 5, INPUT_LEFT_DOWN);
  MenuTest::frame(5, 5, INPUT_LEFT_UP);
  frame();
  ASSERT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(top()->getType(), MENU_TYPE_MAIN);
  EXPECT_EQ(mainMenuPage(), PAGE_MORE);
}

}  // namespace
}  // namespace kz8test
