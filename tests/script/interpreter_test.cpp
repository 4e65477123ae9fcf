// The interpreter's control flow, globals, traces, speech loops and the
// hardening of its reads, on scripts assembled in process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "script_test_support.h"

namespace kz8test {
namespace {

using Interpreter = ScriptTest;

uint8_t s_effectResult = 0;
uint8_t returnEffectResult(unsigned, int32_t*, const char**) { return s_effectResult; }

TEST_F(Interpreter, EachWayOfStoppingLeavesItsResumePoint) {
  struct Case {
    const char* stop;
    uint8_t callResult;
    bool yields1;
    int a1, b1;
    bool yields2;
    int a2, b2;
  };
  const Case cases[] = {
      {"quit", 0, true, 1, 0, false, 1, 1},               // yields, resumes after it
      {"finish", 0, false, 1, 0, false, 1, 1},            // finished, resumes after it
      {"restart", 0, true, 1, 0, true, 2, 0},             // yields, resumes at the top
      {"end", 0, false, 1, 0, false, 2, 0},               // finished, the next run starts over
      {"call auto_save", 1, true, 1, 0, false, 1, 1},     // a call that says stop yields
      {"call auto_save", 0, false, 1, 1, false, 2, 2},    // a call that says go on continues
  };
  kz8_set_script_effect("auto_save", returnEffectResult);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop + std::string(" returning ") + std::to_string(c.callResult));
    load(std::string(".script \"s\"\n inc $a\n ") + c.stop + "\n inc $b\n end\n");
    g_globalVars->setGVar("a", 0);
    g_globalVars->setGVar("b", 0);
    s_effectResult = c.callResult;
    ScriptContext context = m_engine->getScript("s");
    EXPECT_EQ(m_engine->Process_logic_script(context, false), c.yields1);
    EXPECT_EQ(global("a"), c.a1);
    EXPECT_EQ(global("b"), c.b1);
    EXPECT_EQ(m_engine->Process_logic_script(context, false), c.yields2);
    EXPECT_EQ(global("a"), c.a2);
    EXPECT_EQ(global("b"), c.b2);
  }
}

TEST_F(Interpreter, NopSkipsItsOperandAndDoesNothing) {
  // The operand is the word of quit: read as an instruction, it would yield.
  load(".script \"s\"\n inc $a\n nop 9\n inc $b\n end\n");
  EXPECT_FALSE(runOnce("s"));
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
}

TEST_F(Interpreter, TheFirstInstructionFollowsTheHeader) {
  // pc after a quit at the first instruction: H/2 + 1 + 1.
  const std::pair<const char*, int> cases[] = {{"", 2}, {".header 6", 5}, {".header \"hdr\"", 4}, {".header \"hdr1\"", 5}};
  for (const auto& [header, pcAfter] : cases) {
    SCOPED_TRACE(header);
    load(std::string(".script \"s\"\n") + header + "\n quit\n end\n");
    ScriptContext context = m_engine->getScript("s");
    EXPECT_TRUE(m_engine->Process_logic_script(context, false));
    EXPECT_EQ(context.pc, pcAfter);
  }
}

TEST_F(Interpreter, JumpsLoopUntilTheConditionFails) {
  load(R"(
.script "s"
top:
    inc $a
    if $a < 5 else @done
    goto @top
done:
    set $b = 9
    end
)");
  EXPECT_FALSE(runOnce("s"));
  EXPECT_EQ(global("a"), 5);
  EXPECT_EQ(global("b"), 9);
}

TEST_F(Interpreter, WaitGlobalRepeatsItselfUntilTheValueIsReached) {
  load(".script \"s\"\n wait_global $a 3\n inc $b\n end\n");
  ScriptContext context = m_engine->getScript("s");
  for (int run = 0; run < 3; run++) {
    EXPECT_TRUE(m_engine->Process_logic_script(context, false));
    EXPECT_EQ(global("b"), 0);
  }
  g_globalVars->setGVar("a", 3);
  EXPECT_FALSE(m_engine->Process_logic_script(context, false));
  EXPECT_EQ(global("b"), 1);
}

TEST_F(Interpreter, GlobalsAreSetCountedAndDrawn) {
  s_effectResult = 200;
  kz8_set_script_effect("auto_save", returnEffectResult);
  load(R"(
.script "s"
    set $a = 65535
    set $b = call auto_save
    inc $c
    inc $c
    dec $d
    random $n 1
    end
)");
  runOnce("s");
  EXPECT_EQ(global("a"), 65535);
  EXPECT_EQ(global("b"), 200);  // the call's result byte
  EXPECT_EQ(global("c"), 2);
  EXPECT_EQ(global("d"), -1);
  EXPECT_EQ(global("n"), 0);  // a range of one value
  EXPECT_TRUE(g_globalVars->findGVar("a").dirty);
}

