// Applying a display (start-up, Alt+Return, the visual settings) on the headless
// System: the world-to-screen scale follows the render size, and nothing drawn
// with a texture of the old context survives into the new one.
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "graphics/font.h"
#include "graphics/screen_transform.h"

namespace kz8test {
namespace {

// Records, as the display is re-made, whether one watched texture still exists.
class ContextWatchingSystem : public HeadlessSystem {
 public:
  void initDisplay(const DisplayConfig* request) override {
    if (watched) watchedAliveAtInit = isLiveTexture(watched);
    liveAtInit = liveTextures();
    HeadlessSystem::initDisplay(request);
  }

  const Texture2D* watched = nullptr;
  bool watchedAliveAtInit = false;
  int liveAtInit = -1;
};

System* makeWatching() { return new ContextWatchingSystem(); }

class Display : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kz8_set_system_factory(makeWatching);
    startEngine(KZ8_DEMO_DATA);
  }
  ContextWatchingSystem* watching() const { return static_cast<ContextWatchingSystem*>(g_system); }
};

DisplayConfig renderSize(int width, int height) {
  DisplayConfig config;
  config.displayWidth = config.logicalWidth = config.renderWidth = width;
  config.displayHeight = config.logicalHeight = config.renderHeight = height;
  return config;
}

TEST_F(Display, TheWorldScaleFollowsTheRenderSizeOfEachApplication) {
  struct Case {
    const char* what;
    DisplayConfig request;
    bool reapply;  // null request: the platform's current display again
    float scaleX, scaleY;
  };
  const Case cases[] = {
      {"the reference size", renderSize(1920, 1080), false, 1.0f, 1.0f},
      {"half size", renderSize(960, 540), false, 0.5f, 0.5f},
      {"Alt+Return keeps the size in use", DisplayConfig(), true, 0.5f, 0.5f},
      {"a non-16:9 size scales each axis apart", renderSize(1024, 768), false, 1024.0f / 1920.0f, 768.0f / 1080.0f},
      {"back to the start-up size", renderSize(1280, 720), false, 1280.0f / 1920.0f, 720.0f / 1080.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whatever was left from before must not survive the application.
    setGraphicsScale(7.0f, 7.0f);
    setGraphicsOffset(30.0f, 40.0f);
    kz8_apply_display(c.reapply ? nullptr : &c.request);
    EXPECT_FLOAT_EQ(g_screenScaleX, c.scaleX);
    EXPECT_FLOAT_EQ(g_screenScaleY, c.scaleY);
    EXPECT_EQ(g_screenOffsetX, 0.0f);
    EXPECT_EQ(g_screenOffsetY, 0.0f);
  }
}

TEST_F(Display, ReapplyingReleasesEveryFontBeforeTheContextIsRemade) {
  Font* font = FontManager::getFont(FONT_DGFONT_24);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(watching()->isLiveTexture(font->texture()));
  watching()->watched = font->texture();

  const int displays = watching()->initDisplayCount();
  g_system->reapplyDisplay();  // as Alt+Return does
  EXPECT_EQ(watching()->initDisplayCount(), displays + 1);
  EXPECT_FALSE(watching()->watchedAliveAtInit) << "the font's texture outlived its context";
  // Caches and fonts together: no texture at all crosses into the new context.
  EXPECT_EQ(watching()->liveAtInit, 0);

  // The font is loaded again, with a texture of the new context.
  Font* again = FontManager::getFont(FONT_DGFONT_24);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(watching()->isLiveTexture(again->texture()));
}

}  // namespace
}  // namespace kz8test
