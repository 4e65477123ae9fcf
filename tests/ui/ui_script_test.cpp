// What scripts ask of the interface and tell it, from assembled scripts: the
// seven interface opcodes (lifted object, input on, idle, hovered object,
// secondary object, busy interface, pointer in an area) and the ten functions
// that switch the interface, with the messages of their misuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

const char* const OBJECTS =
    "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>plain</object>"
    "<object>pin</object><object>watcher</object><poly-walk-area name=\"area\"/>";

// Each test of "probe" sets its own global when it holds.
const char* const SCRIPTS =
    ".script \"probe\"\n.scene\n"
    "    if_input_on else @a\n    set $input = 1\na:\n"
    "    if_object_hovered else @b\n    set $hovered = 1\nb:\n"
    "    if_lifted_object \"pin\" else @c\n    set $lifted = 1\nc:\n"
    "    if_secondary_object \"none\" else @d\n    set $secondary = 1\nd:\n"
    "    if_mouse_in_poly \"area\" else @e\n    set $inpoly = 1\ne:\n"
    "    end\n"
    // The watcher's logic: counts idle steps, and steps the interface was not busy.
    ".script \"watch\"\n.logic\n"
    "    if_idle else @busy\n    inc $idle\nbusy:\n"
    "    finish_if_ui_busy\n    inc $free\n    end\n"
    ".script \"calls\"\n.scene\n"
    "    call hide_ui_button 3\n    call add_back_button\n    call set_interact_object \"plain\"\n"
    "    call start_telescope_mode \"plain\"\n    call take_postcard\n    call ui_on 1 2\n"
    "    call stop_walk_hands \"x\"\n    call scene_time_wait 10000\n    end\n"
    ".script \"off\"\n.scene\n    call ui_off\n    set $step = 1\n    call allow_inv_cue\n"
    "    call remove_back_button\n    call scene_time_wait 1000\n    end\n"
    ".script \"off-later\"\n.scene\n    call ui_off \"plain\"\n    end\n"
    ".script \"bad-off\"\n.scene\n    call ui_off \"nobody\"\n    end\n"
    ".script \"bad-telescope\"\n.scene\n    call start_telescope_mode \"nobody\"\n    end\n"
    ".script \"bad-interact\"\n.scene\n    call set_interact_object \"nobody\"\n    end\n";

constexpr int PLAIN_X = 410, PIN_X = 810, ROW_Y = 300;

class UiScripts : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    addGlobals("input hovered lifted secondary inpoly idle free");
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("plain", "<hotspot x=\"600\" y=\"450\" type=\"cogs\"/>");
    addObject("pin", "<hotspot x=\"1200\" y=\"450\" type=\"lift\"/>");
    addObject("watcher", "<logic-script>watch</logic-script>");
    // The area: screen x 0..300, y 400..600.
    addPolygon("area", {{0, 600}, {450, 600}, {450, 900}, {0, 900}});
    setLocation(OBJECTS, SCRIPTS);
    start();
  }

  void run(const char* scene) {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false));
    frames(2, 34);
  }

  void clearProbes() {
    for (const char* name : {"input", "hovered", "lifted", "secondary", "inpoly"}) g_globalVars->setGVar(name, 0);
  }
};

TEST_F(UiScripts, TheInterfaceOpcodesAnswerFromItsState) {
  enum Arrange { NOTHING, OBJECT, AREA, INPUT_OFF, LIFTING };
  struct Row {
    const char* what;
    Arrange arrange;
    std::vector<int> probes;  // input, hovered, lifted, secondary, inpoly
  };
  const Row rows[] = {
      {"pointer over nothing", NOTHING, {1, 0, 0, 0, 0}},
      {"over an object", OBJECT, {1, 1, 0, 0, 0}},
      {"in the area", AREA, {1, 0, 0, 0, 1}},
      {"input off", INPUT_OFF, {0, 0, 0, 0, 0}},
      {"lifting the pin", LIFTING, {1, 0, 1, 0, 0}},
  };
  for (const Row& row : rows) {
    ui().enable();
    clearProbes();
    switch (row.arrange) {
      case OBJECT:
        moveTo(PLAIN_X, ROW_Y);
        break;
      case AREA:
        moveTo(100, 500);
        break;
      case LIFTING:
        moveTo(PIN_X, ROW_Y);
        click(PIN_X, ROW_Y);
        moveTo(1000, 100);
        break;
      default:
        moveTo(1000, 100);
        if (row.arrange == INPUT_OFF) ui().m_inputOn = false;
        break;
    }
    run("probe");
    std::vector<int> probes;
    for (const char* name : {"input", "hovered", "lifted", "secondary", "inpoly"}) probes.push_back(global(name));
    EXPECT_EQ(probes, row.probes) << row.what;
  }
}