TEST_F(Interpreter, RandomDrawsStayInRangeAndRandomNewAlwaysChanges) {
  kz8_rand_seed(&g_randomState, 12345);
  load(".script \"r\"\n random $a 10\n end\n.script \"rn\"\n random_new $b 2\n end\n"
       ".unsafe\n.script \"one\"\n random_new $c 1\n end\n");
  std::vector<bool> seen(10);
  for (int i = 0; i < 200; i++) {
    runOnce("r");
    ASSERT_GE(global("a"), 0);
    ASSERT_LT(global("a"), 10);
    seen[global("a")] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  for (int i = 0; i < 6; i++) {
    int before = global("b");
    runOnce("rn");
    EXPECT_EQ(global("b"), 1 - before);  // with two values, the other one
  }
  runOnce("one");  // one value can never differ: it is stored, and the run ends
  EXPECT_EQ(global("c"), 0);
}

TEST_F(Interpreter, GlobalErrorsEndTheProcess) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"set.type $a 3 9", "in OBJECT [None], SCRIPT [s]  Illegal type 3 in SC_SETGLOBALFLAG"},
      {"debug_global $missing", "GlobalVars::findGVar can't find global hash [missing]"},
      {"inc $missing", "GlobalVars::findGVar can't find global hash [missing]"},
      {"if $missing == 1 else @x\nx: end", "GlobalVars::findGVar can't find global hash [missing]"},
      {".unsafe\nrandom $a 0", "in OBJECT [None], SCRIPT [s] SC_SET_GLOBAL_RANDOM [a] with an empty range"},
      {".unsafe\nrandom_new $a 0", "in OBJECT [None], SCRIPT [s] SC_SET_GLOBAL_RANDOM_NEW [a] with an empty range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    load(std::string(".script \"s\"\n") + c.body + "\n end\n");
    EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), "ERROR: " + rx(c.message));
  }
}

// Outside a location there is no current object; a real object's name is
// shown by the world's own tests of the opcodes.
TEST_F(Interpreter, AWeirdTokenNamesTheCurrentObject) {
  for (int opcode : {1, 2, 3, 18, 31, 56, 65535}) {
    SCOPED_TRACE(opcode);
    load(".script \"s\"\n .word " + std::to_string(opcode) + "\n end\n");
    EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1),
                rx("ERROR: in OBJECT [None], SCRIPT [s] Process_logic_script() finds weird token [object: None]"));
  }
  EXPECT_EXIT(runAsScene("s"), ::testing::ExitedWithCode(1),
              rx("ERROR: in SCRIPT [s] Process_logic_script() finds weird token [object: None]"));
}

TEST_F(Interpreter, ReadsPastTheEndOfTheFileAreScriptErrors) {
  const char* const cases[] = {
      "inc $a",                  // no end: the next opcode lies past the file
      "goto 9999",               // a jump out of the file
      ".word 22, 40",            // a string longer than the file
      ".word 10, 4, 0",          // a call whose parameter list is cut off
      ".word 0, 1, 0, 0",        // a compare cut off
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    load(std::string(".unsafe\n.script \"s\"\n") + body + "\n");
    EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), rx("SCRIPT [s] script runs past end of file"));
  }
  // A string whose NUL would lie outside the words it covers is never used.
  load(".unsafe\n.script \"s\"\n .word 22, 2, 0x4141, 4\n");
  EXPECT_EXIT(runOnce("s"), ::testing::ExitedWithCode(1), rx("SCRIPT [s] string without its NUL at word 2"));
}

std::vector<std::string> s_traceLines;
void collectTrace(const char* line) { s_traceLines.push_back(line); }

TEST_F(Interpreter, TraceLinesAreFormedOnlyForTracedRuns) {
  kz8_set_script_trace_sink(collectTrace);
  load(R"(
.script "t"
    debug_number 7
    set $a = 3
    debug_global $a
    debug_text "hi"
    call ui_on
    quit
    finish
)");
  s_traceLines.clear();
  ScriptContext context = m_engine->getScript("t");
  m_engine->Process_logic_script(context, false);
  EXPECT_TRUE(s_traceLines.empty());
  context.pc = 0;
  m_engine->Process_logic_script(context, true);
  m_engine->Process_logic_script(context, true);
  const std::vector<std::string> expected = {
      "SCRIPT [t]  DEBUG 7",     "SCRIPT [t]  SET GLOBAL a, 3",
      "SCRIPT [t]  GLOBAL a == 3", "SCRIPT [t]  DEBUG - None hi",
      "SCRIPT [t]  Function ui_on with 0 params", "SCRIPT [t]  QUIT",
      "SCRIPT [t]  SC_FINISH"};
  EXPECT_EQ(s_traceLines, expected);
  kz8_set_script_trace_sink(nullptr);
}

KessaScript* s_nestingEngine = nullptr;
uint8_t runInnerScript(unsigned, int32_t*, const char** strings) {
  ScriptContext inner = s_nestingEngine->getScript(strings[0]);
  s_nestingEngine->Process_logic_script(inner, true);
  EXPECT_EQ(kz8_current_script_name(), "outer");  // restored when the inner run returns
  EXPECT_FALSE(kz8_script_traced());
  return 0;
}

