// Process entry and life cycle. Start-up and shutdown follow one fixed order;
// each service is created and released at its place in both lists.
#include "core/engine.h"

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/os.h"
#include "core/text_table.h"
#include "system/display_config.h"

#include <cstdlib>

namespace {

// Seeds the C runtime's generator, which a few callers use besides g_randomState.
void kz8_seed_crt_rand() { srand(kz8_os_ticks_ms()); }

}  // namespace

int SDL_main(int argc, char* argv[]) {
  setDataFolder("./");
  initUserDataFolder();
  kz8_apply_arguments(argc, argv);
  return kz8_run();
}

int kz8_run() {
  DisplayConfig request;
  kz8_init(&request);
  // The frame cycle joins here once the platform layer exists.
  kz8_shutdown();
  return 0;
}

void kz8_init(const DisplayConfig* requested) {
  DisplayConfig request = *requested;
  kz8_seed_crt_rand();
  DataManager::init();
  if (!DataManager::fileExists("globals/globals.xml")) kz8_fatal("Couldn't find game assets!");
  g_configManager = new ConfigManager();
  kz8_apply_startup_settings(g_configManager, &request);
}

void kz8_cycle() {}

void kz8_apply_display(const DisplayConfig* request) {}

void kz8_set_screen_scale(const DisplayConfig* config) {}

// No game state exists yet.
bool kz8_game_exists() { return false; }

void kz8_shutdown() {
  delete g_configManager;  // writes "kz8.ini"
  g_configManager = nullptr;
  TextTable::unload();
  DataManager::shutdown();
}
