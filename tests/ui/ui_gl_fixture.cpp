// The window, pointer and read-back of the interface tests drawn for real.
#include "ui_gl_fixture.h"

#include <SDL.h>

#include "system/system_sdl_gl.h"

namespace kz8test {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool hasXDisplay() {
  const char* display = getenv("DISPLAY");
  return display && *display;
}

namespace {

// The X server reports where its own pointer is once the new window is mapped
// under it (Xvfb keeps it at the screen's centre, where the tests start). On a
// busy machine that report could come after a test had pushed a pointer move
// of its own, and win. Waits for it (the window taking the mouse focus, within
// a generous limit: a display whose pointer is not over the window sends none),
// so that it is queued before anything the test pushes.
void awaitTheServersPointer() {
  const int MAX_WAIT_MS = 5000;
  for (int waited = 0; waited < MAX_WAIT_MS && !SDL_GetMouseFocus(); ++waited) {
    SDL_PumpEvents();
    SDL_Delay(1);
  }
}

}  // namespace

System* makeGlWindow() {
  // Once per process: the window is made again for every test.
  static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!started) return nullptr;
  auto* platform = new System_SDL_GL();
  g_system = platform;
  DisplayConfig request;  // 1280 x 720, windowed
  platform->setFullscreen(false);
  platform->initDisplay(&request);
  awaitTheServersPointer();
  return platform;
}

void pushPointerMove(int x, int y) {
  SDL_Event event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void FrameShot::take() {
  m_pixels.reset(g_system->screenshot());
  ASSERT_NE(m_pixels, nullptr);
  g_system->swapBuffers();
}

Rgb FrameShot::at(int x, int y) const {
  if (!m_pixels) return {-1, -1, -1};
  const uint8_t* p = m_pixels.get() + (static_cast<size_t>(y) * GL_WIDTH + x) * 4;
  return {p[0], p[1], p[2]};
}

}  // namespace kz8test
