// One frame of the running game drawn on demand and read back, at the
// display's size: for tests that compare what a player sees with and without
// something, or look for what a frame shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MinigameCuneform;

namespace kz8test {

// RGBA rows from the top, display size.
using Frame = std::vector<uint8_t>;

// The game (location, puzzles, interface) drawn into the back buffer and read.
Frame drawGame();
// The open menu screens drawn into the back buffer and read.
Frame drawMenu();
// The frame the next frame cycle (kz8_cycle) draws, read back just before it
// is shown: what only the cycle draws (a menu's ticker, such as the credits'
// scrolling lines, draws on the frame's time). The cycle is one of the run's
// frames like any other; only its drawing is kept.
Frame drawnCycle();
// r + g + b of a pixel.
int brightness(const Frame& frame, int x, int y);

// The open cipher's message: the indices of its coded letters that show a blue
// guess above them in the frame, and of those whose table entry is guessed.
std::vector<size_t> cipherLettersShownGuessed(const Frame& frame);
std::vector<size_t> cipherLettersGuessed();

// Every answer tile of the open cuneform puzzle clicked into its slot, through
// the puzzle's own clicks (not the platform's input).
void placeEveryAnswerTile(MinigameCuneform& puzzle);

}  // namespace kz8test
