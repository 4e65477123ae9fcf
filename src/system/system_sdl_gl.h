// The platform object of the game: System_GL on an SDL2 window with an OpenGL
// compatibility context, on the chosen monitor, windowed or full screen; SDL's
// events become the frame's InputState; ticks and delays come from SDL, or from
// the run's fixed clock when the run has one (core/run_clock.h). No SDL call
// happens before the first initDisplay. Main thread only.
#pragma once

#include <SDL.h>

#include "system/system_gl.h"

constexpr const char* DEFAULT_WINDOW_TITLE = "Vantorel - the Thornvale";
constexpr const char* WINDOW_ICON_FILE = "icon.bmp";  // in the working directory

// Where a window goes on a monitor with the given bounds (null when the bounds
// are unknown): full screen covers the bounds, windowed is centred in them;
// SDL_WINDOWPOS_CENTERED for both coordinates without bounds.
void kz8_window_position(const SDL_Rect* bounds, bool fullscreen, int width, int height, int* x,
                         int* y);

// The display refresh the frame cycle keeps to when the display does not say
// its own.
constexpr int DEFAULT_REFRESH_HZ = 60;

// Milliseconds still to wait after a frame that took elapsedUs so that it
// lasts one refresh of a display at refreshHz (DEFAULT_REFRESH_HZ for 0 or
// less); 0 once it has. Whole milliseconds, rounded down: a frame never waits
// past its refresh.
uint32_t kz8_frame_wait_ms(uint64_t elapsedUs, int refreshHz);

class System_SDL_GL : public System_GL {
 public:
  System_SDL_GL();
  ~System_SDL_GL() override;

  void initDisplay(const DisplayConfig* request) override;
  void setFullscreen(bool fullscreen) override;
  void setMonitor(int monitor) override;
  int monitor() override;
  void beginFrame() override;
  void swapBuffers() override;
  void pollEvents() override;
  InputState input() override;
  uint32_t ticks() override;
  void delay(int ms) override;
  const char* platformName() override;  // "linux"
  int random() override;

  SDL_Window* window() const { return m_window; }

 private:
  void destroyWindow();
  void handleKeyDown(const SDL_KeyboardEvent& key);
  bool waitsForNextFrame(const SDL_Event& event) const;
  void toggleFullscreen();
  void paceFrame();

  DisplayConfig m_config;  // the current display
  InputState m_input;
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  bool m_startedSDL = false;  // this object started SDL's video, so it shuts SDL down
  int m_refreshHz = DEFAULT_REFRESH_HZ;  // the window's display, for paceFrame
  Uint64 m_lastSwap = 0;                 // performance counter at the end of the last frame; 0 before it
};
