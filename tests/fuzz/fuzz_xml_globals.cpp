// Fuzzing target: the script globals' definitions ("globals/globals.xml"),
// then the look-ups and the saved form of what it defined.
#include "fuzz_support.h"
#include "script/global_vars.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::mountResources({{"globals/globals.xml", data, size}});
    GlobalVars globals;
    for (const auto& [name, var] : globals.all()) globals.incGVar(name.c_str());
    KZ8::XMLElement saved("globals");
    globals.save(&saved);
  });
}
