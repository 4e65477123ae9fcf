// The SC_IF condition evaluator: every two-level encoding the assembler emits,
// the worked examples of mixed levels, checked three-level encodings, signed
// compares and malformed items.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script_test_support.h"

namespace kz8test {
namespace {

// Runs `if <condition>` and answers whether the condition held.
std::string conditionScript(const std::string& condition) {
  return ".script \"c\"\n set $result = 0\n " + condition +
         "\n set $result = 1\n end\nno:\n set $result = 2\n end\n";
}

struct TreeCase {
  const char* condition;  // over $a..$d == 1
  std::function<bool(bool, bool, bool, bool)> expected;
};

void runCases(ScriptTest* test, const std::vector<TreeCase>& cases, bool asItems) {
  for (const TreeCase& c : cases) {
    std::string instruction = asItems ? std::string("if.items else @no ") + c.condition
                                      : std::string("if ") + c.condition + " else @no";
    SCOPED_TRACE(instruction);
    test->load(conditionScript(instruction));
    for (int bits = 0; bits < 16; bits++) {
      bool a = bits & 1, b = bits & 2, cc = bits & 4, d = bits & 8;
      g_globalVars->setGVar("a", a);
      g_globalVars->setGVar("b", b);
      g_globalVars->setGVar("c", cc);
      g_globalVars->setGVar("d", d);
      test->runOnce("c");
      EXPECT_EQ(test->global("result"), c.expected(a, b, cc, d) ? 1 : 2)
          << "a=" << a << " b=" << b << " c=" << cc << " d=" << d;
    }
  }
}

using Conditions = ScriptTest;

TEST_F(Conditions, EveryTwoLevelShapeEvaluatesAsWritten) {
  const std::vector<TreeCase> cases = {
      {"$a == 1", [](bool a, bool, bool, bool) { return a; }},
      {"$a == 1 or $b == 1", [](bool a, bool b, bool, bool) { return a || b; }},
      {"$a == 1 and $b == 1", [](bool a, bool b, bool, bool) { return a && b; }},
      {"$a == 1 || $b == 1 || $c == 1", [](bool a, bool b, bool c, bool) { return a || b || c; }},
      {"$a == 1 && $b == 1 && $c == 1 && $d == 1", [](bool a, bool b, bool c, bool d) { return a && b && c && d; }},
      {"($a == 1 and $b == 1) or $c == 1", [](bool a, bool b, bool c, bool) { return (a && b) || c; }},
      {"$a == 1 or ($b == 1 and $c == 1)", [](bool a, bool b, bool c, bool) { return a || (b && c); }},
      {"$a == 1 or ($b == 1 and $c == 1) or $d == 1",
       [](bool a, bool b, bool c, bool d) { return a || (b && c) || d; }},
      {"($a == 1 and $b == 1) or ($c == 1 and $d == 1)",
       [](bool a, bool b, bool c, bool d) { return (a && b) || (c && d); }},
      {"($a == 1 and $b == 1 and $c == 1) or $d == 1",
       [](bool a, bool b, bool c, bool d) { return (a && b && c) || d; }},
      {"$a == 1 and ($b == 1 or $c == 1)", [](bool a, bool b, bool c, bool) { return a && (b || c); }},
      {"($a == 1 or $b == 1) and $c == 1", [](bool a, bool b, bool c, bool) { return (a || b) && c; }},
      {"($a == 1 or $b == 1) and ($c == 1 or $d == 1)",
       [](bool a, bool b, bool c, bool d) { return (a || b) && (c || d); }},
      {"$a == 1 and ($b == 1 or $c == 1) and $d == 1",
       [](bool a, bool b, bool c, bool d) { return a && (b || c) && d; }},
      // Groups of the same operator merge into one level.
      {"($a == 1 or $b == 1) or ($c == 1 or $d == 1)",
       [](bool a, bool b, bool c, bool d) { return a || b || c || d; }},
  };
  runCases(this, cases, false);
}

TEST_F(Conditions, MixedLevelsFollowTheWorkedExamples) {
  const std::vector<TreeCase> cases = {
      // x OR y AND z, the AND binding tighter: x decides alone.
      {"eq $a 1, or 1, eq $b 1, and 2, eq $c 1", [](bool a, bool b, bool c, bool) { return a || (b && c); }},
      // The OR binding tighter: a true x skips y and z decides.
      {"eq $a 1, or 2, eq $b 1, and 1, eq $c 1", [](bool a, bool b, bool c, bool) { return (a || b) && c; }},
      // (a AND b) OR c: a false AND skips b and resumes at c.
      {"eq $a 1, and 2, eq $b 1, or 1, eq $c 1", [](bool a, bool b, bool c, bool) { return (a && b) || c; }},
  };
  runCases(this, cases, true);
}

TEST_F(Conditions, DeeperConditionsThatTheAssemblerAcceptsEvaluateAsWritten) {
  const std::vector<TreeCase> cases = {
      {"$a == 1 or ($b == 1 and ($c == 1 or $d == 1))",
       [](bool a, bool b, bool c, bool d) { return a || (b && (c || d)); }},
      {"(($a == 1 and $b == 1) or $c == 1) and $d == 1",
       [](bool a, bool b, bool c, bool d) { return ((a && b) || c) && d; }},
  };
  runCases(this, cases, false);
}

TEST_F(Conditions, ComparesAreSigned32Bit) {
  struct Case {
    const char* condition;
    int32_t a;
    bool holds;
  };
  const Case cases[] = {
      {"$a < 0", -1, true},           {"$a > 0", -1, false},
      {"$a == 4294967295", -1, true},  // stored as its 32-bit pattern
      {"$a >= -2147483648", INT32_MIN, true}, {"$a <= $n", 7, true},
      {"$a != $n", 7, false},         {"7 > $a", 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    load(conditionScript(std::string("if ") + c.condition + " else @no"));
    g_globalVars->setGVar("a", c.a);
    runOnce("c");
    EXPECT_EQ(global("result"), c.holds ? 1 : 2);
  }
}

TEST_F(Conditions, AnItemThatIsNotACompareOrConnectiveIsIllegal) {
  // The first word is read as an item, so an immediate end is illegal too.
  load(".unsafe\n.script \"c\"\n if.items else @x end, eq 1 1\nx: end\n");
  EXPECT_EXIT(runOnce("c"), ::testing::ExitedWithCode(1), rx("SCRIPT [c] illegal 255"));
  load(".unsafe\n.script \"c\"\n if.items else @x\n .word 7, 255\nx: end\n");
  EXPECT_EXIT(runOnce("c"), ::testing::ExitedWithCode(1), rx("SCRIPT [c] illegal 7"));
  // A decided OR looks at the word after the compare it skipped.
  load(".unsafe\n.script \"c\"\n if.items else @x\n .word 0, 0, 1, 0, 0, 1, 0, 42, 1, 0, 0, 1, 0, 0, 1, 0, 9\nx: end\n");
  EXPECT_EXIT(runOnce("c"), ::testing::ExitedWithCode(1), rx("SCRIPT [c] illegal 9"));
}

}  // namespace
}  // namespace kz8test
