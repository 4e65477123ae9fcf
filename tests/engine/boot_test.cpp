// The engine started in-process on the demo data with the real SDL/OpenGL
// platform (under Xvfb in the test run): the splash shows the logo, start-up
// fades into the main menu, Ctrl+Q ends it, and the settings keep their
// start-up defaults. Also the game binary on a folder without data.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/config_manager.h"
#include "core/folders.h"
#include "engine/demo_window_fixture.h"
#include "core/mode_stack.h"
#include "engine/engine.h"
#include "engine/hooked_sdl_system.h"
#include "engine/splash.h"
#include "graphics/screen_effects.h"
#include "menus/menu_manager.h"
#include "support/test_support.h"
#include "system/system.h"

namespace kz8test {
namespace {

struct Screenshot {
  std::unique_ptr<uint8_t, void (*)(void*)> data{nullptr, free};
  int width = 0;
  int height = 0;

  // Pixels that are not black in the rectangle.
  int lit(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = data.get() + (size_t(y) * width + x) * 4;
        if (p[0] > 40 || p[1] > 40 || p[2] > 40) ++count;
      }
    return count;
  }
};

// A key press for the next System::pollEvents.
void pushKeyDown(SDL_Keycode key, uint16_t modifiers) {
  SDL_Event press = {};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = key;
  press.key.keysym.mod = modifiers;
  SDL_PushEvent(&press);
}

Screenshot screenshot() {
  Screenshot shot;
  shot.data.reset(g_system->screenshot());
  shot.width = g_system->displayWidth();
  shot.height = g_system->displayHeight();
  return shot;
}

// Windowed at the render size, so the screenshots are 1280 x 720.
class Boot : public DemoWindowTest {
 protected:
  // What these read back is the frame as the cycle draws and shows it.
  Boot() { m_run.drawEveryFrame = true; }

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    boot();
  }

  // Frames until the start-up fade has led into the main menu (at most 20 s).
  void waitForMainMenu() {
    onscreen::runUntil([] { return !g_screenEffects->inEffect() && g_modeStack->topMode() == MODE_MENU; }, 20);
  }
};

TEST_F(Boot, TheSplashShowsTheLogoInTheMiddleOfTheScreen) {
  Splash splash;
  splash.start();  // fades the logo in and leaves it drawn
  g_system->beginFrame();
  Screenshot shot;
  // start() swapped its last frame: draw it again to read it back.
  splash.step();
  shot = screenshot();
  ASSERT_NE(shot.data, nullptr);
  ASSERT_EQ(shot.width, 1280);
  int w = shot.width, h = shot.height;
  EXPECT_GT(shot.lit(w / 2 - 200, h / 2 - 80, w / 2 + 200, h / 2 + 80), 20000);
  EXPECT_EQ(shot.lit(0, 0, 200, 200), 0);  // the corners stay black
}

TEST_F(Boot, StartUpFadesIntoTheMainMenuAndCtrlQEndsIt) {
  waitForMainMenu();
  EXPECT_EQ(g_modeStack->top, 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_MENU);
  EXPECT_TRUE(g_menuManager->isActive());
  EXPECT_FALSE(g_screenEffects->inEffect());

  // The frame just shown holds the menu: a lot of the screen is lit.
  g_system->beginFrame();
  onscreen::frame();
  Screenshot shot = screenshot();
  EXPECT_GT(shot.lit(0, 0, shot.width, shot.height), shot.width * shot.height / 4);

  pushKeyDown(SDLK_q, KMOD_LCTRL);
  onscreen::frame();
  EXPECT_TRUE(g_system->shouldQuit());

  stop();
  std::string ini = readFile(m_user.file("kz8.ini"));
  EXPECT_NE(ini.find("fullscreen=0\n"), std::string::npos);
  EXPECT_NE(ini.find("monitor=0\n"), std::string::npos);
  EXPECT_NE(ini.find("text_language=english\n"), std::string::npos);
}

