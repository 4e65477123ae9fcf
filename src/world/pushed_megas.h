// Saved character positions: where the walking characters of one location
// stood when a script saved them ("save_mega_positions"), so that they stand
// there again when the game next enters that location. The store outlives
// games and locations: engine start-up makes g_pushedMegas and shutdown
// deletes it; a new or restored game empties the entries (not the location
// name); the location change puts the characters back once and then forgets
// them, leaving the name "furnace_room". Saved games carry it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xml.h"

class Location;
class Mega;

// The location name the store takes once its positions have been put back.
constexpr const char* PUSHED_MEGAS_RESTORED_LOCATION = "furnace_room";

struct PushedMega {
  std::string mega;  // the character's object name
  float x = 0.0f;    // feet, world units
  float y = 0.0f;
  int32_t dir = 0;   // 0..7
  bool hotspot = false;  // the character's hotspot was live
};

class PushedMegaLocation {
 public:
  void setLocationName(const char* name);
  const std::string& locationName() const { return m_locationName; }
  const std::vector<PushedMega>& entries() const { return m_entries; }

  // Appends an entry (the saved-game reader). A direction outside 0..7 would
  // index the characters' direction tables: such an entry is dropped.
  void add(const char* name, int x, int y, int dir, bool hotspot);
  // Appends the character's name, feet, direction and hotspot flag.
  void addFromMega(Mega& mega);
  // Removes the first entry of that name; none: nothing.
  void exclude(const char* name);
  // Empties the entries; the location name stays (a new game, "pop_mega_positions").
  void clear() { m_entries.clear(); }
  // The location change, after the new location has loaded: when the
  // positions belong to the current location, each character is placed
  // (fatal when one is missing), the entries are emptied, the name becomes
  // "furnace_room" and the game's return-location stack is emptied.
  void restore();
  // Nothing without entries; otherwise "pushed_mega_location" (the name as
  // text) and one "pushed_mega" (mega, x, y, dir, hotspot) per entry.
  void save(KZ8::XMLNode* node) const;

 private:
  std::vector<PushedMega> m_entries;
  std::string m_locationName;
};

extern PushedMegaLocation* g_pushedMegas;
