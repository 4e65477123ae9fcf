// Fuzzing target: the hint file ("globals/hints.xml"), read and then put
// through a refresh (its conditions read globals) and the answers' reveal.
#include "fuzz_support.h"
#include "script/global_vars.h"
#include "world/hints.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  g_globalVars = new GlobalVars(std::string(
      "<globals><global name=\"chapter\" value=\"1\"/><global name=\"found_key\" value=\"0\"/></globals>"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    Hints hints(kz8fuzz::asText(data, size));
    if (!hints.hints().empty()) hints.setStartHint(hints.hints().front().id.c_str());
    hints.refresh();
    if (hints.hintChosen()) {
      hints.currentQuestion();
      for (int n = 0; n < hints.answerCount(); ++n) hints.revealNextAnswer();
    }
  });
}
