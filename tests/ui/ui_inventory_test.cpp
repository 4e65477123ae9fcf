// Item use through the interface's inventory modes: examining (and the reopen
// after the scene), the phone contacts, picking up and the 0.5 s limit,
// combining in the order the scripts are named, carrying an item into the
// scene, the inventory opened while a scene holds the player, and the locks
// that must not happen when no script answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "engine/game.h"
#include "inventory_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

// Each fallback sets $fallback to its own value (1 interact, 2 carry, 3 lift) so a test can tell
// which one ran; the scenes from scenesOf are appended after these.
const char* const FALLBACKS =
    ".funct table\n"
    ".script \"default-interact-script-missing-tamsel\"\n.scene\n    set $fallback = 1\n    end\n"
    ".script \"default-carry-fail-tamsel\"\n.scene\n    set $fallback = 2\n    end\n"
    ".script \"default-lift-fail-tamsel\"\n.scene\n    set $fallback = 3\n    end\n";

// Scenes that last until the test sets the global "step" to 1.
std::string scenesOf(const std::vector<std::string>& names) {
  std::string kasm;
  // Each name becomes a scene that blocks on wait_global until step is 1, so a started scene stays
  // in scenes() until the test sets it; {"a", "b"} gives two such scripts in a row.
  for (const std::string& name : names) kasm += ".script \"" + name + "\"\n.scene\n    wait_global $step 1\n    end\n";
  return kasm;
}

// The screen point pressed to reach the door's hotspot.
constexpr int DOOR_X = 410, DOOR_Y = 300;

class ItemUse : public InventoryTest {
 protected:
  // The carried items pencil and blank_label (after the handset), open.
  void game(const std::vector<std::string>& globals, const std::vector<std::string>& local = {}) {
    // Makes pencil and blank_label connectable, the pair the combine tests join.
    addFile("globals/inventory.xml",
            "<inventory><connectable-item>pencil</connectable-item>"
            "<connectable-item>blank_label</connectable-item></inventory>");
    setGlobalsScript(FALLBACKS + scenesOf(globals));
    world(scenesOf(local));
    g_location->slot(g_location->m_playerIndex).m_walking = true;
    // Gives the player both items, then opens the inventory of carried items.
    give("tamsel", {"pencil", "blank_label"});
    openCarried();
    // Drains the set-up's sounds so each test sees only those its own presses make.
    takeSounds();
  }
  void pressOn(const std::string& item, bool right = false) {
    // Presses the middle of the item's cell; a right press examines. One frame lets the interface
    // act on it.
    auto [x, y] = slotCentre(item);
    press(x, y, right);
    frame();
  }
  void releaseAt(int x, int y) {
    release(x, y);
    frame();
  }
  // Pencil picked up and released over the panel: mode 15.
  void holdPencil() {
    auto [x, y] = slotCentre("pencil");
    // The press picks the pencil up, and releasing it over its own cell turns the pick into a hold
    // that the next press uses.
    pressOn("pencil");
    ASSERT_EQ(ui().m_mode, UI_MODE_ITEM_PICKED);
    releaseAt(x, y);
    ASSERT_EQ(ui().m_mode, UI_MODE_ITEM_HELD);
    // Drops the pick-up sound so later checks see only the next press's sound.
    takeSounds();
  }
  int32_t lastHistory() {
    const auto& events = g_playerHistory->events();
    // -1 stands for no events, so a comparison with a UIM value fails instead of reading an empty
    // list.
    return events.empty() ? -1 : events.back().type;
  }
};

// --- Examine -----------------------------------------------------------------

struct ExamineRow {
  std::vector<std::string> globals;
  std::vector<std::string> started;
};

class Examine : public ItemUse, public testing::WithParamInterface<ExamineRow> {};

