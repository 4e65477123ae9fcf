// Fuzzing target: a compiled script file with its function list, loaded and
// every script of its directory run for a few logic steps.
//
// Input: a little-endian u16 F, then F bytes of the ".funct" list, then the
// "compiled.kessa" file (a short input leaves the rest empty). The script
// functions run without effects (each ends in its "not available" fatal error
// once its checks pass), the host answers every question from a small
// rotating pattern, and the globals are a fixed handful.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/script_host.h"
#include "script/script_words.h"

namespace {

constexpr int MAX_RUNS_PER_SCRIPT = 4;  // logic steps given to each script
constexpr int MAX_SCRIPTS_RUN = 64;     // scripts of one file that are run

const char* const GLOBALS =
    "<globals><global name=\"a\" value=\"0\"/><global name=\"b\" value=\"1\"/>"
    "<global name=\"result\" value=\"0\"/><global name=\"n\" value=\"7\"/></globals>";
const char* const FUNCTION_NAMES = "<functions><function>first</function><function>second</function></functions>";

const char* const SCRIPT_PATH = "fuzz/compiled.kessa";

const uint8_t* s_funct = nullptr;
size_t s_functSize = 0;
const uint8_t* s_kessa = nullptr;
size_t s_kessaSize = 0;
const unsigned char* s_loadedKessa = nullptr;  // the engine's own copy, valid while it lives

char* copyOf(const void* bytes, size_t size, bool terminate) {
  char* copy = static_cast<char*>(malloc(size + 1));
  if (size) memcpy(copy, bytes, size);
  if (terminate) copy[size] = 0;
  return copy;
}

char* inputLoader(const char* path, size_t* size) {
  std::string name(path);
  if (name == SCRIPT_PATH) {
    *size = s_kessaSize;
    char* copy = copyOf(s_kessa, s_kessaSize, false);
    s_loadedKessa = reinterpret_cast<const unsigned char*>(copy);
    return copy;
  }
  if (name == std::string(SCRIPT_PATH) + ".funct") {
    *size = s_functSize;
    return copyOf(s_funct, s_functSize, false);
  }
  if (name == std::string(SCRIPT_PATH) + ".funct.xml") {
    *size = strlen(FUNCTION_NAMES);
    return copyOf(FUNCTION_NAMES, *size, true);
  }
  return nullptr;
}

// Answers every question without a world: yes and no in turn, small numbers,
// and the names of the globals as the names of things.
class PatternHost : public ScriptHost {
 public:
  void reset() { m_turn = 0; }

  bool inScene() override { return flip(); }
  const char* currentObjectName() override { return "a"; }
  bool tutorialMode() override { return flip(); }
  const char* locationName() override { return "b"; }
  bool objectExists(const char*) override { return flip(); }
  bool objectIsHolding(const char*) override { return flip(); }
  bool objectIsMega(const char*) override { return flip(); }
  bool objectPosition(const char*, float* x, float* y) override { return point(x, y); }
  bool objectRouteTarget(const char*, float* x, float* y) override { return point(x, y); }
  bool isPointInWalkArea(float, float, const char*) override { return flip(); }
  bool isMapZoneCellTaken(int, int) override { return flip(); }
  bool cameraScrolling() override { return false; }
  bool cameraBusy() override { return false; }
  bool isObjectInScene(const char*) override { return flip(); }
  int sceneRunnerCount() override { return flip(); }
  const char* currentSceneName() override { return "n"; }
  bool isCurrentSceneGlobal() override { return flip(); }
  bool isChosenSubject(const char*) override { return flip(); }
  void setSubjectHandled() override {}
  bool subjectHandled() override { return flip(); }
  bool isSelectedItem(const char*) override { return flip(); }
  bool playerHolds(const char*) override { return flip(); }
  void requireSubjects() override {}
  bool hasSubjectsLeft() override { return flip(); }
  bool hasLoopSubjectsLeft() override { return flip(); }
  void runSpeechItemMissing() override {}
  void lowerSpeechMenuLevel() override {}
  bool speechMenuExited() override { return flip(); }
  bool noSubjectMatched() override { return flip(); }
  int uiMode() override { return flip(); }
  bool uiInputOn() override { return flip(); }
  bool hasHoveredObject() override { return flip(); }
  bool isLiftedObjectNamed(const char*) override { return flip(); }
  bool isSecondaryObjectNamed(const char*) override { return flip(); }
  void mouseWorldPosition(float* x, float* y) override { point(x, y); }
  int speechCountForObject(const char*, const char*) override { return flip(); }
  int speechCountForKey(const char*, const char*, const char*) override { return flip(); }
  int speechCount(const char*) override { return flip(); }
  bool isMusicPlaying() override { return flip(); }

 private:
  bool flip() { return (++m_turn % 3) == 0; }
  // A position, or now and then no such object.
  bool point(float* x, float* y) {
    ++m_turn;
    *x = static_cast<float>(m_turn % 640);
    *y = static_cast<float>(m_turn % 480);
    return m_turn % 5 != 0;
  }
  unsigned m_turn = 0;
};

PatternHost s_host;

void runScripts(KessaScript& engine) {
  // The directory holds hashes, not names: each script is run from its entry's
  // offset into the engine's own copy of the file, as getScript would find it.
  const unsigned char* file = s_loadedKessa;
  int count = engine.scriptCount() < MAX_SCRIPTS_RUN ? engine.scriptCount() : MAX_SCRIPTS_RUN;
  for (int i = 0; i < count; i++) {
    ScriptContext context;
    context.data = file + kz8_script_u32(file + SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i + 4);
    context.name = "fuzz";
    for (int run = 0; run < MAX_RUNS_PER_SCRIPT; run++)
      if (!engine.Process_logic_script(context, false)) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  kz8_set_script_file_loader(inputLoader);
  kz8_set_script_host(&s_host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t functSize = size >= 2 ? static_cast<size_t>(data[0] | data[1] << 8) : 0;
  size_t rest = size >= 2 ? size - 2 : 0;
  if (functSize > rest) functSize = rest;
  s_funct = data + 2;
  s_functSize = functSize;
  s_kessa = data + 2 + functSize;
  s_kessaSize = rest - functSize;
  s_host.reset();
  return kz8fuzz::run([] {
    GlobalVars globals{std::string(GLOBALS)};
    g_globalVars = &globals;
    std::unique_ptr<KessaScript> engine;
    try {
      engine = std::make_unique<KessaScript>(SCRIPT_PATH);
      runScripts(*engine);
    } catch (...) {
      g_globalVars = nullptr;
      throw;
    }
    g_globalVars = nullptr;
  });
}
