// The player history: its record and the history file (see player_history.h).
#include "world/player_history.h"

#include <string>

#include "core/xml.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"

PlayerHistoryManager* g_playerHistory = nullptr;

namespace {
uint64_t s_lastRevision = 0;  // shared by every record, so that no two records of a run share one
}  // namespace

// The revision is taken from the counter shared by every record, so no revision value is ever
// handed out twice in a run. For example, a record at revision 3 that is cleared gets 4 and then 5
// on its next event; it never returns to 3, so a history file written at 3 no longer matches it.
void PlayerHistoryManager::changed() { m_revision = ++s_lastRevision; }

// Clearing also moves the revision on, so a file written before the clear no longer matches the
// empty record.
void PlayerHistoryManager::clear() {
  m_events.clear();
  changed();
}

// The revision changes before the event is stored. The returned reference is valid only until the
// next append, because the vector may reallocate.
PlayerHistoryEvent& PlayerHistoryManager::append(int32_t type) {
  changed();
  PlayerHistoryEvent event;
  // Without a game record, the event is stamped with cycle 0.
  event.cycle = g_gameRecord ? g_gameRecord->m_logicFrames : 0;
  event.type = type;
  m_events.push_back(event);
  return m_events.back();
}

void PlayerHistoryManager::addLocation() {
  // Without a current location, the event is stored with an empty name.
  append(UIM_LOCATION).first = g_location ? g_location->name() : std::string();
}

void PlayerHistoryManager::addFloor(int32_t x, int32_t y) {
  PlayerHistoryEvent& event = append(UIM_FLOOR);
  event.x = x;
  event.y = y;
}

void PlayerHistoryManager::addObjectEvent(int32_t type, int32_t objectIndex) {
  // Without a location, or when the lookup gives a null object, the event is still recorded with
  // an empty object name.
  GameObject* object = g_location ? g_location->giveObject(objectIndex) : nullptr;
  append(type).first = object ? object->m_name : std::string();
}

// Only the type and cycle are set; x, y, first and second keep their defaults.
void PlayerHistoryManager::addEvent(int32_t type) { append(type); }

void PlayerHistoryManager::addCarry(int32_t objectIndex, const char* heldItem) {
  GameObject* object = g_location ? g_location->giveObject(objectIndex) : nullptr;
  PlayerHistoryEvent& event = append(UIM_CARRY);
  event.first = object ? object->m_name : std::string();
  // A null held item is stored as an empty string, just as a missing object is.
  event.second = heldItem ? heldItem : "";
}

void PlayerHistoryManager::addInventoryLook(const char* item) { append(UIM_INV_LOOK).first = item ? item : ""; }

void PlayerHistoryManager::addSpeechChoice(const char* subject) {
  append(UIM_SPEECH_CHOOSE).first = subject ? subject : "";
}

void PlayerHistoryManager::addCombine(const char* touchedItem, const char* heldItem) {
  PlayerHistoryEvent& event = append(UIM_INV_COMBINE);
  event.first = touchedItem ? touchedItem : "";
  event.second = heldItem ? heldItem : "";
}

// ---------------------------------------------------------------------------
// The history file
// ---------------------------------------------------------------------------

const char* PlayerHistoryManager::typeName(int32_t type) {
  // The array is indexed by the type's value, so its order must match the enum in
  // player_history.h.
  static const char* const NAMES[NUM_PLAYER_HISTORY_TYPES] = {
      "UIM_FLOOR",       "UIM_ACTION",      "UIM_LOOK",          "UIM_CARRY",
      "UIM_INV_COMBINE", "UIM_INV_LOOK",    "UIM_START_INV",     "UIM_BACK_BUTTON",
      "UIM_START_ACHIEVEMENTS", "UIM_START_OPTIONS", "UIM_START_HELP", "UIM_SPEECH_CHOOSE",
      "UIM_SPEECH_EXIT", "UIM_LOCATION",
  };
  // Values outside the table, such as -1 or NUM_PLAYER_HISTORY_TYPES (14), are written as
  // "UIM_UNKNOWN".
  return type >= 0 && type < NUM_PLAYER_HISTORY_TYPES ? NAMES[type] : "UIM_UNKNOWN";
}

namespace {

// The attributes after "cycle", in the order the file has them.
void writeEventAttributes(const PlayerHistoryEvent& event, KZ8::XMLElement* element) {
  // Types without a case here, such as the menu openings, UIM_BACK_BUTTON, UIM_SPEECH_EXIT and
  // unknown values, are written with "cycle" only.
  switch (event.type) {
    case UIM_FLOOR:
      element->SetAttribute("x", event.x);
      element->SetAttribute("y", event.y);
      break;
    case UIM_ACTION:
    case UIM_LOOK:
      element->SetAttribute("object", event.first);
      break;
    case UIM_CARRY:
      element->SetAttribute("object", event.first);
      element->SetAttribute("inv_carry", event.second);
      break;
    case UIM_INV_COMBINE:
      element->SetAttribute("inv_on", event.first);
      element->SetAttribute("inv_carry", event.second);
      break;
    case UIM_INV_LOOK:
      element->SetAttribute("inv_name", event.first);
      break;
    case UIM_SPEECH_CHOOSE:
      element->SetAttribute("subject", event.first);
      break;
    case UIM_LOCATION:
      element->SetAttribute("location", event.first);
      break;
    default:
      break;
  }
}

}  // namespace

std::string PlayerHistoryManager::text() const {
  KZ8::XMLDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
  KZ8::XMLElement root("tl3_history");
  KZ8::XMLElement version("version");
  // The "version" element comes first under the root, before any event element.
  version.InsertEndChild(TiXmlText("1"));
  root.InsertEndChild(version);
  for (const PlayerHistoryEvent& event : m_events) {
    KZ8::XMLElement element(typeName(event.type));
    element.SetAttribute("cycle", event.cycle);
    writeEventAttributes(event, &element);
    root.InsertEndChild(element);
  }
  // InsertEndChild inserts a copy, so the root is added only after every event element is in it.
  doc.InsertEndChild(root);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  // The length is taken from the printer's size.
  return std::string(printer.CStr(), printer.Size());
}
