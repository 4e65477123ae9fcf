// The window tests' injected pointer against the other windows of the test
// command's one display: a window of another test that appears over the game
// and goes again makes SDL report where the X server's pointer is (a motion
// on entering the game's window). Between a test's motion and its press, that
// report once moved the press (a play-through's click on an inventory entry
// landed on the screen's centre and closed the panel). The fixtures' motions
// take the server's pointer along, so the report changes nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/demo_window_fixture.h"
#include "system/system.h"
#include "system/system_sdl_gl.h"

namespace kz8test {
namespace {

using OnscreenPointer = DemoWindowTest;

TEST_F(OnscreenPointer, AnotherWindowComingAndGoingOverTheGameLeavesThePointerWhereTheTestPutIt) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  SDL_Window* game = dynamic_cast<System_SDL_GL&>(*g_system).window();
  onscreen::pushMouse(SDL_MOUSEMOTION, 100, 120);
  int frames = 0;
  onscreen::runUntil([&] { return ++frames > 3; });
  ASSERT_EQ(g_system->input().mouseX, 100);

  SDL_Window* other = SDL_CreateWindow("another test", 0, 0, 1920, 1080, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(onscreen::runUntil([&] { return SDL_GetMouseFocus() == other; }, 10));
  SDL_DestroyWindow(other);
  ASSERT_TRUE(onscreen::runUntil([&] { return SDL_GetMouseFocus() == game; }, 10)) << "the game has the pointer again";
  frames = 0;
  onscreen::runUntil([&] { return ++frames > 3; });
  EXPECT_EQ(g_system->input().mouseX, 100);
  EXPECT_EQ(g_system->input().mouseY, 120);
}

}  // namespace
}  // namespace kz8test
