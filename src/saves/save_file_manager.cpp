// The saved-game slots and their files (see save_file_manager.h).
#include "saves/save_file_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/folders.h"
#include "core/log.h"
#include "core/safe_file.h"
#include "core/text_table.h"
#include "core/xml.h"
#include "saves/save_file.h"
#include "saves/save_format.h"
#include "saves/save_game_xml.h"
#include "saves/save_sections.h"
#include "system/system.h"
#include "world/game.h"
#include "world/location.h"

SaveFileManager* g_saveFileManager = nullptr;

namespace {

const unsigned MS_PER_HOUR = 3600000u;
const unsigned MS_PER_MINUTE = 60000u;

std::string userPath(const std::string& name) { return std::string(getUserDataFolder()) + name; }

}  // namespace

// ---------------------------------------------------------------------------
// SaveSlot
// ---------------------------------------------------------------------------

void SaveSlot::scan(int profile, int slot) {
  m_slotNumber = slot;
  m_fileName = kz8_format(SAVE_FILE_NAME_FORMAT, profile, slot);
  m_historyFileName = m_fileName + HISTORY_FILE_SUFFIX;
  m_locationNameKey.clear();
  m_percent = m_playTime = m_version = 0;
  // What a save killed before its rename left beside the slot is no save.
  remove(userPath(m_fileName + SAFE_FILE_TEMP_SUFFIX).c_str());
  remove(userPath(m_historyFileName + SAFE_FILE_TEMP_SUFFIX).c_str());
  std::string body = readFile();
  m_used = !body.empty();
  if (m_used) readRecord(body);
}

// Only four elements matter to the menus. A body that does not parse, or
// whose root holds anything but elements and comments, leaves the slot
// unused: one bad user file must not stop the engine at every start.
void SaveSlot::readRecord(const std::string& body) {
  KZ8::XMLDocument document;
  if (!kz8_parse_save_body(body, &document) || !kz8_save_children_valid(*document.RootElement())) {
    m_used = false;
    return;
  }
  for (const KZ8::XMLElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* text = e->GetText() ? e->GetText() : "";
    if (strcmp(e->Value(), "location-name-ref") == 0) {
      m_locationNameKey = text;
    } else if (strcmp(e->Value(), "percent") == 0) {
      m_percent = atoi(text);
    } else if (strcmp(e->Value(), "time") == 0) {
      m_playTime = atoi(text);
    } else if (strcmp(e->Value(), "version") == 0) {
      m_version = atoi(text);
    }
  }
}

std::string SaveSlot::readFile() const { return kz8_read_save_file(userPath(m_fileName)); }

bool SaveSlot::write() {
  if (!g_game) return false;
  std::string body = writeSaveGameXml(*g_game);
  if (body.empty()) return false;
  std::vector<uint8_t> packed = packSaveGame(body);
  if (packed.empty()) return false;
  // The history beside a save belongs to it: the old one goes aside before
  // the new save takes the slot, so that a kill between the save and its
  // history leaves the new save without one, never with the previous game's
  // (the next scan removes what a kill left aside). A failed save puts it back.
  const std::string history = userPath(m_historyFileName);
  const std::string historyAside = history + SAFE_FILE_TEMP_SUFFIX;
  const bool hadHistory = rename(history.c_str(), historyAside.c_str()) == 0;
  // The old file stays whole until the new one is complete on disk.
  if (!kz8_replace_file(userPath(m_fileName), packed.data(), packed.size())) {
    if (hadHistory) rename(historyAside.c_str(), history.c_str());
    return false;
  }
  remove(historyAside.c_str());
  if (kz8_save_sections().writePlayerHistory) kz8_save_sections().writePlayerHistory(m_historyFileName.c_str());

  m_locationNameKey = g_location ? g_location->nameKey() : "";
  m_percent = g_game->m_percent;
  m_playTime = g_game->m_playTime;
  m_version = SAVE_BODY_VERSION;
  m_used = true;
  return true;
}

// ---------------------------------------------------------------------------
// SaveFileManager
// ---------------------------------------------------------------------------

SaveFileManager::SaveFileManager() {
  for (int profile = 0; profile < MAX_PROFILES; ++profile) {
    for (int slot = 0; slot < NUM_SLOTS; ++slot) m_slots[profile][slot].scan(profile, slot);
  }
}

int SaveFileManager::currentProfile() { return g_profileManager ? g_profileManager->currentProfile() : 0; }

bool SaveFileManager::saveToSlot(int slotNum) {
  KZ8_CHECK(slotNum >= 0 && slotNum<NUM_SLOTS);
  return slot(slotNum).write();
}

bool SaveFileManager::autosave() { return slot(AUTOSAVE_SLOT_NUMBER).write(); }

SaveSlot& SaveFileManager::slot(int slotNum) {
  KZ8_CHECK(slotNum >= 0 && slotNum < NUM_SLOTS);
  return m_slots[currentProfile()][slotNum];
}

SaveSlot& SaveFileManager::profileSlot(int profile, int slotNum) {
  KZ8_CHECK(profile >= 0 && profile<MAX_PROFILES);
  KZ8_CHECK(slotNum >= 0 && slotNum<NUM_SLOTS);
  return m_slots[profile][slotNum];
}

bool SaveFileManager::isSlotUsed(int slotNum) { return slot(slotNum).m_used; }
bool SaveFileManager::isProfileSlotUsed(int profile, int slotNum) { return profileSlot(profile, slotNum).m_used; }
bool SaveFileManager::hasAutosave(int profile) { return isProfileSlotUsed(profile, AUTOSAVE_SLOT_NUMBER); }

bool SaveFileManager::hasAnySave(int profile) {
  for (int slotNum = 0; slotNum < NUM_SLOTS; ++slotNum) {
    if (isProfileSlotUsed(profile, slotNum)) return true;
  }
  return false;
}

bool SaveFileManager::hasManualSave(int profile) {
  for (int slotNum = 1; slotNum < NUM_SLOTS; ++slotNum) {
    if (isProfileSlotUsed(profile, slotNum)) return true;
  }
  return false;
}

int SaveFileManager::slotVersion(int slotNum) { return slot(slotNum).m_version; }
std::string SaveFileManager::slotCaption(int slotNum) { return kz8_slot_caption(slot(slotNum)); }

void SaveFileManager::noteExistingSaveFiles() {
  for (auto& profile : m_slots) {
    for (SaveSlot& record : profile) {
      if (record.m_used && g_system)
        g_system->noteExistingSaveFile(record.m_fileName.c_str(), record.m_historyFileName.c_str());
    }
  }
}

void SaveFileManager::noteSaveFilePaths() {
  for (auto& profile : m_slots) {
    for (SaveSlot& record : profile) {
      if (g_system) g_system->noteSaveFilePath(record.m_fileName.c_str(), record.m_historyFileName.c_str());
    }
  }
}

// Hours and minutes in unsigned division: minutes are cut, not rounded.
std::string kz8_slot_caption(const SaveSlot& slot) {
  const unsigned playTime = static_cast<unsigned>(slot.m_playTime);
  char time[32];
  snprintf(time, sizeof(time), "%u:%02u", playTime / MS_PER_HOUR, (playTime % MS_PER_HOUR) / MS_PER_MINUTE);
  return std::string(TextTable::get(slot.m_locationNameKey.c_str())) + " - " + std::to_string(slot.m_percent) +
         "% - " + time;
}
