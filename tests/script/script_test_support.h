// Helpers of the script tests: scripts assembled in process and served from
// memory through the script file loader, a small set of globals, and a script
// host whose answers the tests set, and a scene to run a script in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kasm_assembler.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "support/fake_world_events.h"
#include "support/test_support.h"
#include "world/hints.h"

namespace kz8test {


// Files the script loader serves while a test runs.
void putFile(const std::string& path, const std::vector<uint8_t>& bytes);
void putFile(const std::string& path, const std::string& text);
void removeFile(const std::string& path);
void clearFiles();

// Assembles source; a failure ends the test with the diagnostics.
KasmResult assemble(const std::string& source, bool signatureWarnings = false);
// Assembles source into path, path.funct and path.funct.xml in memory.
void install(const std::string& source, const std::string& path = "test/compiled.kessa",
             bool signatureWarnings = false);

// Globals a, b, c, d = 0, result = 0, n = 7.
const char* const TEST_GLOBALS =
    "<globals><global name=\"a\" value=\"0\"/><global name=\"b\" value=\"0\"/>"
    "<global name=\"c\" value=\"0\"/><global name=\"d\" value=\"0\"/>"
    "<global name=\"result\" value=\"0\"/><global name=\"n\" value=\"7\"/></globals>";

// Every script test: scripts from memory, the test globals, a fresh fake interface.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:

  // Installs source and makes the engine of it.
  KessaScript& load(const std::string& source, bool signatureWarnings = false);
  // Runs the named script once from its start; returns the yield result.
  bool runOnce(const char* name, bool trace = false);
  // Runs the named script for one logic step as a global scene of a scene
  // manager of its own (the engine standing in for the globals script, with a
  // speech history of its own as the game's); returns whether the scene still
  // runs.
  bool runAsScene(const char* name);
  // Runs ctx until it finishes (at most limit runs); returns the number of runs.
  int runToEnd(ScriptContext& context, int limit = 100);
  int32_t global(const char* name) { return m_globals->getGVar(name); }

  // The interface's and the speech menu's answers, set by the tests. The
  // world's answers come from the world itself: outside a location there is no
  // current object ("None"), and a script is in a scene only while a scene
  // manager steps it.
  FakeWorldEvents m_host;
  // The process's hints (g_hints), which an ending scene refreshes: none.
  Hints m_hints{"<hints></hints>"};
  std::unique_ptr<GlobalVars> m_globals;
  std::unique_ptr<KessaScript> m_engine;
};

}  // namespace kz8test
