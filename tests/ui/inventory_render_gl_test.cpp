// The inventory drawn for real at 1280 x 720 (a window under Xvfb, Mesa's
// software renderer) and read back: the classic grid of 21 icons along the
// bottom edge, the modern row inside its paper frame, the two-part speech
// menu, and a held item outlined in yellow over a hotspot. The fixture's icons
// are filled squares of their own colours. Skipped without an X display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_colours.h"
#include "inventory_fixtures.h"
#include "ui_gl_fixture.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// The fixture's icon colours (inventory_fixtures.cpp) and the frame's paper.
const Rgb PENCIL = {0x5E, 0x80, 0x9B};
const Rgb OILCAN = {0x82, 0x80, 0x7D};
const Rgb HANDSET = {0x94, 0x80, 0x6E};  // phone_tamsel_apple
const Rgb PAPER = {0xF6, 0xEB, 0xD0};
const Rgb YELLOW = {255, 255, 0};

class InventoryRenderGL : public DrawnForReal<InventoryTest> {
 protected:
  void walkingWorld() {
    world();
    g_location->slot(g_location->m_playerIndex).m_walking = true;
  }
};

TEST_F(InventoryRenderGL, TheClassicGridOfTwentyOneIconsRisesFromTheBottomEdge) {
  walkingWorld();
  ui().m_classicInventory = true;
  std::vector<std::string> items;
  for (int i = 0; i < 20; ++i) items.push_back("thing" + std::to_string(i));
  give("tamsel", items);
  pointAt(20, 700);  // the bottom band opens it
  settle();
  pointAt(1000, 700);  // in the panel, over no icon
  shoot();
  EXPECT_EQ(at(32, 592 + 32), HANDSET);
  EXPECT_EQ(at(64 + 32, 592 + 32), MISSING);
  EXPECT_EQ(at(1216 + 32, 592 + 32), MISSING);
  EXPECT_EQ(at(40, 656 + 40), MISSING) << "the 21st icon starts the second row";
  Rgb backdrop = at(64 + 32, 656 + 32);
  EXPECT_EQ(backdrop.r, backdrop.b);
  EXPECT_GT(backdrop.r, 20) << "grey backdrop beside the last icon";
  EXPECT_EQ(at(600, 580), BLACK) << "nothing above the panel";
}

TEST_F(InventoryRenderGL, TheModernRowSitsInItsPaperFrame) {
  walkingWorld();
  give("tamsel", {"pencil", "oilcan"});
  ui().openInventory();
  settle();
  pointAt(1000, 200);
  shoot();
  // x0 = 496, y0 = 592, three cells of 96.
  EXPECT_EQ(at(544, 640), HANDSET);
  EXPECT_EQ(at(640, 640), PENCIL);
  EXPECT_EQ(at(736, 640), OILCAN);
  EXPECT_EQ(at(544, 540), PAPER) << "top edge";
  EXPECT_EQ(at(450, 540), PAPER) << "top-left corner";
  EXPECT_EQ(at(830, 640), PAPER) << "right edge";
  EXPECT_EQ(at(400 - 10, 640), BLACK);
}

TEST_F(InventoryRenderGL, ASpeechMenuOfTextAndItemsShowsBothParts) {
  world();
  inv().newSpeechMenu(false);
  inv().addSubject("late", false, INV_TYPE_TEXT_SUBJECT);
  inv().addSubject("roof", false, INV_TYPE_TEXT_SUBJECT);
  for (const char* item : {"pencil", "oilcan", "sardine_tin", "tin_opener", "blank_label"})
    inv().addSubject(item, false, INV_TYPE_OBJECT);
  inv().startSpeechMenu();
  ui().m_mode = UI_MODE_SPEECH_MENU;
  settle();
  pointAt(1000, 100);
  shoot();
  // Texts: cells of 96 from (400, 470); items: cells of 76.8 from (400, 566).
  EXPECT_EQ(at(448, 518), MISSING);
  EXPECT_EQ(at(544, 518), MISSING);
  EXPECT_EQ(at(438, 604), PENCIL);
  EXPECT_EQ(at(400 + 76 + 38, 604), OILCAN);
  Rgb backdrop = at(700, 518);  // right of the two texts
  EXPECT_GT(backdrop.b, backdrop.r) << "blue-green backdrop";
  EXPECT_EQ(at(440, 440), PAPER) << "the frame above the texts";
}

TEST_F(InventoryRenderGL, AHeldItemOverAHotspotIsOutlinedInYellow) {
  walkingWorld();
  give("tamsel", {"pencil"});
  ui().openInventory();
  settle();
  frame();
  // Handset and pencil: pencil's cell is (640, 592) to (736, 688); picked up
  // 50 px right of its left edge and 48 below its top.
  pointAt(690, 640);
  ASSERT_TRUE(inv().hitTest(690, 640));
  ASSERT_EQ(inv().touchedName(), "pencil");
  inv().pickUp(690, 640);
  ui().m_mode = UI_MODE_ITEM_HELD;
  pointAt(410, 300);  // over the door, out of the panel
  ASSERT_EQ(ui().m_mode, UI_MODE_ITEM_CARRIED);
  frames(10);
  ASSERT_EQ(ui().m_hoveredObject, slotOf("door"));
  shoot();
  // Its corner at (360, 300 - 48 - 48): risen by the 48 px below the grip.
  EXPECT_EQ(at(370, 240), PENCIL);
  EXPECT_EQ(at(359, 240), YELLOW) << "the outline left of the icon";
  EXPECT_EQ(at(370, 203), YELLOW) << "and above it";
  EXPECT_EQ(at(350, 240), BLACK);
}

}  // namespace
}  // namespace kz8test
