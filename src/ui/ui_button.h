// UI_BUTTON: the in-game HUD's image buttons (back, inventory, location back).
// A graphical menu button ("menu/<image>") that also plays its frames forward
// (opening) or backward (closing), pulses twice when something is added to the
// inventory, and fades its alpha: up while it may be pressed, down to 128 when
// the pointer is far from it (the inventory button only), out when disabled.
// The interface animates it once per frame; the HUD screen draws and updates it.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/resource_manager.h"
#include "menus/menu_element.h"

enum UiButtonState : int32_t {
  UI_BUTTON_IDLE = 0,
  UI_BUTTON_OPENING = 1,  // frames forward
  UI_BUTTON_CLOSING = 2,  // frames backward
  UI_BUTTON_PULSE = 3,
};

constexpr float UI_BUTTON_FRAME_SECONDS = 1.0f / 12.0f;
constexpr float UI_BUTTON_PULSE_RATE = 1.25f;  // cycles per second
constexpr int UI_BUTTON_PULSE_CYCLES = 2;
constexpr float UI_BUTTON_PULSE_GROW = 0.2f;
constexpr float UI_BUTTON_PULSE_SHRINK = 0.1f;
constexpr int32_t UI_BUTTON_DIM_ALPHA = 150;
constexpr int32_t UI_BUTTON_FAR_ALPHA = 128;
constexpr int32_t UI_BUTTON_ALPHA_STEP = 8;
constexpr int32_t UI_BUTTON_PULSE_ALPHA_STEP = 4;
constexpr float UI_BUTTON_HOLD_SECONDS = 1.0f;

class UI_BUTTON : public MenuButtonGraphical {
 public:
  explicit UI_BUTTON(const std::string& image);
  ~UI_BUTTON() override = default;

  // One frame of the open/close frames, the pulse and the alpha fade.
  void animate(float dt, bool pulseAllowed);
  void render(float dt) override;

  // The centre of the image as last drawn, logical pixels.
  float centreX() const { return m_centreX; }
  float centreY() const { return m_centreY; }

  // --- Fields, after those of MenuButtonGraphical ---
  int32_t m_state = UI_BUTTON_IDLE;
  int32_t m_animFrame = 0;   // frame of the open/close animation
  float m_frameTimer = 0.0f;
  float m_scale = 1.0f;      // pulse scale
  int32_t m_alpha = 0;       // 0..255
  float m_pulsePhase = 0.0f;  // 0..1 within one cycle
  int32_t m_pulseCycles = 0;
  bool m_dim = false;        // holds the alpha at 150
  bool m_far = false;        // the pointer is away from the button
  float m_holdTime = 0.0f;   // seconds the full alpha lasts after the pointer left
  float m_centreX = 0.0f;
  float m_centreY = 0.0f;

 private:
  void stepFrames();
  void stepPulse(float dt);
  void stepAlpha(float dt);

  CacheHint m_animationHint;  // where the graphics cache last found the image
};
