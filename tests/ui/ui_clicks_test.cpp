// Clicks in play on a small location: when a press and its release make a
// click, what a click on each kind of hotspot does, floor clicks and their
// spacing, the camera drag and the player walked back into view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/player_history.h"

namespace kz8test {
namespace {

// Three objects in a row at world y 450 (screen 300): a plain one, an examine
// hotspot and a lift hotspot; the player stands far off.
const char* const CLICK_OBJECTS =
    "<active-player-name>tamsel</active-player-name>"
    "<object>tamsel</object><object>plain</object><object>exam</object><object>lifty</object>";

// Verb scripts are named by verb, player and object; the action scripts set $result to 1, the look
// scripts set it to 2, and the floor script adds one to $step for each accepted floor click.
const char* const CLICK_SCRIPTS =
    ".script \"action-tamsel-plain\"\n.scene\n    set $result = 1\n    end\n"
    ".script \"look-tamsel-plain\"\n.scene\n    set $result = 2\n    end\n"
    ".script \"action-tamsel-exam\"\n.scene\n    set $result = 1\n    end\n"
    ".script \"look-tamsel-exam\"\n.scene\n    set $result = 2\n    end\n"
    ".script \"floor\"\n.scene\n    inc $step\n    end\n";

// Screen points of the objects: 10 pixels right of each hotspot.
constexpr int CLICK_PLAIN_X = 410, EXAM_X = 610, LIFT_X = 810, CLICK_ROW_Y = 300;

// Every test builds its own location through world(), so a parameterised test can register a
// globals script first.
class UiClicks : public UiTest {
 protected:
  // By default the location gets a floor script; callers pass other markup or extra scripts to
  // change what a floor click finds.
  void world(const std::string& more = "<floor-script>floor</floor-script>",
             const std::string& scripts = CLICK_SCRIPTS) {
    // tamsel's hotspot at world 150, 900 is at screen 100, 600, away from the row of clicks.
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    // World units are 1.5 screen pixels: the hotspot at 600, 450 sits at screen 400, 300, and
    // CLICK_PLAIN_X adds 10; exam and lifty give 610 and 810 the same way.
    addObject("plain", "<hotspot x=\"600\" y=\"450\" type=\"cogs\"/>");
    addObject("exam", "<hotspot x=\"900\" y=\"450\" type=\"examine\"/>");
    addObject("lifty", "<hotspot x=\"1200\" y=\"450\" type=\"lift\"/>");
    setLocation(std::string(CLICK_OBJECTS) + more, scripts);
    start();
  }

