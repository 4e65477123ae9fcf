// Fuzzing target: the connectable items' list ("globals/inventory.xml"), read
// as the game's inventory is made, then asked about.
#include "fuzz_support.h"
#include "ui/inventory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::mountResources({{"globals/inventory.xml", data, size}});
    Inventory inventory(false);
    inventory.isConnectable("archive_key");
    inventory.isConnectable("");
  });
}
