// Fuzzing target: a compiled script file with its function list, loaded and
// every script of its directory run for a few logic steps.
//
// Input: a little-endian u16 F, then F bytes of the ".funct" list, then the
// "compiled.kessa" file (a short input leaves the rest empty). Every other
// script runs as a scene of the location, the rest as logic scripts. The
// script functions run without effects (each ends in its "not available"
// fatal error once its checks pass); the world's questions are answered by a
// small location (the objects "a" and "b", the walk area "n", an empty map
// zone), the interface's and speech menu's by a host from a small rotating
// pattern; the globals are a fixed handful, fresh for each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_words.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/speech_history.h"
#include "world/world_events.h"
#include "world_support.h"

namespace {

constexpr int MAX_RUNS_PER_SCRIPT = 4;  // logic steps given to each script
constexpr int MAX_SCRIPTS_RUN = 64;     // scripts of one file that are run

const char* const GLOBALS =
    "<globals><global name=\"a\" value=\"0\"/><global name=\"b\" value=\"1\"/>"
    "<global name=\"result\" value=\"0\"/><global name=\"n\" value=\"7\"/></globals>";
const char* const FUNCTION_NAMES = "<functions><function>first</function><function>second</function></functions>";

const char* const SCRIPT_PATH = "fuzz/compiled.kessa";

// The location the scripts ask about: the globals' names are the names of things.
const char LOCATION[] =
    "<location><object>a</object><object>b</object><poly-walk-area name=\"n\"/>"
    "<map-zone x=\"0\" y=\"0\" size=\"40\" width=\"4\" height=\"4\"/></location>";
const char OBJECT[] = "<object-definition/>";
const char AREA[] =
    "<polygon><node x=\"0\" y=\"0\"/><node x=\"320\" y=\"0\"/><node x=\"320\" y=\"240\"/>"
    "<node x=\"0\" y=\"240\"/></polygon>";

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

// Answers the interface's and speech menu's questions: yes and no in turn,
// slots and positions; the events do nothing.
class PatternEvents : public WorldEvents {
 public:
  void reset() { m_turn = 0; }

  void inputOff() override {}
  void clearCameraDragPoint() override {}
  void speakerStarted(const char*) override {}
  void sceneEnded() override {}
  void autosaveRequested() override {}
  void cancelInventoryReopen() override {}
  void releaseLiftedObject() override {}
  void dropLiftedObject() override {}
  void addTutorialLine(const char*) override {}
  void playerChanged() override {}
  void drawPuzzles() override {}
  void drawInterface() override {}
  void drawSpeechLine(GameObject*, float, float) override {}
  void carriedItemGiven(const char*, const char*, int32_t) override {}
  void carriedItemTaken(const char*, const char*) override {}
  void clearSpeechMenus() override {}

  InterfaceState interfaceState() override {
    InterfaceState state;
    state.exists = true;
    state.mode = flip();
    state.inputOn = flip();
    state.hoveredObject = slot();
    state.clickedObject = slot();
    state.secondaryObject = slot();
    state.liftedObject = slot();
    state.liftDragging = flip();
    ++m_turn;
    state.pointerWorldX = static_cast<float>(m_turn % 640);
    state.pointerWorldY = static_cast<float>(m_turn % 480);
    state.reopenInventory = flip();
    return state;
  }
  bool speechWaitsForClick() override { return flip(); }
  bool liftDrag(int, LiftDrag*) override { return false; }
  int32_t liftedObject(LiftDrag*) override { return slot(); }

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

 private:
  bool flip() { return (++m_turn % 3) == 0; }
  // The location's objects (a, b and the player) in turn, and none.
  int32_t slot() { return flip() ? NO_OBJECT : static_cast<int32_t>(m_turn % 4); }
  unsigned m_turn = 0;
};

PatternEvents s_host;

// For one input: its globals, its engine as the location's, and a scene
// manager of its own (a fatal error may leave one in the middle of a step);
// what the world had is put back when the input is done, or rejected, so every
// input meets the same world.
class InputWorld {
 public:
  explicit InputWorld(KessaScript* engine) : m_globals(std::string(GLOBALS)) {
    g_globalVars = &m_globals;
    g_location->m_scriptEngine = engine;
    g_sceneManager = &m_scenes;
  }
  ~InputWorld() {
    g_speechHistory->discardPending();  // the counts of the scenes started
    g_sceneManager = nullptr;
    g_location->m_scriptEngine = m_locationEngine;
    g_globalVars = m_gameGlobals;
  }
  InputWorld(const InputWorld&) = delete;
  InputWorld& operator=(const InputWorld&) = delete;

  SceneManager& scenes() { return m_scenes; }

 private:
  GlobalVars* m_gameGlobals = g_globalVars;
  KessaScript* m_locationEngine = g_location->m_scriptEngine;
  GlobalVars m_globals;
  SceneManager m_scenes;
};

void runScripts(KessaScript& engine, SceneManager& scenes) {
  // The directory holds hashes, not names: each script is run from its entry's
  // offset into the engine's own copy of the file, as getScript would find it.
  const unsigned char* file = s_loadedKessa;
  int count = engine.scriptCount() < MAX_SCRIPTS_RUN ? engine.scriptCount() : MAX_SCRIPTS_RUN;
  for (int i = 0; i < count; i++) {
    ScriptContext context;
    context.data = file + kz8_script_u32(file + SCRIPT_DIRECTORY_START + SCRIPT_DIRECTORY_ENTRY * i + 4);
    context.name = "fuzz";
    if (i % 2) {
      scenes.addScene(context, false);
      for (int run = 0; run < MAX_RUNS_PER_SCRIPT && scenes.runnerCount() > 0; run++) scenes.update(LOGIC_STEP_SECONDS);
      scenes.cancelAll();
      continue;
    }
    for (int run = 0; run < MAX_RUNS_PER_SCRIPT; run++)
      if (!engine.Process_logic_script(context, false)) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initWorld();
  auto text = [](const char* path, const char* body) {
    return kz8fuzz::Resource{path, reinterpret_cast<const uint8_t*>(body), strlen(body)};
  };
  kz8fuzz::startWorld({text("locations/fuzz/fuzz.xml", LOCATION), text("locations/fuzz/a.xml", OBJECT),
                       text("locations/fuzz/b.xml", OBJECT), text("locations/fuzz/n.xml", AREA)});
  kz8fuzz::enterFuzzLocation();
  // Each input has a scene manager of its own.
  delete g_sceneManager;
  g_sceneManager = nullptr;
  kz8_set_script_file_loader(inputLoader);
  g_worldEvents = &s_host;  // over the game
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
  // Every other input runs in the tutorial, where some checks are skipped.
  if (g_gameRecord) g_gameRecord->m_tutorialMode = (size % 2) != 0;
  return kz8fuzz::run([] {
    std::unique_ptr<KessaScript> engine = std::make_unique<KessaScript>(SCRIPT_PATH);
    InputWorld world(engine.get());
    runScripts(*engine, world.scenes());
  });
}