  // Frames enough for a started scene to run to its end.
  void settle() { frames(6, 34); }
};

TEST_F(UiClicks, AClickMeansWhatItsButtonItsHoldAndTheHotspotSay) {
  world();
  struct Row {
    const char* what;
    int x;
    bool right;
    uint32_t holdMs;
    int result;       // the global the started scene sets: 1 action, 2 look, 0 none
    int floorClicks;  // runs of the floor script
    int mode;         // the interface's mode after the click
  };
  // The rows run in order on one location. A 490 ms hold is still a click and a 500 ms hold is
  // not, so the limit lies between them. A left click on an examine hotspot runs the look script,
  // even though an action script exists too.
  const Row rows[] = {
      {"left on a plain hotspot", CLICK_PLAIN_X, false, 100, 1, 0, UI_MODE_PLAY},
      {"right on a plain hotspot", CLICK_PLAIN_X, true, 100, 2, 0, UI_MODE_PLAY},
      {"left on an examine hotspot looks", EXAM_X, false, 100, 2, 0, UI_MODE_PLAY},
      {"right on an examine hotspot", EXAM_X, true, 100, 2, 0, UI_MODE_PLAY},
      {"held 0.49 s is a click", CLICK_PLAIN_X, false, 490, 1, 0, UI_MODE_PLAY},
      {"held 0.5 s is none", CLICK_PLAIN_X, false, 500, 0, 0, UI_MODE_PLAY},
      {"left on a lift hotspot lifts", LIFT_X, false, 100, 0, 0, UI_MODE_LIFT_DRAG},
      {"nothing hovered is a floor click", 200, false, 100, 0, 1, UI_MODE_PLAY},
  };
  for (const Row& row : rows) {
    // Both globals are zeroed, so each row sees only its own click's effects.
    g_globalVars->setGVar("result", 0);
    g_globalVars->setGVar("step", 0);
    moveTo(row.x, CLICK_ROW_Y);
    click(row.x, CLICK_ROW_Y, row.holdMs, row.right);
    // The mode is checked right after the click, before settling, because a lift click changes it
    // at once.
    EXPECT_EQ(ui().m_mode, row.mode) << row.what;
    settle();
    EXPECT_EQ(global("result"), row.result) << row.what;
    EXPECT_EQ(global("step"), row.floorClicks) << row.what;
    // The interface is enabled again before the next row, whatever the click switched off.
    ui().enable();
    // 600 ms is more than the half second that must pass between accepted floor clicks, so the
    // last row is not refused for timing.
    frame(600);  // floor clicks are spaced
  }
}

// A press and its release in one frame (a touchpad's tap, a quick click on a
// slow frame) are a click whose press lasted that frame.
TEST_F(UiClicks, APressAndItsReleaseInOneFrameAreAClick) {
  world();
  struct Row {
    const char* what;
    int x;
    uint32_t flags;
    int result;
    int floorClicks;
    int mode;
  };
  const Row rows[] = {
      {"left tap on a plain hotspot", CLICK_PLAIN_X, INPUT_LEFT_DOWN | INPUT_LEFT_UP, 1, 0, UI_MODE_PLAY},
      {"right tap on a plain hotspot", CLICK_PLAIN_X, INPUT_RIGHT_DOWN | INPUT_RIGHT_UP, 2, 0, UI_MODE_PLAY},
      {"left tap on an examine hotspot", EXAM_X, INPUT_LEFT_DOWN | INPUT_LEFT_UP, 2, 0, UI_MODE_PLAY},
      {"left tap on a lift hotspot", LIFT_X, INPUT_LEFT_DOWN | INPUT_LEFT_UP, 0, 0, UI_MODE_LIFT_DRAG},
      {"left tap on the floor", 200, INPUT_LEFT_DOWN | INPUT_LEFT_UP, 0, 1, UI_MODE_PLAY},
  };
  for (const Row& row : rows) {
    g_globalVars->setGVar("result", 0);
    g_globalVars->setGVar("step", 0);
    moveTo(row.x, CLICK_ROW_Y);
    // Down and up flags in one queued input, so a single frame sees both the press and its
    // release.
    system().queueInput({row.x, CLICK_ROW_Y, row.flags, 0});
    frame();
    EXPECT_FALSE(ui().m_leftDown) << row.what;
    // The press is stored in world units, so screen 410 becomes 615.
    EXPECT_FLOAT_EQ(ui().m_pressX, row.x * 1.5f) << row.what;  // the press is recorded, in world units
    EXPECT_EQ(ui().m_mode, row.mode) << row.what;
    settle();
    EXPECT_EQ(global("result"), row.result) << row.what;
    EXPECT_EQ(global("step"), row.floorClicks) << row.what;
    ui().enable();
    frame(600);  // floor clicks are spaced
  }
}

TEST_F(UiClicks, AClickRecordsTheObjectAndTheVerbForTheScripts) {
  world();
  // Right after start, the history holds only the location's load.
  ASSERT_EQ(g_playerHistory->events().size(), 1u);
  EXPECT_EQ(g_playerHistory->events()[0].type, UIM_LOCATION) << "the location's load";
  EXPECT_EQ(g_playerHistory->events()[0].first, UI_LOCATION);
  moveTo(CLICK_PLAIN_X, CLICK_ROW_Y);
  click(CLICK_PLAIN_X, CLICK_ROW_Y, 100);
  // The clicked object stays the slot of "plain" until the scene ends, then returns to NO_OBJECT.
  EXPECT_EQ(ui().m_clickedObject, slotOf("plain"));
  ASSERT_FALSE(g_playerHistory->events().empty());
  EXPECT_EQ(g_playerHistory->events().back().type, UIM_ACTION);
  EXPECT_EQ(g_playerHistory->events().back().first, "plain");
  EXPECT_FALSE(ui().m_inventoryButton->isEnabled()) << "the buttons wait for the scene";
  settle();
  EXPECT_TRUE(ui().m_inputOn);
  EXPECT_TRUE(ui().m_inventoryButton->isEnabled()) << "the scene's end gives them back";
  EXPECT_EQ(ui().m_clickedObject, NO_OBJECT);
}

// ---------------------------------------------------------------------------
// Floor clicks
// ---------------------------------------------------------------------------

TEST_F(UiClicks, FloorClicksNeedHalfASecondAndSomeDistanceFromTheLast) {
  world();
  struct Row {
    const char* what;
    uint32_t afterMs;  // from the last accepted click's release
    int dx;            // pixels from the last accepted target
    bool accepted;
  };
  // A click 400 ms after the last is refused even 200 pixels away; at 600 ms a click 27 pixels
  // away is refused and one 28 pixels away is accepted.
  const Row rows[] = {
      {"the first", 1000, 0, true},
      {"400 ms later, far away", 400, 200, false},
      {"600 ms later, 27 px away", 600, 27, false},
      {"600 ms later, 28 px away", 600, 28, true},
  };
  // The target x and the last time change only on accepted rows, so each row is measured from the
  // last accepted click, not from the last try.
  int x = 200;
  int accepted = 0;
  uint32_t last = system().ticks();
  for (const Row& row : rows) {
    // The click's own frames take 116 ms before its release.
    uint32_t now = system().ticks();
    // Waits so the release lands afterMs after the last accepted one: last 1000, afterMs 600 and
    // now 1050 give a wait of 434 ms. When it is already late the wait is skipped, so the unsigned
    // difference never wraps.
    if (last + row.afterMs > now + 116) frame(last + row.afterMs - now - 116);
    click(x + row.dx, CLICK_ROW_Y, 100);
    settle();
    if (row.accepted) {
      ++accepted;
      x += row.dx;
    }
    EXPECT_EQ(global("step"), accepted) << row.what;
    // The next row is measured from the release time the interface recorded, not from the test's
    // own clock.
    if (row.accepted) last = ui().m_lastFloorClick;
  }
}

TEST_F(UiClicks, AnAcceptedFloorClickStopsTheDragPlaysItsSoundAndIsRecorded) {
  world();
  click(200, 500, 100);
  // Exactly one sound plays: UI_floor_click on channel 8.
  std::vector<PlayedSound> sounds = takeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "UI_floor_click");
  EXPECT_EQ(sounds[0].channel, 8);
  ASSERT_FALSE(g_playerHistory->events().empty());
  const PlayerHistoryEvent& event = g_playerHistory->events().back();
  EXPECT_EQ(event.type, UIM_FLOOR);
  // The recorded event keeps the click's screen coordinates.
  EXPECT_EQ(event.x, 200);
  EXPECT_EQ(event.y, 500);
  // "L:" marks a scene from the location's scripts; the globals' default shows up as "G:".
  EXPECT_EQ(scenes(), std::vector<std::string>({"L:floor"}));
}

struct FloorRow {
  const char* what;
  const char* description;
  // Whether a globals script with default-floor-click is loaded before the location.
  bool globalDefault;
  std::vector<std::string> scene;
  int sounds;
  bool timed;  // the click counts as accepted (its time is kept)
};

// gtest prints a FloorRow through this, so a failure names its row by the what text.
void PrintTo(const FloorRow& row, std::ostream* out) { *out << row.what; }

class UiFloorScript : public UiClicks, public testing::WithParamInterface<FloorRow> {};

TEST_P(UiFloorScript, TheFloorScriptElseTheGlobalDefaultElseNothing) {
  const FloorRow& row = GetParam();
  // The globals script must be set before world() builds and starts the location.
  if (row.globalDefault)
    setGlobalsScript(".funct table\n.script \"default-floor-click\"\n.scene\n    inc $step\n    end\n");
  world(row.description);
  click(200, 500, 100);
  EXPECT_EQ(scenes(), row.scene);
  EXPECT_EQ(takeSounds().size(), static_cast<size_t>(row.sounds));
  // A non-zero last-click time means the click was accepted even when no scene ran; with the
  // player walking off it stays 0.
  EXPECT_EQ(ui().m_lastFloorClick != 0, row.timed);
}

// The location's floor script wins over the globals' default. With neither, nothing runs and no
// sound plays, but the click is still timed. With the player walking off, nothing happens at all.
INSTANTIATE_TEST_SUITE_P(
    Floors, UiFloorScript,
    testing::Values(
        FloorRow{"the location's floor script", "<floor-script>floor</floor-script>", true, {"L:floor"}, 1, true},
        FloorRow{"no floor script: the globals' default", "", true, {"G:default-floor-click"}, 1, true},
        FloorRow{"neither: nothing, but timed", "", false, {}, 0, true},
        FloorRow{"player walking off", "<floor-script>floor</floor-script><player-walking>no</player-walking>", true,
                 {}, 0, false}));

TEST_F(UiClicks, AFloorClickEndsTheScenesHoldingThePlayerAndStandsItUp) {
  // Adds "hold", which claims tamsel and then waits far longer than the test runs.
  world("<floor-script>floor</floor-script>",
        std::string(CLICK_SCRIPTS) +
            ".script \"hold\"\n.scene\n    call scene_waits_for \"tamsel\"\n"
            "    call scene_time_wait 100000\n    end\n");
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("hold"), false));
  // Four frames let "hold" reach its wait with tamsel held.
  frames(4, 34);
  ASSERT_TRUE(g_sceneManager->isObjectInScene("tamsel"));
  click(200, 500, 100);
  // The click sets tamsel's current action to standing at once.
  EXPECT_TRUE(object("tamsel").isCurrentAction(ACTION_STAND));
  settle();
  // After settling, tamsel belongs to no scene, because the floor click ended the scene that held
  // it.
  EXPECT_FALSE(g_sceneManager->isObjectInScene("tamsel"));
}

