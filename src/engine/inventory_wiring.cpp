// How the inventory subsystem joins the life cycle (see wiring.h). The
// interface's install fills the game's, the location's and its own seams for
// both inventories; here the script functions are installed once more after
// the world's, so that no later table fill can leave them out. (The carried
// items' section of the saved-game body is a row of save_body.cpp's list.)
#include "engine/wiring.h"

#include "ui/inventory.h"

void kz8_start_inventory() { kz8_install_inventory_functions(); }