TEST_F(Interpreter, ARunInsideACallLeavesTheCallersRunIntact) {
  kz8_set_script_effect("gosub_global_scene", runInnerScript);
  load(R"(
.script "outer"
    call gosub_global_scene "inner"
    set $b = 2
    set.type $c 3 3
    end
.script "inner"
    set $a = 1
    quit
    set $a = 5
    end
)");
  s_nestingEngine = m_engine.get();
  ScriptContext outer = m_engine->getScript("outer");
  // The outer script goes on in its own code, and its error names it again.
  EXPECT_EXIT(m_engine->Process_logic_script(outer, false), ::testing::ExitedWithCode(1),
              rx("ERROR: in OBJECT [None], SCRIPT [outer]  Illegal type 3"));
  load(R"(
.script "outer"
    call gosub_global_scene "inner"
    set $b = 2
    end
.script "inner"
    set $a = 1
    quit
)");
  s_nestingEngine = m_engine.get();
  EXPECT_FALSE(runOnce("outer"));
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 2);
  EXPECT_EQ(kz8_current_script_name(), "None");
}

TEST_F(Interpreter, SpeechLoopsRepeatWhileSubjectsAreLeft) {
  load(R"(
.script "menu"
    speech_loop
    inc $a
    end_loop
    inc $b
    end
)");
  // Two subjects handled in turn, then none left: the loop closes.
  m_host.subjectsLeft = 2;
  m_host.handled = true;
  EXPECT_FALSE(runOnce("menu"));
  EXPECT_EQ(global("a"), 3);
  EXPECT_EQ(global("b"), 1);
  EXPECT_EQ(m_engine->loopDepth(), 0);
  EXPECT_EQ(m_host.requireCalls, 1);
  EXPECT_EQ(m_host.levelsLowered, 0);

  // A subject left but not handled: the fallback scene runs and the script
  // yields, resuming at the top of the loop.
  m_host.subjectsLeft = 1;
  m_host.handled = false;
  ScriptContext context = m_engine->getScript("menu");
  EXPECT_TRUE(m_engine->Process_logic_script(context, false));
  EXPECT_EQ(m_host.missingRuns, 1);
  EXPECT_EQ(m_engine->loopDepth(), 1);
  EXPECT_FALSE(m_engine->Process_logic_script(context, false));  // none left now
  EXPECT_EQ(global("a"), 5);
}

TEST_F(Interpreter, ClosingAnInnerLoopLowersTheMenuLevel) {
  load(R"(
.script "nested"
    speech_loop
    speech_loop
    end_loop_if_subjects
    end_loop
    end
)");
  EXPECT_FALSE(runOnce("nested"));
  EXPECT_EQ(m_host.levelsLowered, 1);  // only the inner loop's close leaves a loop open
  EXPECT_EQ(m_engine->loopDepth(), 0);
}

TEST_F(Interpreter, LoopMisuseIsAScriptError) {
  load(".script \"e\"\n end_loop\n end\n.script \"f\"\n end_loop_if_subjects\n end\n"
       ".script \"deep\"\ntop:\n speech_loop\n goto @top\n");
  EXPECT_EXIT(runOnce("e"), ::testing::ExitedWithCode(1), rx("SCRIPT [e] END_SCRIPT_LOOP but no loop!?"));
  EXPECT_EXIT(runOnce("f"), ::testing::ExitedWithCode(1), rx("SCRIPT [f] END_SCRIPT_LOOP_IF_SUBJECTS but no loop!?"));
  EXPECT_EXIT(runOnce("deep"), ::testing::ExitedWithCode(1),
              rx("SCRIPT [deep] START_SPEECH_LOOP nested deeper than 32 loops"));
}

TEST_F(Interpreter, ALoopDepthOutsideTheLoopStackIsFatal) {
  load(".script \"s\"\n end\n");
  for (int depth : {-1, MAX_SPEECH_LOOPS + 1, 1000}) {
    SCOPED_TRACE(depth);
    EXPECT_EXIT(m_engine->setLoopDepth(depth), ::testing::ExitedWithCode(1),
                "ERROR: " + rx("speech loop depth " + std::to_string(depth) + " outside 0..32\n"));
  }
  // A full stack is a depth the loops themselves reach.
  m_engine->setLoopDepth(MAX_SPEECH_LOOPS);
  EXPECT_EQ(m_engine->loopDepth(), MAX_SPEECH_LOOPS);
  m_engine->setLoopDepth(0);
  EXPECT_EQ(m_engine->loopDepth(), 0);
}

TEST_F(Interpreter, AnEmptyContextFinishesAtOnce) {
  load(".script \"s\"\n end\n");
  ScriptContext empty = m_engine->getScript("absent");
  EXPECT_FALSE(m_engine->Process_logic_script(empty, false));
}

}  // namespace
}  // namespace kz8test
