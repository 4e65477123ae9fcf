// Achievements: the table, awards with their reports, banners and game
// percent, the two script functions, and the saved state.
#include <gtest/gtest.h>

#include <string>

#include "core/play_statistics.h"
#include "engine/game.h"
#include "progress_fixture.h"
#include "script/script_functions.h"
#include "world/achievements.h"
#include "world/notices.h"
#include "world/progress_functions.h"

namespace kz8test {
namespace {

using Reports = std::vector<std::pair<std::string, int>>;

// Each test gets the progress script functions and a fresh table. TearDown sets both script
// functions' effects back to nullptr before the base teardown.
class AchievementsTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    kz8_install_progress_functions();
    g_achievements = new Achievements();
  }
  void TearDown() override {
    kz8_set_script_effect("complete_achievement", nullptr);
    kz8_set_script_effect("set_achievement_percent", nullptr);
    ProgressTest::TearDown();
  }
  // The script function as a script calls it.
  void call(const char* name, const char* id, int percent = -1) {
    // Builds the arrays a script passes: the id is the first string and the percent is the second
    // int. argc is 1 when the percent is negative, so the handler sees only the id. The handler is
    // found by its row in the global function table.
    const char* strings[2] = {id, nullptr};
    int32_t ints[2] = {0, percent};
    unsigned argc = percent < 0 ? 1 : 2;
    g_scriptFunctions[kz8_script_function_row(name)].handler(argc, ints, strings);
  }
  const Achievement& entry(const char* id) const {
    // An unknown id fails the test and returns the first entry, so the caller can carry on.
    for (int i = 0; i < g_achievements->count(); ++i)
      if (g_achievements->entry(i).id == id) return g_achievements->entry(i);
    ADD_FAILURE() << id;
    return g_achievements->entry(0);
  }
  size_t banners() const { return g_notices->notices().size(); }
};

TEST_F(AchievementsTest, TheTableTakesCompleteAchievementElementsInFileOrder) {
  // Four entries make the table, two of them of the percentage kind.
  ASSERT_EQ(g_achievements->count(), 4);
  EXPECT_EQ(g_achievements->percentageCount(), 2);
  const struct {
    const char* id;
    int type;
  } table[] = {{"ACH_A", ACHIEVEMENT_PUBLIC},
               {"ACH_H", ACHIEVEMENT_HIDDEN},
               {"ACH_P", ACHIEVEMENT_PERCENTAGE},
               {"ACHIEVEMENT_GAME_COMPLETE", ACHIEVEMENT_PERCENTAGE}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_achievements->entry(i).id, table[i].id);
    EXPECT_EQ(g_achievements->entry(i).type, table[i].type) << table[i].id;
    EXPECT_EQ(g_achievements->entry(i).percent, 0);
  }
  EXPECT_EQ(entry("ACH_A").title, "ACH_A_TITLE");
  EXPECT_EQ(entry("ACH_A").description, "ACH_A_DESCRIPTION");
  EXPECT_EQ(entry("ACH_A").graphic, "ach_a");
  // An element without "graphic" does not exist for scripts.
  EXPECT_EXIT(call("complete_achievement", "ACH_NOGRAPHIC"), ::testing::ExitedWithCode(1),
              rx("can't find achievement [ACH_NOGRAPHIC]"));
}

TEST_F(AchievementsTest, CompletingTwiceReportsAndAnnouncesOnce) {
  // Completing an achievement that is already complete changes nothing: the percent stays 100,
  // with one report and one banner whose icon path puts the graphic under icons/.
  call("complete_achievement", "ACH_A");
  call("complete_achievement", "ACH_A");
  EXPECT_EQ(entry("ACH_A").percent, 100);
  EXPECT_EQ(reportedAchievements(), (Reports{{"ACH_A", 100}}));
  ASSERT_EQ(banners(), 1u);
  EXPECT_EQ(g_notices->notices()[0].text, "Door opener");
  EXPECT_EQ(g_notices->notices()[0].iconPath, "icons/ach_a");
}

