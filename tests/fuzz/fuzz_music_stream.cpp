// Fuzzing target: a music track streamed from its slice of the music archive,
// as the music player opens it: the file holds other entries before and after
// the track, the decoder reads and seeks only through the slice, and the track
// is started looping, so a short track is rewound (the loop seek) while the
// stream's four buffers fill. OpenAL runs on its null device. The pages get
// their checksums set first (see ogg_pages.h).
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/music_source_openal.h"
#include "audio/music_stream.h"
#include "fuzz_support.h"
#include "ogg_pages.h"

namespace {

constexpr size_t SLICE_PAD = 64;  // bytes of other entries before and after the track

MusicStream* s_stream = nullptr;  // made once: its buffers and source are reused

// The neighbours of the track: Ogg page starts, so a read past the slice would
// find pages.
void writePadding(FILE* file) {
  for (size_t i = 0; i < SLICE_PAD; i += 4) fwrite("OggS", 1, 4, file);
}

void openAudio() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    fprintf(stderr, "fuzz_music_stream: no OpenAL device (ALSOFT_DRIVERS=null?)\n");
    abort();
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    fprintf(stderr, "fuzz_music_stream: no OpenAL context\n");
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  openAudio();
  s_stream = new MusicStream(new MusicSource_OpenAL());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const std::vector<uint8_t> track = kz8fuzz::withOggChecksums(data, size);
  data = track.data();
  return kz8fuzz::run([&] {
    std::string path = std::string(kz8fuzz::tempFolder()) + "music.kz8a";
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "w+b"), fclose);
    if (!file) return;
    writePadding(file.get());
    fwrite(data, 1, size, file.get());
    writePadding(file.get());
    // Closed before the file, also when a fatal error unwinds.
    struct Closer {
      ~Closer() { s_stream->close(); }
    } closer;
    for (bool loop : {true, false}) {
      fseek(file.get(), static_cast<long>(SLICE_PAD), SEEK_SET);
      s_stream->open(file.get(), static_cast<uint32_t>(size));
      if (!s_stream->isOpen()) return;
      s_stream->start(0.5f, loop, 0.0f);
      s_stream->update(0.1f);
      s_stream->fadeOutAndStop(0.0f);
      s_stream->update(0.1f);
      s_stream->close();
    }
  });
}
