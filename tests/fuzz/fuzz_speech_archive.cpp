// Fuzzing target: a speech archive ("AUFS") opened from a file, its directory
// searched, and the recordings it lists read back as the speech player reads a
// line before decoding it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/speech_archive.h"
#include "audio/speech_format.h"
#include "fuzz_support.h"

namespace {

constexpr uint32_t MAX_LINES_READ = 64;  // recordings read per input

uint32_t u32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = kz8fuzz::writeTemp(data, size, "english.kzs");
  return kz8fuzz::run([&] {
    FILE* file = fopen(path, "rb");
    if (!file) return;
    // The archive owns the stream once it is made; a refused directory leaves it here.
    struct Closer {
      FILE* file;
      ~Closer() {
        if (file) fclose(file);
      }
    } closer{file};
    SpeechArchive archive(file, path);
    closer.file = nullptr;

    // The ids the game asks for come from its texts; here, the directory's own
    // (an accepted archive holds all of them) and their neighbours.
    const uint32_t lines = archive.count() < MAX_LINES_READ ? archive.count() : MAX_LINES_READ;
    for (uint32_t i = 0; i < lines; i++) {
      uint32_t id = u32(data + SPEECH_HEADER_BYTES + SPEECH_ENTRY_BYTES * i);
      if (!archive.find(id) || archive.size(id) == 0) __builtin_trap();  // listed, so it must be found
      free(archive.read(id));
      free(archive.read(id + 1));
    }
  });
}
