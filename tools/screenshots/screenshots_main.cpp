// kz8-screenshots: the README's pictures, taken from the running game. Starts
// the engine windowed at 1280 x 720 on the real platform (an X display; Mesa's
// llvmpipe under Xvfb is fine), waits for the main menu and takes it, then
// starts a game in the Gallery Hall and takes it once the hall has settled,
// then opens the two puzzles as Tamsel does (the telegram's cipher from the
// archive, the tablet's cuneform from the reading table) and takes each. The
// pictures are written at half size (640 x 360, each pixel the mean of four)
// as OUT/main-menu.png, OUT/hall.png, OUT/cipher.png and OUT/cuneform.png.
//   kz8-screenshots [--data-dir DIR/] [--out DIR]
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/display_config.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/menu_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "tool_io.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/location.h"

namespace {

const char* const HALL = "scene_01_gallery_interior";
constexpr int SHRINK = 2;

std::string besideProgram(const char* name) {
  char exe[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return std::string(name) + "/";
  return (std::filesystem::path(exe).parent_path() / name).string() + "/";
}

// Frames on the real clock until done, at most seconds.
template <typename Done>
bool runUntil(Done done, int seconds) {
  const uint32_t start = SDL_GetTicks();
  while (!done() && SDL_GetTicks() - start < static_cast<uint32_t>(seconds) * 1000) {
    kz8_cycle();
    SDL_Delay(2);
  }
  return done();
}

// The frame just drawn, shrunk, as an RGB PNG.
bool take(const std::string& path) {
  kz8_cycle();
  uint8_t* pixels = g_system->screenshot();
  if (!pixels) return false;
  const int width = g_system->displayWidth(), height = g_system->displayHeight();
  ToolImage image;
  image.width = width / SHRINK;
  image.height = height / SHRINK;
  image.channels = 3;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < SHRINK; ++dy)
          for (int dx = 0; dx < SHRINK; ++dx)
            sum += pixels[(static_cast<size_t>(y * SHRINK + dy) * width + x * SHRINK + dx) * 4 + c];
        image.pixels[(static_cast<size_t>(y) * image.width + x) * 3 + c] = static_cast<uint8_t>(sum / (SHRINK * SHRINK));
      }
    }
  }
  free(pixels);
  const bool written = tool_write_png(path, image);
  printf("%s %s (%d x %d)\n", written ? "wrote" : "could not write", path.c_str(), image.width, image.height);
  return written;
}

bool settledIn(const std::string& location) {
  return g_modeStack->topMode() == MODE_GAME && g_location && g_location->name() == location &&
         !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn;
}

// A new game in location with the globals that the story has set by then.
bool enter(const char* location, std::initializer_list<std::pair<const char*, int>> globals) {
  newGame(location, 0);
  for (const auto& [global, value] : globals) g_globalVars->setGVar(global, value);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  if (runUntil([location] { return settledIn(location); }, 60)) return true;
  fprintf(stderr, "kz8-screenshots: %s did not settle\n", location);
  return false;
}

// Runs the location's scene (Tamsel's words on the way included) until the
// puzzle is open and still.
template <typename Open>
bool openPuzzle(const char* scene, Open open) {
  if (!g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false) ||
      !runUntil([open] { return open() && g_sceneManager->runnerCount() == 0 && !g_screenEffects->inEffect(); }, 90)) {
    fprintf(stderr, "kz8-screenshots: %s did not open its puzzle\n", scene);
    return false;
  }
  const uint32_t still = SDL_GetTicks();
  return runUntil([still] { return SDL_GetTicks() - still > 500; }, 5);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = besideProgram("demo-data");
  std::string out = "docs";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--data-dir") data = argv[i + 1];
    else if (std::string(argv[i]) == "--out") out = argv[i + 1];
  }
  if (data.back() != '/') data += '/';
  data = std::filesystem::absolute(data).string();
  out = std::filesystem::absolute(out).string();
  std::filesystem::create_directories(out);
  char user[] = "/tmp/kz8-screenshots-XXXXXX";
  if (!mkdtemp(user)) return 1;
  // Windowed at the render size: the pictures are 1280 x 720 before shrinking.
  std::ofstream(std::string(user) + "/kz8.ini") << "fullscreen=0\n";
  setenv("KZ8_NO_MESSAGE_BOX", "1", 1);
  if (chdir(data.c_str()) != 0) return 1;  // the window's icon
  setDataFolder(data);
  setUserDataFolder(std::string(user) + "/");

  DisplayConfig request;
  kz8_init(&request);
  bool ok = runUntil([] { return g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }, 30) &&
            take(out + "/main-menu.png");
  if (ok) {
    newGame(HALL, 1);
    g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
    // A little of the hall's life before the picture: the characters settle
    // into their idles.
    ok = runUntil([] { return settledIn(HALL); }, 60);
    const uint32_t settled = SDL_GetTicks();
    runUntil([settled] { return SDL_GetTicks() - settled > 1500; }, 5);
    ok = ok && take(out + "/hall.png");
  }
  ok = ok && enter("scene_02_archive", {{"archive_visited", 1}, {"archive_lit", 1}}) &&
       openPuzzle("action-tamsel-telegraph", [] { return g_minigame_encryption->isActive(); }) &&
       take(out + "/cipher.png");
  ok = ok && enter("scene_00_map_velmo_closeup", {{"telegram_read", 1}}) &&
       openPuzzle("action-tamsel-clay_tablet", [] { return g_minigame_cuneform->isActive(); }) &&
       take(out + "/cuneform.png");
  kz8_shutdown();
  std::filesystem::remove_all(user);
  return ok ? 0 : 1;
}
