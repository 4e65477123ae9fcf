/*
 * Keeps an in-memory table of path to bytes that the script loader reads during a test, assembles
 * kasm source into the three files a KessaScript loads, and stores them there. It also sets up and
 * tears down the process-wide state a ScriptTest needs. SetUp installs the memory loader and
 * globals before any load, and load must come before runOnce, runAsScene or runToEnd, which all
 * dereference m_engine. runAsScene points the game record, scene manager and speech history
 * globals at stack objects only for one update.
 */
#include "script_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "world/game_record.h"
#include "world/speech_history.h"

namespace kz8test {

namespace {

// A function-local static, so the table exists on first use and the same one is shared by putFile,
// removeFile and the loader.
std::map<std::string, std::vector<uint8_t>>& files() {
  static std::map<std::string, std::vector<uint8_t>> s_files;
  return s_files;
}

// Returns a malloc'd copy of the stored bytes, or nullptr for an unknown path. One spare byte is
// always allocated, but only paths containing ".xml" get it set to 0, so XML text ends in a NUL.
// An empty file still gets a one-byte buffer and size 0.
char* memoryLoader(const char* path, size_t* size) {
  auto it = files().find(path);
  if (it == files().end()) return nullptr;
  const std::vector<uint8_t>& bytes = it->second;
  bool xml = strstr(path, ".xml") != nullptr;
  char* copy = static_cast<char*>(malloc(bytes.size() + 1));
  if (!bytes.empty()) memcpy(copy, bytes.data(), bytes.size());
  if (xml) copy[bytes.size()] = 0;
  // size may be null when the caller does not need the length.
  if (size) *size = bytes.size();
  return copy;
}

}  // namespace

// Replaces any earlier file of the same path.
void putFile(const std::string& path, const std::vector<uint8_t>& bytes) { files()[path] = bytes; }
void putFile(const std::string& path, const std::string& text) {
  files()[path] = std::vector<uint8_t>(text.begin(), text.end());
}
void removeFile(const std::string& path) { files().erase(path); }
void clearFiles() { files().clear(); }

// EXPECT_TRUE records the failure and goes on, so the result is returned even when assembly
// failed.
KasmResult assemble(const std::string& source, bool signatureWarnings) {
  KasmOptions options;
  options.signatureWarnings = signatureWarnings;
  KasmResult result = kasm_assemble(source, "test.kasm", options);
  EXPECT_TRUE(result.ok) << result.diagnostics;
  return result;
}

void install(const std::string& source, const std::string& path, bool signatureWarnings) {
  KasmResult result = assemble(source, signatureWarnings);
  putFile(path, result.kessa);
  putFile(path + ".funct", result.funct);
  putFile(path + ".funct.xml", result.functXml);
}

// Clearing first keeps files from an earlier test from being served, and the loader has to be
// installed before load builds an engine from memory.
void ScriptTest::SetUp() {
  clearFiles();
  kz8_set_script_file_loader(memoryLoader);
  m_globals = std::make_unique<GlobalVars>(std::string(TEST_GLOBALS));
  g_globalVars = m_globals.get();
  m_host.install();
  g_hints = &m_hints;
}

void ScriptTest::TearDown() {
  // Walks g_scriptFunctions up to the row whose handler is null, clearing any effect a test set on
  // each function name so it does not carry into the next test.
  for (int row = 0; g_scriptFunctions[row].handler; row++) kz8_set_script_effect(g_scriptFunctions[row].name, nullptr);
  m_engine.reset();
  g_hints = nullptr;
  g_globalVars = nullptr;
  kz8_set_script_file_loader(nullptr);
  clearFiles();
}

// Each call replaces the previous engine and the files at the fixed path.
KessaScript& ScriptTest::load(const std::string& source, bool signatureWarnings) {
  install(source, "test/compiled.kessa", signatureWarnings);
  m_engine = std::make_unique<KessaScript>("test/compiled.kessa");
  return *m_engine;
}

bool ScriptTest::runOnce(const char* name, bool trace) {
  ScriptContext context = m_engine->getScript(name);
  EXPECT_FALSE(context.isEmpty()) << name;
  return m_engine->Process_logic_script(context, trace);
}

namespace {

// The globals script of a game that is only its record.
class SceneRecord : public GameRecord {
 public:
  // The engine becomes the record's m_globalsScript, with no other game state.
  explicit SceneRecord(KessaScript* globalsScript) { m_globalsScript = globalsScript; }
};

}  // namespace

// The record, scene manager and speech history live on this stack frame, so the global pointers
// are reset before returning to leave none pointing at them.
bool ScriptTest::runAsScene(const char* name) {
  SceneRecord record(m_engine.get());
  SceneManager scenes;
  SpeechHistory history;
  g_gameRecord = &record;
  g_sceneManager = &scenes;
  g_speechHistory = &history;
  EXPECT_TRUE(scenes.addScene(m_engine->getScript(name), true)) << name;
  scenes.update(LOGIC_STEP_SECONDS);
  g_speechHistory = nullptr;
  g_sceneManager = nullptr;
  g_gameRecord = nullptr;
  return scenes.runnerCount() > 0;
}

// The run that returns false is counted too: a script that finishes on its first call gives 1, one
// that never finishes gives limit, and a limit of 0 or less gives 0 with no run.
int ScriptTest::runToEnd(ScriptContext& context, int limit) {
  int runs = 0;
  while (runs < limit) {
    runs++;
    if (!m_engine->Process_logic_script(context, false)) break;
  }
  return runs;
}

}  // namespace kz8test
