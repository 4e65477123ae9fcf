// Lift-drags at 1280 x 720: a click on a lift hotspot picks the object up, the
// pointer moves it on the lift-snap grid, the next press drops it on an object,
// into the location's drop scripts or nowhere, and "lift_drop" moves it to where
// it was dropped. Also the mended cases: a location without "lift-snap", and a
// drop with no object lifted. And what the player sees of a lift in a view
// scrolled on either axis or not, as drawn: the object under the pointer where
// it was gripped, and its ghost where the drop puts it, on the snap grid or in
// the column of a lift zone's track.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/host_queries.h"
#include "world/location.h"
#include "world/scroll.h"

namespace kz8test {
namespace {

const char* const LIFT_OBJECTS =
    "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>plain</object>"
    "<object>pin</object>";

// The pin's hotspot is at screen (800, 300), the plain object's at (400, 300).
constexpr int LIFT_PIN_X = 810, LIFT_PLAIN_X = 410, LIFT_ROW_Y = 300;

// What a script's lifted-object condition reads: the game's view of its
// interface, the object named by the location.
bool scriptSeesLifted(const char* name) {
  const InterfaceState state = g_game->interfaceState();
  return state.liftDragging && kz8_host_slot_is_named(state.liftedObject, name);
}

class UiLift : public UiTest {
 protected:
  void world(const std::string& more, const std::string& scripts = "") {
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("plain", "<hotspot x=\"600\" y=\"450\" type=\"cogs\"/>");
    addObject("pin", "<hotspot x=\"1200\" y=\"450\" type=\"lift\"/>");
    setLocation(LIFT_OBJECTS + more, scripts);
    start();
  }

  void lift() {
    moveTo(LIFT_PIN_X, LIFT_ROW_Y);
    click(LIFT_PIN_X, LIFT_ROW_Y);
    ASSERT_EQ(ui().m_mode, UI_MODE_LIFT_DRAG);
    ASSERT_EQ(ui().m_liftedObject, slotOf("pin"));
  }

  // A press where the pointer is: the drop.
  void drop(int x, int y) {
    moveTo(x, y);
    press(x, y);
    frame();
  }
};

TEST_F(UiLift, ThePointerMovesTheObjectOnTheSnapGrid) {
  world("<lift-snap>60</lift-snap>");  // 40 screen pixels
  lift();
  EXPECT_FLOAT_EQ(ui().m_liftStartX, 800.0f);
  EXPECT_FLOAT_EQ(ui().m_liftStartY, 280.0f);
  EXPECT_FLOAT_EQ(ui().m_liftPointerX, LIFT_PIN_X);
  EXPECT_EQ(ui().m_hoveredObject, NO_OBJECT) << "a lift object is not hovered while lifting";
  moveTo(905, 365);
  EXPECT_FLOAT_EQ(ui().liftSnapX(), 80.0f);
  EXPECT_FLOAT_EQ(ui().liftSnapY(), 80.0f);
  // What the location's drawing is told.
  LiftDrag drag;
  ASSERT_TRUE(g_game->liftDrag(slotOf("pin"), &drag));
  EXPECT_FLOAT_EQ(drag.pointerX, 905.0f);
  EXPECT_FLOAT_EQ(drag.offsetX, LIFT_PIN_X);
  EXPECT_FLOAT_EQ(drag.snapX, 80.0f);
  EXPECT_FLOAT_EQ(drag.snapY, 80.0f);
  EXPECT_FALSE(g_game->liftDrag(slotOf("plain"), &drag));
  EXPECT_TRUE(scriptSeesLifted("pin"));

  ui().dropLiftedObject();
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.x, 120.0f);
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.y, 120.0f);
  // The bottom band of one snap step drops nothing.
  moveTo(905, 690);
  ui().dropLiftedObject();
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.x, 120.0f);
}

TEST_F(UiLift, WithoutALiftSnapTheStepIsOnePixel) {
  world("");
  lift();
  moveTo(905, 365);
  EXPECT_FLOAT_EQ(ui().liftSnapX(), 95.0f);
  EXPECT_FLOAT_EQ(ui().liftSnapY(), 65.0f);
  ui().dropLiftedObject();
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.x, 142.5f);
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.y, 97.5f);
}

