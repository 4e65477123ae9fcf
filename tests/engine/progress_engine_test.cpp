// Hints, achievements, banners, the history file and the credits on the demo
// data, in the engine's own process on the headless System: the hall's hint
// screen revealing HINT_ARCHIVE_DOOR's answers one by one, two banners of one
// frame stacked in the frame cycle and none for a percentage, the achievement
// screen, a save's ".history" file, Options -> More -> Credits back to page 6,
// and the credits at the end of a game.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "core/xml.h"
#include "engine/achievement_banners.h"
#include "engine/demo_places.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/credits_menu.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/achievements.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/notices.h"

namespace kz8test {
namespace {

class ProgressEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
    setMainMenuPage(PAGE_NONE);  // an earlier test's save may have left a result page
    startEngine(KZ8_DEMO_DATA);
    frame();
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), Modes({MODE_MENU}));
  }

  void press(const char* key) { ASSERT_TRUE(clickMenuButton(key, [this] { frame(); })) << "no button " << key; }
  // A press and a release anywhere.
  void clickAnywhere() {
    system()->queueInput({5, 5, INPUT_LEFT_DOWN, 0});
    frame();
    system()->queueInput({5, 5, INPUT_LEFT_UP, 0});
    frame();
  }
  template <typename Condition>
  bool framesUntil(Condition done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }
  // New game from the main menu, into the hall with the fade done.
  void playInTheHall() {
    press("main_menu_new_game");
    press("main_menu_straight_to_game");
    ASSERT_TRUE(framesUntil([] {
      return g_modeStack->topMode() == MODE_GAME && g_location && g_location->name() == HALL &&
             !g_screenEffects->inEffect();
    }));
    ASSERT_NE(g_achievements, nullptr);
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> found;
    for (MenuElement* element : g_menuManager->top()->elements())
      if (MenuText* text = dynamic_cast<MenuText*>(element)) found.push_back(text->getText());
    return found;
  }
};

TEST_F(ProgressEngine, TheHallsHintScreenRevealsTheArchiveDoorAnswersOneByOne) {
  playInTheHall();
  // The hall names its start hint; until its description does, the test does.
  if (!g_hints->startHintSet()) {
    g_hints->setStartHint("HINT_ARCHIVE_DOOR");
    g_hints->refresh();
  }
  ASSERT_TRUE(g_hints->hintChosen());
  MenuManager::runMenu(MENU_TYPE_HINTS);  // the system menu's hints entry
  frame();
  EXPECT_EQ(texts(), (std::vector<std::string>{TextTable::get("HINT_ARCHIVE_DOOR_QUESTION")}));
  for (int shown = 1; shown <= 3; ++shown) {
    press("menu_button_next_hint");
    std::vector<std::string> now = texts();
    ASSERT_EQ(now.size(), 1u + shown);
    char key[64];
    snprintf(key, sizeof(key), "HINT_ARCHIVE_DOOR_ANSWER_%03d", shown);
    EXPECT_EQ(now.back(), TextTable::get(key));
  }
  EXPECT_EQ(menuButton("menu_button_next_hint"), nullptr);
  EXPECT_EQ(g_game->m_hintsRevealed, 3);
  press("menu_button_back");  // labelled Back, it returns to the game
  EXPECT_TRUE(framesUntil([] { return g_modeStack->topMode() == MODE_GAME; }));
}

