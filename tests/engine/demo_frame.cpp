#include "engine/demo_frame.h"

#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "menus/menu_manager.h"
#include "system/system.h"

namespace kz8test {
namespace {

Frame drawn(void (*render)()) {
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  render();
  onscreen::Pixels pixels = onscreen::readFrame();
  const size_t bytes = static_cast<size_t>(g_system->displayWidth()) * g_system->displayHeight() * 4;
  return Frame(pixels.get(), pixels.get() + bytes);
}

}  // namespace

Frame drawGame() {
  return drawn([] { g_game->render(0.0f); });
}

Frame drawMenu() {
  return drawn([] { g_menuManager->render(0.0f); });
}

int brightness(const Frame& frame, int x, int y) {
  const uint8_t* p = &frame[(static_cast<size_t>(y) * g_system->displayWidth() + x) * 4];
  return p[0] + p[1] + p[2];
}

}  // namespace kz8test
