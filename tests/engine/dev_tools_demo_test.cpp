// The developer tool keys on the demo's hall, on a real window (Xvfb, Mesa)
// with key presses through SDL's event queue: with "--dev-tools" each of F5 to
// F11 enters its tool mode from idle play and leaves it again, and the tool
// screen is drawn where the HUD was; without the switch, or while a scene
// runs, the keys do nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/folders.h"
#include "core/mode_stack.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "ui/ui_tool_state.h"
#include "world/location.h"

namespace kz8test {
namespace {

struct ToolKey {
  SDL_Keycode key;
  int32_t mode;
  bool toolScreen;  // the pointer-only mode draws no tool screen
};
constexpr ToolKey TOOL_KEYS[] = {{SDLK_F5, 30, true},  {SDLK_F6, 31, true},  {SDLK_F7, 33, true},
                                 {SDLK_F8, 32, false}, {SDLK_F9, 35, true},  {SDLK_F10, 36, true},
                                 {SDLK_F11, 34, true}};

struct Box {
  int left, top, right, bottom;
};

// On the engine's default display (full screen): the shots are compared in
// window pixels, scaled from the screen's.
class DevToolsDemo : public DemoWindowTest {
 protected:
  DevToolsDemo() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(start());
    newGameIn(HALL, 1);  // a debug start: the hall without its opening
    ASSERT_TRUE(onscreen::runUntil([this] { return inGame() && g_ui; })) << "the hall";
    ASSERT_TRUE(onscreen::runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }))
        << "idle play";
    ASSERT_EQ(g_location->name(), HALL);
    pointAt(640, 400);  // away from the HUD and the tool buttons
    // The inventory button settled: its full alpha lingers a second after the
    // pointer left and then fades; a first shot taken in that second would
    // differ from every later one on a slow machine.
    ASSERT_TRUE(onscreen::runUntil([] {
      const UI_BUTTON* button = g_ui->m_inventoryButton;
      return button->m_far && button->m_holdTime == 0.0f && button->m_alpha == UI_BUTTON_FAR_ALPHA &&
             button->m_scale == 1.0f;
    })) << "the inventory button at rest";
  }
  void pointAt(int x, int y) {
    onscreen::pushMouse(SDL_MOUSEMOTION, x, y);
    onscreen::frames(2);
  }
  // A key pressed and released, each in a frame of its own.
  void press(SDL_Keycode key) {
    onscreen::pushKey(key);
    onscreen::frame();
    onscreen::pushKeyRelease(key);
    onscreen::frame();
  }
  // The game drawn once more and read back before the swap.
  std::unique_ptr<uint8_t, decltype(&free)> shoot() {
    g_system->beginFrame();
    g_system->clear(Colour());
    kz8_mode_render(MODE_GAME, 0.0f);
    std::unique_ptr<uint8_t, decltype(&free)> pixels(g_system->screenshot(), &free);
    g_system->swapBuffers();
    return pixels;
  }
  // Display pixels (the shots' size) per screen pixel.
  static float displayScale() {
    return static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
  }
  // Pixels of a box (screen pixels) whose colour differs between two shots.
  static int changed(const uint8_t* a, const uint8_t* b, Box box) {
    const int width = g_system->displayWidth();
    const auto display = [](int v) { return static_cast<int>(static_cast<float>(v) * displayScale()); };
    int n = 0;
    for (int y = display(box.top); y < display(box.bottom); ++y)
      for (int x = display(box.left); x < display(box.right); ++x) {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        n += abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 30;
      }
    return n;
  }
  static Box inventoryButtonBox() {
    const UI_BUTTON* button = g_ui->m_inventoryButton;
    const int x = button->getX(), y = button->getY();
    return {x, y, x + UI::buttonImageWidth(button), y + UI::buttonImageHeight(button)};
  }
};

// The tool screen's Quit button sits in the top-left corner.
constexpr Box QUIT_BUTTON = {10, 10, 110, 50};

TEST_F(DevToolsDemo, EachKeyEntersItsToolInTheHallAndLeavesItWithTheToolScreenInPlaceOfTheHud) {
  kz8_set_dev_tools_enabled(true);
  auto play = shoot();
  ASSERT_NE(play, nullptr);
  const Box hud = inventoryButtonBox();
  const float area = static_cast<float>((hud.right - hud.left) * (hud.bottom - hud.top));
  const int hudPixels = static_cast<int>(area * displayScale() * displayScale());
  ASSERT_GT(hudPixels, 100) << "the inventory button has a picture";
  for (const ToolKey& tool : TOOL_KEYS) {
    SCOPED_TRACE(tool.mode);
    press(tool.key);
    ASSERT_EQ(g_ui->m_mode, tool.mode);
    auto shot = shoot();
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(changed(play.get(), shot.get(), hud), hudPixels / 4) << "the HUD is gone";
    if (tool.toolScreen)
      EXPECT_GT(changed(play.get(), shot.get(), QUIT_BUTTON), 40) << "Quit is drawn";
    else
      EXPECT_EQ(changed(play.get(), shot.get(), QUIT_BUTTON), 0) << "no tool screen";
    // Another tool's key does nothing; the mode's own key leaves it.
    press(tool.key == SDLK_F5 ? SDLK_F6 : SDLK_F5);
    EXPECT_EQ(g_ui->m_mode, tool.mode);
    press(tool.key);
    ASSERT_EQ(g_ui->m_mode, UI_MODE_PLAY);
    EXPECT_TRUE(g_ui->m_inputOn);
    auto back = shoot();
    EXPECT_LT(changed(play.get(), back.get(), hud), hudPixels / 20) << "the HUD is back";
  }
}

TEST_F(DevToolsDemo, WithoutTheSwitchOrDuringASceneTheKeysDoNothing) {
  for (const ToolKey& tool : TOOL_KEYS) {
    press(tool.key);
    EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY) << tool.mode;
  }
  // A scene from its first frame to its end.
  kz8_set_dev_tools_enabled(true);
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("look-tamsel-painting_harbour"), false));
  ASSERT_TRUE(g_ui->m_inputOn);
  ASSERT_EQ(g_ui->m_mode, UI_MODE_PLAY);
  press(SDLK_F5);
  EXPECT_FALSE(g_ui->inToolMode());
  for (const ToolKey& tool : TOOL_KEYS) {
    press(tool.key);
    EXPECT_FALSE(g_ui->inToolMode()) << tool.mode;
  }
  ASSERT_GT(g_sceneManager->runnerCount(), 0) << "the scene outlasted the presses";
  ASSERT_TRUE(onscreen::runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }));
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY) << "no key was kept for later";
  press(SDLK_F5);
  EXPECT_EQ(g_ui->m_mode, 30) << "idle again, the key works";
}

}  // namespace
}  // namespace kz8test
