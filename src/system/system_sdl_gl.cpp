// The game's platform object on SDL2 (see system_sdl_gl.h).
#include "system/system_sdl_gl.h"

#include <cstdlib>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/run_clock.h"
#include "core/text_table.h"
#include "system/movie_player.h"

void kz8_window_position(const SDL_Rect* bounds, bool fullscreen, int width, int height, int* x, int* y) {
  if (!bounds) {
    *x = *y = SDL_WINDOWPOS_CENTERED;
  } else if (fullscreen) {
    *x = bounds->x;
    *y = bounds->y;
  } else {
    *x = bounds->x + bounds->w / 2 - width / 2;
    *y = bounds->y + bounds->h / 2 - height / 2;
  }
}

System_SDL_GL::System_SDL_GL() = default;

System_SDL_GL::~System_SDL_GL() {
  // The movie's texture belongs to the context destroyed below.
  releaseMoviePlayer();
  destroyWindow();
  if (m_startedSDL) SDL_Quit();
}

void System_SDL_GL::destroyWindow() {
  if (m_context) {
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
  }
  if (m_window) {
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
  }
}

void System_SDL_GL::initDisplay(const DisplayConfig* requested) {
  // The request may be our own DisplayConfig (Alt+Return re-applies it).
  const DisplayConfig request = *requested;

  // The movie's frame texture goes with the old context and is re-made in the
  // new one, or its stale name could alias a texture made later.
  if (m_moviePlayer && m_context) m_moviePlayer->releaseDisplay();
  if (m_context) {
    GL_CHECK(glFinish());
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
  }
  if (m_window) {
    // The player may have moved the window to another screen.
    int index = SDL_GetWindowDisplayIndex(m_window);
    if (index >= 0) m_config.monitor = index;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
  }
  // Only the video subsystem is checked: another part of the process may have
  // started some other SDL subsystem first.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) kz8_fatal(kz8_format("Couldn't initialize SDL: %s", SDL_GetError()));
    m_startedSDL = true;
  }

  // A stale "monitor" (a screen unplugged since) must not reach the desktop-mode
  // query: its answer would be garbage and the mouse scale would divide by zero.
  const int displays = SDL_GetNumVideoDisplays();
  if (m_config.monitor < 0 || m_config.monitor >= displays) m_config.monitor = 0;

  m_config.logicalWidth = m_config.renderWidth = request.renderWidth;
  m_config.logicalHeight = m_config.renderHeight = request.renderHeight;
  m_config.displayWidth = request.renderWidth;
  m_config.displayHeight = request.renderHeight;
  if (m_config.fullscreen) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(m_config.monitor, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      m_config.displayWidth = mode.w;
      m_config.displayHeight = mode.h;
    }
  }

  const char* title = TextTable::has("game_title") ? TextTable::get("game_title") : DEFAULT_WINDOW_TITLE;

  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The drop shadows use the framebuffer's alpha as a scratch mask.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  SDL_Rect bounds;
  const bool haveBounds = SDL_GetDisplayBounds(m_config.monitor, &bounds) == 0;
  int x = 0;
  int y = 0;
  kz8_window_position(haveBounds ? &bounds : nullptr, m_config.fullscreen, m_config.displayWidth,
                      m_config.displayHeight, &x, &y);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (m_config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  m_window = SDL_CreateWindow("", x, y, m_config.displayWidth, m_config.displayHeight, flags);
  if (!m_window) kz8_fatal(kz8_format("Couldn't create window: %s", SDL_GetError()));
  m_context = SDL_GL_CreateContext(m_window);
  if (!m_context) kz8_fatal(kz8_format("Couldn't create OpenGL context: %s", SDL_GetError()));
  SDL_SetWindowTitle(m_window, title);
  if (SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromFile(WINDOW_ICON_FILE, "rb"), 1)) {
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
  }
  SDL_GL_SetSwapInterval(1);
  SDL_DisplayMode mode;
  m_refreshHz = SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                         : DEFAULT_REFRESH_HZ;
  SDL_ShowCursor(SDL_DISABLE);

  GLenum glew = glewInit();
  if (glew != GLEW_OK)
    kz8_fatal(kz8_format("Couldn't initialize GLEW: %s", reinterpret_cast<const char*>(glewGetErrorString(glew))));
  // glewInit can leave an error behind (it asks for things a context may not
  // have); the first checked call must not be blamed for it.
  while (glGetError() != GL_NO_ERROR) {
  }

  initGL(&m_config);
  if (m_moviePlayer) m_moviePlayer->restoreDisplay();
}

void System_SDL_GL::setFullscreen(bool fullscreen) { m_config.fullscreen = fullscreen; }
void System_SDL_GL::setMonitor(int monitor) { m_config.monitor = monitor; }
int System_SDL_GL::monitor() { return m_config.monitor; }

void System_SDL_GL::beginFrame() {}

void System_SDL_GL::swapBuffers() {
  if (m_window && m_drawing) SDL_GL_SwapWindow(m_window);
  paceFrame();
}

