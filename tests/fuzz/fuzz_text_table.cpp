// Fuzzing target: a ".txa" text table, loaded as the game loads its language,
// then looked up by keys present and absent.
#include "core/data_manager.h"
#include "core/text_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::mountResources({{"languages/english.txa", data, size}});
    if (!TextTable::load("english")) return;
    TextTable::get("menu_new_game");
    TextTable::get("");
    TextTable::unload();
  });
}
