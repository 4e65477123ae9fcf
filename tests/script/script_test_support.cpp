#include "script_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "script/script_functions.h"

namespace kz8test {

namespace {

std::map<std::string, std::vector<uint8_t>>& files() {
  static std::map<std::string, std::vector<uint8_t>> s_files;
  return s_files;
}

char* memoryLoader(const char* path, size_t* size) {
  auto it = files().find(path);
  if (it == files().end()) return nullptr;
  const std::vector<uint8_t>& bytes = it->second;
  bool xml = strstr(path, ".xml") != nullptr;
  char* copy = static_cast<char*>(malloc(bytes.size() + 1));
  if (!bytes.empty()) memcpy(copy, bytes.data(), bytes.size());
  if (xml) copy[bytes.size()] = 0;
  if (size) *size = bytes.size();
  return copy;
}

}  // namespace

void putFile(const std::string& path, const std::vector<uint8_t>& bytes) { files()[path] = bytes; }
void putFile(const std::string& path, const std::string& text) {
  files()[path] = std::vector<uint8_t>(text.begin(), text.end());
}
void removeFile(const std::string& path) { files().erase(path); }
void clearFiles() { files().clear(); }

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

bool FakeHost::objectPosition(const char* name, float* x, float* y) {
  auto it = objects.find(name);
  if (it == objects.end()) return false;
  *x = it->second.x;
  *y = it->second.y;
  return true;
}

bool FakeHost::objectRouteTarget(const char* name, float* x, float* y) {
  auto it = objects.find(name);
  if (it == objects.end()) return false;
  *x = it->second.tx;
  *y = it->second.ty;
  return true;
}

bool FakeHost::isPointInWalkArea(float x, float y, const char* area) {
  auto it = areas.find(area);
  if (it == areas.end()) return false;
  const Rect& r = it->second;
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

bool FakeHost::isMapZoneCellTaken(int column, int row) {
  return std::find(takenCells.begin(), takenCells.end(), std::make_pair(column, row)) != takenCells.end();
}

bool FakeHost::isChosenSubject(const char* subject) {
  return std::find(chosen.begin(), chosen.end(), subject) != chosen.end();
}
bool FakeHost::isSelectedItem(const char* item) {
  return std::find(selected.begin(), selected.end(), item) != selected.end();
}
bool FakeHost::playerHolds(const char* item) { return std::find(carried.begin(), carried.end(), item) != carried.end(); }

// Like the speech history: the count of a key is also left in "result".
int FakeHost::speechCountForObject(const char* kind, const char* object) {
  std::string key = std::string(kind) + "-" + object;
  countKeysAsked.push_back(key);
  int count = counts.count(key) ? counts[key] : 0;
  g_globalVars->setGVar("result", count);
  return count;
}

int FakeHost::speechCountForKey(const char* kind, const char* a, const char* b) {
  return speechCountForObject(kind, (std::string(a) + "-" + b).c_str());
}

int FakeHost::speechCount(const char* key) {
  countKeysAsked.push_back(key);
  return counts.count(key) ? counts[key] : 0;
}

void ScriptTest::SetUp() {
  clearFiles();
  kz8_set_script_file_loader(memoryLoader);
  m_globals = std::make_unique<GlobalVars>(std::string(TEST_GLOBALS));
  g_globalVars = m_globals.get();
  kz8_set_script_host(&m_host);
}

void ScriptTest::TearDown() {
  for (int row = 0; g_scriptFunctions[row].handler; row++) kz8_set_script_effect(g_scriptFunctions[row].name, nullptr);
  m_engine.reset();
  kz8_set_script_host(nullptr);
  g_globalVars = nullptr;
  kz8_set_script_file_loader(nullptr);
  clearFiles();
}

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

int ScriptTest::runToEnd(ScriptContext& context, int limit) {
  int runs = 0;
  while (runs < limit) {
    runs++;
    if (!m_engine->Process_logic_script(context, false)) break;
  }
  return runs;
}

}  // namespace kz8test
