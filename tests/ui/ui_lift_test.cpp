// Lift-drags at 1280 x 720: a click on a lift hotspot picks the object up, the
// pointer moves it on the lift-snap grid, the next press drops it on an object,
// into the location's drop scripts or nowhere, and "lift_drop" moves it to where
// it was dropped. Also the mended cases: a location without "lift-snap", and a
// drop with no object lifted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/host_queries.h"
#include "world/location.h"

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

}  // namespace
}  // namespace kz8test
