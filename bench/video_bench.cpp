// Decoding speed of the video library: frames per second of a 1280 × 720 Theora
// clip through the manager's workers and the RGB conversion, with one and with
// two workers, beside the clip's real-time rate. The application side only takes
// each frame as soon as it is ready (its clock follows the frames, so none is
// late and every frame is decoded and converted).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tool.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

namespace {

constexpr int FRAMES = 100;
constexpr int FPS = 25;

const std::string& moviePath() {
  static std::string path;
  if (path.empty()) {
    char folder[] = "/tmp/kz8-video-bench-XXXXXX";
    if (!mkdtemp(folder)) abort();
    path = std::string(folder) + "/720p.ogv";
    std::vector<std::string> args = {"kz8-data", "movie", path, "--size", "1280x720", "--fps", std::to_string(FPS),
                                     "--frame", "pattern*" + std::to_string(FRAMES), "--quality", "48"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    if (tool_main(static_cast<int>(argv.size()), argv.data()) != 0) abort();
  }
  return path;
}

void BM_Decode720p(benchmark::State& state) {
  const std::string& path = moviePath();
  const int workers = static_cast<int>(state.range(0));
  int64_t frames = 0;
  for (auto _ : state) {
    TheoraVideoManager manager(workers);
    TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
    int shown = 0;
    while (shown < FRAMES) {
      if (clip->countReadyFrames() == 0) {
        if (clip->isDone()) break;
        usleep(200);
        continue;
      }
      clip->updateToNextFrame();
      TheoraVideoFrame* frame = clip->getNextFrame();
      if (!frame) {
        clip->update(1e-4f);
        continue;
      }
      benchmark::DoNotOptimize(frame->getBuffer()[0]);
      clip->popFrame();
      shown++;
    }
    frames += shown;
    manager.destroyVideoClip(clip);
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["realtime_fps"] = FPS;
}
BENCHMARK(BM_Decode720p)->Arg(1)->Arg(2)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
