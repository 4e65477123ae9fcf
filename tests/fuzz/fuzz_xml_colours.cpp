// Fuzzing target: the speakers' speech colours ("globals/colours.xml").
#include "fuzz_support.h"
#include "world/speech_colours.h"

// Sets up quiet output, a temporary data folder and empty settings once, before the first input
// reaches the colours reader.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    // asText adds a terminating 0 to the input; a fatal error while parsing is a clean rejection
    // through run().
    GlobalSpeechColours colours(kz8fuzz::asText(data, size));
    Colour colour;
    // Looks up one speaker name, whether or not the input defines it; the result is not checked.
    colours.find("kessa", &colour);
  });
}
