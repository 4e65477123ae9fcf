// Fuzzing target: the settings file "kz8.ini", loaded and then put through the
// start-up rules that read it, and saved again.
#include "core/config_manager.h"
#include "core/display_config.h"
#include "core/safe_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kz8fuzz::initCore();
  // Every input ends with the settings saved through the safe replacement;
  // its sync to the disk has nothing to find here and would set the pace.
  kz8_safe_file_ops().sync = [](FILE*) { return 0; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return kz8fuzz::run([&] {
    kz8fuzz::writeTemp(data, size, CONFIG_FILE_NAME);
    ConfigManager config;
    DisplayConfig request;
    kz8_apply_startup_settings(&config, &request);
    config.getInt("display_width");
    config.getString("language");
  });
}