TEST_F(AchievementsTest, PercentagesAccumulateQuietlyAndACompletionShowsTheTotal) {
  // Percent calls add rather than set: two calls of 30 give 60. Each call is reported with the
  // running total, and no banner appears.
  call("set_achievement_percent", "ACH_P", 30);
  call("set_achievement_percent", "ACH_P", 30);
  EXPECT_EQ(entry("ACH_P").percent, 60);
  EXPECT_EQ(reportedAchievements(), (Reports{{"ACH_P", 30}, {"ACH_P", 60}}));
  EXPECT_EQ(banners(), 0u);

  // Completing adds 100 to the accumulated 60, giving 160, and the banner shows that total.
  call("complete_achievement", "ACH_P");
  EXPECT_EQ(entry("ACH_P").percent, 160);
  ASSERT_EQ(banners(), 1u);
  EXPECT_EQ(g_notices->notices()[0].text, "Explorer 160%");
}

TEST_F(AchievementsTest, TheGamesPercentFollowsGameCompleteUpTo100) {
  // The game's percent follows ACHIEVEMENT_GAME_COMPLETE but stops at 100: 30 plus a completion
  // make the achievement 130, while the game reads 100.
  Game& game = startGame();
  call("set_achievement_percent", "ACHIEVEMENT_GAME_COMPLETE", 30);
  EXPECT_EQ(game.m_percent, 30);
  call("complete_achievement", "ACHIEVEMENT_GAME_COMPLETE");
  EXPECT_EQ(entry("ACHIEVEMENT_GAME_COMPLETE").percent, 130);
  EXPECT_EQ(game.m_percent, 100);
  EXPECT_EQ(g_notices->notices().back().text, "The end 130%");
}

TEST_F(AchievementsTest, OnlyGameCompleteAddsToThePlayStatisticsSum) {
  // ACH_P leaves the sum at 0. In a table loaded from inline XML, calls on game-complete add up:
  // 25 + 5 = 30.
  call("set_achievement_percent", "ACH_P", 20);
  EXPECT_EQ(g_playStatistics->m_gameCompletePercent, 0);
  delete g_achievements;
  g_achievements = new Achievements(
      "<achievements><achievement id=\"game-complete\" type=\"percent\" graphic=\"ach_p\"/></achievements>");
  call("set_achievement_percent", "game-complete", 25);
  call("set_achievement_percent", "game-complete", 5);
  EXPECT_EQ(g_playStatistics->m_gameCompletePercent, 30);
}

TEST_F(AchievementsTest, MisuseEndsInItsMessage) {
  // Each case exits with code 1 and the quoted text, whether it comes through the script function
  // or through setPercent directly. An empty id is looked up like any other and is not found.
  EXPECT_EXIT(call("complete_achievement", "ACH_NONE"), ::testing::ExitedWithCode(1),
              rx("can't find achievement [ACH_NONE]"));
  EXPECT_EXIT(call("set_achievement_percent", "ACH_P", 101), ::testing::ExitedWithCode(1), "percent<=100");
  EXPECT_EXIT(g_achievements->setPercent("ACH_A", 101), ::testing::ExitedWithCode(1), "percent<=100");
  EXPECT_EXIT(g_achievements->setPercent("", 10), ::testing::ExitedWithCode(1), rx("can't find achievement []"));
}

