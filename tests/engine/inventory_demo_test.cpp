// The demo's inventory data as the engine reads it: the connectable items of
// "globals/inventory.xml", an icon of the modern cell's size and a label for
// every item, topic, handset and contact of the story, and the nine-piece
// paper frame that fits the panel's margins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/text_table.h"
#include "engine/engine_fixture.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "ui/inventory.h"

namespace kz8test {
namespace {

const std::vector<std::string> ITEMS = {"sardine_tin", "open_sardines", "tin_opener", "archive_key", "pencil", "blank_label",
                             "new_label", "matches", "telegram", "oilcan", "feather_duster", "polish_tin",
                             "polished_duster"};
const std::vector<std::string> TOPICS = {"subj_late", "subj_tablet", "subj_tablet_age", "subj_tablet_read", "subj_opener",
                              "subj_roof", "subj_pim", "subj_tut_hello", "subj_tut_dinner", "back_button"};
const std::vector<std::string> CONTACTS = {"phone_zarin", "phone_oskavendrill", "phone_tamsel", "phone_wendok"};
const char* const HANDSETS[] = {"phone_tamsel_apple", "phone_tamsel_android", "phone_zarin_windows",
                                "phone_zarin_apple", "phone_zarin_android"};

class InventoryDemoData : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
    startEngine(KZ8_DEMO_DATA);
  }
  static void expectIcon(const std::string& name) {
    Animation* icon = g_resourceCaches->getAnimation(DataManager::iconPath(name.c_str()).c_str(), 0);
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_EQ(icon->frameWidth(0), 96) << name;
    EXPECT_EQ(icon->frameHeight(0), 96) << name;
  }
};

TEST_F(InventoryDemoData, TheSixCombinableItemsAreConnectable) {
  Inventory inventory(false);
  EXPECT_EQ(inventory.connectableCount(), 6);
  for (const char* item : {"sardine_tin", "tin_opener", "pencil", "blank_label", "feather_duster", "polish_tin"})
    EXPECT_TRUE(inventory.isConnectable(item)) << item;
  EXPECT_FALSE(inventory.isConnectable("open_sardines"));
}

TEST_F(InventoryDemoData, EveryEntryOfTheStoryHasAnIconAndALabel) {
  expectIcon(MISSING_ICON);
  for (const auto* list : {&ITEMS, &TOPICS, &CONTACTS}) {
    for (const std::string& name : *list) {
      expectIcon(name);
      EXPECT_TRUE(TextTable::has(("icon_name_" + name).c_str())) << name;
    }
  }
  for (const char* handset : HANDSETS) expectIcon(handset);
  for (const char* owner : {"tamsel_phone", "zarin_phone"})
    EXPECT_TRUE(TextTable::has(("icon_name_" + std::string(owner)).c_str())) << owner;
}

// The pieces are drawn a cell apart, so each is a cell wide and the frame
// closes. Outside the cells their paper is a band narrow enough for the
// panel's margins: the cells stand half the back button (32 px) above the
// bottom edge, and a nested speech level 0.8 of a cell (76 px) below the top
// edge. Inside, the top edge's paper covers the first row of cells and the
// bottom edge's the last, so that no scene shows behind the icons. Offsets are
// from the piece's own cell, whose top is 0.
TEST_F(InventoryDemoData, ThePaperFramesPiecesCloseRoundTheCellsWithinTheMargins) {
  Animation* pieces = g_resourceCaches->getAnimation(DataManager::uiPath("creased_menu_pieces").c_str(), 0);
  ASSERT_NE(pieces, nullptr);
  ASSERT_EQ(pieces->frameCount(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pieces->frame(i)->origWidth, 96) << i;
  for (int below : {0, 1, 4}) EXPECT_LE(pieces->frame(below)->yOffset + pieces->frameHeight(below), 32) << below;
  for (int above : {2, 3, 5, 8}) EXPECT_GE(pieces->frame(above)->yOffset, 96 - 76) << above;
  EXPECT_EQ(pieces->frameWidth(4), 96) << "the edges run the whole cell";
  EXPECT_EQ(pieces->frameHeight(6), 96);
  EXPECT_GE(pieces->frame(5)->yOffset + pieces->frameHeight(5), 2 * 96) << "the top edge covers the first row";
  EXPECT_LE(pieces->frame(4)->yOffset, -96) << "the bottom edge covers the last row";
}

}  // namespace
}  // namespace kz8test
