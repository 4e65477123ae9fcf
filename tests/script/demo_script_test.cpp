// The demo game's globals script: it assembles without a warning, holds the
// scripts the engine looks up by name, and names only globals that
// "globals/globals.xml" defines (an undefined one would be fatal in play).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "script_test_support.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

std::string demoFile(const std::string& relative) {
  return kz8test::readFile(sourcePath("demo/" + relative));
}

using DemoGlobalsScript = ScriptTest;

TEST_F(DemoGlobalsScript, AssemblesCleanlyWithTheScriptsTheEngineAsksFor) {
  std::string source = demoFile("globals/script.kasm");
  ASSERT_FALSE(source.empty());
  KasmResult result = kasm_assemble(source, "globals/script.kasm");
  ASSERT_TRUE(result.ok) << result.diagnostics;
  EXPECT_EQ(result.warnings, 0) << result.diagnostics;
  install(source);
  KessaScript engine("test/compiled.kessa");
  for (const char* player : {"tamsel", "zarin"}) {
    for (const std::string& name :
         {std::string("default-interact-script-missing-") + player, std::string("default-carry-fail-") + player,
          std::string("default-lift-fail-") + player, std::string("missing_combine_") + player,
          std::string(player) + "-uncaught-speech-item-missing", std::string(player) + "-idle"})
      EXPECT_TRUE(engine.hasScript(name.c_str())) << name;
  }
  for (const char* name : {"missing-location-begin-scene", "missing_lookat", "default-floor-click"})
    EXPECT_TRUE(engine.hasScript(name)) << name;
}

TEST_F(DemoGlobalsScript, NamesOnlyDefinedGlobals) {
  GlobalVars defined(demoFile("globals/globals.xml"));
  std::string source = demoFile("globals/script.kasm");
  std::set<std::string> named;
  std::regex global("\\$([A-Za-z0-9_.-]+)");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), global); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1]);
  EXPECT_FALSE(named.empty());
  for (const std::string& name : named) EXPECT_TRUE(defined.all().count(name)) << name;
}

}  // namespace
}  // namespace kz8test
