// Shared by the tests that open a real window: a System_SDL_GL on a small
// windowed display (logical = display size, so coordinates are pixels), pixel
// read-back with the top-left origin, and a minimal PNG writer for the data
// tool's input. Tests skip when there is no X display.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "system/screen_scale.h"
#include "system/system_sdl_gl.h"
#include "system/texture.h"

namespace kz8test {

constexpr int GL_TEST_WIDTH = 320;
constexpr int GL_TEST_HEIGHT = 180;

struct Pixel {
  int r, g, b, a;
};

inline bool operator==(const Pixel& x, const Pixel& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Channels within tolerance of each other (blending rounds differently per driver).
inline ::testing::AssertionResult near(const Pixel& got, const Pixel& want, int tolerance = 2) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                       << "), want (" << want.r << ", " << want.g << ", " << want.b << ", "
                                       << want.a << ")";
}

inline bool haveDisplay() {
  const char* display = getenv("DISPLAY");
  return display && *display;
}

// Opens a window before each test and closes it after.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no X display";
    // SDL's video stays up for the whole program: the platform object then
    // leaves it running when it goes, and windows come and go without SDL
    // starting over each time (a restart now and then fails to reach the X
    // server and would fall back to another video driver).
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(started) << SDL_GetError();
    g_screenScaleX = g_screenScaleY = 1.0f;
    g_screenOffsetX = g_screenOffsetY = 0.0f;
    m_system = std::make_unique<System_SDL_GL>();
    g_system = m_system.get();
    openDisplay(GL_TEST_WIDTH, GL_TEST_HEIGHT);
  }

  void TearDown() override {
    g_system = nullptr;
    m_system.reset();
  }

  void openDisplay(int width, int height, bool fullscreen = false) {
    DisplayConfig request;
    request.renderWidth = request.logicalWidth = width;
    request.renderHeight = request.logicalHeight = height;
    m_system->setFullscreen(fullscreen);
    m_system->initDisplay(&request);
  }

  // The pixel at (x, y), y downwards from the top of the window.
  Pixel pixel(int x, int y) const {
    uint8_t rgba[4] = {};
    glReadPixels(x, m_system->displayHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  // The whole back buffer, bottom row first (as OpenGL reads it).
  std::vector<uint8_t> frame() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(m_system->displayWidth()) * m_system->displayHeight() * 4);
    glReadPixels(0, 0, m_system->displayWidth(), m_system->displayHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
  }

  std::unique_ptr<System_SDL_GL> m_system;
};

// A PNG (8-bit RGB or RGBA, no interlace) of the given rows, top first.
inline std::vector<uint8_t> makePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
  chunk(out, "IHDR", header);
  std::vector<uint8_t> raw;
  const size_t row = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), pixels.begin() + y * row, pixels.begin() + (y + 1) * row);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace kz8test