// The hall's test scene completes two achievements and adds 20 % to the game.
TEST_F(ProgressEngine, BannersOfOneSceneStackAndThePercentageOneShowsNone) {
  playInTheHall();
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("test-progress-two-awards"), false));
  ASSERT_TRUE(framesUntil([] { return !g_notices->notices().empty(); }));
  ASSERT_EQ(g_notices->notices().size(), 2u);
  EXPECT_EQ(g_notices->notices()[0].text, TextTable::get("ACH_TUTORIAL_TITLE"));
  EXPECT_EQ(g_game->m_percent, 20);
  for (int i = 0; i < 40; ++i) frame();
  system()->clearRecord();
  frame();
  std::vector<DrawCall> strips;
  for (const DrawCall& rect : system()->drawsOf(DrawKind::Rect))
    if (rect.colour.r == 50 && rect.colour.a == 196) strips.push_back(rect);
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_FLOAT_EQ(strips[0].positions[1], 40.0f);
  EXPECT_FLOAT_EQ(strips[1].positions[1], 40.0f + ICON_ROW);
  EXPECT_FLOAT_EQ(strips[0].positions[2], 1280.0f);
  for (int i = 0; i < 400 && !g_notices->notices().empty(); ++i) frame();
  EXPECT_TRUE(g_notices->notices().empty());

  // The achievement screen lists the three with progress, the percentage last.
  MenuManager::runMenu(MENU_TYPE_ACHIEVEMENTS);
  frame();
  std::vector<std::string> listed = texts();
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[3], std::string(TextTable::get("ACHIEVEMENT_GAME_COMPLETE_TITLE")) + ": " +
                           TextTable::get("ACHIEVEMENT_GAME_COMPLETE_DESCRIPTION") + " 20%");
}

TEST_F(ProgressEngine, ASaveWritesItsHistoryFile) {
  playInTheHall();
  ASSERT_TRUE(g_gameServices->saveToSlot(1));
  std::string history;
  for (const auto& entry : std::filesystem::directory_iterator(m_user.path()))
    if (entry.path().extension() == ".history") history = entry.path().string();
  ASSERT_FALSE(history.empty());
  KZ8::XMLDocument doc;
  ASSERT_TRUE(doc.LoadFile(history.c_str()));
  KZ8::XMLElement* root = doc.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ValueStr(), "tl3_history");
  KZ8::XMLElement* location = root->FirstChildElement("UIM_LOCATION");
  ASSERT_NE(location, nullptr);
  EXPECT_STREQ(location->Attribute("location"), HALL);
}

TEST_F(ProgressEngine, MoreThenCreditsScrollsAndReturnsToPageSix) {
  press("main_menu_options");
  press("main_menu_more");
  press("main_menu_credits");
  ASSERT_EQ(g_menuManager->top()->getType(), MENU_TYPE_CREDITS);
  ASSERT_NE(kz8_credit_lines(), nullptr);
  const float start = kz8_credit_lines()->front().y;
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FLOAT_EQ(kz8_credit_lines()->front().y, start - 30);
  // A click counts once the heading has risen into the screen.
  ASSERT_TRUE(framesUntil(kz8_credits_showing));
  clickAnywhere();
  frame();
  ASSERT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(g_menuManager->top()->getType(), MENU_TYPE_MAIN);
  EXPECT_EQ(mainMenuPage(), PAGE_MORE);
  EXPECT_NE(menuButton("main_menu_credits"), nullptr);
}

// "end_game" with a parameter: the end mode fades to black, the credits run,
// and when they close the game is gone and the main menu opens.
TEST_F(ProgressEngine, AGameThatEndsWithCreditsEndsInTheMainMenu) {
  playInTheHall();
  g_modeStack->push(MODE_END_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  ASSERT_TRUE(framesUntil([] { return g_menuManager->top() && g_menuManager->top()->getType() == MENU_TYPE_CREDITS; }));
  EXPECT_TRUE(kz8_credits_running());
  for (int i = 0; i < 60; ++i) frame();
  clickAnywhere();
  ASSERT_TRUE(framesUntil([] { return g_game == nullptr && g_modeStack->topMode() == MODE_MENU &&
                                      g_menuManager->top() && g_menuManager->top()->getType() == MENU_TYPE_MAIN; }));
  EXPECT_EQ(kz8_credit_lines(), nullptr);
}

}  // namespace
}  // namespace kz8test
