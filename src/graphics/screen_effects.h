// The screen fader: fades the whole picture to and from black. Every change of
// game mode runs through it; scripts and the interface start fades and wait for
// them. One instance, g_screenEffects, updated and drawn once per frame by the
// frame cycle (in the game mode the location draws it after the interface).
// Main thread only.
#pragma once

#include <cstdint>

enum FadeType {
  FADE_CLEAR = 0,  // clear at once
  FADE_UP = 1,     // from black towards clear
  FADE_DOWN = 2,   // from clear towards black
  FADE_BLACK = 3,  // black at once
};

class ScreenEffects {
 public:
  enum State { STATE_CLEAR = 0, STATE_FADING_UP = 1, STATE_FADING_DOWN = 2, STATE_BLACK = 3 };

  // type FADE_...; seconds 0 jumps to the end at once. Any other type does nothing.
  void start(int type, float seconds);
  // Advances a fade by dt seconds; answers the overlay's alpha.
  float update(float dt);
  // The black overlay over the logical screen, unless clear.
  void draw();

  bool inEffect() const { return m_state != STATE_CLEAR; }  // fading or black
  bool isBlack() const { return m_state == STATE_BLACK; }
  int state() const { return m_state; }
  float alpha() const { return m_alpha; }

 private:
  int32_t m_state = STATE_CLEAR;
  float m_rate = 0.0f;   // alpha per second
  float m_alpha = 0.0f;  // 0 clear .. 1 black
};

extern ScreenEffects* g_screenEffects;