TEST_F(Boot, AltReturnTwiceRebuildsTheDisplayAndKeepsDrawingTheMenu) {
  waitForMainMenu();
  for (int i = 0; i < 2; ++i) {
    pushKeyDown(SDLK_RETURN, KMOD_LALT);
    onscreen::frame();  // the caches and fonts are flushed, the window re-made
    onscreen::frame();  // and everything is loaded again in the new context
  }
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 0);
  EXPECT_EQ(g_system->displayWidth(), 1280);
  g_system->beginFrame();
  onscreen::frame();
  Screenshot shot = screenshot();
  EXPECT_GT(shot.lit(0, 0, shot.width, shot.height), shot.width * shot.height / 4);
}

// A run that draws only the frames its checks draw: the cycle's own frames
// run their render pass but are not drawn, and reading one back is fatal.
class BootUndrawn : public Boot {
 protected:
  BootUndrawn() { m_run.drawEveryFrame = false; }
};

TEST_F(BootUndrawn, TheCyclesFramesAreNotDrawnAndCannotBeReadBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  waitForMainMenu();
  EXPECT_EQ(g_modeStack->topMode(), MODE_MENU);
  onscreen::frame();
  EXPECT_TRUE(g_system->drawing());  // on again for what the test draws itself
  EXPECT_EXIT(free(g_system->screenshot()), ::testing::ExitedWithCode(1), "of a frame that was not drawn");
}

// The whole entry, as the process runs it: a step of the platform's frame
// presses Ctrl+Q once the main menu is up, and the entry answers the exit
// status.
void pressCtrlQOnceTheMenuIsUp() {
  static bool pressed = false;
  if (pressed || g_screenEffects->inEffect() || g_modeStack->topMode() != MODE_MENU) return;
  pushKeyDown(SDLK_q, KMOD_RCTRL);
  pressed = true;
}

void runTheEntryUntilCtrlQ(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  writeFile(home + "Documents/Vantorel/kz8.ini", "fullscreen=0\n");
  kz8_set_system_factory(makeHookedSdlSystem);
  setFrameSteps(pressCtrlQOnceTheMenuIsUp);
  // The folder as a player may type it, without its final "/".
  std::string data = KZ8_DEMO_DATA;
  while (!data.empty() && data.back() == '/') data.pop_back();
  const char* argv[] = {"kz8", "--data-dir", data.c_str(), nullptr};
  int status = SDL_main(3, const_cast<char**>(argv));
  bool saved = readFile(home + "Documents/Vantorel/kz8.ini").find("text_language=english") != std::string::npos;
  exit(saved ? status : 3);
}

TEST(BootEntry, ADataFolderWithoutItsFinalSeparatorStartsAndCtrlQEndsWithStatusZero) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  TempDir home;
  EXPECT_EXIT(runTheEntryUntilCtrlQ(home.path()), ::testing::ExitedWithCode(0), "");
}

CommandResult runTheGame(const std::string& data) {
  TempDir home;
  return run({"env", "HOME=" + home.path(), "KZ8_NO_MESSAGE_BOX=1", KZ8_GAME, "--data-dir", data});
}

// The error names the archive to replace: missing, or holding nothing.
TEST(BootWithoutData, AFolderWithoutAssetsEndsWithTheFatalErrorNamingTheArchive) {
  TempDir data, nothing;
  CommandResult result = runTheGame(data.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("ERROR: Couldn't find game assets! (" + data.path() + "general.kz8a is missing)"),
            std::string::npos)
      << result.output;
  packArchive(data.file("general.kz8a"), nothing.path());
  result = runTheGame(data.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("ERROR: Couldn't find game assets! (" + data.path() + "general.kz8a holds no entries)"),
            std::string::npos)
      << result.output;
}

TEST(BootWithoutData, AFolderWithoutGraphicsEndsWithTheFontErrorNamingTheArchive) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  TempDir data;
  for (const char* archive : {"general.kz8a", "sfx.kz8a"})
    writeFile(data.file(archive), readFile(std::string(KZ8_DEMO_DATA) + archive));
  CommandResult result = runTheGame(data.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("ERROR: Couldn't open font file! (" + data.path() + "graphics.kz8a is missing)"),
            std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace kz8test
