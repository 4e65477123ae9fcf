/*
 * Runs the black screen fader as a four-state machine. start picks a state and a rate, update
 * moves alpha towards 0 or 1 and settles in clear or black, and draw fills the logical screen with
 * black at that alpha. A timed fade starts from the current alpha, so a fade reversed halfway
 * carries on from where it was.
 */
#include "graphics/screen_effects.h"

#include "system/system.h"

ScreenEffects* g_screenEffects = nullptr;

void ScreenEffects::start(int type, float seconds) {
  switch (type) {
    case FADE_CLEAR:
      m_state = STATE_CLEAR;
      m_rate = 0.0f;
      m_alpha = 0.0f;
      break;
    case FADE_UP:
      if (seconds == 0.0f) {
        m_alpha = 0.0f;
        m_state = STATE_CLEAR;
      } else if (m_state != STATE_CLEAR) {
        m_rate = 1.0f / seconds;  // alpha runs down from where it is
        m_state = STATE_FADING_UP;
      }
      break;
    case FADE_DOWN:
      if (seconds == 0.0f) {
        m_alpha = 1.0f;
        m_state = STATE_BLACK;
      } else if (m_state != STATE_BLACK) {
        m_rate = 1.0f / seconds;  // alpha runs up from where it is
        m_state = STATE_FADING_DOWN;
      }
      break;
    case FADE_BLACK:
      m_state = STATE_BLACK;
      m_rate = 0.0f;
      m_alpha = 1.0f;
      break;
    default:
      break;
  }
}

float ScreenEffects::update(float dt) {
  if (m_state == STATE_FADING_UP) {
    // Starting from alpha 1 with 2 seconds, the rate is 0.5, so a 0.25 s frame lowers alpha to
    // 0.875.
    m_alpha -= dt * m_rate;
    if (m_alpha <= 0.0f) {
      m_alpha = 0.0f;
      m_state = STATE_CLEAR;
    }
  } else if (m_state == STATE_FADING_DOWN) {
    m_alpha += dt * m_rate;
    if (m_alpha >= 1.0f) {
      m_alpha = 1.0f;
      m_state = STATE_BLACK;
    }
  }
  return m_alpha;
}

void ScreenEffects::draw() {
  if (m_state == STATE_CLEAR) return;
  Colour black;
  // The cast truncates, so alpha 0.5 gives 127.
  black.a = static_cast<uint8_t>(m_alpha * 255.0f);
  g_system->fillRect(0.0f, 0.0f, static_cast<float>(g_system->logicalWidth()),
                     static_cast<float>(g_system->logicalHeight()), black);
}