struct DropRow {
  const char* what;
  int x;  // where the press drops
  std::vector<std::string> scripts;
  std::vector<std::string> started;
  bool inputOn;
};

void PrintTo(const DropRow& row, std::ostream* out) { *out << row.what; }

class UiDrop : public UiLift, public testing::WithParamInterface<DropRow> {};

TEST_P(UiDrop, APressDropsTheLiftedObject) {
  const DropRow& row = GetParam();
  std::string kasm;
  for (const std::string& name : row.scripts) kasm += ".script \"" + name + "\"\n.scene\n    end\n";
  world("", kasm);
  lift();
  drop(row.x, LIFT_ROW_Y);
  EXPECT_EQ(ui().m_mode, UI_MODE_LIFT_RELEASE);
  EXPECT_EQ(scenes(), row.started);
  EXPECT_EQ(ui().m_inputOn, row.inputOn);
  if (row.inputOn) {
    // Nothing answered: the release ends the drag.
    release(row.x, LIFT_ROW_Y);
    frame();
    EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drops, UiDrop,
    testing::Values(DropRow{"on an object: its lift chain", LIFT_PLAIN_X, {"lift-tamsel-plain-pin", "dropped_pin"},
                            {"L:lift-tamsel-plain-pin"}, false},
                    DropRow{"on an object without scripts: the fallback", LIFT_PLAIN_X, {},
                            {"G:default-lift-fail-tamsel"}, false},
                    DropRow{"on the floor: dropped_ + the object", 200, {"dropped_pin", "generic-drop"},
                            {"L:dropped_pin"}, false},
                    DropRow{"on the floor: the generic drop", 200, {"generic-drop"}, {"L:generic-drop"}, false},
                    DropRow{"on the floor without drop scripts: nothing", 200, {}, {}, true}));

TEST_F(UiLift, NoLiftedObjectDropsNothingAndIsNoAnswer) {
  world("<lift-snap>60</lift-snap>");
  const Location& location = *g_location;
  for (int32_t lifted : {NO_OBJECT, static_cast<int32_t>(location.objectCount()), -1}) {
    SCOPED_TRACE(lifted);
    ui().m_mode = UI_MODE_LIFT_DRAG;
    ui().m_liftedObject = lifted;
    ui().dropLiftedObject();
    EXPECT_FALSE(scriptSeesLifted("pin"));
    EXPECT_FALSE(ui().isLiftedObject(lifted));
    for (uint32_t i = 0; i < location.objectCount(); ++i) {
      EXPECT_FLOAT_EQ(g_location->giveObject(static_cast<int>(i))->m_positionOffset.x, 0.0f);
    }
  }
  // A zone drop lets the object go.
  ui().enable();
  lift();
  g_game->releaseLiftedObject();
  EXPECT_EQ(ui().m_liftedObject, NO_OBJECT);
  EXPECT_FALSE(scriptSeesLifted("pin"));
}

TEST_F(UiLift, LiftDropFromAScriptMovesTheLiftedObjectAndNothingWithoutOne) {
  world("<lift-snap>60</lift-snap>",
        ".script \"drop\"\n.scene\n    call lift_drop\n    end\n");
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("drop"), false));
  frames(2, 34);
  for (uint32_t i = 0; i < g_location->objectCount(); ++i)
    EXPECT_FLOAT_EQ(g_location->giveObject(static_cast<int>(i))->m_positionOffset.x, 0.0f) << "nothing lifted";
  lift();
  moveTo(905, 365);
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("drop"), false));
  frames(2, 34);
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.x, 120.0f);
  EXPECT_FLOAT_EQ(object("pin").m_positionOffset.y, 120.0f);
}

TEST_F(UiLift, OnlyTheDragModesLiftAnything) {
  world("");
  lift();
  EXPECT_TRUE(ui().isLiftedObject(slotOf("pin")));
  ui().m_mode = UI_MODE_PLAY;
  EXPECT_FALSE(ui().isLiftedObject(slotOf("pin")));
  EXPECT_FALSE(scriptSeesLifted("pin"));
}

// ---------------------------------------------------------------------------
// Drawn lifts
// ---------------------------------------------------------------------------

