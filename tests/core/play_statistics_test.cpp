// Play time, measured in periods on a clock the test moves.
#include "core/play_statistics.h"

#include <gtest/gtest.h>

namespace {

uint32_t s_now = 0;
uint32_t testClock() { return s_now; }

TEST(PlayStatistics, PlayTimeAddsEachPeriodOnce) {
  s_now = 5000;  // the clock does not start at 0
  PlayStatistics stats(testClock);
  EXPECT_EQ(stats.startTick(), 5000u);
  EXPECT_EQ(stats.playTimeMs(), 0);

  s_now += 1234;
  stats.addPlayTime();
  EXPECT_EQ(stats.playTimeMs(), 1234);

  // A new period: the time between the two is not play time.
  s_now += 60000;
  stats.restartClock();
  EXPECT_EQ(stats.startTick(), s_now);
  s_now += 700;
  stats.addPlayTime();
  EXPECT_EQ(stats.playTimeMs(), 1934);

  // Adding again without a restart counts from the same start.
  s_now += 66;
  stats.addPlayTime();
  EXPECT_EQ(stats.playTimeMs(), 1934 + 766);
}

}  // namespace
