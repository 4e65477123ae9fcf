// The world of the inventory's tests: the interface's test world (a Game on the
// headless System at 1280 x 720) with the inventory's pictures added to the
// data: "icons/missing_icon" (96 px, the modern cell), a few item icons, the
// five handset pictures and the nine-piece "ui/creased_menu_pieces". A test
// can leave pictures out before start. Helpers give items, open the views and
// run frames until the inventory's fades have settled.
#pragma once

#include <string>
#include <vector>

#include "ui/inventory.h"
#include "ui_fixture.h"

namespace kz8test {

// The icon pictures the fixture builds, each 96 x 96 unless said.
extern const std::vector<std::string> INVENTORY_ICONS;

class InventoryTest : public UiTest {
 protected:
  void SetUp() override;

  // A location with the player "tamsel" (a walking character), a door hotspot
  // at screen (410, 300) and the scripts given (kasm scenes).
  void world(const std::string& localScripts = "", const std::string& extraElements = "");
  // The data holds no picture of that name ("icons/<name>" or "ui/<name>").
  void removePicture(const std::string& path);

  Inventory& inv() { return *g_inventory; }
  // Items of type 0 for owner, in order.
  void give(const std::string& owner, const std::vector<std::string>& items);
  // Opens the carried items as the HUD button does and runs frames until the
  // panel is open (mode 9 once the button is up).
  void openCarried();
  // Frames until the inventory's state is open (or closed), at most 40.
  void settle();
  // The centre of the laid-out slot of the entry named, screen pixels.
  std::pair<int, int> slotCentre(const std::string& name);
  // Names of the sounds played since the last call.
  std::vector<std::string> soundNames();
};

}  // namespace kz8test
