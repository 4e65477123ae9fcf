// Fuzzing target: a "KZ8A" resource archive, its table and every entry's
// extraction (stored and inflated), by hash and by stream position.
#include <cstdlib>
#include <memory>

#include "core/archive_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    std::unique_ptr<ArchiveFile> archive(kz8fuzz::openMemoryArchive(data, size));
    for (const ArchiveEntry& entry : archive->entries()) {
      size_t unpacked = 0;
      char* bytes = archive->getFileByHash(entry.hash, (entry.hash & 1) != 0, &unpacked);
      free(bytes);
    }
    free(archive->getFileByName("globals/globals.xml"));
    archive->seekToFile("music/theme.ogg");
  });
}
