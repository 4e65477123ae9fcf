// Fuzzing target: a whole Ogg Vorbis file held in memory (a sound effect from the
// archives, a line from the speech archive), sized and then decoded into a
// buffer kept between inputs, as the sound cache keeps its buffer. The pages
// get their checksums set first (see ogg_pages.h).
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/vorbis_memory.h"
#include "fuzz_support.h"
#include "ogg_pages.h"

namespace {

PcmBuffer s_pcm;  // grows across inputs, never shrinks

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  const std::vector<uint8_t> ogg = kz8fuzz::withOggChecksums(data, size);
  data = ogg.data();
  return kz8fuzz::run([&] {
    const int bytes = static_cast<int>(size);
    int needed = 0, byteCount = 0, channels = 0, rate = 0;
    bool known = queryVorbisMemory(data, bytes, &needed, &byteCount, &channels, &rate);
    int16_t* samples = decodeVorbisMemory(data, bytes, s_pcm);
    // Both answers describe the same stream.
    if (known != (samples != nullptr)) __builtin_trap();
    if (samples && (s_pcm.byteCount != byteCount || s_pcm.channels != channels || s_pcm.rate != rate ||
                    s_pcm.capacity < s_pcm.byteCount))
      __builtin_trap();
    // Every announced byte is readable (ASan sees a short buffer).
    if (samples && s_pcm.byteCount > 0) {
      volatile uint8_t last = reinterpret_cast<uint8_t*>(samples)[s_pcm.byteCount - 1];
      (void)last;
    }
  });
}