// ---------------------------------------------------------------------------
// Camera drag and the player back into view
// ---------------------------------------------------------------------------

class UiDrag : public UiClicks {
 protected:
  void SetUp() override {
    UiClicks::SetUp();
    // The wide background makes the view scrollable sideways.
    world("<background>wide</background><floor-script>floor</floor-script>");
  }
};

TEST_F(UiDrag, ALongStillPressOnTheFloorDragsTheView) {
  Camera& camera = g_location->m_camera;
  ASSERT_NE(camera.m_x.extent, 0.0f) << "the background is wider than the screen";
  const float before = camera.scrollX();
  press(700, 500);
  frame();
  // Up to 40 frames of 16 ms, 640 ms in all, for the held press to become a drag.
  for (int i = 0; i < 40 && ui().m_mode == UI_MODE_PLAY; ++i) frame(16);
  EXPECT_EQ(ui().m_mode, UI_MODE_CAMERA_DRAG) << "after half a second";
  EXPECT_GT(ui().m_pressTimer, 0.5f);
  // The pointer moves 200 pixels left, and the scroll value drops by the same 200, clamped to the
  // camera's range.
  m_system->queueInput({500, 500, INPUT_MOUSE_MOVED, 0});
  frame();
  EXPECT_FLOAT_EQ(camera.scrollX(), camera.m_x.clamp(before - 200.0f)) << "the view follows the pointer";
  release(500, 500);
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  EXPECT_EQ(ui().m_pressTimer, 0.0f);
  EXPECT_EQ(global("step"), 0) << "a drag is no floor click";
}

