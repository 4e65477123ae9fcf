/*
 * Wraps the SDL/OpenGL platform's event poll and buffer swap so that each first runs the step last
 * given to setFrameSteps, if any; every platform made here shares those steps.
 */
#include "engine/hooked_sdl_system.h"

namespace kz8test {

namespace {

FrameStep s_beforeEvents = nullptr;
FrameStep s_beforeSwap = nullptr;

}  // namespace

void HookedSdlSystem::pollEvents() {
  if (s_beforeEvents) s_beforeEvents();
  System_SDL_GL::pollEvents();
}

void HookedSdlSystem::swapBuffers() {
  // Runs before the base swap, while the drawn frame can still be read back.
  if (s_beforeSwap) s_beforeSwap();
  System_SDL_GL::swapBuffers();
}

void setFrameSteps(FrameStep beforeEvents, FrameStep beforeSwap) {
  s_beforeEvents = beforeEvents;
  s_beforeSwap = beforeSwap;
}

System* makeHookedSdlSystem() { return new HookedSdlSystem(); }

}  // namespace kz8test
