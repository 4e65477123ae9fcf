// The game's own SDL/OpenGL platform with a test's step at the start of each
// frame's event poll, where a test presses keys or starts a movie as the
// process runs (SDL_main included), and a step just before each frame is
// shown, where it reads back the frame as drawn. Given to start-up with
// kz8_set_system_factory(makeHookedSdlSystem); it plays movies as the game's
// platform does.
#pragma once

#include "system/system_sdl_gl.h"

namespace kz8test {

using FrameStep = void (*)();

class HookedSdlSystem : public System_SDL_GL {
 public:
  void pollEvents() override;
  void swapBuffers() override;
};

// The steps the platforms this factory makes run; null runs none.
void setFrameSteps(FrameStep beforeEvents, FrameStep beforeSwap = nullptr);
System* makeHookedSdlSystem();

}  // namespace kz8test
