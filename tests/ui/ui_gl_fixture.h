// The interface drawn for real: any interface fixture with a 1280 x 720 window
// (Xvfb, Mesa's software renderer) in place of the headless System, the
// platform's own mouse through SDL's event queue, and the frame read back
// pixel by pixel. Tests that use it are skipped without an X display.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>

class System;

namespace kz8test {

constexpr int GL_WIDTH = 1280, GL_HEIGHT = 720;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

bool hasXDisplay();
// A windowed System_SDL_GL at the default 1280 x 720, made g_system before its
// display starts; null when SDL's video does not start.
System* makeGlWindow();
// A pointer move queued as SDL's own event, read by the next frame.
void pushPointerMove(int x, int y);

// The last frame drawn, read back from the window.
class FrameShot {
 public:
  // Reads back what is drawn, then shows it.
  void take();
  // The colour at a screen point; (-1, -1, -1) before a frame is read.
  Rgb at(int x, int y) const;

 private:
  std::unique_ptr<uint8_t, decltype(&free)> m_pixels{nullptr, &free};
};

// Base drawn for real: Base is UiTest or one of its fixtures.
template <typename Base>
class DrawnForReal : public Base {
 protected:
  System* makePlatform() override { return makeGlWindow(); }

  void SetUp() override {
    if (!hasXDisplay()) GTEST_SKIP() << "no X display";
    Base::SetUp();
  }

  void pointAt(int x, int y) {
    pushPointerMove(x, y);
    this->frame();
  }

  // Draws one more frame and reads it back.
  void shoot() {
    this->frame();
    m_shot.take();
  }

  Rgb at(int x, int y) const { return m_shot.at(x, y); }

  FrameShot m_shot;
};

}  // namespace kz8test
