// The splash on the headless System's clock: how long it stays, how its loading
// animation runs, and a data folder without its logo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/mode_stack.h"
#include "engine/engine_fixture.h"
#include "engine/splash.h"
#include "graphics/animation.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"

namespace kz8test {
namespace {

const uint32_t FADE_OUT_MS = static_cast<uint32_t>(1000.0f / SPLASH_FADE_OUT_PER_SECOND);

class SplashScreen : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startEngine(KZ8_DEMO_DATA);
  }
};

// Loading that takes less than the minimum is padded up to it; longer loading
// is not lengthened.
TEST_F(SplashScreen, StaysForItsMinimumAfterTheFadeInThenFadesOut) {
  const uint32_t loadingMs[] = {0, 600, 1490, 2400};
  for (uint32_t loading : loadingMs) {
    SCOPED_TRACE(loading);
    Splash splash;
    splash.start();
    const uint32_t shown = system()->ticks();
    for (uint32_t t = 0; t < loading; t += 10) {
      system()->advanceTicks(10);
      splash.step();
    }
    splash.finish();
    const uint32_t elapsed = system()->ticks() - shown;
    EXPECT_NEAR(elapsed, std::max(loading, SPLASH_MIN_SHOW_MS) + FADE_OUT_MS, 2.0);
  }
}

TEST_F(SplashScreen, TheLoadingAnimationRedrawsAtMostEveryStepAndWrapsToItsFirstFrame) {
  std::unique_ptr<Animation> loading(loadAnimation("graphics/common/splash/loading"));
  ASSERT_NE(loading, nullptr);
  const int frames = loading->frameCount();
  ASSERT_GT(frames, 1);

  Splash splash;
  splash.start();
  EXPECT_EQ(splash.loadingFrame(), 0);
  system()->advanceTicks(SPLASH_STEP_MS);
  splash.step();
  EXPECT_EQ(splash.loadingFrame(), 0) << "redrawn before a step had passed";
  for (int i = 1; i <= 2 * frames + 1; ++i) {
    system()->advanceTicks(SPLASH_STEP_MS + 1);
    splash.step();
    EXPECT_EQ(splash.loadingFrame(), i % frames) << "step " << i;
  }
  splash.finish();
}

// The demo data with one entry taken out of whichever archive holds it; the
// other files are the demo's own, linked.
void copyDemoDataWithout(const std::string& folder, const char* path) {
  namespace fs = std::filesystem;
  const uint32_t hidden = kz8_hash(path);
  for (const fs::directory_entry& entry : fs::directory_iterator(KZ8_DEMO_DATA)) {
    const fs::path target = fs::path(folder) / entry.path().filename();
    if (entry.path().extension() != ".kz8a") {
      if (entry.is_directory()) fs::create_directory_symlink(entry.path(), target);
      else fs::create_symlink(entry.path(), target);
      continue;
    }
    std::string bytes = readFile(entry.path().string());
    uint32_t count = 0;
    memcpy(&count, &bytes[12], 4);
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = 16 + 16 * size_t(i);
      uint32_t hash = 0;
      memcpy(&hash, &bytes[at], 4);
      if (hash != hidden) continue;
      // The later entries move up; the data stays where the offsets point.
      bytes.erase(at, 16);
      bytes.insert(16 + 16 * size_t(count - 1), 16, '\0');
      --count;
      memcpy(&bytes[12], &count, 4);
      break;
    }
    writeFile(target.string(), bytes);
  }
}

class SplashWithoutLogo : public EngineTest {};

TEST_F(SplashWithoutLogo, StartUpRunsIntoTheMainMenuWithoutTheLogo) {
  TempDir data;
  copyDemoDataWithout(data.path(), "graphics/common/splash/logo.tex");
  startEngine(data.path());
  ASSERT_FALSE(DataManager::fileExists("graphics/common/splash/logo.tex"));
  EXPECT_TRUE(kz8_initialised());
  // The loading animation still had its minimum on screen.
  EXPECT_GE(system()->ticks(), SPLASH_MIN_SHOW_MS);
  frame();
  ASSERT_NE(g_menuManager->top(), nullptr);
  EXPECT_EQ(g_menuManager->top()->getType(), MENU_TYPE_MAIN);
  EXPECT_EQ(stack(), std::vector<int>({MODE_MENU}));
}

}  // namespace
}  // namespace kz8test
