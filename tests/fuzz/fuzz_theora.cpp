// Fuzzing target: an Ogg Theora clip (with its Vorbis sound, if any) read from a
// slice of a file as the movie archive holds it, loaded, decoded frame by frame
// on this one thread, sought once and rewound once.
//
// The video manager exists (a clip's load asks it for the sound factory) but is
// never handed the clip, so its worker never touches it: every decoding step
// runs here, as a worker would run it. The sound goes to a sink that drops it.
// The pages get their checksums set first (see ogg_pages.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ogg_pages.h"
#include "video/theora_audio_interface.h"
#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_pixel_transform.h"
#include "video/theora_video_clip_theora.h"
#include "video/theora_video_manager.h"

namespace {

constexpr int MAX_FRAMES = 24;  // decoding steps per pass
// Pixels converted per input, at most: a large clip decodes fewer frames, so an
// input stays well inside the time limit.
constexpr long MAX_PIXELS_PER_INPUT = 8L * 1024 * 1024;
constexpr size_t SLICE_PAD = 64;  // bytes of other entries before and after the clip

class DroppingAudio : public TheoraAudioInterface {
 public:
  DroppingAudio(TheoraVideoClip* owner, int channels, int rate) : TheoraAudioInterface(owner, channels, rate) {}
  void addSamples(float*, int) override {}
};

class DroppingAudioFactory : public TheoraAudioInterfaceFactory {
 public:
  TheoraAudioInterface* create(TheoraVideoClip* owner, int channels, int rate) override {
    return new DroppingAudio(owner, channels, rate);
  }
};

DroppingAudioFactory s_audioFactory;
TheoraVideoManager* s_manager = nullptr;

// The archive's neighbours of the clip: Ogg page starts, so a read past the
// slice would find pages.
void writePadding(FILE* file) {
  for (size_t i = 0; i < SLICE_PAD; i += 4) fwrite("OggS", 1, 4, file);
}

// One step as a worker takes it: a pending seek, then a frame; the front frame
// is shown at once and the sound handed on.
bool step(TheoraVideoClip_Theora& clip) {
  bool decoded = clip.decodeNextFrame();
  clip.getFrameQueue()->pop();
  clip.flushAudioPackets();
  return decoded;
}

void play(TheoraVideoClip_Theora& clip) {
  const long pixels = static_cast<long>(clip.getWidth()) * clip.getHeight();
  const int frames = static_cast<int>(std::clamp<long>(MAX_PIXELS_PER_INPUT / std::max(pixels, 1L) / 2, 2, MAX_FRAMES));
  for (int i = 0; i < frames; i++)
    if (!step(clip)) break;
  clip.seekToFrame(clip.getNumFrames() > 0 ? clip.getNumFrames() / 2 : 3);
  clip.performSeek();
  for (int i = 0; i < frames / 2; i++)
    if (!step(clip)) break;
  clip.rewindDecoder();
  for (int i = 0; i < frames / 4; i++)
    if (!step(clip)) break;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  s_manager = new TheoraVideoManager(1);
  s_manager->setAudioInterfaceFactory(&s_audioFactory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // the movie player refuses an empty entry before the library sees it
  const std::vector<uint8_t> movie = kz8fuzz::withOggChecksums(data, size);
  data = movie.data();
  return kz8fuzz::run([&] {
    std::string path = std::string(kz8fuzz::tempFolder()) + "movie.kz8a";
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "w+b"), fclose);
    if (!file) return;
    writePadding(file.get());
    fwrite(data, 1, size, file.get());
    writePadding(file.get());
    fseek(file.get(), static_cast<long>(SLICE_PAD), SEEK_SET);
    TheoraDataSource* source = new TheoraFileDataSource(file.get(), static_cast<long>(size));
    // Declared after the file: the clip goes first, also when a fatal error unwinds.
    std::unique_ptr<TheoraVideoClip_Theora> clip(new TheoraVideoClip_Theora(source, TH_RGB, 4, false));
    try {
      clip->load(source);
      play(*clip);
    } catch (_TheoraGenericException&) {
      // The movie player's answer to a clip it cannot load: no movie.
    }
  });
}
