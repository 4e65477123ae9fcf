// The script functions that start and stop the two puzzles. The function table
// has checked the counts and the context before an effect runs; each answers 1,
// so the calling script stops for this step.
#include "script/script_error.h"
#include "script/script_functions.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"

namespace {

uint8_t initEncrypt(unsigned argc, int32_t* ints, const char** strings) {
  if (!g_minigame_encryption) scriptError("#init_encrypt finds g_minigame_encryption does not exists");
  g_minigame_encryption->setup(strings[0]);
  return 1;
}

uint8_t endEncrypt(unsigned argc, int32_t* ints, const char** strings) {
  if (!g_minigame_encryption) scriptError("#end_encrypt finds g_minigame_encryption does not exists - panic panic");
  g_minigame_encryption->deactivate();
  return 1;
}

uint8_t initCuneform(unsigned argc, int32_t* ints, const char** strings) {
  if (!g_minigame_cuneform) scriptError("#init_cuneform finds g_minigame_cuneform does not exists");
  g_minigame_cuneform->setup();
  return 1;
}

}  // namespace

void kz8_install_puzzle_functions() {
  kz8_set_script_effect("init_encrypt", initEncrypt);
  kz8_set_script_effect("end_encrypt", endEncrypt);
  kz8_set_script_effect("init_cuneform", initCuneform);
}
