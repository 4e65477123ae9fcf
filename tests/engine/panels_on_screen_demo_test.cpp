// The demo's paper panels stay on the screen, in the window (1280 x 720) and
// on the full screen (1920 x 1080, the same logical screen enlarged): the
// carried inventory, the conversation's speech menu with Zarin and its nested
// level (the tablet's topics, which opens near the top), played in the engine's
// own process on a real window (Xvfb, Mesa). Each panel's rectangle (its cells
// and its paper frame) lies inside the logical screen, and so do its entries;
// the panel's paper hides the scene behind its cells.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "engine/demo_frame.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/camera.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

bool playable() {
  return g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY &&
         !g_screenEffects->inEffect();
}

// The open panel has stopped fading in.
bool panelShown(int visualType) {
  return g_inventory->isOpen() && g_inventory->visualType() == visualType && g_inventory->m_panelAlpha == 255;
}

bool hasEntry(const char* name) {
  for (int i = 0; i < g_inventory->slotCount(); ++i)
    if (g_inventory->slot(i).name == name) return true;
  return false;
}

// A click at a logical point, through the window's pixels (the full screen
// shows the logical screen enlarged).
void clickLogical(float x, float y) {
  const float perLogical = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
  onscreen::clickAt(static_cast<int>(std::lround(x * perLogical)), static_cast<int>(std::lround(y * perLogical)));
}

void clickEntry(const char* name) {
  for (int i = 0; i < g_inventory->slotCount(); ++i) {
    const InventorySlot& slot = g_inventory->slot(i);
    if (slot.name != name) continue;
    clickLogical(slot.x + slot.width / 2, slot.y + slot.height / 2);
    return;
  }
}

// A click on Zarin, the view held on her meanwhile.
void clickZarin() {
  const WorldPoint* hotspot = g_location->findObject("zarin")->giveHotspot();
  Camera& camera = g_location->m_camera;
  camera.m_x.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(hotspot->x));
  onscreen::runFor(200);
  clickLogical(kz8_world_to_screen_x(hotspot->x) + camera.scrollX() + 2,
          kz8_world_to_screen_y(hotspot->y) + camera.scrollY() + 1);
  camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
}

void expectOnScreen(const char* what) {
  SCOPED_TRACE(what);
  const float width = static_cast<float>(g_system->logicalWidth());
  const float height = static_cast<float>(g_system->logicalHeight());
  const InventoryPanel& panel = g_inventory->panel();
  EXPECT_GE(panel.left, 0.0f);
  EXPECT_GE(panel.top, 0.0f);
  EXPECT_LE(panel.right, width);
  EXPECT_LE(panel.bottom, height);
  ASSERT_GT(g_inventory->slotCount(), 0);
  for (int i = 0; i < g_inventory->slotCount(); ++i) {
    const InventorySlot& slot = g_inventory->slot(i);
    EXPECT_TRUE(slot.x >= panel.left && slot.y >= panel.top && slot.x + slot.width <= panel.right &&
                slot.y + slot.height <= panel.bottom)
        << slot.name << " inside its panel";
  }
}

// Window pixels of the frames' box (logical units) that differ between them.
int changedPixels(const Frame& a, const Frame& b, float left, float top, float right, float bottom) {
  const float perLogical = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
  const int x0 = std::max(0, static_cast<int>(std::ceil(left * perLogical)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(top * perLogical)));
  const int x1 = std::min(g_system->displayWidth(), static_cast<int>(right * perLogical));
  const int y1 = std::min(g_system->displayHeight(), static_cast<int>(bottom * perLogical));
  int changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (std::abs(brightness(a, x, y) - brightness(b, x, y)) > 12) ++changed;
  return changed;
}

// The scene does not show through the panel, where it would read as one of
// its entries: with the view at the hall's two ends, the panel's cells look
// the same while the scene just above the panel changes.
void expectSceneHidden(const char* what) {
  SCOPED_TRACE(what);
  ScrollAxis& view = g_location->m_camera.m_x;
  const int32_t lock = view.lockMode;
  const float position = view.position;
  view.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(960.0f));
  const Frame west = drawGame();
  view.setLock(SCROLL_LOCK_COORD, kz8_world_to_screen_x(2880.0f));
  const Frame east = drawGame();
  view.setLock(SCROLL_LOCK_NONE, 0.0f);
  view.jumpTo(position);
  view.lockMode = lock;

  const InventoryPanel& panel = g_inventory->panel();
  EXPECT_GT(changedPixels(west, east, panel.left, panel.top - 40.0f, panel.right, panel.top), 1000)
      << "the scene behind changes";
  for (int i = 0; i < g_inventory->slotCount(); ++i) {
    const InventorySlot& slot = g_inventory->slot(i);
    EXPECT_EQ(changedPixels(west, east, slot.x, slot.y, slot.x + slot.width, slot.y + slot.height), 0)
        << slot.name << "'s cell shows the scene behind it";
  }
}

class PanelsOnScreen : public DemoWindowTest {
 protected:
  void play(bool fullscreen) {
    writeFile(m_user.file(CONFIG_FILE_NAME), std::string("fullscreen=") + (fullscreen ? "1" : "0") + "\n");
    start();
    newGame(HALL, 1);  // without the opening
    g_screenEffects->start(FADE_DOWN, 0.5f);
    ASSERT_TRUE(onscreen::runUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && playable(); }));

    onscreen::pushKey(SDLK_i);
    ASSERT_TRUE(onscreen::runUntil([] { return panelShown(MENU_INVENTORY) && g_ui->m_mode == UI_MODE_INVENTORY; }, 10))
        << "the inventory";
    expectOnScreen("the carried inventory");
    expectSceneHidden("the carried inventory");
    onscreen::pushKey(SDLK_i);
    ASSERT_TRUE(onscreen::runUntil([] { return playable() && g_inventory->isClosed(); }, 10));

    clickZarin();
    ASSERT_TRUE(onscreen::runSkippingLines([] { return panelShown(MENU_SPEECH) && hasEntry("subj_tablet"); }, 60))
        << "the conversation's topics";
    expectOnScreen("the speech menu");
    expectSceneHidden("the speech menu");
    clickEntry("subj_tablet");
    ASSERT_TRUE(onscreen::runSkippingLines([] { return panelShown(MENU_SPEECH) && hasEntry("subj_tablet_age"); }, 60))
        << "the tablet's topics";
    expectOnScreen("its nested level");
  }
};

TEST_F(PanelsOnScreen, InTheWindow) {
  play(false);
}

TEST_F(PanelsOnScreen, OnTheEnlargedFullScreen) {
  play(true);
}

}  // namespace
}  // namespace kz8test
