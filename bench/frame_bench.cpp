// One drawn frame of the demo's Gallery Hall at 1280 x 720: the draw list's
// build alone (layers, light mask, 27 object slots with their lighting, the
// sort), then the whole frame (camera, list, layers with parallax, drop
// shadows, lit objects with their rim light, overlays) finished on the GPU.
// Runs on a real window: it needs an X display (Mesa's llvmpipe under Xvfb is
// fine) and the demo data of the build ("<build>/demo-data/", or the folder in
// KZ8_DEMO_DATA). Reports the list's items and casters, and frames per second.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/game.h"
#include "support/demo_bench.h"
#include "system/system.h"
#include "world/location.h"

namespace {

const char* const HALL = "scene_01_gallery_interior";
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// The engine started on a window, and a game standing in the hall.
bool startHall(std::string* error) {
  // The whole engine as the game starts it (the hall's scripts reach its
  // scenes and functions), windowed at the render size.
  kz8bench::DemoStart how;
  how.width = WIDTH;
  how.height = HEIGHT;
  if (!kz8bench::startDemo(how, "graphics.kz8a", error)) return false;
  // A developer start: the story's opening skipped.
  if (!kz8bench::loadLocation(HALL, 1, error)) return false;
  if (g_location->m_backgroundCount == 0) {
    *error = "the hall did not load with its pictures";
    return false;
  }
  // Everything loaded once before timing.
  g_location->render(FRAME_SECONDS);
  glFinish();
  return true;
}

bool ready(benchmark::State& state) {
  static std::string s_error;
  static bool s_ready = startHall(&s_error);
  if (!s_ready) state.SkipWithError(("cannot draw the hall: " + s_error).c_str());
  return s_ready;
}

void BM_HallRenderListBuild(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    g_location->buildRenderList();
    benchmark::DoNotOptimize(g_location->renderList().data());
  }
  state.counters["items"] = static_cast<double>(g_location->renderList().size());
  state.counters["casters"] = g_location->casterCount();
}
BENCHMARK(BM_HallRenderListBuild);

void BM_HallFrame(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    g_system->beginFrame();
    g_system->clear(Colour{0, 0, 0, 0});
    g_location->render(FRAME_SECONDS);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The GPU's share is not CPU time of this thread: frames are timed on the wall clock.
BENCHMARK(BM_HallFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
