// The player history's in-memory record (see player_history.h).
#include "ui/player_history.h"

#include "world/game.h"
#include "world/game_object.h"
#include "world/location.h"

PlayerHistoryManager* g_playerHistory = nullptr;

// Stamps the event with the game's logic frame (0 before a game exists) and returns the stored
// event, not the local copy, so callers fill its fields in place.
PlayerHistoryEvent& PlayerHistoryManager::append(int32_t type) {
  PlayerHistoryEvent event;
  event.cycle = g_game ? g_game->m_logicFrames : 0;
  event.type = type;
  m_events.push_back(event);
  return m_events.back();
}

void PlayerHistoryManager::addLocation() {
  // With no current location the event is still recorded, with an empty name.
  append(UIM_LOCATION).first = g_location ? g_location->name() : std::string();
}

void PlayerHistoryManager::addFloor(int32_t x, int32_t y) {
  PlayerHistoryEvent& event = append(UIM_FLOOR);
  event.x = x;
  event.y = y;
}

void PlayerHistoryManager::addObjectEvent(int32_t type, int32_t objectIndex) {
  GameObject* object = g_location ? g_location->giveObject(objectIndex) : nullptr;
  // The event is recorded even when there is no location or giveObject returns null; its name is
  // then empty.
  append(type).first = object ? object->m_name : std::string();
}

void PlayerHistoryManager::addEvent(int32_t type) { append(type); }

void PlayerHistoryManager::addCarry(int32_t objectIndex, const char* heldItem) {
  GameObject* object = g_location ? g_location->giveObject(objectIndex) : nullptr;
  PlayerHistoryEvent& event = append(UIM_CARRY);
  event.first = object ? object->m_name : std::string();
  // A null held item is stored as an empty string.
  event.second = heldItem ? heldItem : "";
}