// The collar's picture: 40 x 30 screen pixels registered to the background at
// (700, 409), in column 2 of a track of five 48-pixel columns from x 600 (world
// 900, 72 units a column) whose zone spans y 400 to 448. Its hotspot is its
// middle, (720, 424). The background is larger than the screen both ways.
constexpr int COLLAR_WIDTH = 40, COLLAR_HEIGHT = 30;
constexpr float COLLAR_LEFT = 700.0f, COLLAR_TOP = 409.0f;
constexpr float TRACK_COLUMN = 48.0f;
constexpr int GRIP_X = 6, GRIP_Y = 4;  // the click, from the hotspot
constexpr float LIFT_STEP = 40.0f;     // "lift-snap" 60

const char* const COLLAR_OBJECTS =
    "<active-player-name>tamsel</active-player-name><background>deep</background><object>tamsel</object>"
    "<object>collar</object>";
const char* const COLLAR_TRACK =
    "<lift-zone x=\"900\" y=\"600\" size=\"72\" width=\"360\" height=\"72\"/>";

struct Drawn {
  bool found = false;
  float x = 0.0f, y = 0.0f;  // top left, screen pixels
};

// One lift as the player makes it.
struct DrawnLiftRow {
  const char* what;
  bool track;                 // the collar slides along a lift zone, else it drops on the snap grid
  float scrollX, scrollY;     // the view when the lift begins
  int moveX, moveY;           // the pointer's move after the lift
  float scrollByX, scrollByY; // the view's move during the drag
  int ghostColumns;           // on a track: the columns the drop moves the collar
};

void PrintTo(const DrawnLiftRow& row, std::ostream* out) { *out << row.what; }

class UiDrawnLift : public UiTest, public testing::WithParamInterface<DrawnLiftRow> {
 protected:
  // A picture built with the data tool into the location's graphics.
  void addPicture(const std::string& name, int width, int height, const char* colour, const std::string& offset) {
    const std::string recipe = m_data.file("work/" + name);
    writeFile(recipe + ".recipe",
              "size " + std::to_string(width) + " " + std::to_string(height) + "\nfill " + colour + "\n");
    mustRun({"image", recipe + ".recipe", recipe + ".png"});
    const std::string out = m_data.file("stage/graphics/1280x720/location/uitest/") + name;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    if (offset.empty()) mustRun({"anim", "pages", out, recipe + ".png"});
    else mustRun({"anim", "pages", "--offset", offset, out, recipe + ".png"});
  }

  void world(const DrawnLiftRow& row) {
    addPicture("deep", 1600, 1000, "204060", "");
    addPicture("animation/collar", COLLAR_WIDTH, COLLAR_HEIGHT, "C0A040", "700,409");
    addGlobals("collar_original collar_now");
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("collar", "<graphic name=\"collar\"/><auto-hotspot type=\"lift\"/><lift-drop-shadow>yes</lift-drop-shadow>");
    const std::string drop = row.track ? "lift_zone_drop" : "lift_drop";
    setLocation(std::string(COLLAR_OBJECTS) + "<lift-snap>60</lift-snap>" + (row.track ? COLLAR_TRACK : ""),
                ".script \"dropped_collar\"\n.scene\n    call " + drop + "\n    end\n");
    start();
    g_globalVars->setGVar("collar_original", 2);
    g_globalVars->setGVar("collar_now", 2);
  }

  // The view held at a scroll position on both axes.
  void holdView(float x, float y) {
    Camera& camera = g_location->m_camera;
    camera.m_x.setLock(SCROLL_LOCK_COORD, camera.m_x.centre - x);
    camera.m_y.setLock(SCROLL_LOCK_COORD, camera.m_y.centre - y);
    ASSERT_EQ(camera.scrollX(), x);
    ASSERT_EQ(camera.scrollY(), y);
  }

  // The collar's picture as the next frame draws it: the lifted one (or the
  // one standing) and its ghost.
  void drawCollar(Drawn* collar, Drawn* ghost) {
    system().clearRecord();
    frame();
    for (const DrawCall& call : system().draws()) {
      if (call.kind != DrawKind::Quad || call.target) continue;
      if (std::lround(call.positions[2] - call.positions[0]) != COLLAR_WIDTH) continue;
      if (std::lround(call.positions[5] - call.positions[1]) != COLLAR_HEIGHT) continue;
      Drawn& drawn = call.params.a == 255 ? *collar : *ghost;
      drawn = Drawn{true, call.positions[0], call.positions[1]};
    }
  }
};

