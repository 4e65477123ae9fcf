// Decoding speed of the video library: frames per second of 1280 × 720 Theora
// clips through the manager's workers and the RGB conversion, beside the clips'
// real-time rate. The application side takes each frame as soon as it is ready
// (its clock follows the frames, so none is late and every frame is decoded and
// converted).
//
// Only the decoding is timed: the manager is made and joined outside the timed
// part, and the clock starts once the workers are surely awake. A worker holds
// one clip at a time, so a second worker on one clip measures the scheduling
// alone; two clips let two workers decode side by side.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tool.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

namespace {

constexpr int FRAMES = 100;
constexpr int FPS = 25;
// Longer than a worker's idle sleep (100 ms): a worker that found nothing to do
// before the clips were made has woken by then, and frames shown earlier are not
// counted.
constexpr auto WARM_UP = std::chrono::milliseconds(150);

using Clock = std::chrono::steady_clock;

// The movie, written once into a folder of its own that goes when the program ends.
class BenchMovie {
 public:
  BenchMovie() {
    char folder[] = "/tmp/kz8-video-bench-XXXXXX";
    if (!mkdtemp(folder)) abort();
    m_folder = folder;
    m_path = m_folder + "/720p.ogv";
    std::vector<std::string> args = {"kz8-data", "movie", m_path, "--size", "1280x720", "--fps", std::to_string(FPS),
                                     "--frame", "pattern*" + std::to_string(FRAMES), "--quality", "48"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    if (tool_main(static_cast<int>(argv.size()), argv.data()) != 0) {
      std::filesystem::remove_all(m_folder);
      abort();
    }
  }
  ~BenchMovie() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_folder;
  std::string m_path;
};

const std::string& moviePath() {
  static BenchMovie movie;
  return movie.path();
}

// Takes the clip's next frame if it is ready; answers whether one was taken.
bool takeFrame(TheoraVideoClip* clip) {
  if (clip->countReadyFrames() == 0) return false;
  clip->updateToNextFrame();
  TheoraVideoFrame* frame = clip->getNextFrame();
  if (!frame) {
    clip->update(1e-4f);  // the clock landed a rounding step short
    return false;
  }
  benchmark::DoNotOptimize(frame->getBuffer()[0]);
  clip->popFrame();
  return true;
}

void BM_Decode720p(benchmark::State& state) {
  const std::string& path = moviePath();
  const int workers = static_cast<int>(state.range(0));
  const int clipCount = static_cast<int>(state.range(1));
  TheoraVideoManager manager(workers);
  int64_t frames = 0;
  for (auto _ : state) {
    std::vector<TheoraVideoClip*> clips;
    for (int i = 0; i < clipCount; i++) clips.push_back(manager.createVideoClip(path, TH_RGB));
    std::vector<int> shown(clips.size(), 0);
    const Clock::time_point made = Clock::now();
    Clock::time_point start{}, last{};
    bool timing = false;
    int64_t timed = 0;
    for (bool busy = true; busy;) {
      busy = false;
      bool took = false;
      for (size_t i = 0; i < clips.size(); i++) {
        if (shown[i] >= FRAMES) continue;
        if (takeFrame(clips[i])) {
          shown[i]++;
          took = true;
          last = Clock::now();
          if (!timing && last - made >= WARM_UP) {
            timing = true;
            start = last;  // this frame ends the untimed part
          } else if (timing) {
            timed++;
          }
        }
        if (shown[i] < FRAMES && !(clips[i]->countReadyFrames() == 0 && clips[i]->isDone())) busy = true;
      }
      if (!took && busy) usleep(100);
    }
    if (!timing || timed == 0) {
      state.SkipWithError("the clips ended within the warm-up");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(last - start).count());
    frames += timed;
    for (TheoraVideoClip* clip : clips) manager.destroyVideoClip(clip);
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["realtime_fps"] = FPS * clipCount;
}
BENCHMARK(BM_Decode720p)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 2})
    ->Args({2, 2})
    ->ArgNames({"workers", "clips"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
