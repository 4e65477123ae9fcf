// The player history (g_playerHistory): what the player does, in the order it
// happens (clicks on the floor and on objects, items used, menus opened, speech
// subjects chosen, locations entered), each event stamped with the game's logic
// step counter. The record lives for the whole process and is emptied only when
// a new game starts; a restore keeps it. Every saved game writes all of it into
// a history file beside the save file (root "tl3_history", one element per
// event named by its type); nothing reads those files back. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum PlayerHistoryType : int32_t {
  UIM_FLOOR = 0,
  UIM_ACTION = 1,
  UIM_LOOK = 2,
  UIM_CARRY = 3,
  UIM_INV_COMBINE = 4,
  UIM_INV_LOOK = 5,
  UIM_START_INV = 6,
  UIM_BACK_BUTTON = 7,
  UIM_START_ACHIEVEMENTS = 8,
  UIM_START_OPTIONS = 9,
  UIM_START_HELP = 10,
  UIM_SPEECH_CHOOSE = 11,
  UIM_SPEECH_EXIT = 12,
  UIM_LOCATION = 13,
  NUM_PLAYER_HISTORY_TYPES = 14,  // a type from here on is written as UIM_UNKNOWN
};

struct PlayerHistoryEvent {
  int32_t cycle = 0;  // the game's logic steps when it was recorded
  int32_t type = UIM_FLOOR;
  int32_t x = 0;  // pointer position of UIM_FLOOR, else 0
  int32_t y = 0;
  std::string first;   // object, item, subject or location, as the type says
  std::string second;  // the held item of UIM_CARRY and UIM_INV_COMBINE
};

class PlayerHistoryManager {
 public:
  void clear();
  // UIM_LOCATION with the current location's name.
  void addLocation();
  void addFloor(int32_t x, int32_t y);
  // type with the name of the location object at index.
  void addObjectEvent(int32_t type, int32_t objectIndex);
  void addEvent(int32_t type);
  // UIM_CARRY: the object at index and the held item.
  void addCarry(int32_t objectIndex, const char* heldItem);
  // The inventory's events name the touched item or subject (and the held item).
  void addInventoryLook(const char* item);
  void addSpeechChoice(const char* subject);
  void addCombine(const char* touchedItem, const char* heldItem);

  // The history file's text. A save writes it beside its save file, on the
  // save writer's thread and in step with the save (saves/save_writer.h).
  std::string text() const;
  // Changes whenever the record does, and is never the same for two different
  // records of one run: a file written at one revision holds the record as it
  // still is while the revision stays.
  uint64_t revision() const { return m_revision; }

  const std::vector<PlayerHistoryEvent>& events() const { return m_events; }

 private:
  PlayerHistoryEvent& append(int32_t type);
  static const char* typeName(int32_t type);

  void changed();

  std::vector<PlayerHistoryEvent> m_events;
  uint64_t m_revision = 0;  // 0: empty since it was made
};

extern PlayerHistoryManager* g_playerHistory;
