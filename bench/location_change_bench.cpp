// Every location change of the demo as a player makes it, each timed from the
// change a click asks for (the game's next location) to the new location's
// first frame finished on the GPU: the old location's release, the new one's
// loading (its description, objects, graphics, scripts and the sound cues it
// preloads), its first logic and drawing. The walks and the designed fades
// around a change are not counted. Rounds of hall -> archive -> reading table
// -> archive -> hall -> roof -> hall; the counters are each change's median
// and its range over the rounds, in milliseconds, and the median of the main
// thread's own CPU time ("_cpu").
//
// On the real platform (SDL window, OpenGL; Mesa's llvmpipe under Xvfb is
// fine) with the engine's real mode owners and the demo data of the build
// ("<build>/demo-data/", or KZ8_DEMO_DATA). Wall times: run it pinned to the
// cores a player's machine would give it (say, taskset -c 0,1) and read the
// medians.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/display_config.h"
#include "core/mode_stack.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/menu_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "support/demo_bench.h"
#include "world/location.h"

namespace {

const char* const HALL = "scene_01_gallery_interior";
const char* const ARCHIVE = "scene_02_archive";
const char* const READING_TABLE = "scene_00_map_velmo_closeup";
const char* const ROOF = "scene_03_observatory_roof";

struct Change {
  const char* counter;
  const char* to;
};
const Change ROUND[] = {
    {"hall_to_archive", ARCHIVE}, {"archive_to_table", READING_TABLE}, {"table_to_archive", ARCHIVE},
    {"archive_to_hall", HALL},    {"hall_to_roof", ROOF},               {"roof_to_hall", HALL},
};

double milliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool mainMenuShown() { return g_modeStack->topMode() == MODE_MENU && g_menuManager->isActive(); }

bool settledIn(const char* location) {
  return g_modeStack->topMode() == MODE_GAME && g_location && g_location->name() == location &&
         !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0;
}

// The engine started as the game starts it, a game standing in the hall, and
// every place visited before: no first visit's scene comes between changes.
bool startInHall(std::string* error) {
  if (!kz8bench::useDemoFolders("graphics.kz8a", true, error)) return false;
  DisplayConfig request;
  kz8_set_run_options(kz8bench::unpacedRun());
  kz8_init(&request);
  for (int i = 0; i < 1000 && !mainMenuShown(); ++i) kz8_cycle();
  newGame(HALL, 1);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  for (int i = 0; i < 5000 && !settledIn(HALL); ++i) kz8_cycle();
  if (!settledIn(HALL)) {
    *error = "the hall did not settle";
    return false;
  }
  for (const char* visited : {"gallery_intro_done", "archive_visited", "roof_visited"})
    g_globalVars->setGVar(visited, 1);
  return true;
}

// This thread's CPU time in milliseconds: what the main thread itself spent,
// without the waits for Mesa's threads and other processes' turns.
double threadMilliseconds() {
  timespec now = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Took {
  double wall = -1.0;  // negative: the change did not arrive
  double cpu = 0.0;
};

// The change to location until its first frame is finished. Not inlined, so
// that a profiler's call stacks show it.
[[gnu::noinline]] Took changeTo(const char* location) {
  const double start = milliseconds();
  const double startCpu = threadMilliseconds();
  g_game->setLocation(location);
  for (int i = 0; i < 10 && !(g_location && g_location->name() == location); ++i) kz8_cycle();
  glFinish();
  Took took;
  if (g_location && g_location->name() == location) took.wall = milliseconds() - start;
  took.cpu = threadMilliseconds() - startCpu;
  return took;
}

// The new place's opening scene plays out before the next change.
void letSceneEnd() {
  for (int i = 0; i < 600 && g_sceneManager->runnerCount() != 0; ++i) kz8_cycle();
}

void BM_LocationChanges(benchmark::State& state) {
  std::string error;
  if (!startInHall(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::map<std::string, std::vector<double>> times;
  for (auto _ : state) {
    for (const Change& change : ROUND) {
      const Took took = changeTo(change.to);
      if (took.wall < 0.0) {
        const std::string where = g_location ? g_location->name() : std::string("none");
        state.SkipWithError(("the change to " + std::string(change.to) + " did not arrive (in " + where + ")").c_str());
        kz8_shutdown();
        return;
      }
      times[change.counter].push_back(took.wall);
      times[std::string(change.counter) + "_cpu"].push_back(took.cpu);
      letSceneEnd();
    }
  }
  for (auto& [name, samples] : times) {
    std::sort(samples.begin(), samples.end());
    state.counters[name + "_ms"] = samples[samples.size() / 2];
    if (name.find("_cpu") != std::string::npos) continue;
    state.counters[name + "_min"] = samples.front();
    state.counters[name + "_max"] = samples.back();
  }
  kz8_shutdown();
}
BENCHMARK(BM_LocationChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
