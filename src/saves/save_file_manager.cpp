// The saved-game slots and their files (see save_file_manager.h).
#include "saves/save_file_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/folders.h"
#include "core/log.h"
#include "core/safe_file.h"
#include "core/text_table.h"
#include "core/xml.h"
#include "saves/save_file.h"
#include "saves/save_format.h"
#include "system/system.h"
#include "world/location.h"
#include "world/player_history.h"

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

bool SaveSlot::prepareSave(const SavedGame& game, SaveFiles* files, SaveSlot* saved) const {
  if (game.body.empty()) return false;
  files->save = packSaveGame(game.body);
  if (files->save.empty()) return false;
  files->savePath = userPath(m_fileName);

  *saved = *this;
  // The cuneform autosaves at every click, which the history does not
  // record: its file would be written again as it is.
  const uint64_t revision = g_playerHistory->revision();
  if (!m_historyWritten || m_historyRevision != revision) {
    files->history = g_playerHistory->text();
    if (!files->history.empty()) files->historyPath = userPath(m_historyFileName);
    saved->m_historyWritten = true;
    saved->m_historyRevision = revision;
  }
  saved->m_locationNameKey = g_location->nameKey();
  saved->m_percent = game.percent;
  saved->m_playTime = game.playTime;
  saved->m_version = SAVE_BODY_VERSION;
  saved->m_used = true;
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

SaveFileManager::~SaveFileManager() { finishSaving(); }

int SaveFileManager::currentProfile() { return g_profileManager ? g_profileManager->currentProfile() : 0; }

bool SaveFileManager::startSave(SaveSlot& target, const SavedGame& game) {
  finishSaving();
  SaveFiles files;
  if (!target.prepareSave(game, &files, &m_saved)) return false;
  m_saving = &target;
  m_savingHistory = !files.historyPath.empty();
  m_writer.start(std::move(files));
  return true;
}

// The record changes only when the save file is in place, as if the save had
// been made there and then; a history that could not be written is tried
// again at the next save.
bool SaveFileManager::finishSaving() {
  if (!m_writer.busy()) return false;
  const SaveFilesWritten written = m_writer.finish();
  SaveSlot* target = m_saving;
  m_saving = nullptr;
  if (!target || !written.save) return false;
  if (m_savingHistory && !written.history) m_saved.m_historyWritten = false;
  *target = m_saved;
  return true;
}

bool SaveFileManager::saveToSlot(int slotNum, const SavedGame& game) {
  KZ8_CHECK(slotNum >= 0 && slotNum<NUM_SLOTS);
  return startSave(slot(slotNum), game) && finishSaving();
}

bool SaveFileManager::autosave(const SavedGame& game) { return startSave(slot(AUTOSAVE_SLOT_NUMBER), game); }

SaveSlot& SaveFileManager::slot(int slotNum) {
  KZ8_CHECK(slotNum >= 0 && slotNum < NUM_SLOTS);
  finishSaving();
  return m_slots[currentProfile()][slotNum];
}

SaveSlot& SaveFileManager::profileSlot(int profile, int slotNum) {
  KZ8_CHECK(profile >= 0 && profile<MAX_PROFILES);
  KZ8_CHECK(slotNum >= 0 && slotNum<NUM_SLOTS);
  finishSaving();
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
  finishSaving();
  for (auto& profile : m_slots) {
    for (SaveSlot& record : profile) {
      if (record.m_used)
        g_system->noteExistingSaveFile(record.m_fileName.c_str(), record.m_historyFileName.c_str());
    }
  }
}

void SaveFileManager::noteSaveFilePaths() {
  for (auto& profile : m_slots) {
    for (SaveSlot& record : profile) {
      g_system->noteSaveFilePath(record.m_fileName.c_str(), record.m_historyFileName.c_str());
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
