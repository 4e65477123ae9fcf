// The opcodes that ask the interface and the speech menu (chosen subjects,
// selected and carried items, the lifted, hovered and secondary objects, input
// and the interface's mode), run against a host whose answers the tests set;
// and what becomes of an opcode that asks the world when there is no world.
// The world's own answers are tested in a location (world_opcodes_test.cpp).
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
    std::function<void(FakeHost&)> setup;
    bool holds;
    bool scene = false;  // run as a scene: one scene runner exists
  };
  const Case cases[] = {
      {"if_chosen_subject \"s\"", [](FakeHost& h) { h.chosen = {"s"}; }, true},
      {"if_chosen_subject \"s\"", [](FakeHost&) {}, false},
      {"if_selected_item \"i\"", [](FakeHost& h) { h.selected = {"i"}; }, true},
      {"if_selected_item \"i\"", [](FakeHost& h) { h.selected = {"j"}; }, false},
      {"if_holds_item \"i\"", [](FakeHost& h) { h.carried = {"i"}; }, true},
      {"if_holds_item \"i\"", [](FakeHost&) {}, false},
      {"if_not_holds_item \"i\"", [](FakeHost& h) { h.carried = {"i"}; }, false},
      {"if_not_holds_item \"i\"", [](FakeHost&) {}, true},
      {"if_speech_menu_exited", [](FakeHost& h) { h.exited = true; }, true},
      {"if_speech_menu_exited", [](FakeHost&) {}, false},
      {"if_no_subject_matched", [](FakeHost& h) { h.noMatch = true; }, true},
      {"if_no_subject_matched", [](FakeHost&) {}, false},
      {"if_lifted_object \"o\"", [](FakeHost& h) { h.lifted = "o"; }, true},
      {"if_lifted_object \"o\"", [](FakeHost& h) { h.lifted = "p"; h.secondary = "o"; }, false},
      {"if_input_on", [](FakeHost& h) { h.inputOn = true; }, true},
      {"if_input_on", [](FakeHost&) {}, false},
      // Idle: no scene runs and the interface is in play mode.
      {"if_idle", [](FakeHost&) {}, true},
      {"if_idle", [](FakeHost&) {}, false, true},
      {"if_idle", [](FakeHost& h) { h.mode = 18; }, false},
      {"if_object_hovered", [](FakeHost& h) { h.hovered = true; }, true},
      {"if_object_hovered", [](FakeHost&) {}, false},
      {"if_secondary_object \"o\"", [](FakeHost& h) { h.secondary = "o"; }, true},
      {"if_secondary_object \"o\"", [](FakeHost& h) { h.secondary = "p"; h.lifted = "o"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test) + (c.scene ? " in a scene" : ""));
    m_host = FakeHost();
    c.setup(m_host);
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
  m_host.mode = 1;
  ScriptContext context = m_engine->getScript("i");
  EXPECT_FALSE(m_engine->Process_logic_script(context, false));
  EXPECT_EQ(global("b"), 0);
  m_host.mode = 0;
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
