// Script-function calls: parameter types, counts, the argument arrays, unbound
// slots and the error prefix of each calling context.
#include <gtest/gtest.h>

#include <string>

#include "core/hash.h"
#include "script/script_functions.h"
#include "script_test_support.h"

namespace kz8test {
namespace {

using Calls = ScriptTest;

struct Recorded {
  int calls = 0;
  unsigned argc = 0;
  int32_t ints[CALL_ARG_SLOTS];
  std::string strings[CALL_ARG_SLOTS];
};
// A plain global because the effect is a free function with no context pointer. Each test resets
// it after load and before running, so only the run under test is counted.
Recorded s_recorded;

// Copies all CALL_ARG_SLOTS slots, not just the first argc, so a value left over from an earlier
// call would show up. Every strings[i] is turned into a std::string, so the engine must hand a
// valid pointer in every slot, even past argc.
uint8_t record(unsigned argc, int32_t* ints, const char** strings) {
  s_recorded.calls++;
  s_recorded.argc = argc;
  for (int i = 0; i < CALL_ARG_SLOTS; i++) {
    s_recorded.ints[i] = ints[i];
    s_recorded.strings[i] = strings[i];
  }
  return 0;
}

// One parameter of each kind: an integer literal, the global $n, a plain string, a k-string and a
// negative literal. Both string kinds pass kz8_hash of their text as the int and the text itself
// as the string; the global passes its value (7 here) and no string. The slot past the fifth stays
// 0 and "".
TEST_F(Calls, EachParameterTypeReachesTheHandler) {
  kz8_set_script_effect("post_tutorial_ui_mode_pop", record);
  load(".script \"s\"\n call post_tutorial_ui_mode_pop 42 $n \"obj\" k\"key_1\" -5\n end\n");
  s_recorded = Recorded();
  runOnce("s");
  ASSERT_EQ(s_recorded.calls, 1);
  EXPECT_EQ(s_recorded.argc, 5u);
  // For example, "obj" and k"key_1" land in slots 2 and 3 as kz8_hash("obj") and
  // kz8_hash("key_1"), and slot 1 holds the value of $n.
  const int32_t ints[] = {42, 7, static_cast<int32_t>(kz8_hash("obj")), static_cast<int32_t>(kz8_hash("key_1")), -5, 0};
  const char* const strings[] = {"", "", "obj", "key_1", "", ""};  // a global passes its value, no string
  for (int i = 0; i < CALL_ARG_SLOTS; i++) {
    EXPECT_EQ(s_recorded.ints[i], ints[i]) << i;
    EXPECT_EQ(s_recorded.strings[i], strings[i]) << i;
  }
}

// The first call fills three slots and the second passes none. The record keeps only the second,
// so all-zero slots show that the engine clears the argument arrays between calls instead of
// leaving "x", "y" and 3 behind.
TEST_F(Calls, ArgumentsOfOneCallDoNotReachTheNext) {
  kz8_set_script_effect("post_tutorial_ui_mode_pop", record);
  load(".script \"s\"\n call post_tutorial_ui_mode_pop \"x\" \"y\" 3\n call post_tutorial_ui_mode_pop\n end\n");
  s_recorded = Recorded();
  runOnce("s");
  // Two calls prove the second one really ran, so the zeros come from it and not from a call that
  // never happened.
  EXPECT_EQ(s_recorded.calls, 2);
  EXPECT_EQ(s_recorded.argc, 0u);
  for (int i = 0; i < CALL_ARG_SLOTS; i++) {
    EXPECT_EQ(s_recorded.ints[i], 0) << i;
    EXPECT_EQ(s_recorded.strings[i], "") << i;
  }
}

// Five parameters run without a fatal exit. The six-parameter call is loaded under .unsafe so that
// it reaches the engine, whose fatal error is matched here.
TEST_F(Calls, FiveParametersAreTheMost) {
  load(".script \"s\"\n call ui_on 1 2 3 4 5\n end\n");
  EXPECT_FALSE(runOnce("s"));
  load(".unsafe\n.script \"s\"\n call ui_on 1 2 3 4 5 6\n end\n");
  // Through the fatal error itself: no script prefix.
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), "ERROR: " + rx("function [ui_on] has too many params!\n"));
}