uint32_t kz8_frame_wait_ms(uint64_t elapsedUs, int refreshHz) {
  const uint64_t periodUs = 1000000u / static_cast<uint64_t>(refreshHz > 0 ? refreshHz : DEFAULT_REFRESH_HZ);
  return elapsedUs < periodUs ? static_cast<uint32_t>((periodUs - elapsedUs) / 1000u) : 0;
}

// The swap interval of 1 is what normally holds each frame to one display
// refresh. Where the swap does not wait (a display or driver without vertical
// sync, a virtual X server) the cycle would run hundreds of frames a second,
// and all that moves a fixed step a frame (the credits' scroll, the notices,
// the pointer's and the buttons' fades) would rush past unread. So a frame
// that ends early waits out the rest of its refresh; with a working swap
// interval there is nothing left to wait. The run's fixed clock has no
// refresh to keep to, and a benchmark times the engine's own work.
void System_SDL_GL::paceFrame() {
  if (!g_runClock.pacesFrames()) return;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  if (m_lastSwap != 0 && frequency != 0) {
    const uint64_t elapsedUs = (SDL_GetPerformanceCounter() - m_lastSwap) * 1000000u / frequency;
    if (const uint32_t wait = kz8_frame_wait_ms(elapsedUs, m_refreshHz)) SDL_Delay(wait);
  }
  m_lastSwap = SDL_GetPerformanceCounter();
}

void System_SDL_GL::toggleFullscreen() {
  m_config.fullscreen = !m_config.fullscreen;
  g_configManager->setInt("fullscreen", m_config.fullscreen ? 1 : 0);
  reapplyDisplay();
  g_configManager->setInt("monitor", monitor());
}

void System_SDL_GL::handleKeyDown(const SDL_KeyboardEvent& key) {
  m_input.flags |= INPUT_KEY_DOWN;
  m_input.key = key.keysym.sym;
  // Held keys repeat: the shortcuts act once per press, or Alt+Return would
  // re-create the window many times a second.
  if (key.repeat) return;
  const Uint16 mod = key.keysym.mod;
  if (key.keysym.sym == SDLK_q && (mod & KMOD_CTRL)) m_quit = true;
  else if (key.keysym.sym == SDLK_F4 && (mod & KMOD_ALT)) m_quit = true;
  else if (key.keysym.sym == SDLK_RETURN && (mod & KMOD_ALT)) toggleFullscreen();
}

// A press of a button that was released earlier in the frame waits, with
// everything after it, for the next frame. A frame that holds a press and a
// release of one button then always holds the press first: a tap (a
// touchpad's, or a quick click on a slow frame), which the interface reads as
// a press held for that frame. Each tap of a double tap gets a frame.
bool System_SDL_GL::waitsForNextFrame(const SDL_Event& event) const {
  if (event.type != SDL_MOUSEBUTTONDOWN) return false;
  if (event.button.button == SDL_BUTTON_LEFT) return (m_input.flags & INPUT_LEFT_UP) != 0;
  if (event.button.button == SDL_BUTTON_RIGHT) return (m_input.flags & INPUT_RIGHT_UP) != 0;
  return false;
}

void System_SDL_GL::pollEvents() {
  m_input.flags = 0;
  m_input.key = 0;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (waitsForNextFrame(event)) break;
    SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    switch (event.type) {
      case SDL_QUIT: m_quit = true; break;
      case SDL_KEYDOWN: handleKeyDown(event.key); break;
      case SDL_KEYUP:
        // A release does not hide a press of the same frame: the interface
        // reads the key only on a frame with a press, and "i" pressed as
        // another key came up would be lost.
        if (!(m_input.flags & INPUT_KEY_DOWN)) m_input.key = event.key.keysym.sym;
        m_input.flags |= INPUT_KEY_UP;
        break;
      case SDL_MOUSEMOTION:
        m_input.mouseX = static_cast<int32_t>(static_cast<float>(event.motion.x) / m_mouseScaleX);
        m_input.mouseY = static_cast<int32_t>(static_cast<float>(event.motion.y) / m_mouseScaleY);
        m_input.flags |= INPUT_MOUSE_MOVED;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) m_input.flags |= INPUT_LEFT_DOWN;
        else if (event.button.button == SDL_BUTTON_RIGHT) m_input.flags |= INPUT_RIGHT_DOWN;
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) m_input.flags |= INPUT_LEFT_UP;
        else if (event.button.button == SDL_BUTTON_RIGHT) m_input.flags |= INPUT_RIGHT_UP;
        break;
      default: break;
    }
  }
}

InputState System_SDL_GL::input() { return m_input; }
// On a run's fixed clock the platform's time is that clock's, and a wait
// passes on it without holding the process.
uint32_t System_SDL_GL::ticks() { return g_runClock.fixed() ? g_runClock.nowMs() : SDL_GetTicks(); }

void System_SDL_GL::delay(int ms) {
  const Uint32 wait = static_cast<Uint32>(ms > 0 ? ms : 0);
  if (g_runClock.fixed()) g_runClock.wait(wait);
  else SDL_Delay(wait);
}
const char* System_SDL_GL::platformName() { return "linux"; }
int System_SDL_GL::random() { return rand(); }
