// What the player carries, for the tests that save and restore a game.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ui/inventory.h"

namespace kz8test {

// The carried items in the order the inventory keeps them (their timestamps).
inline std::vector<std::string> carriedItems() {
  std::vector<const InventoryItem*> present;
  for (int i = 0; i < MAX_inv_items; ++i)
    if (g_inventory->item(0, i).present) present.push_back(&g_inventory->item(0, i));
  std::sort(present.begin(), present.end(),
            [](const InventoryItem* a, const InventoryItem* b) { return a->order < b->order; });
  std::vector<std::string> names;
  for (const InventoryItem* item : present) names.push_back(item->name);
  return names;
}

}  // namespace kz8test
