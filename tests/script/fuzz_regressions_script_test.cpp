// Damaged script files that once hung or broke the interpreter: each must end
// in the script error, while real scripts of the same shape still run.
#include <gtest/gtest.h>

#include "core/log.h"
#include "script_test_support.h"

namespace kz8test {
namespace {

using ScriptFuzzRegressions = ScriptTest;

// A loop that never waits held the game for ever; now the run ends with the
// script error naming the object and the script.
TEST_F(ScriptFuzzRegressions, ALoopThatNeverYieldsIsFatal) {
  load(".script \"spin\"\n.logic\ntop:\n    goto @top\n");
  EXPECT_EXIT(runOnce("spin"), ::testing::ExitedWithCode(1),
              rx("in OBJECT [None], SCRIPT [spin] runs 1000000 instructions without yielding"));
}

// The budget is per run: a busy loop that yields before it runs out goes on
// for as many steps as it likes, and one that does not is stopped.
TEST_F(ScriptFuzzRegressions, TheInstructionBudgetCountsOneRun) {
  const char* busy =
      ".script \"busy\"\n.logic\ntop:\n    inc $a\n    if $a < %d else @rest\n    goto @top\n"
      "rest:\n    set $a = 0\n    inc $b\n    quit\n    goto @top\n";
  load(kz8_format(busy, 200000));  // 600,000 instructions a run
  ScriptContext context = m_engine->getScript("busy");
  for (int run = 0; run < 3; run++) EXPECT_TRUE(m_engine->Process_logic_script(context, false));
  EXPECT_EQ(global("b"), 3);

  load(kz8_format(busy, 400000));  // 1,200,000
  EXPECT_EXIT(runOnce("busy"), ::testing::ExitedWithCode(1), rx("SCRIPT [busy] runs 1000000 instructions"));
}

}  // namespace
}  // namespace kz8test
