// The game's achievements (g_achievements), read from
// "globals/achievements.xml", with the progress of the running game: a public
// or hidden achievement is complete at 100 percent, a percentage achievement
// accumulates percent. Made and deleted with each Game, so every new game and
// restore starts from the file with no progress. Scripts award achievements;
// an award tells the platform, may show a banner (notices.h) and, for
// ACHIEVEMENT_GAME_COMPLETE, sets the game's percent. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/xml.h"

constexpr int MAX_ACHIEVEMENTS = 64;
constexpr const char* ACHIEVEMENTS_PATH = "globals/achievements.xml";
constexpr const char* ACHIEVEMENT_GAME_COMPLETE = "ACHIEVEMENT_GAME_COMPLETE";

enum AchievementType : int32_t {
  ACHIEVEMENT_PUBLIC = 0,
  ACHIEVEMENT_HIDDEN = 1,
  ACHIEVEMENT_PERCENTAGE = 2,
};

struct Achievement {
  std::string id;
  std::string title;        // text key: id + "_TITLE"
  std::string description;  // text key: id + "_DESCRIPTION"
  std::string graphic;      // the banner's icon, "icons/<graphic>"
  int32_t type = ACHIEVEMENT_HIDDEN;
  int32_t percent = 0;  // 100 when complete; a percentage one may pass 100
};

class Achievements {
 public:
  // Reads ACHIEVEMENTS_PATH; a missing file or root leaves the table empty.
  Achievements();
  // Reads a document's text (named ACHIEVEMENTS_PATH in messages).
  explicit Achievements(const char* xmlText);
  Achievements(const Achievements&) = delete;
  Achievements& operator=(const Achievements&) = delete;

  // Completes the achievement (or adds percent to a percentage one), reports
  // it, announces it when asked and logs the event. An unknown id is fatal.
  void award(const char* id, int32_t percent, bool announce);
  // The first entry at or after index with progress: its index + 1, and the
  // entry in *entry; 0 when none is left.
  int nextWithProgress(int index, const Achievement** entry) const;

  // Saved state: one "achievement" (name, percent) per entry with progress.
  void save(KZ8::XMLNode* parent) const;
  // Restore: the entry's percent, without report or banner. An unknown id, or
  // more than 100 for an achievement that is not a percentage, is fatal.
  void setPercent(const char* id, int32_t percent);
  // Whether setPercent takes the pair: a saved game is checked with it before
  // its restore begins.
  bool restorable(const char* id, int32_t percent) const;

  int count() const { return m_count; }
  int percentageCount() const { return m_percentageCount; }
  const Achievement& entry(int i) const { return m_entries[i]; }

 private:
  void load(const char* xmlText);
  Achievement& find(const char* id);
  const Achievement* lookup(const char* id) const;  // null when the table has no such id

  int32_t m_count = 0;
  int32_t m_percentageCount = 0;
  Achievement m_entries[MAX_ACHIEVEMENTS];  // file order
};

extern Achievements* g_achievements;
