// The saved-game slots (g_saveFileManager): four profiles of nine slots, slot
// 0 of each the autosave, one "TL3Save_<profile>.<slot>" file per used slot in
// the user folder. Every file is read once at start-up into a SaveSlot record
// (what the menus show: location, percent, play time, version); a save writes
// the file safely (the old one survives any failure), then its history file
// (a save is never left beside the previous game's history), and updates the
// record; a restore reads the file anew. The scan removes the temporary files
// a killed save left. The current profile is the profile manager's.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/profile_manager.h"

constexpr int NUM_SLOTS = 9;
constexpr int AUTOSAVE_SLOT_NUMBER = 0;
constexpr const char* SAVE_FILE_NAME_FORMAT = "TL3Save_%d.%03d";
constexpr const char* HISTORY_FILE_SUFFIX = ".history";

class SaveSlot {
 public:
  // Names the record and fills it from its file; an unreadable or malformed
  // file leaves it unused.
  void scan(int profile, int slot);
  // The file's body, read anew; "" on any failure.
  std::string readFile() const;
  // Saves the running game into this slot; false (record and file unchanged)
  // on any failure.
  bool write();

  int32_t m_slotNumber = 0;
  std::string m_fileName;         // relative to the user folder
  std::string m_historyFileName;  // m_fileName + ".history"
  std::string m_locationNameKey;  // text key of the saved location's display name
  int32_t m_percent = 0;
  int32_t m_playTime = 0;         // ms
  int32_t m_version = 0;          // the body's "version"
  bool m_used = false;

 private:
  void readRecord(const std::string& body);
};

class SaveFileManager {
 public:
  // Builds and scans all 36 records.
  SaveFileManager();

  bool saveToSlot(int slot);  // the current profile
  bool autosave();            // slot 0 of the current profile

  SaveSlot& slot(int slotNum);                     // the current profile
  SaveSlot& profileSlot(int profile, int slotNum);
  bool isSlotUsed(int slotNum);
  bool isProfileSlotUsed(int profile, int slotNum);
  bool hasAutosave(int profile);
  bool hasAnySave(int profile);
  bool hasManualSave(int profile);
  int slotVersion(int slotNum);
  bool isSlotCorrupt(int) const { return false; }  // an unreadable slot is simply unused
  // "<location> - <percent>% - <h>:<mm>" of a slot of the current profile.
  std::string slotCaption(int slotNum);

  // The platform's save-file hooks; nothing calls them on this platform.
  void noteExistingSaveFiles();
  void noteSaveFilePaths();

 private:
  static int currentProfile();

  SaveSlot m_slots[MAX_PROFILES][NUM_SLOTS];
};

extern SaveFileManager* g_saveFileManager;

// The caption of a record (slotCaption; the menu asks per profile).
std::string kz8_slot_caption(const SaveSlot& slot);
