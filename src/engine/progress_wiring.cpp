// How the progress subsystem joins the life cycle (see wiring.h): the hints
// and the notice queue (start-up step 19), the scene manager's hint refresh,
// the achievement script functions, and the saved-game sections of the hints
// (15) and the achievements (20). (The saves' own wiring writes the
// player-history file.)
#include "engine/engine.h"
#include "engine/wiring.h"
#include "saves/save_sections.h"
#include "script/scene_manager.h"
#include "world/achievements.h"
#include "world/hints.h"
#include "world/notices.h"
#include "world/progress_functions.h"

namespace {

// --- Saved games ---

void writeHints(KZ8::XMLNode* root) {
  if (g_hints) g_hints->save(root);
}
void restoreHintStart(const char* initial) {
  if (g_hints) g_hints->restoreStart(initial);
}
void restoreHintHistory(const char* hint, int answers) {
  if (g_hints) g_hints->restoreHistoryEntry(hint, answers);
}
void writeAchievements(KZ8::XMLNode* root) {
  if (g_achievements) g_achievements->save(root);
}
void restoreAchievement(const char* name, int percent) {
  if (g_achievements) g_achievements->setPercent(name, percent);
}

void fillSaveSections() {
  SaveSections& sections = kz8_save_sections();
  sections.writeHints = writeHints;
  sections.hintStart = restoreHintStart;
  sections.hintHistory = restoreHintHistory;
  sections.writeAchievements = writeAchievements;
  sections.achievement = restoreAchievement;
}

}  // namespace

void kz8_start_progress() {
  g_hints = new Hints();
  g_notices = new NoticeQueue();
  kz8_install_progress_functions();
  fillSaveSections();
}

void kz8_stop_progress() {
  delete g_notices;
  g_notices = nullptr;
  delete g_hints;
  g_hints = nullptr;
}