TEST_F(AchievementsTest, TheSaveListsProgressOnlyAndARestoreKeepsATotalAbove100) {
  call("complete_achievement", "ACH_H");
  call("set_achievement_percent", "ACH_P", 30);
  call("complete_achievement", "ACH_P");
  KZ8::XMLElement body("tl3_save_game");
  // Only entries with progress are saved, each as an achievement element with name and percent:
  // ACH_H at 100 and ACH_P at 30 + 100 = 130. ACH_A and the game completion, at 0, are left out.
  g_achievements->save(&body);
  std::vector<std::pair<std::string, std::string>> saved;
  for (KZ8::XMLElement* e = body.FirstChildElement(); e; e = e->NextSiblingElement()) {
    EXPECT_EQ(e->ValueStr(), "achievement");
    saved.emplace_back(e->Attribute("name"), e->Attribute("percent"));
  }
  EXPECT_EQ(saved, (std::vector<std::pair<std::string, std::string>>{{"ACH_H", "100"}, {"ACH_P", "130"}}));

  // Restored into a fresh table: no reports, no banners; the rest stay at 0.
  Game& game = startGame();
  delete g_achievements;
  g_achievements = new Achievements();
  reportedAchievements().clear();
  size_t bannersBefore = banners();
  // Saved totals above 100 come back as they are. The reports were cleared just before, and the
  // banner count is noted, so the checks below show that restoring makes no reports or banners.
  // The game's percent still stays within 100.
  for (const auto& [name, percent] : saved) g_achievements->setPercent(name.c_str(), std::stoi(percent));
  g_achievements->setPercent("ACHIEVEMENT_GAME_COMPLETE", 130);
  EXPECT_EQ(entry("ACH_P").percent, 130);
  EXPECT_EQ(entry("ACH_A").percent, 0);
  EXPECT_EQ(entry("ACHIEVEMENT_GAME_COMPLETE").percent, 130);
  EXPECT_LE(game.m_percent, 100);
  EXPECT_TRUE(reportedAchievements().empty());
  EXPECT_EQ(banners(), bannersBefore);
}

TEST_F(AchievementsTest, NextWithProgressWalksEveryPlace) {
  const Achievement* found = nullptr;
  // The returned value is the place after the next entry with progress, or 0 if there is none.
  // ACH_H, at index 1, gives 2; the game completion, at index 3, gives 4. Starting at
  // MAX_ACHIEVEMENTS finds nothing.
  EXPECT_EQ(g_achievements->nextWithProgress(0, &found), 0);
  call("complete_achievement", "ACH_H");
  call("set_achievement_percent", "ACHIEVEMENT_GAME_COMPLETE", 10);
  EXPECT_EQ(g_achievements->nextWithProgress(0, &found), 2);
  EXPECT_EQ(found->id, "ACH_H");
  EXPECT_EQ(g_achievements->nextWithProgress(2, &found), 4);
  EXPECT_EQ(found->id, "ACHIEVEMENT_GAME_COMPLETE");
  EXPECT_EQ(g_achievements->nextWithProgress(4, &found), 0);
  EXPECT_EQ(g_achievements->nextWithProgress(MAX_ACHIEVEMENTS, &found), 0);
}

TEST(AchievementsFile, ItsProblemsLeaveTheTableEmptyButTooManyEntriesAreFatal) {
  // A root other than achievements, or XML that never closes, leaves the table empty without an
  // error. Exactly MAX_ACHIEVEMENTS entries load, and one more ends the process with the file name
  // and the limit of 64.
  EXPECT_EQ(Achievements("<trophies/>").count(), 0);
  EXPECT_EQ(Achievements("<achievements><achievement id=\"A\" type=\"public\" graphic=\"g\">").count(), 0);
  std::string xml = "<achievements>";
  for (int i = 0; i < MAX_ACHIEVEMENTS; ++i)
    xml += "<achievement id=\"A" + std::to_string(i) + "\" type=\"public\" graphic=\"g\"/>";
  EXPECT_EQ(Achievements((xml + "</achievements>").c_str()).count(), MAX_ACHIEVEMENTS);
  xml += "<achievement id=\"A64\" type=\"public\" graphic=\"g\"/></achievements>";
  EXPECT_EXIT(Achievements achievements(xml.c_str()), ::testing::ExitedWithCode(1),
              rx("globals/achievements.xml: more than 64 achievements"));
}

}  // namespace
}  // namespace kz8test
