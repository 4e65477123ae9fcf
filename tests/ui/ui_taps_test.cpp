// Taps (a press and its release within one frame: a touchpad's tap, a quick
// click on a slow frame) in the interface's inventory and speech menu: each
// acts as a press held for that frame, as a slower click does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui_button.h"
#include "world/location.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

const char* const TAP_GLOBALS =
    ".funct table\n"
    ".script \"default-interact-script-missing-tamsel\"\n.scene\n    end\n"
    ".script \"default-carry-fail-tamsel\"\n.scene\n    end\n"
    ".script \"default-lift-fail-tamsel\"\n.scene\n    end\n"
    ".script \"pencil_examine\"\n.scene\n    set $examined = 1\n    wait_global $step 1\n    end\n"
    ".script \"blank_label_pencil_combine\"\n.scene\n    set $combined = 1\n    wait_global $step 1\n    end\n";

const char* const TWO_SUBJECT_TALK =
    ".script \"talk\"\n.scene\n"
    "    call new_custom_speech_menu_with_exit\n"
    "    call subject \"a\"\n    call subject \"b\"\n"
    "    speech_loop\n"
    "    call start_custom_speech_menu\n"
    "    if_chosen_subject \"a\" else @not_a\n"
    "    inc $took_a\n"
    "not_a:\n"
    "    end_loop\n"
    "    end\n";

class Taps : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    addGlobals("tamsel_phone zarin_phone use_count examined combined took_a");
    setGlobalsScript(TAP_GLOBALS);
  }
  void tap(int x, int y, bool right = false) {
    const uint32_t flags = right ? INPUT_RIGHT_DOWN | INPUT_RIGHT_UP : INPUT_LEFT_DOWN | INPUT_LEFT_UP;
    system().queueInput({x, y, flags, 0});
    frame();
  }
  void tapOn(const std::string& entry, bool right = false) {
    auto [x, y] = slotCentre(entry);
    tap(x, y, right);
  }
  void carry(const std::vector<std::string>& items) {
    addFile("globals/inventory.xml",
            "<inventory><connectable-item>pencil</connectable-item>"
            "<connectable-item>blank_label</connectable-item></inventory>");
    world(TWO_SUBJECT_TALK);
    give("tamsel", items);
    openCarried();
  }
};

TEST_F(Taps, AnInventoryEntryTappedIsPickedUpAndHeldThenCombinedByATap) {
  carry({"pencil", "blank_label"});
  tapOn("pencil");
  EXPECT_EQ(ui().m_mode, UI_MODE_ITEM_PICKED);
  EXPECT_EQ(inv().heldItemName(), "pencil");
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_ITEM_HELD);  // released at once: held on the pointer
  tapOn("blank_label");
  EXPECT_FALSE(ui().m_inputOn);  // the combination's scene took the game over
  frames(2);
  EXPECT_EQ(global("combined"), 1);
}

TEST_F(Taps, ARightTapOnAnInventoryEntryExaminesIt) {
  carry({"pencil"});
  tapOn("pencil", true);
  frames(2);
  EXPECT_EQ(global("examined"), 1);
}

TEST_F(Taps, ASpeechMenuSubjectTappedIsChosen) {
  world(TWO_SUBJECT_TALK);
  g_sceneManager->addScene(g_location->scriptEngine()->getScript("talk"), false);
  for (int i = 0; i < 40 && !(ui().m_mode == UI_MODE_SPEECH_MENU && inv().isOpen()); ++i) frame();
  ASSERT_EQ(ui().m_mode, UI_MODE_SPEECH_MENU);
  frame();  // the layout of the open menu
  tapOn("a");
  frames(3);  // the scene's next logic step
  EXPECT_EQ(global("took_a"), 1);
}

// A tap that fires a HUD button is the button's, as a slower click is: no click
// on the hotspot or the floor under it.
TEST_F(Taps, AButtonTappedTakesTheTapFromWhatLiesUnderIt) {
  // A hotspot under the inventory button (10, 624, 96 x 96).
  addObject("under", "<hotspot x=\"87\" y=\"1008\" type=\"cogs\"/>");
  world(".script \"leave\"\n.scene\n    end\n.script \"floor\"\n.scene\n    end\n"
        ".script \"action-tamsel-under\"\n.scene\n    end\n",
        "<object>under</object><back-button>yes</back-button><back-button-script>leave</back-button-script>"
        "<floor-script>floor</floor-script>");
  frame();  // the buttons' centres are known once drawn
  struct Row {
    const char* button;
    int x, y;
    std::vector<std::string> scenes;
    int32_t event;
    int mode;
  };
  const Row rows[] = {
      {"the inventory button over a hotspot", 58, 700, {}, UIM_START_INV, UI_MODE_INVENTORY_OPENING},
      {"the location back button over the floor", ui().m_locationBackButton->getX() + 32,
       ui().m_locationBackButton->getY() + 32, {"L:leave"}, UIM_BACK_BUTTON, UI_MODE_PLAY},
  };
  for (const Row& row : rows) {
    moveTo(row.x, row.y);
    if (row.event == UIM_START_INV) {
      ASSERT_EQ(ui().m_hoveredObject, slotOf("under")) << "the hotspot under the button";
    }
    tap(row.x, row.y);
    EXPECT_EQ(scenes(), row.scenes) << row.button;
    EXPECT_EQ(ui().m_mode, row.mode) << row.button;
    ASSERT_FALSE(g_playerHistory->events().empty());
    EXPECT_EQ(g_playerHistory->events().back().type, row.event) << row.button;
    g_sceneManager->cancelAll();
    inv().close();
    ui().enable();
    frame(600);  // floor clicks are spaced
  }
}

}  // namespace
}  // namespace kz8test
