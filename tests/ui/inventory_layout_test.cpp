// The inventory's screens at 1280 x 720 with the 96-px "missing_icon": the
// panels and slots of the classic grid and the modern row and two-part speech
// panel, the inclusive hit tests, the dimming while an item is held with and
// without hints, the handset's greying and its pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_manager.h"
#include "engine/game.h"
#include "graphics/resource_manager.h"
#include "inventory_fixtures.h"
#include "script/global_vars.h"
#include "ui/ui_button.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// Helpers for the layout tests: carried gives numbered items, speech builds and opens a speech
// menu of text subjects followed by item subjects, and last and player fetch the last slot and the
// player's Mega.
class InventoryLayout : public InventoryTest {
 protected:
  // The handset is already carried, so carried(n) ends with n + 1 slots.
  void carried(int count) {
    world();
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back("item" + std::to_string(i));
    give("tamsel", items);
  }
  void speech(int texts, int items) {
    inv().newSpeechMenu(false);
    // Text subjects come first, named t0, t1 and so on; item subjects follow, named i0, i1 and so
    // on.
    for (int i = 0; i < texts; ++i) inv().addSubject(("t" + std::to_string(i)).c_str(), false, INV_TYPE_TEXT_SUBJECT);
    for (int i = 0; i < items; ++i) inv().addSubject(("i" + std::to_string(i)).c_str(), false, INV_TYPE_OBJECT);
    inv().startSpeechMenu();
    // The mode is set by hand because the menu is started directly rather than from a script.
    ui().m_mode = UI_MODE_SPEECH_MENU;
    settle();
  }
  // Needs at least one laid-out slot.
  const InventorySlot& last() { return inv().slot(inv().slotCount() - 1); }
  Mega& player() { return g_location->slot(g_location->m_playerIndex); }
};

struct Box {
  float left, top, right, bottom;
};

// EXPECT_FLOAT_EQ allows a few ulps of difference, so computed edges such as 566 or 707.2 compare
// as equal.
void expectPanel(const Inventory& inventory, Box box) {
  EXPECT_FLOAT_EQ(inventory.panel().left, box.left);
  EXPECT_FLOAT_EQ(inventory.panel().top, box.top);
  EXPECT_FLOAT_EQ(inventory.panel().right, box.right);
  EXPECT_FLOAT_EQ(inventory.panel().bottom, box.bottom);
}

void expectSlot(const InventorySlot& slot, float x, float y, float size) {
  EXPECT_FLOAT_EQ(slot.x, x);
  EXPECT_FLOAT_EQ(slot.y, y);
  EXPECT_FLOAT_EQ(slot.width, size);
  EXPECT_FLOAT_EQ(slot.height, size);
}

// --- Layouts ---------------------------------------------------------------------

TEST_F(InventoryLayout, ClassicTwentyOneItemsFillARowAndOneMoreAboveTheBottomEdge) {
  // 21 cells of 64 px against a 1280-px row of 20 columns: the 21st cell wraps to y 656, and two
  // rows make the panel 128 tall from y 592.
  carried(20);  // and the handset
  ui().m_classicInventory = true;
  openCarried();
  ASSERT_EQ(inv().slotCount(), 21);
  EXPECT_FLOAT_EQ(inv().cellSize(), 64.0f);
  expectPanel(inv(), {0, 720 - 128, 1280, 720});
  expectSlot(inv().slot(0), 0, 592, 64);   // the handset, oldest
  expectSlot(inv().slot(19), 1216, 592, 64);
  expectSlot(inv().slot(20), 0, 656, 64);
}

TEST_F(InventoryLayout, ClassicSpeechLeavesOneCellBeforeTheItemsAndCountsItInTheRows) {
  world();
  ui().m_classicInventory = true;
  // Texts take cells 0 and 1 (x 0 and 64), cell 2 stays empty, and the items start at cell 3 (x
  // 192). Five cells fit in one row at y 656.
  speech(2, 3);
  ASSERT_EQ(inv().slotCount(), 5);
  EXPECT_FLOAT_EQ(inv().slot(1).x, 64);
  EXPECT_FLOAT_EQ(inv().slot(2).x, 192);  // cell 2 stays empty
  expectPanel(inv(), {0, 656, 1280, 720});
  // Ten and ten: the gap makes 21 cells, two rows, the last item on screen.
  inv().close();
  settle();
  // 10 texts, the gap and 10 items make 21 cells. The 21st, the last item, wraps to (0, 656), and
  // two rows start the panel at 592.
  speech(10, 10);
  expectPanel(inv(), {0, 592, 1280, 720});
  expectSlot(last(), 0, 656, 64);
}

