// The HUD's image buttons (see ui_button.h).
#include "ui/ui_button.h"

#include <algorithm>
#include <cmath>

#include "core/data_manager.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"

namespace {

constexpr float TWO_PI = 6.283185307179586f;

// Gives null for an empty name or when no resource caches exist; the optional hint is handed to
// the cache key so a repeated lookup can find the image again.
Animation* menuAnimation(const std::string& name, CacheHint* hint = nullptr) {
  if (name.empty() || !g_resourceCaches) return nullptr;
  return g_resourceCaches->getAnimation(ResourceKey(DataManager::MENU_FOLDER, name.c_str(), hint), 0);
}

}  // namespace

UI_BUTTON::UI_BUTTON(const std::string& image) : MenuButtonGraphical(image) {
  // The animation is looked up by name, so every button on the same image sees this reset to frame
  // 0.
  if (Animation* anim = menuAnimation(image)) anim->setFrame(0, 0);
}

// ---------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------

void UI_BUTTON::animate(float dt, bool pulseAllowed) {
  // The timer builds up on every call, but only the opening and closing states use it; idle zeroes
  // it so the next opening waits a full frame interval.
  m_frameTimer += dt;
  switch (m_state) {
    case UI_BUTTON_OPENING:
    case UI_BUTTON_CLOSING:
      stepFrames();
      break;
    case UI_BUTTON_PULSE:
      if (pulseAllowed) stepPulse(dt);
      break;
    case UI_BUTTON_IDLE:
      m_frameTimer = 0.0f;
      break;
    default:
      break;
  }
  stepAlpha(dt);
}

void UI_BUTTON::stepFrames() {
  // At most one frame moves per call, and the leftover time is dropped: with 1/12 s per frame
  // (about 0.083 s), a 0.1 s update moves one frame and restarts the timer at 0.
  if (m_frameTimer <= UI_BUTTON_FRAME_SECONDS) return;
  m_frameTimer = 0.0f;
  if (m_state == UI_BUTTON_OPENING) {
    // Opening stops on the last frame: with 4 frames, reaching index 3 switches to idle.
    if (m_animFrame >= getFrameCount() - 1) {
      m_state = UI_BUTTON_IDLE;
    } else {
      setFrame(++m_animFrame);
    }
  } else if (m_animFrame <= 0) {
    m_state = UI_BUTTON_IDLE;
  } else {
    setFrame(--m_animFrame);
  }
}

// Two cycles of a sine: up to 1.2 on its upper half, down to 0.9 on its lower.
void UI_BUTTON::stepPulse(float dt) {
  // Kept within a byte: the alpha is drawn as one.
  if (m_alpha <= 254) m_alpha = std::min(m_alpha + UI_BUTTON_PULSE_ALPHA_STEP, 255);
  // At 1.25 cycles per second one cycle takes 0.8 s, so two cycles take 1.6 s.
  m_pulsePhase += UI_BUTTON_PULSE_RATE * dt;
  if (m_pulsePhase >= 1.0f) {
    if (++m_pulseCycles >= UI_BUTTON_PULSE_CYCLES) {
      m_state = UI_BUTTON_IDLE;
      m_pulsePhase = 0.0f;
      m_scale = 1.0f;
    } else {
      m_pulsePhase -= 1.0f;
    }
  }
  float s = std::sin(TWO_PI * m_pulsePhase);
  // The upper half grows by 0.2 and the lower half shrinks by 0.1: phase 0.25 gives sin 1 and
  // scale 1.2, phase 0.75 gives sin -1 and scale 0.9. After the last cycle the phase is 0, so this
  // also yields 1.
  m_scale = s > 0.0f ? 1.0f + UI_BUTTON_PULSE_GROW * s : 1.0f + UI_BUTTON_PULSE_SHRINK * s;
}

void UI_BUTTON::stepAlpha(float dt) {
  // Checks run in a fixed order: dim first, then enabled and near, then enabled and far, then
  // disabled.
  if (m_dim) {
    m_alpha = UI_BUTTON_DIM_ALPHA;
  } else if (m_enabled && !m_far) {
    // The hold is refilled on every call while the pointer is near, so the countdown only starts
    // once it leaves.
    m_holdTime = UI_BUTTON_HOLD_SECONDS;
    m_alpha = std::min(m_alpha + UI_BUTTON_ALPHA_STEP, 255);
  } else if (m_enabled) {
    // The full alpha lingers a second after the pointer left, then settles at 128.
    if (m_holdTime != 0.0f && m_alpha > UI_BUTTON_FAR_ALPHA) {
      // The countdown only runs while the alpha is above 128. After it ends, the alpha moves 8 per
      // call toward 128 from either side: from 255 it reaches 128 after 16 calls.
      m_holdTime = std::max(m_holdTime - dt, 0.0f);
    } else {
      m_holdTime = 0.0f;
      if (m_alpha > UI_BUTTON_FAR_ALPHA)
        m_alpha = std::max(m_alpha - UI_BUTTON_ALPHA_STEP, UI_BUTTON_FAR_ALPHA);
      else
        m_alpha = std::min(m_alpha + UI_BUTTON_ALPHA_STEP, UI_BUTTON_FAR_ALPHA);
    }
  } else {
    // A disabled button fades by 8 per call, going from 255 to 0 in 32 calls.
    m_alpha = std::max(m_alpha - UI_BUTTON_ALPHA_STEP, 0);
  }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void UI_BUTTON::render(float dt) {
  Animation* anim = menuAnimation(m_imageName, &m_animationHint);
  // A missing or hidden image returns before the centre is updated, so the centre keeps its last
  // drawn value.
  if (!anim || m_hidden) return;
  anim->setFrame(m_frame, 0);
  int frame = anim->currentFrame();
  float xOffset = anim->frameXOffset(frame), yOffset = anim->frameYOffset(frame);
  float width = static_cast<float>(anim->frameWidth(frame)), height = static_cast<float>(anim->frameHeight(frame));
  m_centreX = m_x + xOffset + 0.5f * width;
  // The centre comes from the frame's offset and size: m_x 10, offset 2 and width 40 give a centre
  // x of 32.
  m_centreY = m_y + yOffset + 0.5f * height;
  float x = static_cast<float>(m_x), y = static_cast<float>(m_y);
  if (m_scale != 1.0f) {
    // Scaled about the image's centre.
    anim->setFrameScale(m_scale, m_scale);
    anim->sprite().w = width * m_scale;
    anim->sprite().h = height * m_scale;
    // This keeps the centre in place: at scale 1.2 with the numbers above, x = 32 - 1.2 × 22 =
    // 5.6.
    x = m_centreX - m_scale * (xOffset + 0.5f * width);
    y = m_centreY - m_scale * (yOffset + 0.5f * height);
  }
  anim->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));
  // The alpha is clamped to 0..255 before it is narrowed to a byte.
  anim->setColour(255, 255, 255, static_cast<uint8_t>(std::clamp(m_alpha, 0, 255)));
  anim->draw();
  if (m_scale != 1.0f) anim->setFrame(m_frame, 0);  // back to scale 1 for the next user
}
