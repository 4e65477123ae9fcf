// Fuzzing target: a polygon file ("locations/<location>/<name>.xml"), loaded
// as a location loads its walk and hot areas, then hit-tested.
#include "fuzz_support.h"
#include "world/poly_area.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::mountResources({{"locations/fuzz/shape.xml", data, size}});
    PolyArea area;
    if (!area.load("fuzz", "shape", true)) return;
    static const float POINTS[] = {-1e9f, -5.0f, 0.0f, 3.5f, 640.0f, 1e9f};
    for (float x : POINTS)
      for (float y : POINTS) area.contains(x, y);
  });
}
