// Fuzzing target: the achievement table ("globals/achievements.xml"), read and
// then walked the way the achievements screen and saved games walk it.
#include "fuzz_support.h"
#include "world/achievements.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    Achievements achievements(kz8fuzz::asText(data, size));
    for (int i = 0; i < achievements.count(); ++i) achievements.setPercent(achievements.entry(i).id.c_str(), 50);
    const Achievement* entry = nullptr;
    for (int i = achievements.nextWithProgress(0, &entry); i > 0; i = achievements.nextWithProgress(i, &entry)) {
    }
    KZ8::XMLElement saved("achievements");
    achievements.save(&saved);
  });
}
