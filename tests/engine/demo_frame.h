// One frame of the running game drawn on demand and read back (the window is
// the logical size in the demo's window tests): for tests that compare what a
// player sees with and without something.
#pragma once

#include <cstdint>
#include <vector>

namespace kz8test {

// RGBA rows from the top, display size.
using Frame = std::vector<uint8_t>;

// The game (location, puzzles, interface) drawn into the back buffer and read.
Frame drawGame();
// The open menu screens drawn into the back buffer and read.
Frame drawMenu();
// r + g + b of a pixel.
int brightness(const Frame& frame, int x, int y);

}  // namespace kz8test
