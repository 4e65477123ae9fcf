// The sections of the saved-game body whose owners are built apart from the
// saved games: the hints, the carried items, the achievements, the two puzzles
// and the player-history file. Each owner fills its entries at start-up (in its
// wiring file of src/engine); an empty entry writes nothing and its elements
// are ignored on restore, so the body keeps its order and a save written with
// a section reads back on an engine without it.
//
// Writers append their elements to the body's root at the section's fixed
// place. The reader parses the attributes (a missing attribute reads as "",
// a missing integer as 0) and skips an element that lacks its key before it
// calls a handler, so the handlers get checked values only:
//
//   element             writer              handler                 skipped when
//   "hint-start"        writeHints (15)     hintStart(initial)      -
//   "hint-history"      writeHints (15)     hintHistory(hint, answer)  "hint" empty
//   "inventory"         writeInventory (19) addInventoryItem(owner, item, type, phone)
//                                                                   "owner" or "item" empty
//                       type: 2 for "type"="telephone", else 0; phone: "phone"="yes"
//   "achievement"       writeAchievements (20) achievement(name, percent)  "name" empty
//   "encryption"        writeEncryption (23)  encryptionGuess(initial, user), 16-bit each
//   "encryption-selected"                     encryptionSelected(selected)
//   "cuneform"          writeCuneform (24)    cuneformPlacement(cune, word)
//   "cuneform-selected"                       cuneformSelected(cune)
//
// Besides: clearInventory empties the carried items when "location" is
// restored; forgetPuzzles drops what the puzzles kept of the game a restore
// replaces (guesses and placements waiting for the next opening, the
// selections), so that only the restored body's sections reach them;
// playerHistoryText gives the text of the history file beside a save, and
// playerHistoryRevision a number that changes whenever the history does (a
// slot's history file is not written again while it holds the history as it
// is; the save's answer does not depend on it, as the save file is in place
// before its history is written). Those three are no longer called: a restore
// deactivates and forgets the puzzles itself, and a save asks g_playerHistory;
// they stay until their fillers go. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/xml.h"

struct SaveSections {
  // Writers, each at its place in the body.
  void (*writeHints)(KZ8::XMLNode* root) = nullptr;
  void (*writeInventory)(KZ8::XMLNode* root) = nullptr;
  void (*writeAchievements)(KZ8::XMLNode* root) = nullptr;
  void (*writeEncryption)(KZ8::XMLNode* root) = nullptr;  // only while the cipher is active
  void (*writeCuneform)(KZ8::XMLNode* root) = nullptr;    // only while the cuneform puzzle is active

  // Handlers of the restore, called in document order.
  void (*hintStart)(const char* initial) = nullptr;
  void (*hintHistory)(const char* hint, int answer) = nullptr;
  void (*clearInventory)() = nullptr;
  void (*forgetPuzzles)() = nullptr;
  void (*addInventoryItem)(const char* owner, const char* item, int type, bool phone) = nullptr;
  void (*achievement)(const char* name, int percent) = nullptr;
  void (*encryptionGuess)(uint16_t initial, uint16_t user) = nullptr;
  void (*encryptionSelected)(int selected) = nullptr;
  void (*cuneformPlacement)(int cune, int word) = nullptr;
  void (*cuneformSelected)(int cune) = nullptr;

  // The history file beside a save.
  std::string (*playerHistoryText)() = nullptr;
  uint64_t (*playerHistoryRevision)() = nullptr;
};

// The one table; never null.
SaveSections& kz8_save_sections();
// Back to all entries empty (tests).
void kz8_reset_save_sections();
