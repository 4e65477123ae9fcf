// The demo's achievement notices never cover a line: the scenes that earn an
// achievement say their lines first, and a scene that leads on to more lines
// lets the notice show first. Played on the demo data in the engine's own
// process (the headless system, frames of 16 ms of the game's clock): the
// telegram read out at the telegraph, the tablet read, the Lantern Star
// found; every frame that shows a notice must show no line.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/notices.h"

namespace kz8test {
namespace {

bool noticeShown() {
  if (!g_notices) return false;
  for (const Notice& notice : g_notices->notices())
    if (notice.state != NOTICE_FINISHED) return true;
  return false;
}

class DemoAwards : public ChapterTest {
 protected:
  void SetUp() override {
    ChapterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(untilPlayable(3000)) << "the opening ends; " << state();
  }

  // The location loaded with the globals as they stand, until input is back.
  void enter(const char* location) {
    g_game->setLocation(location);
    ASSERT_TRUE(stepUntil([] { return !g_game->m_changePending; }, 300));
    ASSERT_TRUE(untilPlayable()) << location << ": " << state();
  }

  // Frames of 16 ms until done, noting each line that shows while a notice
  // does, and whether a notice showed at all. (A notice slides a few pixels a
  // frame: at 60 frames a second it shows for about three seconds.)
  bool watch(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
      if (noticeShown()) {
        m_noticed = true;
        if (g_location)
          for (uint32_t k = 0; k < g_location->objectCount(); ++k) {
            const GameObject& object = g_location->slot(static_cast<int>(k));
            if (object.m_speaking) m_covered.insert(object.m_speechKey);
          }
      }
      if (done()) return true;
      step(16);
    }
    return false;
  }

  bool m_noticed = false;
  std::set<std::string> m_covered;  // lines shown under a notice
};

TEST_F(DemoAwards, TheTelegramIsReadOutBeforeItsNotices) {
  for (const char* name : {"archive_open", "archive_visited", "archive_lit", "telegram_solved"})
    g_globalVars->setGVar(name, 1);
  g_globalVars->setGVar("archive_entry", 4);  // back from the telegram
  g_game->m_pushedLocations = {HALL};
  g_game->setLocation(ARCHIVE);
  // The telegraph's logic reads the solved telegram out on arrival.
  ASSERT_TRUE(watch([] {
    return g_location && g_location->name() == ARCHIVE && g_globalVars->getGVar("telegram_read") == 1 &&
           g_sceneManager->runnerCount() == 0 && !noticeShown();
  })) << state();
  EXPECT_TRUE(said("arc_tam_telegram_3"));
  EXPECT_TRUE(m_noticed) << "Codebreaker";
  EXPECT_TRUE(m_covered.empty()) << *m_covered.begin() << " under a notice";
}

TEST_F(DemoAwards, TheLanternStarsLinesComeBeforeItsNotices) {
  for (const char* name : {"roof_visited", "rings_oiled", "rings_aligned", "lighthouse_dark", "current_player"})
    g_globalVars->setGVar(name, 1);
  g_game->m_pushedLocations = {HALL};
  enter(ROOF);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("star-found"), false));
  ASSERT_TRUE(watch([] { return g_location && g_location->name() == HALL && !noticeShown(); })) << state();
  EXPECT_TRUE(said("roof_vo_star_2"));
  EXPECT_TRUE(m_noticed) << "Stargazer";
  EXPECT_TRUE(m_covered.empty()) << *m_covered.begin() << " under a notice";
}

TEST_F(DemoAwards, TheTabletIsReadOutBeforeItsNoticeAndTheNextLineAfterIt) {
  for (const char* name : {"archive_open", "archive_visited", "archive_lit", "telegram_solved", "telegram_read",
                           "cuneform_solved"})
    g_globalVars->setGVar(name, 1);
  g_game->m_pushedLocations = {HALL, ARCHIVE};
  g_game->setLocation(CLOSEUP);
  // The tablet's logic reads the finished sentence out on arrival; the reloaded
  // close-up then asks where the Lamp of the Sea is.
  ASSERT_TRUE(watch([this] {
    return g_globalVars->getGVar("tablet_read") == 1 && said("map_vo_after_read_1") &&
           g_sceneManager->runnerCount() == 0 && !noticeShown();
  })) << state();
  EXPECT_TRUE(m_noticed) << "Tablet Reader";
  EXPECT_TRUE(m_covered.empty()) << *m_covered.begin() << " under a notice";
}

}  // namespace
}  // namespace kz8test
