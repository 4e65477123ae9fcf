/*
 * Finds the demo data, points the engine's data and user folders at it, starts the engine, then
 * drives frames until the main menu shows or a location has settled. The temporary user folder
 * lives in s_user, which is made on the first successful useDemoFolders and reused by every later
 * call in the process. useDemoFolders runs inside startDemo, so startDemo comes before the
 * frame-driving waits, which call how.frame on an engine kz8_init has already set up.
 */
#include "support/demo_bench.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/display_config.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/menu_manager.h"
#include "script/scene_manager.h"
#include "world/location.h"

namespace kz8bench {
namespace {
// Empty until useDemoFolders first makes the folder.
std::string s_user;
}  // namespace

std::string demoData() {
  if (const char* folder = getenv("KZ8_DEMO_DATA")) return std::string(folder) + "/";
  char exe[PATH_MAX] = {};
  // The zeroed buffer and the length one short of its size keep the path terminated, since
  // readlink adds no terminator. For example, /b/bench/x gives /b/demo-data/.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return "";
  return (std::filesystem::path(exe).parent_path().parent_path() / "demo-data").string() + "/";
}

bool useDemoFolders(const char* archive, bool needsDisplay, std::string* error) {
  if (needsDisplay && !getenv("DISPLAY")) {
    *error = "no X display";
    return false;
  }
  const std::string data = demoData();
  if (!std::filesystem::exists(data + archive)) {
    *error = "no demo data in " + data;
    return false;
  }
  if (s_user.empty()) {
    char folder[] = "/tmp/kz8-bench-XXXXXX";
    if (!mkdtemp(folder)) {
      *error = "no temporary user folder";
      return false;
    }
    s_user = std::string(folder) + "/";
    // The lambda captures nothing, so it can go to atexit; it reads the same s_user at exit.
    atexit([] { std::filesystem::remove_all(s_user); });
  }
  setDataFolder(data);
  setUserDataFolder(s_user);
  return true;
}

const std::string& userFolder() { return s_user; }

RunOptions unpacedRun() {
  RunOptions options;
  options.paceFrames = false;
  return options;
}

bool startDemo(const DemoStart& how, const char* archive, std::string* error) {
  // A display is needed only when the engine will make the real SDL window.
  if (!useDemoFolders(archive, how.system == nullptr, error)) return false;
  DisplayConfig request;
  if (how.width > 0) {
    // The settings file is written before kz8_init runs.
    std::ofstream(s_user + "kz8.ini") << "fullscreen=0\n";
    request.displayWidth = request.logicalWidth = request.renderWidth = how.width;
    request.displayHeight = request.logicalHeight = request.renderHeight = how.height;
  }
  kz8_set_system_factory(how.system);
  kz8_set_run_options(unpacedRun());
  kz8_init(&request);
  return true;
}

bool untilMainMenu(const DemoStart& how, int limit) {
  // The check comes before each frame, so a menu already showing costs no frames.
  const auto shown = [] { return g_modeStack->topMode() == MODE_MENU && g_menuManager->isActive(); };
  for (int i = 0; i < limit && !shown(); ++i) how.frame();
  return shown();
}

bool loadLocation(const char* location, int debug, std::string* error) {
  newGame(location, debug);
  g_game->update(0.0f);  // the first update loads the location
  if (g_location && g_location->name() == location) return true;
  *error = std::string(location) + " did not load";
  return false;
}

bool settledIn(const char* location) {
  return g_modeStack->topMode() == MODE_GAME && g_location && g_location->name() == location &&
         !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0;
}

bool playIntoLocation(const DemoStart& how, const char* location, int debug, int limit, std::string* error) {
  newGame(location, debug);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  for (int i = 0; i < limit && !settledIn(location); ++i) how.frame();
  if (settledIn(location)) return true;
  // The error gives the mode and location reached, for diagnosis.
  const std::string where = g_location ? g_location->name() : std::string("none");
  *error = std::string(location) + " did not settle (mode " + std::to_string(g_modeStack->topMode()) + " in " +
           where + ")";
  return false;
}

}  // namespace kz8bench