TEST_F(InventoryLayout, TheModernEmptyPanelIsThreeCellsWideInItsFrame) {
  world();
  inv().removeItem("tamsel", "tamsel_phone");
  openCarried();
  EXPECT_EQ(inv().slotCount(), 0);
  EXPECT_FLOAT_EQ(inv().cellSize(), 96.0f);
  // x0 = 640 - 144; y0 = 720 - 96 - 32 (half the back button); the frame adds a cell.
  expectPanel(inv(), {496 - 96, 592 - 96, 496 + 288 + 96, 592 + 96 + 96});
}

TEST_F(InventoryLayout, ThirteenModernItemsMakeTwelveColumnsAndTwoRows) {
  // 13 slots: 12 columns of 96 make 1152, centred at x (1280 - 1152) / 2 = 64. Two rows put y0 at
  // 720 - 192 - 32 = 496.
  carried(12);
  openCarried();
  ASSERT_EQ(inv().slotCount(), 13);
  expectSlot(inv().slot(0), 64, 496, 96);
  expectSlot(inv().slot(11), 64 + 11 * 96, 496, 96);
  expectSlot(inv().slot(12), 64, 592, 96);
  expectPanel(inv(), {64 - 96, 496 - 96, 64 + 1152 + 96, 496 + 192 + 96});
}

TEST_F(InventoryLayout, AModernSpeechMenuOfTextAndItemsHasTwoParts) {
  world();
  speech(2, 5);
  // Text columns min(trunc(76.8 * 5 / 96) + 1, 12) = 5: width 480; six item
  // columns of 76.8; height 96 + 76.8; y0 = floor(720 - 172.8 - 76.8).
  ASSERT_EQ(inv().slotCount(), 7);
  // x0 = 640 - 480 / 2 = 400, and y0 = floor(470.4) = 470. The item row starts 96 lower, at 566,
  // and slot 6, the fifth item, sits at 400 + 4 * 76.8 = 707.2.
  expectSlot(inv().slot(0), 400, 470, 96);
  expectSlot(inv().slot(1), 496, 470, 96);
  expectSlot(inv().slot(2), 400, 566, 76.8f);
  expectSlot(inv().slot(6), 400 + 4 * 76.8f, 566, 76.8f);
  // 400 + 480 + 19.2 = 899.2, truncated to 899.
  EXPECT_EQ(ui().m_backButton->getX(), static_cast<int>(400 + 480 + 0.25f * 76.8f));
  // A single kind of subject uses the row.
  inv().close();
  settle();
  speech(3, 0);
  // Three texts alone form a modern row of 288 px centred at 496, at y 592.
  expectSlot(inv().slot(0), 640 - 144, 592, 96);
}

TEST_F(InventoryLayout, TheModernBackSubjectSitsAtTheRightEndOfItsRow) {
  world();
  inv().newSpeechMenu(true);
  inv().addExitSubject();
  inv().addSubject("late", false, INV_TYPE_TEXT_SUBJECT);
  inv().startSpeechMenu();
  settle();
  ASSERT_EQ(inv().slotCount(), 2);
  EXPECT_EQ(inv().slot(1).name, "back_button");
  // One text, one item: width 96, one item column; with the exit flag near the top.
  EXPECT_FLOAT_EQ(inv().slot(1).x, 640 - 48 + 96 - 76.8f);
  EXPECT_FLOAT_EQ(inv().slot(0).y, 76.8f);
}

// --- Hit tests -------------------------------------------------------------------

TEST_F(InventoryLayout, HitTestsIncludeTheSlotEdgesAndTheFirstSlotWins) {
  carried(2);
  openCarried();
  // Slot 0 spans x 496 to 592 inclusive and slot 1 starts at 592, so both contain x 592 and the
  // handset, the earlier slot, answers.
  EXPECT_TRUE(inv().hitTest(496 + 96, 592));  // the shared edge of slots 0 and 1
  EXPECT_EQ(inv().touchedName(), "tamsel_phone");
  // x 593 lies within slot 1 (592 to 688), and y 688 is the row's bottom edge, which still counts.
  EXPECT_TRUE(inv().hitTest(496 + 96 + 1, 592 + 96));
  EXPECT_EQ(inv().touchedName(), "item0");
  EXPECT_TRUE(inv().touching());
  // One pixel left of slot 0, then one pixel below the row's bottom edge.
  EXPECT_FALSE(inv().hitTest(495, 600));
  EXPECT_FALSE(inv().touching());
  EXPECT_FALSE(inv().hitTest(600, 592 + 97));
  // The panel's frame starts at (400, 496) and its edges count as inside.
  EXPECT_TRUE(inv().panelContains(400, 496));
  EXPECT_FALSE(inv().panelContains(399, 496));
  // Nothing answers while the panel is not open.
  inv().close();
  // The hit test fails straight after close, before any frame has run.
  EXPECT_FALSE(inv().hitTest(600, 600));
}

