/*
 * Shows the splash screen in three blocking phases that must run in order. start() loads the logo
 * and the loading animation, centres the logo on the logical screen with the animation below it,
 * and fades the logo in. step() is called repeatedly while start-up loads; it advances the
 * animation and redraws. finish() waits out the minimum showing time, fades out and frees both
 * graphics. drawFrame does all drawing, and m_logoLevel carries the logo's brightness from the
 * fade-in into each step.
 */
#include "engine/splash.h"

#include "graphics/animation.h"
#include "graphics/screen_transform.h"
#include "system/system.h"
#include "system/texture.h"

namespace {

const char* const SPLASH_LOGO = "graphics/common/splash/logo";
const char* const SPLASH_LOADING = "graphics/common/splash/loading";
const uint8_t LOADING_GREY = 150;

// Only alpha is set to 255; the other channels keep Colour's default values.
Colour opaqueBlack() {
  Colour black;
  black.a = 255;
  return black;
}

}  // namespace

Splash::Splash() = default;
Splash::~Splash() = default;

void Splash::start() {
  m_logo.reset(createSprite(SPLASH_LOGO));
  m_loading.reset(loadAnimation(SPLASH_LOADING));

  // Worked example on 1280x720 with a 400x200 logo: the logo's corner is (440,260). A 64x64
  // animation then goes at x=608, y=360+100+32=492, below the logo. Without a logo, th stays 0 and
  // the animation sits just under the centre.
  int cx = g_system->logicalWidth() / 2;
  int cy = g_system->logicalHeight() / 2;
  int th = 0;
  if (m_logo) {
    int tw = m_logo->texture ? m_logo->texture->width() : 0;
    th = m_logo->texture ? m_logo->texture->height() : 0;
    m_logo->x = kz8_screen_to_world_x(static_cast<float>(static_cast<int>(cx - tw / 2 + 0.5)));
    m_logo->y = kz8_screen_to_world_y(static_cast<float>(static_cast<int>(cy - th / 2 + 0.5)));
  }
  if (m_loading) {
    int aw = m_loading->frameWidth(0);
    int ah = m_loading->frameHeight(0);
    float x = static_cast<float>(static_cast<int>(cx - aw / 2 + 0.5));
    float y = static_cast<float>(static_cast<int>(cy + th / 2 + ah / 2 + 0.5));
    m_loading->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));
    m_loading->setColour(LOADING_GREY, LOADING_GREY, LOADING_GREY, 255);
    m_loading->setFrame(0);
  }

  // Fade the logo in, measuring each pass; the swap waits for the display.
  float alpha = 0.0f;
  // Unsigned tick differences stay correct across a wrap of the counter.
  uint32_t previous = g_system->ticks();
  for (;;) {
    uint32_t now = g_system->ticks();
    // At 1.4 per second, the fade-in takes about 0.71 s however fast each pass runs.
    alpha += static_cast<float>(now - previous) / 1000.0f * SPLASH_FADE_IN_PER_SECOND;
    previous = now;
    if (alpha > 1.0f) alpha = 1.0f;
    drawFrame(alpha, false);
    if (alpha >= 1.0f) break;
    if (!m_logo) break;  // nothing to fade in
    g_system->delay(1);
  }
  m_startTick = m_lastRedraw = g_system->ticks();
}

void Splash::step() {
  uint32_t now = g_system->ticks();
  // A redraw happens only once strictly more than SPLASH_STEP_MS have passed since the last one.
  if (now - m_lastRedraw <= SPLASH_STEP_MS) return;
  m_lastRedraw = now;
  if (m_loading && m_loading->frameCount() > 0) {
    int next = m_loading->currentFrame() + 1;
    if (next >= m_loading->frameCount()) next = 0;
    m_loading->setFrame(next);
  }
  // After a completed fade-in m_logoLevel is 255, so the logo is drawn at full level.
  drawFrame(m_logoLevel / 255.0f, true);
}

void Splash::finish() {
  // The loading animation keeps turning during this wait. At 2.0 per second the fade-out that
  // follows takes 0.5 s.
  while (g_system->ticks() - m_startTick < SPLASH_MIN_SHOW_MS) {
    step();
    g_system->delay(1);
  }
  float alpha = 1.0f;
  uint32_t previous = g_system->ticks();
  for (;;) {
    uint32_t now = g_system->ticks();
    alpha -= static_cast<float>(now - previous) / 1000.0f * SPLASH_FADE_OUT_PER_SECOND;
    previous = now;
    if (alpha < 0.0f) alpha = 0.0f;
    drawFrame(alpha, false);
    if (alpha <= 0.0f || !m_logo) break;
    g_system->delay(1);
  }
  m_loading.reset();
  m_logo.reset();
}

int Splash::loadingFrame() const { return m_loading ? m_loading->currentFrame() : 0; }

void Splash::drawFrame(float logoAlpha, bool withLoading) {
  g_system->beginFrame();
  g_system->clear(opaqueBlack());
  if (m_logo) {
    // Truncates, so alpha 0.5 gives 127. Writing the same level into r, g, b and a darkens the
    // logo as it becomes transparent.
    m_logoLevel = static_cast<uint8_t>(logoAlpha * 255.0f);
    m_logo->r = m_logo->g = m_logo->b = m_logo->a = m_logoLevel;
    m_logo->draw();
  }
  // The loading animation appears only in step() frames, never during the fades.
  if (withLoading && m_loading) m_loading->draw();
  g_system->swapBuffers();
}
