// The start of a cross-fade to a five-minute track: MusicPlayer_OpenAL::play
// of a track of about 5 MB of Ogg Vorbis while another track plays, the call a
// frame that changes the music makes on the main thread (it opens the track
// and decodes the first four buffers). It has to fit in a frame at 60 frames a
// second, 16.7 ms; the benchmark reports the share of that frame it takes.
// Sound goes to OpenAL Soft's null output (ALSOFT_DRIVERS=null, as
// scripts/bench.sh runs it). The track is made once, from ten seconds of
// synthesized music repeated.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "audio/audio_driver_openal.h"
#include "audio/music_player_openal.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "synth.h"
#include "tool.h"
#include "tool_io.h"

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr int TRACK_SECONDS = 300;
const char* const LONG_TRACK = "audio/music/five_minutes.ogg";
const char* const SHORT_TRACK = "audio/music/ten_seconds.ogg";

// A music archive in a temporary folder, removed at exit.
struct MusicData {
  std::string folder;
  size_t longBytes = 0;
  std::string error;

  MusicData() {
    char name[] = "/tmp/kz8-music-bench-XXXXXX";
    if (!mkdtemp(name)) {
      error = "no temporary folder";
      return;
    }
    folder = std::string(name) + "/";
    SynthSound tenSeconds;
    const char* description =
        "format rate=44100 channels=2 length=10\n"
        "tone at=0 dur=10 notes=D3+F#3+A3 wave=triangle amp=0.2 attack=1 release=0\n"
        "tone at=0 dur=10 freq=D2 amp=0.2\n"
        "tone at=0 dur=0.25 notes=D4,F#4,A4,D5 every=0.25 count=40 partials=1,0.4,0.2 amp=0.2 decay=0.3 sustain=0\n"
        "noise at=0 dur=10 amp=0.05 lowpass=6000\n";
    if (!synth_render(description, &tenSeconds, &error)) return;
    SynthSound fiveMinutes = tenSeconds;
    fiveMinutes.samples.clear();
    for (int i = 0; i < TRACK_SECONDS / 10; ++i)
      fiveMinutes.samples.insert(fiveMinutes.samples.end(), tenSeconds.samples.begin(), tenSeconds.samples.end());
    Bytes longOgg, shortOgg;
    if (!ogg_encode(fiveMinutes, 0.7f, 1, &longOgg, &error) || !ogg_encode(tenSeconds, 0.5f, 2, &shortOgg, &error))
      return;
    longBytes = longOgg.size();
    const std::string stage = folder + "stage/";
    std::filesystem::create_directories(stage + "audio/music");
    if (!tool_write_file(stage + LONG_TRACK, longOgg) || !tool_write_file(stage + SHORT_TRACK, shortOgg)) {
      error = "cannot write the tracks";
      return;
    }
    std::string archive = folder + "music.kz8a";
    const char* argv[] = {"kz8-data", "pack", "--store", archive.c_str(), stage.c_str()};
    if (tool_main(5, const_cast<char**>(argv)) != 0) error = "cannot pack the music archive";
  }
  ~MusicData() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

const MusicData& musicData() {
  static MusicData s_data;
  return s_data;
}

void BM_CrossFadeToAFiveMinuteTrack(benchmark::State& state) {
  const MusicData& data = musicData();
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  setDataFolder(data.folder);
  AudioDriver_OpenAL driver;  // the device and context the streams play in
  driver.init();
  auto player = std::make_unique<MusicPlayer_OpenAL>();
  player->init();
  player->play(SHORT_TRACK, 0.8f, true, 0.0f);
  player->update(1.0f / 60.0f);
  double worstMs = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool played = player->play(LONG_TRACK, 0.8f, true, 2.0f);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!played) {
      state.SkipWithError("the five-minute track did not start");
      break;
    }
    state.SetIterationTime(took.count());
    worstMs = std::max(worstMs, took.count() * 1000.0);
    // Back to the short track for the next cross-fade, outside the time.
    player->update(1.0f / 60.0f);
    player->play(SHORT_TRACK, 0.8f, true, 0.0f);
    player->update(1.0f / 60.0f);
  }
  state.counters["track_mb"] = static_cast<double>(data.longBytes) / 1e6;
  state.counters["worst_ms"] = worstMs;
  state.counters["frame_ms"] = FRAME_MS;
  player.reset();
  driver.shutdown();
}
BENCHMARK(BM_CrossFadeToAFiveMinuteTrack)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
