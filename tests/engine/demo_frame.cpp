#include "engine/demo_frame.h"

#include <utility>

#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/hooked_sdl_system.h"
#include "menus/menu_manager.h"
#include "system/system.h"

namespace kz8test {
namespace {

Frame readBack() {
  onscreen::Pixels pixels = onscreen::readFrame();
  const size_t bytes = static_cast<size_t>(g_system->displayWidth()) * g_system->displayHeight() * 4;
  return Frame(pixels.get(), pixels.get() + bytes);
}

Frame drawn(void (*render)()) {
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  render();
  return readBack();
}

Frame s_cycled;
void keepCycled() { s_cycled = readBack(); }

}  // namespace

Frame drawGame() {
  return drawn([] { g_game->render(0.0f); });
}

Frame drawMenu() {
  return drawn([] { g_menuManager->render(0.0f); });
}

Frame drawnCycle() {
  // The run draws no frame of its own accord; this one it draws.
  const RunOptions run = kz8_run_options();
  RunOptions drawing = run;
  drawing.drawEveryFrame = true;
  kz8_set_run_options(drawing);
  setFrameSteps(nullptr, keepCycled);
  kz8_cycle();
  setFrameSteps(nullptr);
  kz8_set_run_options(run);
  return std::move(s_cycled);
}

int brightness(const Frame& frame, int x, int y) {
  const uint8_t* p = &frame[(static_cast<size_t>(y) * g_system->displayWidth() + x) * 4];
  return p[0] + p[1] + p[2];
}

}  // namespace kz8test
