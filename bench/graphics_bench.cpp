// Per-frame graphics work that needs no OpenGL: cache lookups by name (a
// linear scan of the slots) and measuring and wrapping text.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"

namespace {

// The last of 64 cached names: the longest scan a lookup makes.
void BM_AnimationCacheHit(benchmark::State& state) {
  ResourceCaches caches(1280, 720);
  for (int i = 0; i < 64; ++i)
    caches.animations().insert(("location/scene_01_gallery_interior/animation/prop_" + std::to_string(i)).c_str(), 0,
                               new Animation());
  const std::string last = "location/scene_01_gallery_interior/animation/prop_63";
  for (auto _ : state) benchmark::DoNotOptimize(caches.getAnimation(last.c_str(), 0));
}
BENCHMARK(BM_AnimationCacheHit);

// A font of printable ASCII, each glyph 12 pixels wide.
std::string asciiFont() {
  std::string text = "<font><common lineHeight=\"29\"/><chars>";
  for (int c = 32; c < 127; ++c)
    text += "<char id=\"" + std::to_string(c) + "\" width=\"10\" height=\"20\" xadvance=\"12\"/>";
  return text + "</chars><kernings count=\"1\"><kerning first=\"65\" second=\"86\" amount=\"-2\"/></kernings></font>";
}

// A speech line of about 300 characters wrapped into a speech box.
void BM_WrapSpeechLine(benchmark::State& state) {
  Font font(asciiFont().c_str(), nullptr);
  std::string line;
  while (line.size() < 300) line += "The lantern star of Velmo shines over the harbour. ";
  for (auto _ : state) benchmark::DoNotOptimize(font.countLines(line.c_str(), 480));
}
BENCHMARK(BM_WrapSpeechLine);

}  // namespace

BENCHMARK_MAIN();
