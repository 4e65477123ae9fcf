// How the inventory subsystem joins the life cycle (see wiring.h). The
// interface's install fills the game's, the location's and its own seams for
// both inventories; here the script functions are installed once more after
// the world's, so that no later table fill can leave them out, and the carried
// items join the saved-game body.
#include "engine/wiring.h"

#include "saves/save_sections.h"
#include "ui/inventory.h"

namespace {

void writeInventory(KZ8::XMLNode* root) {
  if (g_inventory) g_inventory->save(root);
}

void clearInventory() {
  if (g_inventory) g_inventory->clear();
}

// The restore order adds the carried items one by one; each is added under a
// new timestamp, which keeps their order.
void addInventoryItem(const char* owner, const char* item, int type, bool phone) {
  if (g_inventory) g_inventory->addItem(owner, item, type, phone);
}

}  // namespace

void kz8_start_inventory() {
  kz8_install_inventory_functions();
  SaveSections& sections = kz8_save_sections();
  sections.writeInventory = writeInventory;
  sections.clearInventory = clearInventory;
  sections.addInventoryItem = addInventoryItem;
}
