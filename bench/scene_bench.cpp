// The scene runners' logic step: many runners at once, a third of them running
// script every step, a third in timed waits that run out now and then, a third
// waiting for an object's hold (given again each time they run). The scripts are
// assembled by the data tool's assembler and served from memory; the location
// holds 64 plain objects and is stepped as the game steps it. Reports runner
// steps per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/game.h"
#include "kasm_assembler.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/speech_history.h"

namespace {

constexpr int OBJECTS = 64;
const char* const SCRIPT_PATH = "bench/compiled.kessa";

const char* const SOURCE = R"(
.funct table
.script "ticker"
.scene
top:
    inc $ticks
    if $ticks > 1000 else @on
    set $ticks = 0
on:
    quit
    goto @top
.script "sleeper"
.scene
top:
    inc $naps
    call scene_time_wait 100
    goto @top
)";

std::map<std::string, std::vector<uint8_t>> s_files;

char* benchLoader(const char* path, size_t* size) {
  auto it = s_files.find(path);
  if (it == s_files.end()) return nullptr;
  char* copy = static_cast<char*>(malloc(it->second.size() + 1));
  memcpy(copy, it->second.data(), it->second.size());
  copy[it->second.size()] = 0;
  if (size) *size = it->second.size();
  return copy;
}

// One waiter per object: it gives its object a hold and waits for it.
std::string waiterScripts() {
  std::string kasm;
  for (int i = 0; i < OBJECTS; ++i) {
    kasm += ".script \"waiter" + std::to_string(i) + "\"\n.scene\ntop:\n    inc $waits\n";
    kasm += "    call scene_waits_for \"obj" + std::to_string(i) + "\"\n    goto @top\n";
  }
  return kasm;
}

void BM_SceneRunnersStep(benchmark::State& state) {
  const int runners = static_cast<int>(state.range(0));
  KasmResult result = kasm_assemble(std::string(SOURCE) + waiterScripts(), "bench.kasm");
  if (!result.ok) {
    state.SkipWithError(result.diagnostics.c_str());
    return;
  }
  s_files[SCRIPT_PATH] = result.kessa;
  s_files[std::string(SCRIPT_PATH) + ".funct"] = result.funct;
  kz8_set_script_file_loader(benchLoader);
  GlobalVars globals(std::string("<globals><g name=\"ticks\" value=\"0\"/><g name=\"naps\" value=\"0\"/>"
                                 "<g name=\"waits\" value=\"0\"/></globals>"));
  g_globalVars = &globals;
  // A started scene counts itself in the game's speech history.
  SpeechHistory history;
  g_speechHistory = &history;
  g_sceneManager = new SceneManager();
  kz8_install_scene_functions();

  g_location = new Location();
  g_location->m_scriptEngine = new KessaScript(SCRIPT_PATH);
  for (int i = 0; i < OBJECTS; ++i) {
    Mega& object = g_location->slot(i);
    object.reset();
    object.setName(("obj" + std::to_string(i)).c_str(), "bench");
    object.m_live = true;
  }
  g_location->m_objectCount = OBJECTS;

  ScriptEngine& engine = *g_location->m_scriptEngine;
  for (int i = 0; i < runners; ++i) {
    std::string name = i % 3 == 0 ? "ticker" : i % 3 == 1 ? "sleeper" : "waiter" + std::to_string(i % OBJECTS);
    g_sceneManager->addScene(engine.getScript(name.c_str()), false);
  }

  for (auto _ : state) g_location->update(LOGIC_STEP_SECONDS);

  if (g_sceneManager->runnerCount() != runners || (runners >= 3 && globals.getGVar("waits") == 0))
    state.SkipWithError("the runners did not run as written");
  state.counters["runner_steps"] =
      benchmark::Counter(static_cast<double>(runners) * state.iterations(), benchmark::Counter::kIsRate);

  delete g_location;
  g_location = nullptr;
  delete g_sceneManager;
  g_sceneManager = nullptr;
  g_speechHistory = nullptr;
  g_globalVars = nullptr;
  kz8_set_script_file_loader(nullptr);
}
BENCHMARK(BM_SceneRunnersStep)->Arg(8)->Arg(64)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