TEST_F(UiScripts, IdleAndBusyAreAskedByTheWatchersLogic) {
  const int idleAtStart = global("idle"), freeAtStart = global("free");
  frames(3, 34);
  EXPECT_EQ(global("idle") - idleAtStart, 3) << "one a logic step";
  EXPECT_EQ(global("free") - freeAtStart, 3);
  const int idle = global("idle"), free = global("free");
  // A scene runs: not idle, but the interface is not busy.
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("off"), false));
  g_sceneManager->runner(0).waitTime(10.0f);
  frames(3, 34);
  EXPECT_EQ(global("idle"), idle);
  EXPECT_GT(global("free"), free);
  g_sceneManager->cancelAll();
  // Another mode: busy. The script finishes before counting and resumes after
  // the finish on its next step, so it counts every other step.
  ui().m_mode = UI_MODE_WAIT_RELEASE;
  press(1000, 100);
  const int freeBefore = global("free"), idleBefore = global("idle");
  frames(6, 34);  // six logic steps
  EXPECT_EQ(global("free") - freeBefore, 3);
  EXPECT_EQ(global("idle"), idleBefore);
}

TEST_F(UiScripts, TheSwitchesSetTheInterfaceAndTheGame) {
  run("calls");
  EXPECT_EQ(g_game->m_buttonFilter, 3);
  EXPECT_TRUE(g_location->m_backButtonShown);
  EXPECT_FALSE(ui().m_locationBackButton->isHidden());
  EXPECT_EQ(ui().m_clickedObject, slotOf("plain"));
  EXPECT_TRUE(object("plain").m_telescopeView);
  EXPECT_TRUE(g_game->m_telescopeMode);
  // The capture is taken by the next drawn frame, which draws nothing else.
  EXPECT_FALSE(ui().m_screenshotRequest) << "taken by the frames since";
}

TEST_F(UiScripts, UiOffTakesInputAwayAtOnceOrWhenTheObjectGetsThere) {
  g_speechHistory->queueCount("something", "click_count");
  run("off");
  EXPECT_EQ(global("step"), 1);
  EXPECT_TRUE(g_speechHistory->has("something")) << "committed by ui_off";
  EXPECT_TRUE(ui().m_inventoryCueAllowed);
  EXPECT_TRUE(ui().m_inventoryButton->isEnabled()) << "the cue brings the inventory button";
  EXPECT_FALSE(g_location->m_backButtonShown);
  frames(40, 34);
  EXPECT_TRUE(ui().m_inputOn) << "back when the scene ended";
  EXPECT_FALSE(ui().m_inventoryCueAllowed);

  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("off-later"), false));
  frame(34);
  EXPECT_TRUE(object("plain").isCurrentAction(ACTION_INPUT_OFF) || !ui().m_inputOn);
  frames(2, 34);
  EXPECT_FALSE(ui().m_inputOn) << "the plain object reached its input-off action";
}

TEST_F(UiScripts, MisuseNamesTheFunctionAndTheObject) {
  struct Row {
    const char* scene;
    const char* message;
  };
  const Row rows[] = {
      {"bad-off", "can't find object [nobody] in #ui-off"},
      {"bad-telescope", "can't find object [nobody] in #start_telescope_mode"},
      {"bad-interact", "setClickedObject(nobody) can't find"},
  };
  for (const Row& row : rows) EXPECT_EXIT(run(row.scene), testing::ExitedWithCode(1), rx(row.message)) << row.scene;
}

}  // namespace
}  // namespace kz8test