TEST_F(InventoryLayout, TheSubjectHitTestSkipsGreyedSubjects) {
  world();
  inv().newSpeechMenu(false);
  inv().addSubject("a", false, INV_TYPE_TEXT_SUBJECT);
  inv().addSubject("b", false, INV_TYPE_TEXT_SUBJECT);
  inv().setSubjectGreyed("a", true);
  inv().startSpeechMenu();
  settle();
  frame();  // the first frame open
  auto [ax, ay] = slotCentre("a");
  auto [bx, by] = slotCentre("b");
  EXPECT_FALSE(inv().hitTestSubject(ax, ay));
  EXPECT_TRUE(inv().hitTestSubject(bx, by));
  EXPECT_EQ(inv().touchedName(), "b");
  // The greyed subject a, entry 0 of the level, is drawn at alpha 64.
  EXPECT_EQ(inv().item(inv().level(), 0).alpha, 64);
}

struct DimRow {
  const char* what;
  bool hints;
  bool closeUp;  // in the map close-up, where no hints are offered
  // Name of the item picked up.
  const char* held;
  // Expected m_dimLevel after 12 frames.
  int32_t dimLevel;
  std::vector<std::string> touchable;  // answering the hit test while held
  std::vector<int32_t> alphas;         // pencil, blank_label, oilcan
};

// gtest prints each case by its description instead of dumping the struct's bytes.
void PrintTo(const DimRow& row, std::ostream* out) { *out << row.what; }

class HeldDimming : public InventoryLayout, public testing::WithParamInterface<DimRow> {};

TEST_P(HeldDimming, HintsNarrowTheTargetsOfAHeldItem) {
  const DimRow& row = GetParam();
  // pencil, blank_label and sardine_tin can be combined; oilcan cannot.
  addFile("globals/inventory.xml",
          "<inventory><connectable-item>pencil</connectable-item>"
          "<connectable-item>blank_label</connectable-item><connectable-item>sardine_tin</connectable-item>"
          "</inventory>");
  world();
  ui().m_hintsOn = row.hints;
  if (row.closeUp) g_location->m_name = "scene_00_map_velmo_closeup";
  // The six default phones take entries 0 to 5, so pencil, blank_label, oilcan and sardine_tin
  // take entries 6 to 9.
  give("tamsel", {"pencil", "blank_label", "oilcan", "sardine_tin"});
  openCarried();
  auto [hx, hy] = slotCentre(row.held);
  moveTo(hx, hy);
  ASSERT_TRUE(inv().hitTest(hx, hy));
  inv().pickUp(hx, hy);
  ui().m_mode = UI_MODE_ITEM_HELD;
  // Twelve frames for the dimming to take effect before it is checked.
  frames(12);
  EXPECT_EQ(inv().m_dimLevel, row.dimLevel);
  std::vector<std::string> touchable;
  for (const char* name : {"pencil", "blank_label", "oilcan", "sardine_tin", "tamsel_phone"}) {
    if (name == std::string(row.held)) continue;
    // The held entry has no slot: probe its neighbours' cells by index.
    for (int i = 0; i < inv().slotCount(); ++i) {
      const InventorySlot& slot = inv().slot(i);
      // Probes 10 px inside the slot's top-left corner, clear of the inclusive edges shared with
      // its neighbours.
      if (slot.name == name && inv().hitTest(slot.x + 10, slot.y + 10)) touchable.push_back(name);
    }
  }
  EXPECT_EQ(touchable, row.touchable);
  std::vector<int32_t> alphas;
  // Entries 6, 7 and 8 (pencil, blank_label, oilcan). With the pencil held and hints on, this
  // gives {0, 255, 127}: the held pencil hidden, its connectable partner bright, and oilcan
  // dimmed.
  for (int index : {6, 7, 8}) alphas.push_back(inv().item(0, index).alpha);
  EXPECT_EQ(alphas, row.alphas);
}

