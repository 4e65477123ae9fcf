// The main thread's cost of one 1280 x 720 movie frame: taking the decoded
// frame from the queue, uploading it to the frame texture and drawing it over
// the screen (MoviePlayerTheora::render), finished on the GPU, beside the frame
// budget of 1/60 s. The decoding itself runs on the workers and is not timed:
// before each timed frame the clock moves one picture on and the bench waits
// for that picture. Plays the demo's "intro" (1280 x 720, 15 frames a second)
// on a real window: it needs an X display (Mesa's llvmpipe under Xvfb is fine)
// and the demo data of the build ("<build>/demo-data/", or KZ8_DEMO_DATA).
#include <AL/al.h>
#include <AL/alc.h>
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "graphics/screen_transform.h"
#include "support/demo_bench.h"
#include "system/system_sdl_gl.h"
#include "video/movie_player_theora.h"
#include "video/theora_video_clip.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;
constexpr float MOVIE_FRAME_SECONDS = 1.0f / 15.0f;

// Waits (untimed) until the clip has a picture ready or has ended.
void waitForPicture(MoviePlayerTheora* player) {
  TheoraVideoClip* clip = player->clip();
  for (int i = 0; i < 5000 && clip->countReadyFrames() == 0 && !clip->getEndOfFile(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_MovieFrame(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no X display");
  const std::string data = kz8bench::demoData();
  if (!std::filesystem::exists(data + "movie.kz8a")) return state.SkipWithError(("no demo movies in " + data).c_str());
  setenv("ALSOFT_DRIVERS", "null", 0);
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (!context) return state.SkipWithError("no OpenAL device");
  alcMakeContextCurrent(context);

  setDataFolder(data);
  g_textLanguage = "english";
  setGraphicsScale(static_cast<float>(WIDTH) / 1920.0f, static_cast<float>(HEIGHT) / 1080.0f);
  setGraphicsOffset(0.0f, 0.0f);
  {
    System_SDL_GL system;
    g_system = &system;
    DisplayConfig request;
    system.initDisplay(&request);
    MoviePlayerTheora* player = new MoviePlayerTheora();
    system.setMoviePlayer(player);
    bool loaded = player->load("intro");
    int frames = 0;
    for (auto _ : state) {
      state.PauseTiming();
      if (!loaded || !player->update(MOVIE_FRAME_SECONDS)) {
        player->unload();
        loaded = player->load("intro");
      }
      if (loaded) waitForPicture(player);
      state.ResumeTiming();
      if (!loaded) break;
      player->render(MOVIE_FRAME_SECONDS);
      glFinish();
      ++frames;
    }
    if (!loaded) state.SkipWithError("the demo's intro does not load");
    state.counters["frame_budget_ms"] = FRAME_BUDGET_MS;
    state.counters["frames"] = frames;
    g_system = nullptr;
  }  // the player goes with the platform, before its context
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
