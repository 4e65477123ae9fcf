// Fuzzing target: the animation event table ("globals/events.xml"), read by the
// first cue manager of a process and then resolved by name.
#include "core/data_manager.h"
#include "fuzz_support.h"
#include "world/cue_manager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8_reset_cue_events();
    kz8fuzz::mountResources({{"globals/events.xml", data, size}});
    CueManager cues;
    for (const CueEvent& event : kz8_cue_events()) cues.resolveEvent(event.name.c_str());
    cues.resolveEvent("footstep");
  });
}
