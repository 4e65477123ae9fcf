// The saved-game slots (g_saveFileManager): four profiles of nine slots, slot
// 0 of each the autosave, one "TL3Save_<profile>.<slot>" file per used slot in
// the user folder. Every file is read once at start-up into a SaveSlot record
// (what the menus show: location, percent, play time, version); a save writes
// the file safely (the old one survives any failure), then its history file
// (a save is never left beside the previous game's history), and updates the
// record; a restore reads the file anew. The scan removes the temporary files
// a killed save left. The current profile is the profile manager's.
//
// An autosave does not wait for the disk: its files are written on the save
// writer's thread (save_writer.h) while the game goes on, and its record
// changes once they are in place. Everything that reads the slots, and the
// next save, first waits for it; a save from the menu waits for its answer.
// Main thread only (but for that writer).
#pragma once

#include <cstdint>
#include <string>

#include "core/profile_manager.h"
#include "saves/save_writer.h"

constexpr int NUM_SLOTS = 9;
constexpr int AUTOSAVE_SLOT_NUMBER = 0;
constexpr const char* SAVE_FILE_NAME_FORMAT = "TL3Save_%d.%03d";
constexpr const char* HISTORY_FILE_SUFFIX = ".history";

// What a save of the running game writes: the body its owner wrote, and the
// two figures the slot's record shows.
struct SavedGame {
  std::string body;
  int32_t percent = 0;
  int32_t playTime = 0;  // ms
};

class SaveSlot {
 public:
  // Names the record and fills it from its file; an unreadable or malformed
  // file leaves it unused.
  void scan(int profile, int slot);
  // The file's body, read anew; "" on any failure.
  std::string readFile() const;
  // The files of a save of the running game (its body, percent and play time)
  // into this slot, and what this record becomes once they are written: the
  // history file only when this slot's file may not hold the history as it
  // is. False (nothing to write) when the body is empty or does not pack.
  bool prepareSave(const SavedGame& game, SaveFiles* files, SaveSlot* saved) const;

  int32_t m_slotNumber = 0;
  std::string m_fileName;         // relative to the user folder
  std::string m_historyFileName;  // m_fileName + ".history"
  std::string m_locationNameKey;  // text key of the saved location's display name
  int32_t m_percent = 0;
  int32_t m_playTime = 0;         // ms
  int32_t m_version = 0;          // the body's "version"
  bool m_used = false;
  // The player history's revision that this run wrote into the history file.
  bool m_historyWritten = false;
  uint64_t m_historyRevision = 0;

 private:
  void readRecord(const std::string& body);
};

class SaveFileManager {
 public:
  // Builds and scans all 36 records.
  SaveFileManager();
  ~SaveFileManager();  // waits for an autosave under way

  bool saveToSlot(int slot, const SavedGame& game);  // the current profile; waits for the answer
  // Slot 0 of the current profile; true when the save is under way (false:
  // the game gave nothing to save). A failed write keeps the previous one.
  bool autosave(const SavedGame& game);
  // Waits for a save under way and brings its record up to date; true when it
  // was written (false when it failed, or none was under way).
  bool finishSaving();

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
  // Prepares and starts a save into the slot, after the one before.
  bool startSave(SaveSlot& slot, const SavedGame& game);

  SaveSlot m_slots[MAX_PROFILES][NUM_SLOTS];
  SaveWriter m_writer;
  SaveSlot* m_saving = nullptr;  // the slot of the save under way
  SaveSlot m_saved;              // what its record becomes once written
  bool m_savingHistory = false;  // it writes the history file too
};

extern SaveFileManager* g_saveFileManager;

// The caption of a record (slotCaption; the menu asks per profile).
std::string kz8_slot_caption(const SaveSlot& slot);
