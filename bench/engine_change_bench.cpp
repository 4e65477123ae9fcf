// The waits a player feels on the real platform (SDL window, OpenGL; Mesa's
// llvmpipe under Xvfb is fine), with the engine's real mode owners on the
// demo data of the build ("<build>/demo-data/", or KZ8_DEMO_DATA):
//  - start-up to the main menu: kz8_init (the splash screen with its least
//    showing time, the loading, the preloads) until the first frame of the
//    main menu is drawn and finished on the GPU;
//  - a location change, hall to archive and back: from the change a door's
//    click asks for (the game's next location) to the new location's first
//    frame finished on the GPU: the old location's release, the new one's
//    loading, its first logic and drawing. The walk to the door and the
//    designed fades around it are not counted.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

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

// The engine started on the demo on a real window; a skip with the reason when
// it cannot be.
bool started(benchmark::State& state, const kz8bench::DemoStart& how) {
  std::string error;
  if (kz8bench::startDemo(how, "graphics.kz8a", &error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

void BM_StartupToMainMenu(benchmark::State& state) {
  const kz8bench::DemoStart how;
  for (auto _ : state) {
    if (!started(state, how)) break;
    kz8bench::untilMainMenu(how, 1000);
    kz8_cycle();  // the menu's first frame
    glFinish();
    const bool shown = g_modeStack->topMode() == MODE_MENU && g_menuManager->isActive();
    state.PauseTiming();
    kz8_shutdown();
    if (!shown) state.SkipWithError("the main menu did not open");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double milliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The change to location, until its first frame is finished.
bool changeTo(const char* location) {
  g_game->setLocation(location);
  for (int i = 0; i < 10 && !(g_location && g_location->name() == location); ++i) kz8_cycle();
  glFinish();
  return g_location && g_location->name() == location;
}

void BM_LocationChangeHallArchiveHall(benchmark::State& state) {
  const kz8bench::DemoStart how;
  if (!started(state, how)) return;
  kz8bench::untilMainMenu(how, 1000);
  std::string error;
  if (!kz8bench::playIntoLocation(how, HALL, 1, 5000, &error)) {
    kz8_shutdown();
    state.SkipWithError(error.c_str());
    return;
  }
  // Both visited before: neither the story's opening nor a first visit's
  // scene comes between the changes.
  g_globalVars->setGVar("gallery_intro_done", 1);
  g_globalVars->setGVar("archive_visited", 1);
  double toArchive = 0.0, toHall = 0.0;
  for (auto _ : state) {
    const double start = milliseconds();
    const bool there = changeTo(ARCHIVE);
    const double middle = milliseconds();
    const bool back = there && changeTo(HALL);
    toArchive += middle - start;
    toHall += milliseconds() - middle;
    if (!back) {
      const std::string where = g_location ? g_location->name() : std::string("none");
      state.SkipWithError(("a change did not arrive: mode " + std::to_string(g_modeStack->topMode()) + " in " + where).c_str());
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["to_archive_ms"] = toArchive / n;
  state.counters["to_hall_ms"] = toHall / n;
  kz8_shutdown();
}
BENCHMARK(BM_LocationChangeHallArchiveHall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