// The type byte 7 is not a parameter type the engine knows, and the fatal message names the
// function by the name of its slot.
TEST_F(Calls, AnUnknownParameterTypeIsFatal) {
  // SC_CALL, slot 4 (ui_on), type 7.
  load(".script \"s\"\n .word 10, 4, 7, 0, 255, 0\n end\n");
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("Illegal parameter type 7 in script function ui_on\n"));
}

// A .function name that no built-in carries takes the first slot past the built-ins,
// NUM_BUILTIN_FUNCTIONS, and that slot holds no function. The name in the error comes from
// test/compiled.kessa.funct.xml when the error is raised, so replacing that file after load
// changes the message.
TEST_F(Calls, AnUnboundSlotIsReportedByItsName) {
  const std::string source = ".function \"mystery\"\n.script \"s\"\n call mystery\n end\n";
  load(source);  // a name no built-in carries loads without complaint
  EXPECT_EQ(m_engine->functionInSlot(NUM_BUILTIN_FUNCTIONS), nullptr);
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), "ERROR: " + rx("Function [mystery] not found in engine\n"));

  // Without its element in the names file: by number.
  putFile("test/compiled.kessa.funct.xml", "<?xml version=\"1.0\"?>\n<functions><!-- two -->"
                                           "<function>pause</function><function>scene_wait</function></functions>");
  // The names file now has only two elements, so slot 136, the first past the built-ins checked
  // above, has no name and is reported by its number.
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), "ERROR: " + rx("Function 136 not found in engine\n"));

  // With the names file gone, looking up the name is itself fatal.
  removeFile("test/compiled.kessa.funct.xml");
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("Failed to read [test/compiled.kessa.funct.xml]\n"));

  // A text node among the function elements trips the engine's node-type assertion, so the
  // expected output is the assertion text, without the ERROR prefix.
  putFile("test/compiled.kessa.funct.xml", "<functions>text<function>pause</function></functions>");
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), rx("node->Type() == KZ8::XMLNode::TINYXML_ELEMENT"));
}

// Slots past the end of the engine's table are reported like an empty slot, and the parameters
// make no difference.
TEST_F(Calls, ASlotBeyondTheEngineIsUnbound) {
  load(".unsafe\n.script \"s\"\n call #151\n end\n.script \"t\"\n call #65535 1\n end\n");
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), "ERROR: " + rx("Function 151 not found in engine\n"));
  EXPECT_EXIT(runOnce("t"), ::testing::ExitedWithCode(1), "ERROR: " + rx("Function 65535 not found in engine\n"));
}

// The true flag lets the wrong count through the assembler with only a warning. A scene error
// names just the script, while a logic run outside a location names OBJECT [None] and then the
// script.
TEST_F(Calls, ScriptErrorsNameTheSceneOrTheObjectAndScript) {
  load(".script \"s\"\n call pause 1 2 3\n end\n", true);
  EXPECT_EXIT(runAsScene("s"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("in SCRIPT [s] #pause wrong param count, needs 1 or 2\n"));
  // Outside a location the logic script has no object of its own.
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("in OBJECT [None], SCRIPT [s] #pause wrong param count, needs 1 or 2\n"));
}

// auto_save has no effect installed in this fixture, so the call gets past its checks and then
// reports that it is unavailable. The regex matches only part of the line.
TEST_F(Calls, AFunctionWithoutAnEffectSaysSo) {
  load(".script \"s\"\n call auto_save\n end\n");
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), rx("SCRIPT [s] #auto_save is not available in this build"));
}

}  // namespace
}  // namespace kz8test
