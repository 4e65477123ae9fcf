// The stack of game modes that decides what each frame updates and draws.
// Every pusher goes through ModeStack::push, which refuses a mode already on
// top and a full stack. One instance, g_modeStack. Main thread only.
#pragma once

#include <cstdint>

enum GameMode : int32_t {
  MODE_NONE = 0,             // the empty entry; never pushed
  MODE_GAME = 1,
  MODE_MENU = 2,
  MODE_MENU_OVER_GAME = 3,   // handled by the frame cycle, pushed by nobody
  MODE_MOVIE = 4,
  MODE_PROLOGUE = 5,
  MODE_PROLOGUE_FADE = 6,
  MODE_MENU_FADE_OUT = 7,
  MODE_START_GAME = 8,
  MODE_QUIT_GAME = 9,
  MODE_END_GAME = 10,
  MODE_AFTER_CREDITS = 11,
  MODE_GAME_TO_MENU = 12,
  MODE_RETURN_TO_GAME = 13,
};

constexpr int MAX_MODES = 16;

struct ModeStack {
  int32_t modes[MAX_MODES] = {};  // entry 0 stays MODE_NONE: the first push lands at 1
  int32_t top = 0;

  // Pushes m above the top unless the top is already m or the stack is full;
  // false when it refused.
  bool push(int32_t m);
  // Clears the top entry and lowers the top unless it is 0.
  void pop();
  int32_t topMode() const { return modes[top]; }
};

extern ModeStack* g_modeStack;