TEST_P(Examine, ARightPressExaminesAndTheInventoryComesBackAfterTheScene) {
  game(GetParam().globals);
  pressOn("pencil", true);
  // The first global found wins: pencil_examine before missing_lookat; with neither, nothing
  // starts.
  EXPECT_EQ(scenes(), GetParam().started);
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_item_inventory_inspect"});
  EXPECT_EQ(lastHistory(), UIM_INV_LOOK);
  EXPECT_EQ(g_playerHistory->events().back().first, "pencil");
  // The interface waits for the right button to come up.
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_RELEASE);
  if (GetParam().started.empty()) {
    // Nothing took the game over: the open inventory goes on working.
    EXPECT_TRUE(ui().m_inputOn);
    EXPECT_TRUE(inv().isOpen());
    release(0, 0, true);
    frame();
    EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
    return;
  }
  // A started scene takes input away, closes the panel and flags it to reopen.
  EXPECT_FALSE(ui().m_inputOn);
  EXPECT_TRUE(ui().m_reopenInventory);
  EXPECT_EQ(inv().state(), INV_CLOSING);
  release(0, 0, true);
  // Twenty frames let the panel finish closing while the scene still waits on step.
  frames(20);  // the panel fades out while the scene runs
  EXPECT_TRUE(inv().isClosed());
  // Setting step to 1 lets the examine scene end, after which the inventory reopens with input
  // back.
  g_globalVars->setGVar("step", 1);
  frames(3);
  EXPECT_TRUE(scenes().empty());
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
  EXPECT_TRUE(ui().m_inputOn);
  EXPECT_NE(inv().state(), INV_CLOSED);
  EXPECT_NE(g_systemMenu->state(), INV_CLOSED);  // the modern layout brings the system menu
}

INSTANTIATE_TEST_SUITE_P(Scripts, Examine,
                         testing::Values(ExamineRow{{"pencil_examine", "missing_lookat"}, {"G:pencil_examine"}},
                                         ExamineRow{{"missing_lookat"}, {"G:missing_lookat"}},
                                         ExamineRow{{}, {}}));

TEST_F(ItemUse, TheHandsetOpensTheContactsWhereAPressExaminesWithoutReopening) {
  game({"phone_zarin_examine"});
  // A left press on the handset switches the panel to the contacts with a click and starts no
  // scene.
  pressOn("tamsel_phone");
  EXPECT_EQ(inv().visualType(), MENU_PHONE);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_RELEASE);
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_menu_click"});
  EXPECT_TRUE(scenes().empty());
  // The release and one more frame return to the inventory mode, ready for a press on a contact.
  releaseAt(0, 0);
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
  ASSERT_EQ(inv().slotCount(), 2);  // phone_zarin, phone_oskavendrill
  pressOn("phone_zarin");  // a left press on a contact examines it
  EXPECT_EQ(scenes(), std::vector<std::string>{"G:phone_zarin_examine"});
  // Examining a contact flags no reopen and holds nothing.
  EXPECT_FALSE(ui().m_reopenInventory);
  EXPECT_EQ(inv().heldState(), HELD_NONE);
}

TEST_F(ItemUse, AGreyedHandsetDoesNotOpenTheContacts) {
  setGlobalsScript(FALLBACKS);
  // Only the fallbacks and the plain world; showing the back button is what greys the handset.
  world();
  g_location->m_backButtonShown = true;
  openCarried();
  pressOn("tamsel_phone");
  EXPECT_EQ(inv().visualType(), MENU_INVENTORY);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
}

// --- Picking up --------------------------------------------------------------

TEST_F(ItemUse, AnItemHeldDownForExactlyHalfASecondStaysPicked) {
  game({});
  pressOn("pencil");
  EXPECT_EQ(ui().m_mode, UI_MODE_ITEM_PICKED);
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_item_inventory_pickup"});
  EXPECT_EQ(inv().heldItemName(), "pencil");
  // Two 250 ms frames add up to exactly 500 ms, still inside the pick-up limit; the next
  // one-millisecond frame crosses it, so the pick ends and nothing stays held.
  frame(250);
  frame(250);
  EXPECT_EQ(ui().m_mode, UI_MODE_ITEM_PICKED);
  frame(1);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_RELEASE);
  EXPECT_EQ(inv().heldState(), HELD_NONE);
}

// --- Combine -----------------------------------------------------------------

struct CombineRow {
  std::vector<std::string> globals;
  std::vector<std::string> started;
  std::string sound;
  float gain;
};

class Combine : public ItemUse, public testing::WithParamInterface<CombineRow> {};

