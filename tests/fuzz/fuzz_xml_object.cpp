// Fuzzing target: an object definition ("locations/<location>/<object>.xml"),
// read when the location that names the object loads, then its hotspot
// refreshed as the interface does. The globals it names are defined.
#include "fuzz_support.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world_support.h"

namespace {

const char DESCRIPTION[] = "<location><object>thing</object></location>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::startWorld({{"locations/fuzz/fuzz.xml", reinterpret_cast<const uint8_t*>(DESCRIPTION),
                          sizeof(DESCRIPTION) - 1},
                         {"locations/fuzz/thing.xml", data, size}},
                        kz8fuzz::namesBetween(data, size, "global=\"", "\""),
                        kz8fuzz::namesBetween(data, size, "script>", "</"));
    Location& location = kz8fuzz::enterFuzzLocation();
    for (uint32_t i = 0; i < location.objectCount(); ++i) location.giveObject(static_cast<int>(i))->refreshHotspot();
  });
}