INSTANTIATE_TEST_SUITE_P(
    Items, HeldDimming,
    testing::Values(
        DimRow{"non-connectable held with hints", true, false, "oilcan", 127, {}, {127, 127, 0}},
        DimRow{"connectable held with hints", true, false, "pencil", 127, {"blank_label", "sardine_tin"},
               {0, 255, 127}},
        DimRow{"hints off", false, false, "oilcan", 255, {"pencil", "blank_label", "sardine_tin", "tamsel_phone"},
               {255, 255, 0}},
        DimRow{"map close-up", true, true, "oilcan", 255, {"pencil", "blank_label", "sardine_tin", "tamsel_phone"},
               {255, 255, 0}}));

// --- The handset -----------------------------------------------------------------

struct HandsetRow {
  const char* what;
  bool backButton;
  bool playerFound;
  bool walking;
  bool greyed;
};

void PrintTo(const HandsetRow& row, std::ostream* out) { *out << row.what; }

class HandsetGreying : public InventoryLayout, public testing::WithParamInterface<HandsetRow> {};

TEST_P(HandsetGreying, TheHandsetNeedsAWalkingPlayerAndNoLocationBackButton) {
  const HandsetRow& row = GetParam();
  world();
  player().m_walking = row.walking;
  g_location->m_backButtonShown = row.backButton;
  g_location->m_playerFound = row.playerFound;
  openCarried();
  EXPECT_TRUE(inv().m_phoneListed);
  // The handset, entry 0, is greyed when a location back button is shown, when no player is found,
  // or when the player is not walking. A greyed handset is drawn at alpha 64.
  EXPECT_EQ(inv().item(0, 0).greyed, row.greyed);
  EXPECT_EQ(inv().item(0, 0).alpha, row.greyed ? 64 : 255);
}

INSTANTIATE_TEST_SUITE_P(Locations, HandsetGreying,
                         testing::Values(HandsetRow{"usable", false, true, true, false},
                                         HandsetRow{"back button shown", true, true, true, true},
                                         HandsetRow{"no player", false, false, true, true},
                                         HandsetRow{"player not walking", false, true, false, true}));

TEST_F(InventoryLayout, TheHandsetPictureFollowsThePlayersPhoneGlobal) {
  world();
  auto icon = [](const char* name) {
    // Pictures are compared as the cache's animation pointers for the icon's path.
    return g_resourceCaches->getAnimation(DataManager::iconPath(name).c_str(), 0);
  };
  // Indexed by the phone global's value 0 to 2; for tamsel, value 2 maps to a zarin picture.
  const char* tamsel[] = {"phone_tamsel_apple", "phone_tamsel_android", "phone_zarin_windows"};
  const char* zarin[] = {"phone_zarin_apple", "phone_zarin_android", "phone_zarin_windows"};
  for (int kind = 0; kind < 3; ++kind) {
    g_globalVars->setGVar("tamsel_phone", kind);
    g_globalVars->setGVar("zarin_phone", kind);
    g_game->m_activePlayerName = "tamsel";
    EXPECT_EQ(inv().setPhoneGraphic(), icon(tamsel[kind])) << kind;
    g_game->m_activePlayerName = "zarin";
    EXPECT_EQ(inv().setPhoneGraphic(), icon(zarin[kind])) << kind;
  }
  g_globalVars->setGVar("zarin_phone", 3);
  // zarin is still the active player, and value 3 has no picture, so the call dies.
  EXPECT_DEATH(inv().setPhoneGraphic(), "illegal tamsel phone type in Inventory::setPhoneGraphic");
}

TEST_F(InventoryLayout, AMissingIconFallsBackToMissingIconAndWithoutItTheModernLayoutStops) {
  // Removed before world, so the data has no missing_icon when the game starts.
  removePicture("icons/missing_icon");
  world();
  give("tamsel", {"pencil"});
  EXPECT_NE(kz8_inventory_icon("pencil"), nullptr);
  EXPECT_EQ(kz8_inventory_icon("no_such_item"), nullptr);
  // pencil has its own icon, but opening the modern view still dies, with a message naming
  // defaultMissingIcon.
  EXPECT_DEATH(openCarried(), "defaultMissingIcon");
}

}  // namespace
}  // namespace kz8test