// Pencil held, dropped on the blank label: the label's name comes first.
TEST_P(Combine, TheItemUnderThePointerNamesTheScriptFirst) {
  const CombineRow& row = GetParam();
  game(row.globals);
  holdPencil();
  pressOn("blank_label");
  // The item under the pointer names the script first: blank_label_pencil_combine, then
  // missing_combine_tamsel; pencil_blank_label_combine is never looked for, as the second row
  // shows.
  EXPECT_EQ(scenes(), row.started);
  std::vector<PlayedSound> sounds = takeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, row.sound);
  // Success plays at 0.05; failure, whether the fallback ran or nothing did, plays at 0.1, each
  // times the sfx volume.
  EXPECT_FLOAT_EQ(sounds[0].gain, row.gain * g_audioManager->sfxVolume());
  EXPECT_EQ(lastHistory(), UIM_INV_COMBINE);
  EXPECT_EQ(g_playerHistory->events().back().first, "blank_label");
  EXPECT_EQ(g_playerHistory->events().back().second, "pencil");
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_RELEASE);
  // The pencil flies back to its cell after every combine.
  EXPECT_EQ(inv().heldState(), HELD_FLYING_BACK);
  // Input stays on and no reopen is flagged exactly when no scene started.
  EXPECT_EQ(ui().m_inputOn, row.started.empty());
  EXPECT_EQ(ui().m_reopenInventory, !row.started.empty());
  if (row.started.empty()) {
    // No script took over: the inventory stays open and answers again.
    releaseAt(0, 0);
    frame();
    EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
    EXPECT_TRUE(inv().isOpen());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Combine,
    testing::Values(CombineRow{{"blank_label_pencil_combine", "pencil_blank_label_combine"},
                               {"G:blank_label_pencil_combine"}, "UI_item_combine_success", 0.05f},
                    CombineRow{{"pencil_blank_label_combine", "missing_combine_tamsel"},
                               {"G:missing_combine_tamsel"}, "UI_item_combine_fail", 0.1f},
                    CombineRow{{}, {}, "UI_item_combine_fail", 0.1f}));

TEST_F(ItemUse, AHeldItemPressedOnNoItemGoesBack) {
  game({});
  holdPencil();
  // y 715 is inside the panel's frame but below the cells, so the press hits no item and the
  // pencil flies back with the drop sound.
  press(slotCentre("tamsel_phone").first, 715);  // in the panel's frame, below the cells
  frame();
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_item_inventory_drop"});
  EXPECT_EQ(inv().heldState(), HELD_FLYING_BACK);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_RELEASE);
}

// --- Carrying into the scene -------------------------------------------------

struct CarryRow {
  std::vector<std::string> local;
  int x, y;
  std::vector<std::string> started;
  std::string sound;
};

class Carry : public ItemUse, public testing::WithParamInterface<CarryRow> {};

TEST_P(Carry, TheNextPressUsesTheItemOnTheHoveredObjectOrPutsItBack) {
  const CarryRow& row = GetParam();
  game({}, row.local);
  holdPencil();
  // Leaving the panel with the button up turns the hold into a carry: the panel closes and the
  // item stays on the pointer.
  moveTo(row.x, row.y);  // out of the panel with the button up
  EXPECT_EQ(ui().m_mode, UI_MODE_ITEM_CARRIED);
  EXPECT_EQ(inv().state(), INV_CLOSING);
  EXPECT_EQ(inv().heldState(), HELD_ON_POINTER);
  frames(2);
  press(row.x, row.y);
  frame();
  // On the door the carry chain runs, carry-tamsel-door-pencil before carry-tamsel-door, or else
  // the globals' carry fallback with the same sound; at (1000, 100) nothing is hovered, so no
  // scene starts and the item goes back with the drop sound.
  EXPECT_EQ(scenes(), row.started);
  EXPECT_EQ(soundNames(), std::vector<std::string>{row.sound});
  // Every case ends waiting for the release, with the item flying back.
  EXPECT_EQ(ui().m_mode, UI_MODE_WAIT_RELEASE);
  EXPECT_EQ(inv().heldState(), HELD_FLYING_BACK);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Carry,
    testing::Values(CarryRow{{"carry-tamsel-door-pencil", "carry-tamsel-door"}, DOOR_X, DOOR_Y,
                             {"L:carry-tamsel-door-pencil"}, "UI_item_used_on_object"},
                    CarryRow{{}, DOOR_X, DOOR_Y, {"G:default-carry-fail-tamsel"}, "UI_item_used_on_object"},
                    CarryRow{{"carry-tamsel-door-pencil"}, 1000, 100, {}, "UI_item_inventory_drop"}));

