// Fuzzing target: a saved-game file read as a slot reads it: the 32-byte
// header and its checks, the compressed body inflated, and the body's guarded
// parse (nesting depth first, then TinyXML) with the check of the root's
// children; the nesting walk must agree with the tree TinyXML builds.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "saves/save_file.h"
#include "saves/save_format.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = kz8fuzz::writeTemp(data, size, "kz8-save.sav");
  return kz8fuzz::run([&] {
    std::string body = kz8_read_save_file(path);
    // The data tool's view of the same header agrees with the reader's answer.
    if (size >= SAVE_HEADER_SIZE) {
      SaveHeaderChecks checks = kz8_check_save_header(kz8_read_save_header(data), size);
      if (!checks.all() && !body.empty()) __builtin_trap();
    }
    if (body.empty()) return;
    kz8fuzz::checkNestingWalk(body.c_str(), KZ8::MAX_XML_NESTING);
    KZ8::XMLDocument document;
    if (kz8_parse_save_body(body, &document)) kz8_save_children_valid(*document.RootElement());
  });
}
