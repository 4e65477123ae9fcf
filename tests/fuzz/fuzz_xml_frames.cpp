// Fuzzing target: an animation's frame list ("<animation>.xml" beside its
// texture pages), loaded as the graphics caches load a paged animation, then
// every frame selected and drawn.
#include <memory>

#include "fuzz_support.h"
#include "graphics/animation.h"
#include "world_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initSystem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    const std::vector<uint8_t>& picture = kz8fuzz::standInPicture();
    kz8fuzz::mountResources({{"anim/fuzz_0.tex", picture.data(), picture.size()},
                             {"anim/fuzz_1.tex", picture.data(), picture.size()},
                             {"anim/fuzz.xml", data, size}});
    std::unique_ptr<Animation> animation(Animation::loadPages("anim/fuzz"));
    if (!animation) return;
    for (int frame = 0; frame < animation->frameCount(); ++frame) {
      animation->setFrame(frame);
      animation->draw();
    }
  });
}
