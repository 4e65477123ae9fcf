// What a location description does to the carried items, which live above the
// world: the "inventory" and "remove-inventory" elements add and remove them,
// and a load clears the speech menus. The interface fills the entries; a null
// entry does nothing. Main thread only.
#pragma once

#include <cstdint>

struct LocationInventorySeam {
  void (*addItem)(const char* owner, const char* item, int32_t type) = nullptr;
  void (*removeItem)(const char* owner, const char* item) = nullptr;
  void (*clearSpeechMenus)() = nullptr;
};

// The one table; never null.
LocationInventorySeam& kz8_location_inventory_seam();
