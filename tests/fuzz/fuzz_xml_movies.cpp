// Fuzzing target: the movies' subtitle cues ("globals/movies.xml"), loaded for
// a movie of the demo and then played through on the simulated clock (the
// hooks that draw and speak are empty).
#include "fuzz_support.h"
#include "system/movie_player.h"

namespace {

constexpr int FRAMES = 120;            // updates per input
constexpr float FRAME_SECONDS = 0.25f;  // 30 seconds of movie in all

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::mountResources({{MOVIE_SUBTITLES_PATH, data, size}});
    MoviePlayer player;
    player.load(size > 0 && (data[0] & 1) ? "ending" : "intro");
    for (int frame = 0; frame < FRAMES; ++frame) player.update(FRAME_SECONDS);
  });
}
