// Fuzzing target: a walk grid file ("locations/<location>/grid.xml"), read into
// a router the size of a location's grid and then routed across.
#include "core/data_manager.h"
#include "fuzz_support.h"
#include "world/router.h"
#include "world/walk_grid.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::mountResources({{"locations/fuzz/grid.xml", data, size}});
    Router router;
    router.reset();
    router.init(760, 12, 20 * 96.0f);
    kz8_read_grid_file(router, "locations/fuzz/grid.xml");
  });
}