TEST_P(UiDrawnLift, TheLiftedObjectStaysUnderThePointerAndItsGhostWhereTheDropPutsIt) {
  const DrawnLiftRow& row = GetParam();
  world(row);
  holdView(row.scrollX, row.scrollY);
  Drawn home, none;
  drawCollar(&home, &none);
  ASSERT_TRUE(home.found);
  EXPECT_FLOAT_EQ(home.x, COLLAR_LEFT + row.scrollX);
  EXPECT_FLOAT_EQ(home.y, COLLAR_TOP + row.scrollY);

  // Gripped a little off its middle.
  const int pressX = static_cast<int>(home.x) + COLLAR_WIDTH / 2 + GRIP_X;
  const int pressY = static_cast<int>(home.y) + COLLAR_HEIGHT / 2 + GRIP_Y;
  moveTo(pressX, pressY);
  click(pressX, pressY);
  ASSERT_EQ(ui().m_mode, UI_MODE_LIFT_DRAG);
  ASSERT_EQ(ui().m_liftedObject, slotOf("collar"));

  const int x = pressX + row.moveX, y = pressY + row.moveY;
  moveTo(x, y);
  holdView(row.scrollX + row.scrollByX, row.scrollY + row.scrollByY);
  Drawn lifted, ghost;
  drawCollar(&lifted, &ghost);
  ASSERT_TRUE(lifted.found && ghost.found);
  EXPECT_FLOAT_EQ(lifted.x, home.x + row.moveX) << "the grip stays under the pointer";
  EXPECT_FLOAT_EQ(lifted.y, home.y + row.moveY);
  if (row.track) {
    EXPECT_FLOAT_EQ(ghost.x, home.x + TRACK_COLUMN * row.ghostColumns + row.scrollByX) << "the ghost's column";
    EXPECT_FLOAT_EQ(ghost.y, home.y + row.scrollByY);
  } else {
    // The pointer's steps on the snap grid.
    const auto steps = [](int from, int to) {
      return (std::trunc(to / LIFT_STEP) - std::trunc(from / LIFT_STEP)) * LIFT_STEP;
    };
    EXPECT_FLOAT_EQ(ghost.x, home.x + steps(pressX, x)) << "the ghost's cell";
    EXPECT_FLOAT_EQ(ghost.y, home.y + steps(pressY, y));
  }

  // The drop puts the collar where its ghost stood.
  press(x, y);
  frame();
  release(x, y);
  for (int i = 0; i < 10 && ui().m_mode != UI_MODE_PLAY; ++i) frame();
  ASSERT_EQ(ui().m_mode, UI_MODE_PLAY);
  Drawn dropped;
  drawCollar(&dropped, &none);
  ASSERT_TRUE(dropped.found);
  EXPECT_FALSE(none.found) << "no ghost once dropped";
  EXPECT_FLOAT_EQ(dropped.x, ghost.x);
  EXPECT_FLOAT_EQ(dropped.y, ghost.y);
}

INSTANTIATE_TEST_SUITE_P(
    Views, UiDrawnLift,
    testing::Values(
        DrawnLiftRow{"the snap grid, unscrolled", false, 0, 0, 70, 50, 0, 0, 0},
        DrawnLiftRow{"the snap grid, scrolled in x and y", false, -200, -150, -70, 50, 0, 0, 0},
        DrawnLiftRow{"the snap grid, the view scrolling during the drag", false, -100, -50, 70, 50, -60, -40, 0},
        DrawnLiftRow{"a track, unscrolled", true, 0, 0, 96, 5, 0, 0, 2},
        DrawnLiftRow{"a track, scrolled in x", true, -200, 0, 96, 5, 0, 0, 2},
        DrawnLiftRow{"a track, scrolled in y", true, 0, -150, -96, -5, 0, 0, -2},
        DrawnLiftRow{"a track, scrolled in x and y", true, -200, -150, -48, 0, 0, 0, -1},
        DrawnLiftRow{"a track, the view scrolling during the drag", true, -100, -50, 0, 0, -48, -20, 1},
        DrawnLiftRow{"off the track: the drop leaves it", true, -200, -150, 20, 100, 0, 0, 0}));

}  // namespace
}  // namespace kz8test
