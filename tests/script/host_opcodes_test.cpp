// The opcodes that ask the interface and the speech menu (chosen subjects,
// selected and carried items, the hovered object, input and the interface's
// mode), run against a fake interface whose answers the tests set; and what
// becomes of an opcode that asks the world when there is no world. The world's
// own answers, and the lifted and secondary objects the interface names by
// their slots in the location, are tested in a location (world_opcodes_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script_test_support.h"

namespace kz8test {
namespace {

using HostOpcodes = ScriptTest;

// $d := 1 when the test holds, 2 when it jumps.
std::string testScript(const std::string& test) {
  return ".script \"t\"\n set $d = 0\n " + test + " else @no\n set $d = 1\n end\nno:\n set $d = 2\n end\n";
}

TEST_F(HostOpcodes, TestsHoldOrJump) {
  struct Case {
    const char* test;
    std::function<void(FakeWorldEvents&)> setup;
    bool holds;
    bool scene = false;  // run as a scene: one scene runner exists
  };
  const Case cases[] = {
      {"if_chosen_subject \"s\"", [](FakeWorldEvents& h) { h.chosen = {"s"}; }, true},
      {"if_chosen_subject \"s\"", [](FakeWorldEvents&) {}, false},
      {"if_selected_item \"i\"", [](FakeWorldEvents& h) { h.selected = {"i"}; }, true},
      {"if_selected_item \"i\"", [](FakeWorldEvents& h) { h.selected = {"j"}; }, false},
      {"if_holds_item \"i\"", [](FakeWorldEvents& h) { h.carried = {"i"}; }, true},
      {"if_holds_item \"i\"", [](FakeWorldEvents&) {}, false},
      {"if_not_holds_item \"i\"", [](FakeWorldEvents& h) { h.carried = {"i"}; }, false},
      {"if_not_holds_item \"i\"", [](FakeWorldEvents&) {}, true},
      {"if_speech_menu_exited", [](FakeWorldEvents& h) { h.exited = true; }, true},
      {"if_speech_menu_exited", [](FakeWorldEvents&) {}, false},
      {"if_no_subject_matched", [](FakeWorldEvents& h) { h.noMatch = true; }, true},
      {"if_no_subject_matched", [](FakeWorldEvents&) {}, false},
      {"if_input_on", [](FakeWorldEvents& h) { h.ui.inputOn = true; }, true},
      {"if_input_on", [](FakeWorldEvents&) {}, false},
      // Idle: no scene runs and the interface is in play mode.
      {"if_idle", [](FakeWorldEvents&) {}, true},
      {"if_idle", [](FakeWorldEvents&) {}, false, true},
      {"if_idle", [](FakeWorldEvents& h) { h.ui.mode = 18; }, false},
      {"if_object_hovered", [](FakeWorldEvents& h) { h.ui.hoveredObject = 3; }, true},
      {"if_object_hovered", [](FakeWorldEvents&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test) + (c.scene ? " in a scene" : ""));
    FakeWorldEvents host;
    c.setup(host);
    load(testScript(c.test));
    c.scene ? runAsScene("t") : runOnce("t");
    EXPECT_EQ(global("d"), c.holds ? 1 : 2);
  }
}

TEST_F(HostOpcodes, AChosenSubjectIsMarkedHandled) {
  m_host.chosen = {"s"};
  load(testScript("if_chosen_subject \"s\""));
  runOnce("t");
  EXPECT_TRUE(m_host.handled);
}

TEST_F(HostOpcodes, FinishIfUiBusyFinishesAndResumesAfterIt) {
  load(".script \"i\"\n inc $a\n finish_if_ui_busy\n inc $b\n end\n");
  m_host.ui.mode = 1;
  ScriptContext context = m_engine->getScript("i");
  EXPECT_FALSE(m_engine->Process_logic_script(context, false));
  EXPECT_EQ(global("b"), 0);
  m_host.ui.mode = 0;
  EXPECT_FALSE(m_engine->Process_logic_script(context, false));
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
}

// The world's questions are asked of the location: without one, an opcode
// that needs it ends the game with the fatal error.
TEST_F(HostOpcodes, AWorldOpcodeWithoutALocationIsFatal) {
  for (const char* instruction : {"wait_camera", "if_location \"hall\" else @x", "if_map_cell 1 2 else @x"}) {
    SCOPED_TRACE(instruction);
    load(std::string(".script \"t\"\n ") + instruction + "\nx: end\n");
    EXPECT_EXIT(runOnce("t"), ::testing::ExitedWithCode(1), rx("ERROR: script host: the location is not available"));
  }
}

}  // namespace
}  // namespace kz8test
