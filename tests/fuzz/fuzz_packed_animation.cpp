// Fuzzing target: a packed animation, loaded from a stream and drawn frame by
// frame (each frame inflated and uploaded), with talking bodies and heads.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "graphics/packed_animation.h"

namespace {

constexpr int MAX_DRAWN_FRAMES = 64;  // per sequence: keeps an input fast

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    char* copy = static_cast<char*>(malloc(size ? size : 1));
    if (size) memcpy(copy, data, size);
    std::unique_ptr<PackedAnimation> animation(new PackedAnimation(copy, size, "fuzz.strm"));
    for (int entry = 0; entry < animation->entryCount(); ++entry) {
      int frames = animation->entryFrameCount(entry);
      for (int frame = 0; frame < frames && frame < MAX_DRAWN_FRAMES; ++frame) {
        animation->setFrame(frame, entry);
        animation->draw();
        StreamPoint points[4];
        animation->giveAnchors(entry, frame, points);
      }
      for (int i = 0; i < animation->eventCount(entry); ++i) animation->event(entry, i);
      int bodyFrames = animation->selectBody("any", entry);
      int headFrames = animation->selectHead("head", entry);
      for (int frame = 0; frame < bodyFrames + 1 && frame < MAX_DRAWN_FRAMES; ++frame) {
        animation->setBodyFrame(frame);
        animation->setHeadFrame(frame % (headFrames + 1));
        animation->draw();
      }
      animation->clearBodyAndHead();
    }
    int entry = 0, frames = 0;
    animation->findEntry("walk", &entry, &frames);
  });
}
