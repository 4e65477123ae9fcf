// Achievements: the table, awards and their saved state (see achievements.h).
#include "world/achievements.h"

#include <algorithm>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/play_statistics.h"
#include "core/text_table.h"
#include "system/system.h"
#include "world/game_record.h"
#include "world/notices.h"

Achievements* g_achievements = nullptr;

namespace {

constexpr int LOG_ACHIEVEMENT = 1;  // PlayStatistics::logEvent kind

}  // namespace

Achievements::Achievements() {
  // If the file can't be loaded the buffer is empty and nothing is parsed, so the table stays
  // empty, the same as when the text has a parse error or no root.
  FileBuffer text(DataManager::loadFile(ACHIEVEMENTS_PATH));
  if (text) load(text.get());
}

Achievements::Achievements(const char* xmlText) { load(xmlText); }

void Achievements::load(const char* xmlText) {
  KZ8::XMLDocument doc;
  doc.Parse(xmlText);
  // File problems leave the table empty: a game plays on without achievements.
  KZ8::XMLElement* root = doc.Error() ? nullptr : doc.FirstChildElement("achievements");
  if (!root) return;
  for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    // Only elements and comments may sit under the root; anything else fails the check. Elements
    // with another name, or without all three attributes, are skipped without a message.
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* element = node->ToElement();
    if (!element || element->ValueStr() != "achievement") continue;
    const char* id = element->Attribute("id");
    const char* type = element->Attribute("type");
    const char* graphic = element->Attribute("graphic");
    if (!id || !type || !graphic) continue;
    // An achievement element past MAX_ACHIEVEMENTS is fatal rather than dropped, and the message
    // gives its row.
    if (m_count == MAX_ACHIEVEMENTS)
      kz8_fatal(kz8_format("%s: more than %d achievements (line %d)", ACHIEVEMENTS_PATH, MAX_ACHIEVEMENTS,
                           element->Row()));
    Achievement& entry = m_entries[m_count++];
    entry.id = id;
    entry.title = entry.id + "_TITLE";
    entry.description = entry.id + "_DESCRIPTION";
    entry.graphic = graphic;
    std::string kind = type;
    // Any type text other than "public" or "percent", such as "secret", makes the entry hidden.
    entry.type = kind == "public" ? ACHIEVEMENT_PUBLIC : kind == "percent" ? ACHIEVEMENT_PERCENTAGE : ACHIEVEMENT_HIDDEN;
    if (entry.type == ACHIEVEMENT_PERCENTAGE) ++m_percentageCount;
  }
}

const Achievement* Achievements::lookup(const char* id) const {
  for (int i = 0; i < m_count; ++i) {
    // The first entry with the id wins, so a later duplicate from the file is never found by id.
    if (m_entries[i].id == id) return &m_entries[i];
  }
  return nullptr;
}

Achievement& Achievements::find(const char* id) {
  // lookup is const, so the const is cast away here; m_entries itself is not const, so writing
  // through the result is well-defined.
  if (const Achievement* entry = lookup(id)) return const_cast<Achievement&>(*entry);
  kz8_fatal(kz8_format("can't find achievement [%s]", id));
}

void Achievements::award(const char* id, int32_t percent, bool announce) {
  // Only the upper bound is checked. For an entry that is not a percentage, the value is otherwise
  // ignored, and any award completes it.
  KZ8_CHECK(percent<=100);
  Achievement& entry = find(id);
  if (entry.type == ACHIEVEMENT_PERCENTAGE) {
    // For example, three awards of 40 give 40, 80 and then 120. Each one reports and logs, and the
    // third banner reads the title followed by " 120%".
    entry.percent += percent;
  } else {
    // An achievement completes once.
    if (entry.percent == 100) return;
    entry.percent = 100;
  }
  g_system->reportAchievement(entry.id.c_str(), entry.percent);
  if (announce) {
    std::string text = TextTable::get(entry.title.c_str());
    if (entry.type == ACHIEVEMENT_PERCENTAGE) text += " " + std::to_string(entry.percent) + "%";
    addAchievementNotice(text.c_str(), entry.graphic.c_str());
  }
  g_playStatistics->logEvent(LOG_ACHIEVEMENT, entry.id.c_str());
  // A percentage achievement may pass 100; the game's percent stops there, or
  // the game could no longer be saved and restored.
  if (entry.id == ACHIEVEMENT_GAME_COMPLETE && g_gameRecord) g_gameRecord->setPercent(std::min(entry.percent, MAX_GAME_PERCENT));
}

int Achievements::nextWithProgress(int index, const Achievement** entry) const {
  // The scan goes over every slot, not just m_count, but slots past the count keep percent 0. With
  // progress at slots 3 and 7, index 0 returns 4, index 4 returns 8, and index 8 returns 0.
  for (int i = std::max(index, 0); i < MAX_ACHIEVEMENTS; ++i) {
    if (m_entries[i].percent != 0) {
      *entry = &m_entries[i];
      return i + 1;
    }
  }
  return 0;
}

void Achievements::save(KZ8::XMLNode* parent) const {
  for (int i = 0; i < m_count; ++i) {
    const Achievement& entry = m_entries[i];
    // Entries at 0 are left out, and a new table starts every entry at 0, so a restore brings them
    // back the same.
    if (entry.percent == 0) continue;
    KZ8::XMLElement element("achievement");
    element.SetAttribute("name", entry.id);
    element.SetAttribute("percent", entry.percent);
    parent->InsertEndChild(element);
  }
}

// A percentage achievement keeps a total above 100 through save and restore,
// as it has it in play; only the others are bound to 100.
void Achievements::setPercent(const char* id, int32_t percent) {
  Achievement& entry = find(id ? id : "");
  // A percentage entry takes any value, including one above 100.
  if (entry.type != ACHIEVEMENT_PERCENTAGE) KZ8_CHECK(percent<=100);
  entry.percent = percent;
}

bool Achievements::restorable(const char* id, int32_t percent) const {
  const Achievement* entry = lookup(id ? id : "");
  // These are the same conditions that make setPercent fatal, so a restore checked pair by pair
  // never stops partway through.
  return entry && (entry->type == ACHIEVEMENT_PERCENTAGE || percent <= 100);
}
