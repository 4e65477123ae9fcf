// Fuzzing target: an "RTEX" texture file image.
#include <cstdlib>

#include "fuzz_support.h"
#include "system/texture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    TextureImage image = kz8_read_texture_file(data, size, "fuzz.tex");
    // The reader promises a pixel buffer of exactly the stated size.
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.bytesPerPixel) abort();
  });
}