// --- Opening and closing -----------------------------------------------------

TEST_F(ItemUse, OpeningTheInventoryEndsTheSceneThatHoldsThePlayer) {
  setGlobalsScript(FALLBACKS);
  // The hold scene calls scene_wait on the player and then waits on step, so it keeps the player
  // until something ends it.
  world(".script \"hold\"\n.scene\n    call scene_wait \"tamsel\"\n    wait_global $step 1\n    end\n");
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("hold"), false);
  // Four frames let the scene find and hold the player.
  frames(4);
  ASSERT_TRUE(g_location->m_playerFound);
  ASSERT_EQ(scenes(), std::vector<std::string>{"L:hold"});
  ASSERT_TRUE(g_sceneManager->isPlayerInScene());
  // Opening the inventory frees the player: it is no longer scene-held and is sent back to
  // standing.
  ui().openInventory();
  EXPECT_FALSE(object("tamsel").m_sceneHeld);
  EXPECT_EQ(object("tamsel").currentAction().kind, ACTION_RESET_TO_STAND);
  frames(3);
  // step is still 0, so the scene ended because the inventory opened, not because its wait was
  // met.
  EXPECT_TRUE(scenes().empty());  // finished, and gone at the next step
  EXPECT_EQ(global("step"), 0);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_OPENING);
}

TEST_F(ItemUse, TheLocationsInvOpenedSceneRunsOnceThePanelIsOpen) {
  // A local scene named inv_opened runs once the panel opens; its flag is cleared afterwards so it
  // does not start again, and a reopen is flagged.
  game({}, {"inv_opened"});
  EXPECT_EQ(scenes(), std::vector<std::string>{"L:inv_opened"});
  EXPECT_TRUE(ui().m_reopenInventory);
  EXPECT_FALSE(inv().m_runOpenedScene);
}

TEST_F(ItemUse, APressOutsideTheItemsClosesTheInventory) {
  game({});
  // (100, 100) is outside the items, so the press closes the panel with the interact sound and
  // waits for the release.
  press(100, 100);
  frame();
  EXPECT_EQ(soundNames(), std::vector<std::string>{"UI_interact"});
  EXPECT_EQ(ui().m_mode, UI_MODE_WAIT_RELEASE);
  EXPECT_EQ(inv().state(), INV_CLOSING);
}

TEST_F(ItemUse, TheIKeyOpensTheModernInventoryAndClosesItAgain) {
  setGlobalsScript(FALLBACKS);
  world();
  // The inventory key arrives as a queued key-down input; the same key again closes the panel.
  system().queueInput({0, 0, INPUT_KEY_DOWN, UI_KEY_INVENTORY});
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_OPENING);
  // settle and one frame let the opening finish.
  settle();
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
  system().queueInput({0, 0, INPUT_KEY_DOWN, UI_KEY_INVENTORY});
  frame();
  EXPECT_EQ(inv().state(), INV_CLOSING);
}

TEST_F(ItemUse, TheClassicBottomBandOpensTheInventoryAndLeavingThePanelClosesIt) {
  setGlobalsScript(FALLBACKS);
  world();
  ui().m_classicInventory = true;
  // In the classic layout y 700 is in the bottom band, so moving there opens the inventory without
  // a press.
  moveTo(600, 700);
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY_OPENING);
  settle();
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_INVENTORY);
  // Moving up to y 300 leaves the panel and closes it.
  moveTo(600, 300);
  EXPECT_EQ(ui().m_mode, UI_MODE_WAIT_RELEASE);
  EXPECT_EQ(inv().state(), INV_CLOSING);
  // Right of 85 % of the width with the location back button shown: nothing.
  settle();
  frame();
  g_location->m_backButtonShown = true;
  // At a width of 1280, 85 % is 1088, so x 1100 falls in the corner the shown back button takes
  // and the band does not open.
  moveTo(1100, 700);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
}

}  // namespace
}  // namespace kz8test
