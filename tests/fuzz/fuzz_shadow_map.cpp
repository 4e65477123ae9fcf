// Fuzzing target: a shadow map, read and then sampled across and beyond its
// area as objects walking over it would.
#include "fuzz_support.h"
#include "world/shadow_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    ShadowMap map;
    map.read(data, size, "fuzz.sdw", 0.75f);
    static const float POINTS[] = {-1.0f, 0.0f, 0.37f, 0.5f, 0.999f, 1.0f, 2.0f};
    for (float u : POINTS)
      for (float v : POINTS) {
        map.sample(u, v);
        map.brightness(u * 1920.0f, v * 1080.0f, 1920.0f, 1080.0f);
      }
  });
}
