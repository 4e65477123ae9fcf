// The splash screen: the logo and a loading animation, shown while start-up
// loads. It lives only during kz8_init and draws and swaps frames itself,
// outside the frame cycle. A missing logo or animation is simply not drawn.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class Animation;
struct Sprite;

constexpr uint32_t SPLASH_STEP_MS = 65;         // at most one redraw this often
constexpr uint32_t SPLASH_MIN_SHOW_MS = 1500;   // from the end of the fade-in
constexpr float SPLASH_FADE_IN_PER_SECOND = 1.4f;
constexpr float SPLASH_FADE_OUT_PER_SECOND = 2.0f;

class Splash {
 public:
  Splash();
  ~Splash();

  // Loads and places the graphics, fades the logo in, starts the clock.
  void start();
  // Redraws with the next loading frame when SPLASH_STEP_MS have passed.
  void step();
  // Stays until SPLASH_MIN_SHOW_MS after the start, fades out, releases the graphics.
  void finish();

  int loadingFrame() const;

 private:
  void drawFrame(float logoAlpha, bool withLoading);

  std::unique_ptr<Sprite> m_logo;
  std::unique_ptr<Animation> m_loading;
  uint32_t m_startTick = 0;
  uint32_t m_lastRedraw = 0;
  uint8_t m_logoLevel = 0;  // colour of the logo as the fade-in left it
};
