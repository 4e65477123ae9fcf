// The item-received announcement: which additions are announced (script
// function add_to_inv), the queue's limit, and one announcement's course
// from its rise to the next entry, with its sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory_fixtures.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui_button.h"
#include "world/location.h"

namespace kz8test {
namespace {

class Announcement : public InventoryTest {
 protected:
  void run(const std::string& kasm) {
    world(".script \"give\"\n.scene\n" + kasm + "    end\n");
    g_sceneManager->addScene(g_location->scriptEngine()->getScript("give"), false);
    frames(3);
  }
};

TEST_F(Announcement, OnlyItemsReallyAddedAndWithAnIconAreAnnounced) {
  run("    call add_to_inv \"tamsel\" \"pencil\"\n"
      "    call add_to_inv \"tamsel\" \"pencil\"\n"       // carried already
      "    call add_to_inv \"tamsel\" \"no_picture\"\n"   // added, but no icon of its own
      "    call add_phone_number \"tamsel\" \"oilcan\"\n");  // numbers are not announced
  EXPECT_TRUE(inv().playerHolds("no_picture"));
  ASSERT_EQ(inv().announceCount(), 1);
  EXPECT_EQ(inv().announcement(0), "pencil");
  EXPECT_EQ(ui().m_inventoryButton->m_state, UI_BUTTON_PULSE);
}

TEST_F(Announcement, AnAnnouncementThatWouldBeTheEighthIsDropped) {
  world();
  for (const std::string& icon : INVENTORY_ICONS) inv().announceItem(icon.c_str());
  ASSERT_EQ(inv().announceCount(), MAX_inv_announce - 1);
  EXPECT_EQ(inv().announcement(6), INVENTORY_ICONS[6]);
}

TEST_F(Announcement, EachEntryRisesSinksAndGivesWayWithOneSound) {
  world();
  inv().announceItem("pencil");
  inv().announceItem("oilcan");
  takeSounds();
  // 96-px icons: speed 9.6 falling by 0.4 a call; the rise is back at 0 after
  // 49 calls and negative on the 50th, which starts the next entry.
  int calls = 0;
  while (inv().announceCount() > 0 && calls < 200) {
    inv().renderAnnouncement(10, 600);
    ++calls;
    if (calls == 49) { EXPECT_EQ(inv().m_announceIndex, 0); }
    if (calls == 50) { EXPECT_EQ(inv().m_announceIndex, 1); }
  }
  EXPECT_EQ(calls, 100);
  EXPECT_EQ(soundNames(), (std::vector<std::string>{"UI_item_received", "UI_item_received"}));
}

TEST_F(Announcement, ThePlayModeShowsTheQueueWhileInputIsOn) {
  world();
  inv().announceItem("pencil");
  ui().disable();
  frames(60);
  EXPECT_EQ(inv().announceCount(), 1);  // input off: nothing moves
  ui().enable();
  frames(60);
  EXPECT_EQ(inv().announceCount(), 0);
}

}  // namespace
}  // namespace kz8test
