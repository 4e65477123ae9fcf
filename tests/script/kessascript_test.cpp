// Loading a compiled script file: lookups, function binding, and the checks of
// the directory and the function list at load.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/hash.h"
#include "script/script_functions.h"
#include "script_test_support.h"

namespace kz8test {
namespace {

using ScriptFile = ScriptTest;

// A found script comes back at pc 0, under its own name and not global. A missing one is the empty
// context, which carries the name "None" and pc 0 whatever name was asked for.
TEST_F(ScriptFile, ALookupGivesAContextAtTheStartOrTheEmptyContext) {
  load(".script \"look-pim\"\n end\n.script \"other\"\n end\n");
  ScriptContext found = m_engine->getScript("look-pim");
  EXPECT_FALSE(found.isEmpty());
  EXPECT_EQ(found.pc, 0);
  EXPECT_EQ(found.name, "look-pim");
  EXPECT_FALSE(found.global);
  EXPECT_TRUE(m_engine->hasScript("other"));

  ScriptContext missing = m_engine->getScript("look-cat");
  EXPECT_TRUE(missing.isEmpty());
  EXPECT_EQ(missing.name, "None");  // not the name asked for
  EXPECT_EQ(missing.pc, 0);
  EXPECT_FALSE(m_engine->hasScript("look-cat"));
}

// The second script's .script_hash gives it the hash of "first", so the directory holds two
// entries with one hash. The run sets $a to 1, which only the first script does, and the name
// "second" no longer matches any entry.
TEST_F(ScriptFile, TheFirstOfTwoEntriesWithOneHashIsFound) {
  char hash[16];
  // 0x plus eight hex digits is ten characters; with the terminator that fits inside the 16 bytes.
  snprintf(hash, sizeof(hash), "0x%08x", kz8_hash("first"));
  load(std::string(".script \"first\"\n set $a = 1\n end\n.script \"second\"\n.script_hash ") + hash +
       "\n set $a = 2\n end\n");
  EXPECT_EQ(m_engine->scriptCount(), 2);
  runOnce("first");
  EXPECT_EQ(global("a"), 1);
  EXPECT_FALSE(m_engine->hasScript("second"));
}

TEST_F(ScriptFile, AnEmptyDirectoryFindsNothing) {
  // A source of only the .funct directive assembles to a file whose directory holds zero scripts.
  load(".funct table\n");
  EXPECT_EQ(m_engine->scriptCount(), 0);
  EXPECT_TRUE(m_engine->getScript("anything").isEmpty());
  EXPECT_FALSE(m_engine->hasScript("anything"));
}

TEST_F(ScriptFile, FunctionsBindToTheSlotsOfTheFileList) {
  // With .funct used, slot 0 holds "mystery" and the called functions follow in the order of their
  // calls: ui_on in slot 1, pause in slot 2. Every slot after the list, up to the last, is empty.
  load(".funct used\n.function \"mystery\"\n.script \"s\"\n call ui_on\n call pause 3\n end\n");
  EXPECT_EQ(m_engine->functionName(0), "");  // a name no built-in carries stays unbound
  EXPECT_EQ(m_engine->functionInSlot(0), nullptr);
  EXPECT_EQ(m_engine->functionName(1), "ui_on");
  EXPECT_EQ(m_engine->functionInSlot(1), g_scriptFunctions[kz8_script_function_row("ui_on")].handler);
  EXPECT_EQ(m_engine->functionName(2), "pause");
  EXPECT_EQ(m_engine->functionInSlot(3), nullptr);
  EXPECT_EQ(m_engine->functionInSlot(MAX_SCRIPT_FUNCTIONS - 1), nullptr);
}

TEST_F(ScriptFile, MissingFilesAreFatal) {
  // The engine exits with code 1 when the script file is missing, and likewise when only its
  // .funct list is.
  EXPECT_EXIT(KessaScript("test/none.kessa"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("can't find script file [test/none.kessa]\n"));
  install(".script \"s\"\n end\n");
  removeFile("test/compiled.kessa.funct");
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("can't find script file [test/compiled.kessa.funct]\n"));
}

TEST_F(ScriptFile, AFunctionListMustFitTheSlotsAndItsCount) {
  std::string extra;
  // MAX_SCRIPT_FUNCTIONS - NUM_BUILTIN_FUNCTIONS extra names fill the list to exactly the slot
  // count, with pause still first in slot 0.
  for (int i = 0; i < MAX_SCRIPT_FUNCTIONS - NUM_BUILTIN_FUNCTIONS; i++)
    extra += ".function \"extra" + std::to_string(i) + "\"\n";
  load(extra + ".script \"s\"\n end\n");  // exactly 151 entries load
  EXPECT_EQ(m_engine->functionName(0), "pause");

  // One more name makes 152 entries, one past the 151 slots, and the load exits.
  install(".unsafe\n" + extra + ".function \"one_too_many\"\n.script \"s\"\n end\n");
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              rx("function list [test/compiled.kessa.funct] has 152 entries; an engine has 151 slots"));

  KasmResult result = assemble(".script \"s\"\n end\n");
  // Dropping the last byte leaves the count at 136 while the entries no longer fit in the bytes.
  std::vector<uint8_t> shortList(result.funct.begin(), result.funct.end() - 1);
  putFile("test/compiled.kessa.funct", shortList);
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              rx("function list [test/compiled.kessa.funct] is shorter than its 136 entries"));
  // A single byte cannot even hold the count.
  putFile("test/compiled.kessa.funct", std::vector<uint8_t>(1, 0));
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              rx("function list [test/compiled.kessa.funct] is too short for its count"));
}

TEST_F(ScriptFile, TheDirectoryMustLieInTheFile) {
  KasmResult result = assemble(".script \"s\"\n end\n.script \"t\"\n end\n");
  install(".script \"s\"\n end\n.script \"t\"\n end\n");

  // Twelve bytes keep the start of the directory but not both of its entries, so the directory of
  // 2 runs past the end.
  std::vector<uint8_t> cut(result.kessa.begin(), result.kessa.begin() + 12);
  putFile("test/compiled.kessa", cut);
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              rx("script file [test/compiled.kessa]: the directory of 2 scripts runs past the end of the file"));

  std::vector<uint8_t> moved = result.kessa;
  // Index 2 + 8 + 4 lands in the second entry's start. 0xE8 and then 0x03 make 0x03E8 = 1000, far
  // past the 26-byte file.
  moved[2 + 8 + 4] = 0xE8;  // script 1 starts at byte 1000
  moved[2 + 8 + 5] = 0x03;
  putFile("test/compiled.kessa", moved);
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              rx("script file [test/compiled.kessa]: script 1 starts at 1000, outside the file of 26 bytes"));

  // One zero byte is too short to read the script count.
  putFile("test/compiled.kessa", std::vector<uint8_t>(1, 0));
  EXPECT_EXIT(KessaScript("test/compiled.kessa"), ::testing::ExitedWithCode(1),
              rx("script file [test/compiled.kessa] is too short for its count"));
}

}  // namespace
}  // namespace kz8test
