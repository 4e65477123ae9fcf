// The opcodes that ask the world (objects, camera, inventory, interface, speech
// history, music), run against a host whose answers the tests set.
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
  };
  auto at = [](float x, float y) {
    return [x, y](FakeHost& h) { h.objects["o"] = FakeObject{x, y, x, y}; };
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
      // Strictly inside.
      {"if_within \"o\" 10 10 20 20", at(15, 15), true},
      {"if_within \"o\" 10 10 20 20", at(10, 15), false},
      {"if_within \"o\" 10 10 20 20", at(15, 20), false},
      {"if_within_poly \"o\" \"area\"", at(5, 5), true},
      {"if_within_poly \"o\" \"area\"", at(50, 5), false},
      {"if_within_poly \"o\" \"elsewhere\"", at(5, 5), false},  // an area the location lacks
      {"if_route_target_within_poly \"o\" \"area\"",
       [](FakeHost& h) { h.objects["o"] = FakeObject{50, 50, 5, 5}; }, true},
      {"if_route_target_within_poly \"o\" \"area\"",  // the object stands inside, its target is out
       [](FakeHost& h) { h.objects["o"] = FakeObject{5, 5, 50, 50}; }, false},
      {"if_location \"hall\"", [](FakeHost&) {}, true},
      {"if_location \"hal\"", [](FakeHost&) {}, false},
      {"if_speech_menu_exited", [](FakeHost& h) { h.exited = true; }, true},
      {"if_speech_menu_exited", [](FakeHost&) {}, false},
      {"if_no_subject_matched", [](FakeHost& h) { h.noMatch = true; }, true},
      {"if_no_subject_matched", [](FakeHost&) {}, false},
      {"if_lifted_object \"o\"", [](FakeHost& h) { h.lifted = "o"; }, true},
      {"if_lifted_object \"o\"", [](FakeHost& h) { h.lifted = "p"; h.secondary = "o"; }, false},
      {"if_input_on", [](FakeHost& h) { h.inputOn = true; }, true},
      {"if_input_on", [](FakeHost&) {}, false},
      {"if_idle", [](FakeHost&) {}, true},
      {"if_idle", [](FakeHost& h) { h.runners = 1; }, false},
      {"if_idle", [](FakeHost& h) { h.mode = 18; }, false},
      {"if_object_hovered", [](FakeHost& h) { h.hovered = true; }, true},
      {"if_object_hovered", [](FakeHost&) {}, false},
      {"if_music_playing", [](FakeHost&) {}, false},
      {"if_music_playing", [](FakeHost& h) { h.music = true; }, true},
      {"if_mega \"o\"", [](FakeHost&) {}, false},  // a missing object is no error here
      {"if_mega \"o\"", [](FakeHost& h) { h.objects["o"].mega = true; }, true},
      {"if_object_in_scene \"o\"", [](FakeHost& h) { h.objects["o"].inScene = true; }, true},
      {"if_object_in_scene \"o\"", [](FakeHost& h) { h.objects["o"]; }, false},
      {"if_map_cell 1 2", [](FakeHost& h) { h.takenCells = {{1, 2}}; }, true},
      {"if_map_cell 2 1", [](FakeHost& h) { h.takenCells = {{1, 2}}; }, false},
      {"if_secondary_object \"o\"", [](FakeHost& h) { h.secondary = "o"; }, true},
      {"if_secondary_object \"o\"", [](FakeHost& h) { h.secondary = "p"; h.lifted = "o"; }, false},
      {"if_mouse_in_poly \"area\"", [](FakeHost& h) { h.mouseX = h.mouseY = 3; }, true},
      {"if_mouse_in_poly \"area\"", [](FakeHost& h) { h.mouseX = 30; }, false},
      {"if_looked \"o\"", [](FakeHost& h) { h.counts["look-o"] = 2; }, true},
      {"if_looked \"o\"", [](FakeHost& h) { h.counts["action-o"] = 2; }, false},
      {"if_actioned \"o\"", [](FakeHost& h) { h.counts["action-o"] = 2; }, true},
      {"if_actioned \"o\"", [](FakeHost& h) { h.counts["look-o"] = 2; }, false},
      {"if_looked_with \"a\" \"b\"", [](FakeHost& h) { h.counts["look-a-b"] = 1; }, true},
      {"if_looked_with \"a\" \"b\"", [](FakeHost& h) { h.counts["action-a-b"] = 1; }, false},
      {"if_actioned_with \"a\" \"b\"", [](FakeHost& h) { h.counts["look-a-b"] = 1; }, false},
      {"if_actioned_with \"a\" \"b\"", [](FakeHost& h) { h.counts["action-a-b"] = 1; }, true},
      {"if_interacted \"o\"", [](FakeHost& h) { h.counts["look-o"] = 1; }, true},
      {"if_interacted \"o\"", [](FakeHost&) {}, false},
      {"if_interacted_with \"a\" \"b\"", [](FakeHost& h) { h.counts["action-a-b"] = 1; }, true},
      {"if_interacted_with \"a\" \"b\"", [](FakeHost& h) { h.counts["look-b-a"] = 1; }, false},  // the pair in order
      {"if_local \"n\" 3", [](FakeHost& h) { h.counts["hall-pim-n"] = 3; }, true},
      {"if_local \"n\" 3", [](FakeHost& h) { h.counts["hall-pim-n"] = 2; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    m_host = FakeHost();
    m_host.areas["area"] = Rect{0, 0, 10, 10};
    c.setup(m_host);
    load(testScript(c.test));
    runOnce("t");
    EXPECT_EQ(global("d"), c.holds ? 1 : 2);
  }
}

TEST_F(HostOpcodes, AChosenSubjectIsMarkedHandled) {
  m_host.chosen = {"s"};
  load(testScript("if_chosen_subject \"s\""));
  runOnce("t");
  EXPECT_TRUE(m_host.handled);
}

TEST_F(HostOpcodes, InteractedLeavesTheSumOfBothCountsInResult) {
  m_host.counts["action-o"] = 2;
  m_host.counts["look-o"] = 5;
  load(testScript("if_interacted \"o\""));
  runOnce("t");
  EXPECT_EQ(global("result"), 7);
  const std::vector<std::string> asked = {"action-o", "look-o"};
  EXPECT_EQ(m_host.countKeysAsked, asked);
}

TEST_F(HostOpcodes, LocalKeysFollowTheContext) {
  load(testScript("if_local \"n\" 0"));
  struct Case {
    bool scene, global;
    const char* key;
  };
  const Case cases[] = {
      {false, false, "hall-pim-n"},       // location - own object - name
      {true, false, "hall-look-pim-n"},   // location - scene - name
      {true, true, "glob-look-pim-n"},    // "glob" - scene - name
  };
  for (const Case& c : cases) {
    m_host.countKeysAsked.clear();
    m_host.scene = c.scene;
    m_host.sceneGlobal = c.global;
    runOnce("t");
    ASSERT_EQ(m_host.countKeysAsked.size(), 1u);
    EXPECT_EQ(m_host.countKeysAsked[0], c.key);
  }
}

TEST_F(HostOpcodes, WaitsRepeatThemselvesUntilTheirConditionHolds) {
  struct Case {
    const char* wait;
    std::function<void(FakeHost&, bool)> setWaiting;
  };
  const Case cases[] = {
      {"wait_for \"o\"", [](FakeHost& h, bool waiting) { h.objects["o"].holding = !waiting; }},
      {"wait_camera_scroll", [](FakeHost& h, bool waiting) { h.scrolling = waiting; }},
      {"wait_camera", [](FakeHost& h, bool waiting) { h.busy = waiting; }},
      {"wait_camera", [](FakeHost& h, bool waiting) { h.scrolling = waiting; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    m_host = FakeHost();
    m_host.scene = true;
    load(std::string(".script \"w\"\n inc $a\n ") + c.wait + "\n inc $b\n end\n");
    g_globalVars->setGVar("a", 0);
    g_globalVars->setGVar("b", 0);
    c.setWaiting(m_host, true);
    ScriptContext context = m_engine->getScript("w");
    EXPECT_TRUE(m_engine->Process_logic_script(context, false));
    EXPECT_TRUE(m_engine->Process_logic_script(context, false));
    EXPECT_EQ(global("a"), 1);
    EXPECT_EQ(global("b"), 0);
    c.setWaiting(m_host, false);
    EXPECT_FALSE(m_engine->Process_logic_script(context, false));
    EXPECT_EQ(global("a"), 1);
    EXPECT_EQ(global("b"), 1);
  }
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

TEST_F(HostOpcodes, MissingObjectsAndLogicScriptWaitsAreScriptErrors) {
  struct Case {
    const char* instruction;
    bool scene;
    const char* message;
  };
  const Case cases[] = {
      {"if_within \"o\" 1 2 3 4 else @x", false, "OBJECT [pim], SCRIPT [t] cant find object [o] in if_within"},
      {"if_within_poly \"o\" \"a\" else @x", true, "SCRIPT [t] cant find object [o] in if_within_poly"},
      {"if_route_target_within_poly \"o\" \"a\" else @x", true,
       "SCRIPT [t] cant find object [o] in if_route_target_within_poly"},
      {"if_object_in_scene \"o\" else @x", true, "SCRIPT [t] cant find object [o] in if_object_in_scene"},
      {"wait_for \"o\"", true, "SCRIPT [t] SCENEWAITFOR can't find object [o]\n"},
      {"wait_for \"pim\"", false, "OBJECT [pim], SCRIPT [t] Using #scene-waits-for[pim] in a logic script - scene only"},
  };
  m_host.objects["pim"];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    m_host.scene = c.scene;
    load(std::string(".script \"t\"\n ") + c.instruction + "\nx: end\n");
    EXPECT_EXIT(runOnce("t"), ::testing::ExitedWithCode(1), "ERROR: in " + rx(c.message));
  }
}

TEST_F(HostOpcodes, TheDefaultHostRunsNoWorldOpcode) {
  kz8_set_script_host(nullptr);
  load(".script \"t\"\n wait_camera\n end\n");
  EXPECT_EXIT(runOnce("t"), ::testing::ExitedWithCode(1), rx("ERROR: script host: the camera is not available"));
}

}  // namespace
}  // namespace kz8test
