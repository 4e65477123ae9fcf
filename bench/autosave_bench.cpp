// One autosave in the demo's Gallery Hall, so that the puzzles' autosave on
// every click can be judged: the body (the game, its globals, the hall's
// characters and objects, printed), its compression into the "TL3S" file, the
// safe write (temporary file, flush, fsync, rename), the whole autosave, and
// the main thread's pause at each of a puzzle's autosaves.
// The engine starts on a real window: it needs an X display (Mesa's llvmpipe
// under Xvfb is fine) and the demo data of the build ("<build>/demo-data/", or
// the folder in KZ8_DEMO_DATA). Times are wall-clock: the write waits on disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/safe_file.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "saves/save_file.h"
#include "saves/save_file_manager.h"
#include "support/demo_bench.h"
#include "world/location.h"

namespace {

const char* const HALL = "scene_01_gallery_interior";

// The engine started on the demo data as the game starts it, and a new game
// standing in the hall.
bool startHall(std::string* error) {
  if (!kz8bench::startDemo(kz8bench::DemoStart(), "graphics.kz8a", error)) return false;
  if (!kz8bench::loadLocation(HALL, 0, error)) return false;
  if (!g_saveFileManager) {
    *error = "no saved-game manager";
    return false;
  }
  return true;
}

bool ready(benchmark::State& state) {
  static std::string s_error;
  static bool s_ready = startHall(&s_error);
  if (!s_ready) state.SkipWithError(("cannot load the hall: " + s_error).c_str());
  return s_ready;
}

void BM_AutosaveBody(benchmark::State& state) {
  if (!ready(state)) return;
  size_t bytes = 0;
  for (auto _ : state) bytes = writeSaveGameXml(*g_game).size();
  state.counters["body_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AutosaveBody);

void BM_AutosaveCompress(benchmark::State& state) {
  if (!ready(state)) return;
  const std::string body = writeSaveGameXml(*g_game);
  size_t bytes = 0;
  for (auto _ : state) bytes = packSaveGame(body).size();
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AutosaveCompress);

void BM_AutosaveSafeWrite(benchmark::State& state) {
  if (!ready(state)) return;
  const std::vector<uint8_t> file = packSaveGame(writeSaveGameXml(*g_game));
  const std::string path = kz8bench::userFolder() + "bench.sav";
  for (auto _ : state) {
    if (!kz8_replace_file(path, file.data(), file.size())) state.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_AutosaveSafeWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Autosave(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    if (!kz8_autosave()) state.SkipWithError("the autosave failed");
  }
}
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pause each autosave makes on the main thread when they come as a quick
// player's clicks in the cuneform puzzle make them, a quarter of a second
// apart: the median and the longest of 40 (the wall time of the call; what
// is left of the writing goes on meanwhile).
void BM_AutosavePause(benchmark::State& state) {
  if (!ready(state)) return;
  std::vector<double> pauses;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!kz8_autosave()) state.SkipWithError("the autosave failed");
    pauses.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    state.ResumeTiming();
  }
  std::sort(pauses.begin(), pauses.end());
  state.counters["pause_median_ms"] = pauses[pauses.size() / 2];
  state.counters["pause_max_ms"] = pauses.back();
}
BENCHMARK(BM_AutosavePause)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