TEST_F(UiDrag, APressThatMovedBeforeTheDragBeganIsSpent) {
  press(700, 500);
  frame();
  // A 30-pixel move while the press is still short spends it: no drag starts and the interface
  // waits for the release.
  m_system->queueInput({730, 500, INPUT_MOUSE_MOVED, 0});
  for (int i = 0; i < 40 && ui().m_mode == UI_MODE_PLAY; ++i) frame(16);
  EXPECT_EQ(ui().m_mode, UI_MODE_WAIT_RELEASE);
  release(730, 500);
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  // Releasing a spent press starts no floor click.
  EXPECT_EQ(global("step"), 0);
}

TEST_F(UiDrag, NoDragWhileAnObjectIsHovered) {
  moveTo(CLICK_PLAIN_X, CLICK_ROW_Y);
  press(CLICK_PLAIN_X, CLICK_ROW_Y);
  frames(40);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY) << "an object is hovered";
  release(CLICK_PLAIN_X, CLICK_ROW_Y);
  frame();
}

TEST_F(UiDrag, TheTelescopeDragsAtOnceOutsideItsCircleAndTheOtherWay) {
  // In telescope mode, a press outside the eyepiece's circle drags with no hold.
  g_game->m_telescopeMode = true;
  Camera& camera = g_location->m_camera;
  const float before = camera.scrollX();
  press(1000, 360);
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_CAMERA_DRAG);
  // The pointer moves 200 pixels right and the scroll value drops by 200, the opposite of the
  // plain drag above.
  m_system->queueInput({1200, 360, INPUT_MOUSE_MOVED, 0});
  frame();
  EXPECT_FLOAT_EQ(camera.scrollX(), camera.m_x.clamp(before - 200.0f)) << "as an eyepiece turns";
  release(1200, 360);
  frame();
  // This point is inside the circle, so the press starts no drag.
  press(640, 360);
  frame();
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY) << "inside the eyepiece's circle";
}

TEST_F(UiDrag, APausingPlayerOutOfViewWalksBackToTheMiddle) {
  Mega& player = g_location->slot(slotOf("tamsel"));
  // A timed pause far in the future, the player's hotspot off the left edge.
  player.m_hotspot.x = -300.0f;
  // Clears the queue, pushes a timed pause with one integer argument and makes it current.
  player.resetActions();
  player.pushAction(ACTION_TIMED_PAUSE);
  player.addIntArg(1000000);
  player.nextAction();
  ASSERT_TRUE(player.isCurrentAction(ACTION_TIMED_PAUSE));
  // One frame is enough for the out-of-view check to act.
  frame();
  EXPECT_FALSE(player.isCurrentAction(ACTION_TIMED_PAUSE)) << "its queue was reset";
  bool route = false, stopDrag = false;
  // The new queue must hold both a route and a stop of the camera drag; their order is not
  // checked.
  for (uint32_t i = 0; i < player.m_actionCount; ++i) {
    route = route || player.m_actions[i].kind == ACTION_ROUTE;
    stopDrag = stopDrag || player.m_actions[i].kind == ACTION_STOP_CAMERA_DRAG;
  }
  EXPECT_TRUE(route);
  EXPECT_TRUE(stopDrag);
}

}  // namespace
}  // namespace kz8test
