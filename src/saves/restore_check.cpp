// The checks a restore makes before it gives up the running game (see
// restore_check.h). Each reads the elements as the restore's handler does
// (a missing attribute is "", a missing number 0) and asks the owner's own
// rule where there is one.
#include "saves/restore_check.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/xml.h"
#include "saves/save_file.h"
#include "script/kessascript.h"
#include "ui/inventory.h"
#include "ui/ui_rules.h"
#include "world/achievements.h"
#include "world/game_record.h"

namespace {

using Element = KZ8::XMLElement;

const char* textOf(const Element& e) { return e.GetText() ? e.GetText() : ""; }
const char* attributeOf(const Element& e, const char* name) { return e.Attribute(name) ? e.Attribute(name) : ""; }
int intAttributeOf(const Element& e, const char* name) { return atoi(attributeOf(e, name)); }

bool locationExists(const char* name) {
  return *name && DataManager::fileExists(kz8_format("locations/%s/compiled.kessa", name));
}

// Every "location" is loaded in turn, and the game goes back to every
// "pop_location" (an empty one is not kept).
bool locationsExist(const Element& root) {
  bool hasLocation = false;
  for (const Element* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (e->ValueStr() == "location") {
      if (!locationExists(textOf(*e))) return false;
      hasLocation = true;
    } else if (e->ValueStr() == "pop_location" && *textOf(*e) && !locationExists(textOf(*e))) {
      return false;
    }
  }
  return hasLocation;
}

// An interaction of a player the globals script has no fallbacks for stops
// the engine at the first click that no location script answers.
bool playersAreCharacters(const Element& root) {
  std::unique_ptr<KessaScript> globals;
  for (const Element* e = root.FirstChildElement("player_name"); e; e = e->NextSiblingElement("player_name")) {
    if (!globals) globals = std::make_unique<KessaScript>(GLOBALS_SCRIPT_PATH);
    for (const std::string& fallback : kz8_ui_player_fallbacks(textOf(*e))) {
      if (!globals->hasScript(fallback.c_str())) return false;
    }
  }
  return true;
}

// The game's completion percentage stops at MAX_GAME_PERCENT (the game
// record takes no more), as the achievements that set it keep it there.
bool percentInRange(const Element& root) {
  for (const Element* e = root.FirstChildElement("percent"); e; e = e->NextSiblingElement("percent")) {
    if (atoi(textOf(*e)) > MAX_GAME_PERCENT) return false;
  }
  return true;
}

bool achievementsRestorable(const Element& root) {
  std::unique_ptr<Achievements> table;
  for (const Element* e = root.FirstChildElement("achievement"); e; e = e->NextSiblingElement("achievement")) {
    const char* name = attributeOf(*e, "name");
    if (!*name) continue;  // passed over on restore
    if (!table) table = std::make_unique<Achievements>();
    if (!table->restorable(name, intAttributeOf(*e, "percent"))) return false;
  }
  return true;
}

// The last "location" empties the carried items; what follows is added, one
// entry per owner, item and type (as Inventory::addItem keeps them).
bool carriedItemsFit(const Element& root) {
  const Element* lastLocation = nullptr;
  for (const Element* e = root.FirstChildElement("location"); e; e = e->NextSiblingElement("location"))
    lastLocation = e;
  std::set<std::tuple<std::string, std::string, bool>> carried;
  const Element* first = lastLocation ? lastLocation->NextSiblingElement("inventory") : nullptr;
  for (const Element* e = first; e; e = e->NextSiblingElement("inventory")) {
    const char* owner = attributeOf(*e, "owner");
    const char* item = attributeOf(*e, "item");
    if (*owner && *item) carried.insert({owner, item, std::string(attributeOf(*e, "type")) == "telephone"});
  }
  return carried.size() <= static_cast<size_t>(MAX_inv_items);
}

// The inventory draws the handset a phone-type global chooses; there is none
// for another type.
bool phoneTypesExist(const Element& root) {
  for (const Element* e = root.FirstChildElement("flag"); e; e = e->NextSiblingElement("flag")) {
    std::string name = attributeOf(*e, "name");
    if (name != TAMSEL_PHONE_GLOBAL && name != ZARIN_PHONE_GLOBAL) continue;
    int type = intAttributeOf(*e, "value");
    if (type < 0 || type > MAX_PHONE_TYPE) return false;
  }
  return true;
}

}  // namespace

bool kz8_save_body_restorable(const std::string& body) {
  KZ8::XMLDocument document;
  if (!kz8_parse_save_body(body, &document) || !kz8_save_children_valid(*document.RootElement())) return false;
  const Element& root = *document.RootElement();
  return locationsExist(root) && percentInRange(root) && playersAreCharacters(root) &&
         achievementsRestorable(root) && carriedItemsFit(root) && phoneTypesExist(root);
}
