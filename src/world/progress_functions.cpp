// The script functions that award achievements: "complete_achievement" (the
// achievement complete, with its banner) and "set_achievement_percent" (a
// percentage added quietly; the play statistics also sum it for
// "game-complete"). The function table has checked the counts before an effect
// runs. Installed by kz8_install_progress_functions.
#include "world/progress_functions.h"

#include <cstring>

#include "core/play_statistics.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "world/achievements.h"

namespace {

constexpr const char* STATISTICS_GAME_COMPLETE = "game-complete";

Achievements& achievements() {
  if (!g_achievements) scriptError("no achievements without a game");
  return *g_achievements;
}

uint8_t completeAchievement(unsigned argc, int32_t* ints, const char** strings) {
  scriptTrace("#complete_achievement [%s]", strings[0]);
  achievements().award(strings[0], 100, true);
  return 0;
}

uint8_t setAchievementPercent(unsigned argc, int32_t* ints, const char** strings) {
  scriptTrace("#set_achievement_percent [%s %d]", strings[0], ints[1]);
  achievements().award(strings[0], ints[1], false);
  if (g_playStatistics && strcmp(strings[0], STATISTICS_GAME_COMPLETE) == 0)
    g_playStatistics->m_gameCompletePercent += ints[1];
  return 0;
}

}  // namespace

void kz8_install_progress_functions() {
  kz8_set_script_effect("complete_achievement", completeAchievement);
  kz8_set_script_effect("set_achievement_percent", setAchievementPercent);
}
