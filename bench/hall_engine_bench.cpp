// The engine's own CPU time per frame in the demo's Gallery Hall, on the tests'
// headless System (no window, no OpenGL: what is left is the engine's work):
// the draw list's build, the location's drawing calls, one logic step, the
// whole frame cycle (menus, interface, sound, the game), and the worst of a
// run of whole frames. The engine starts on the demo data as the game does
// (its real mode owners), with a game standing in the hall. Needs the demo data of the build ("<build>/demo-data/", or the
// folder in KZ8_DEMO_DATA).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game.h"
#include "support/demo_bench.h"
#include "support/system/headless_system.h"
#include "world/location.h"

namespace {

const char* const HALL = "scene_01_gallery_interior";
constexpr uint32_t FRAME_MS = 17;
constexpr float FRAME_SECONDS = FRAME_MS / 1000.0f;
constexpr int WORST_FRAME_RUN = 600;  // ten seconds of play at 60 frames a second

kz8test::HeadlessSystem* platform() { return static_cast<kz8test::HeadlessSystem*>(g_system); }

// One frame cycle after the clock moved on; the recorded draw calls are dropped
// (the headless System keeps them for tests).
void cycle() {
  platform()->advanceTicks(FRAME_MS);
  kz8_cycle();
  platform()->clearRecord();
}

bool startHall(std::string* error) {
  kz8bench::DemoStart how;
  how.system = []() -> System* { return new kz8test::HeadlessSystem(); };
  how.frame = cycle;
  if (!kz8bench::startDemo(how, "graphics.kz8a", error)) return false;
  kz8bench::untilMainMenu(how, 300);
  // A developer start: the story's opening skipped.
  return kz8bench::playIntoLocation(how, HALL, 1, 20000, error);
}

bool ready(benchmark::State& state) {
  static std::string s_error;
  static bool s_ready = startHall(&s_error);
  if (!s_ready) state.SkipWithError(("cannot play in the hall: " + s_error).c_str());
  return s_ready;
}

// The engine's start-up and the hall, outside the other benchmarks (which
// scripts/bench.sh also counts under callgrind).
void BM_HallStart(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(g_location);
}
BENCHMARK(BM_HallStart)->Iterations(1);

// Each stage of a frame runs a fixed number of times, so that callgrind's count
// divides by it.
void BM_HallListBuildCpu(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    g_location->buildRenderList();
    benchmark::DoNotOptimize(g_location->renderList().data());
  }
  state.counters["items"] = static_cast<double>(g_location->renderList().size());
}
BENCHMARK(BM_HallListBuildCpu)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_HallDrawCallsCpu(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    g_location->render(FRAME_SECONDS);
    platform()->clearRecord();
  }
}
BENCHMARK(BM_HallDrawCallsCpu)->Unit(benchmark::kMicrosecond)->Iterations(5000);

void BM_HallLogicStepCpu(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) g_location->update(LOGIC_STEP_SECONDS);
}
BENCHMARK(BM_HallLogicStepCpu)->Unit(benchmark::kMicrosecond)->Iterations(50000);

void BM_HallFrameCpu(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) cycle();
}
BENCHMARK(BM_HallFrameCpu)->Unit(benchmark::kMicrosecond);

// The same whole frames, a fixed number of them, for callgrind's count
// (scripts/bench.sh takes the sound's update out of it: under valgrind's
// slowdown the music's decoding catches up with the real clock).
void BM_HallFrameCycleCpu(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) cycle();
}
BENCHMARK(BM_HallFrameCycleCpu)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// This thread's CPU time in microseconds: on a shared machine the wall clock
// counts other processes' turns too.
double threadMicroseconds() {
  timespec now = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Whole frames one after another, each timed in CPU time: the slowest is the
// hitch a player would see. The median is beside it for scale.
void BM_HallWorstFrame(benchmark::State& state) {
  if (!ready(state)) return;
  std::vector<double> frames;
  for (auto _ : state) {
    for (int i = 0; i < WORST_FRAME_RUN; ++i) {
      const double start = threadMicroseconds();
      cycle();
      frames.push_back(threadMicroseconds() - start);
    }
  }
  std::sort(frames.begin(), frames.end());
  state.counters["worst_cpu_us"] = frames.back();
  state.counters["median_cpu_us"] = frames[frames.size() / 2];
}
BENCHMARK(BM_HallWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
