// The OpenGL renderer drawn for real (Xvfb, Mesa's software renderer) and read
// back: rectangles, lines, blend modes, the colour mask, shaders, rotation,
// sprites through the world-to-screen transform, padded storage, palette
// images, render targets, the screenshot and the error checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "system/target_gl.h"
#include "system/texture2d_gl.h"

using namespace kz8test;

namespace {

// Alpha is 0 as well as the colours. Ordinary drawing never writes alpha, so after a clear to
// BLACK every drawn pixel reads back with alpha 0, as the expectations below assume.
constexpr Colour BLACK{0, 0, 0, 0};

// Builds a texture on the fixture's System_SDL_GL, so the cast to the GL type holds. It uploads
// the whole image at once with no palette, passing the width again as the row length. The
// unique_ptr frees the texture at the end of each test.
std::unique_ptr<Texture2D_GL> makeTexture(int width, int height, int bytesPerPixel,
                                          const std::vector<uint8_t>& pixels) {
  std::unique_ptr<Texture2D_GL> texture(static_cast<Texture2D_GL*>(g_system->createTexture(width, height, bytesPerPixel)));
  texture->upload(pixels.data(), width, height, width, nullptr);
  return texture;
}

// A width x height RGBA image whose every pixel differs from its neighbours.
std::vector<uint8_t> pattern(int width, int height) {
  // Each pixel is (x*3, y*5, (x*7)^(y*11), 255), wrapped to a byte. For example, x = 1 and y = 2
  // give (3, 10, 7^22 = 17, 255).
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                                   static_cast<uint8_t>((x * 7) ^ (y * 11)), 255});
  return pixels;
}

// Sets only position and size. Every other SpriteParams field keeps its default, and the tests
// change them one at a time (texture coordinates, rotation, colour).
SpriteParams sprite(float x, float y, float w, float h) {
  SpriteParams p;
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  return p;
}

// Each test gets a fresh 320 x 180 window from GLTest, with scale 1 and offset 0.
class GLRenderer : public GLTest {};

}  // namespace

// The clear is the one call that writes alpha, so the 77 must come back unchanged from an 8-bit
// alpha channel.
TEST_F(GLRenderer, DefaultFramebufferHasAnEightBitAlphaChannel) {
  int alphaBits = 0;
  ASSERT_EQ(SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits), 0);
  EXPECT_EQ(alphaBits, 8);
  m_system->clear(Colour{10, 20, 30, 77});
  EXPECT_EQ(pixel(5, 5), (Pixel{10, 20, 30, 77}));
}

// The first case is the reference. Every other order of the same corners must give a
// byte-identical frame.
TEST_F(GLRenderer, RectanglesWithSwappedCornersGiveTheSamePixels) {
  const Colour red{255, 0, 0, 255};
  struct Corners {
    float x1, y1, x2, y2;
  };
  const Corners cases[] = {{20, 30, 60, 70}, {60, 30, 20, 70}, {20, 70, 60, 30}, {60, 70, 20, 30}};
  std::vector<uint8_t> reference;
  for (const Corners& c : cases) {
    m_system->clear(BLACK);
    m_system->fillRect(c.x1, c.y1, c.x2, c.y2, red);
    std::vector<uint8_t> drawn = frame();
    if (reference.empty()) {
      reference = drawn;
      // The fill covers x 20..59 and y 30..69: the larger corner is excluded on both axes. Alpha
      // stays 0 from the clear.
      EXPECT_EQ(pixel(20, 30), (Pixel{255, 0, 0, 0}));
      EXPECT_EQ(pixel(59, 69), (Pixel{255, 0, 0, 0}));
      EXPECT_EQ(pixel(60, 50), (Pixel{0, 0, 0, 0}));
      EXPECT_EQ(pixel(40, 70), (Pixel{0, 0, 0, 0}));
    }
    EXPECT_TRUE(drawn == reference) << "corners " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(GLRenderer, EachBlendModeGivesItsColourAndLeavesAlphaAlone) {
  const Colour background{100, 150, 200, 128};
  const Colour source{200, 100, 50, 64};
  // Rounds to the nearest integer and caps at 255, so additive results saturate. No lower cap is
  // needed because none of the formulas below can go negative.
  auto mix = [](double value) { return static_cast<int>(std::lround(std::fmin(255.0, value))); };
  struct Case {
    int mode;
    double (*blend)(double s, double d, double sa, double da);  // one channel, 0..1
  };
  // Expected result per channel for each mode, on 0..1 values. For BLEND_ALPHA on red: 200*64/255
  // + 100*(191/255) = 50.2 + 74.9, which rounds to 125.
  const Case cases[] = {
      {BLEND_NONE, [](double s, double, double, double) { return s; }},
      {BLEND_ALPHA, [](double s, double d, double sa, double) { return s * sa + d * (1 - sa); }},
      {BLEND_PREMULTIPLIED, [](double s, double d, double sa, double) { return s + d * (1 - sa); }},
      {BLEND_DEST_ALPHA, [](double s, double d, double, double da) { return s * da + d * (1 - da); }},
      {BLEND_MULTIPLY, [](double s, double d, double, double) { return d * s; }},
      {BLEND_MULTIPLY_INVERSE, [](double s, double d, double, double) { return d * (1 - s); }},
      {BLEND_ADD, [](double s, double d, double, double) { return s + d; }},
  };
  const uint8_t src[3] = {source.r, source.g, source.b};
  const uint8_t dst[3] = {background.r, background.g, background.b};
  for (const Case& c : cases) {
    m_system->clear(background);
    m_system->setBlendMode(c.mode);
    m_system->fillRect(10, 10, 50, 50, source);
    int want[3];
    for (int i = 0; i < 3; ++i)
      want[i] = mix(255.0 * c.blend(src[i] / 255.0, dst[i] / 255.0, source.a / 255.0, background.a / 255.0));
    // Alpha is always expected to stay at the background's 128, whatever the mode.
    EXPECT_TRUE(near(pixel(30, 30), Pixel{want[0], want[1], want[2], background.a})) << "mode " << c.mode;
  }
  // An unknown mode leaves the last one (add) in force.
  m_system->setBlendMode(9);
  m_system->clear(background);
  m_system->fillRect(10, 10, 50, 50, source);
  EXPECT_TRUE(near(pixel(30, 30), Pixel{255, 250, 250, background.a}));
}

// Four kinds of drawing cover the screen: a textured sprite, a filled rectangle, a line and raw
// triangles. Each sampled pixel must keep the 77 from the clear. colourMask(3) is asked about the
// alpha channel.
TEST_F(GLRenderer, OrdinaryDrawingNeverWritesAlpha) {
  m_system->clear(Colour{0, 0, 0, 77});
  m_system->setBlendMode(BLEND_NONE);  // would write the source's alpha if the mask let it
  std::unique_ptr<Texture2D_GL> texture = makeTexture(2, 2, 4, pattern(2, 2));
  texture->draw(sprite(0, 0, 100, 100));
  m_system->fillRect(100, 0, 200, 100, Colour{255, 255, 255, 255});
  // A y of 120.5 puts the line through the centre of pixel row 120, which is where it is sampled.
  m_system->drawLine(0, 120.5f, 300, 120.5f, Colour{255, 255, 255, 255});
  const float positions[6] = {200, 0, 300, 0, 200, 100};
  const float texCoords[6] = {0, 0, 1, 0, 0, 1};
  texture->bind();
  m_system->drawTriangles(positions, texCoords, Colour{255, 255, 255, 255}, 3);
  for (Pixel p : {pixel(50, 50), pixel(150, 50), pixel(150, 120), pixel(210, 10)}) EXPECT_EQ(p.a, 77);
  EXPECT_FALSE(m_system->colourMask(3));
}

// Drawn through the centre of row 100, the line covers that row; row 102 must stay untouched.
TEST_F(GLRenderer, LinesDrawInTheirColour) {
  m_system->clear(BLACK);
  m_system->drawLine(10, 100.5f, 100, 100.5f, Colour{0, 255, 0, 255});
  EXPECT_EQ(pixel(50, 100), (Pixel{0, 255, 0, 0}));
  EXPECT_EQ(pixel(50, 102), (Pixel{0, 0, 0, 0}));
}

// The texel is (200, 100, 50). TEXTURED multiplies it by the colour: 100*128/255 is about 50. TINT
// shows the colour's RGB in place of the texel. GREYSCALE gives three equal channels.
TEST_F(GLRenderer, ShaderChoiceAppliesToQuadsButNotToTriangles) {
  m_system->setBlendMode(BLEND_NONE);
  std::unique_ptr<Texture2D_GL> texture = makeTexture(1, 1, 4, {200, 100, 50, 255});
  struct Case {
    int shader;
    Colour colour;
    Pixel want;
  };
  const Case cases[] = {
      {SHADER_TEXTURED, {255, 128, 255, 255}, {200, 50, 50, 0}},
      {SHADER_TINT, {10, 20, 30, 40}, {10, 20, 30, 0}},
      {SHADER_GREYSCALE, {255, 255, 255, 255}, {124, 124, 124, 0}},
      {7, {255, 255, 255, 255}, {124, 124, 124, 0}},  // ignored: greyscale stays
  };
  // The case list ends with index 7, an unknown shader. The loop shows it is ignored, and
  // activeShaderIndex confirms that greyscale is still chosen.
  for (const Case& c : cases) {
    m_system->clear(BLACK);
    m_system->setShader(c.shader);
    SpriteParams p = sprite(0, 0, 20, 20);
    p.r = c.colour.r, p.g = c.colour.g, p.b = c.colour.b, p.a = c.colour.a;
    texture->draw(p);
    EXPECT_TRUE(near(pixel(10, 10), c.want)) << "shader " << c.shader;
  }
  EXPECT_EQ(m_system->activeShaderIndex(), SHADER_GREYSCALE);
  // Triangles always take the plain textured program.
  const float positions[6] = {0, 0, 40, 0, 0, 40};
  const float texCoords[6] = {0, 0, 1, 0, 0, 1};
  // Even with greyscale selected, the triangle shows the raw texel (200, 100, 50).
  texture->bind();
  m_system->drawTriangles(positions, texCoords, Colour{255, 255, 255, 255}, 3);
  EXPECT_TRUE(near(pixel(5, 5), Pixel{200, 100, 50, 0}));
}

// At scale 0.5 the position halves, (100, 50) becoming (50, 25), but the 30 x 20 size does not.
// The sprite therefore covers x 50..79 and y 25..44, and the five probes sit just inside or just
// outside those edges.
TEST_F(GLRenderer, SpritesGoThroughTheWorldToScreenTransformAtTheirOwnSize) {
  g_screenScaleX = g_screenScaleY = 0.5f;
  m_system->setBlendMode(BLEND_NONE);
  std::unique_ptr<Texture2D_GL> texture = makeTexture(1, 1, 4, {255, 255, 255, 255});
  m_system->clear(BLACK);
  texture->draw(sprite(100, 50, 30, 20));  // screen (50, 25), 30 x 20
  EXPECT_EQ(pixel(50, 25).r, 255);
  EXPECT_EQ(pixel(79, 44).r, 255);
  EXPECT_EQ(pixel(80, 30).r, 0);
  EXPECT_EQ(pixel(49, 30).r, 0);
  EXPECT_EQ(pixel(60, 45).r, 0);
}

// With the x offset of 10: 180*0.5 + 10 = 100 and 120*0.5 = 60. The size stays 80 x 40 on screen.
TEST_F(GLRenderer, RotatedQuadKeepsItsCentre) {
  // Scale and offset in play: the centre is taken on screen.
  g_screenScaleX = g_screenScaleY = 0.5f;
  g_screenOffsetX = 10.0f;
  m_system->setBlendMode(BLEND_NONE);
  std::unique_ptr<Texture2D_GL> texture = makeTexture(1, 1, 4, {255, 255, 255, 255});
  SpriteParams p = sprite(180, 120, 80, 40);  // screen (100, 60) to (180, 100), centre (140, 80)

  m_system->clear(BLACK);
  texture->draw(p);
  EXPECT_EQ(pixel(105, 80).r, 255);
  EXPECT_EQ(pixel(140, 45).r, 0);

  // Rotating a quarter turn about the unchanged centre (140, 80) swaps the extents: 40 wide and 80
  // tall. The probes check that the old left edge near x 105 is now empty and the new top near y
  // 45 is filled.
  p.rotation = 90.0f;  // now (120, 40) to (160, 120)
  m_system->clear(BLACK);
  texture->draw(p);
  EXPECT_EQ(pixel(140, 45).r, 255);
  EXPECT_EQ(pixel(140, 115).r, 255);
  EXPECT_EQ(pixel(122, 80).r, 255);
  EXPECT_EQ(pixel(157, 80).r, 255);
  EXPECT_EQ(pixel(105, 80).r, 0);
  EXPECT_EQ(pixel(175, 80).r, 0);
  EXPECT_EQ(pixel(140, 35).r, 0);
}

// Three bytes per pixel: the 4 x 1 image is red, red, green, green.
TEST_F(GLRenderer, SubRectangleShowsOnlyThatPartOfTheImage) {
  m_system->setBlendMode(BLEND_NONE);
  // Two red columns, then two green ones.
  std::unique_ptr<Texture2D_GL> texture =
      makeTexture(4, 1, 3, {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0});
  struct Case {
    float uLeft, uRight;
    Pixel want;
  };
  const Case cases[] = {{0.0f, 0.5f, {255, 0, 0, 0}}, {0.5f, 1.0f, {0, 255, 0, 0}}};
  // Each half of the u range stretches two texels across 80 pixels, so every probe along the row
  // must show a single colour.
  for (const Case& c : cases) {
    m_system->clear(BLACK);
    SpriteParams p = sprite(10, 10, 80, 20);
    p.uLeft = c.uLeft;
    p.uRight = c.uRight;
    texture->draw(p);
    for (int x : {10, 30, 50, 70, 89}) EXPECT_EQ(pixel(x, 20), c.want) << "x " << x << " u " << c.uLeft;
  }
}

// Padded storage has to be invisible. The same image drawn from exact and from power-of-two
// storage must give byte-identical frames, including the half drawn from uLeft 0.5. So u and v are
// mapped onto the image's own part of the storage.
TEST_F(GLRenderer, PaddedStorageDrawsTheSamePicture) {
  m_system->setBlendMode(BLEND_NONE);
  const std::vector<uint8_t> image = pattern(75, 50);
  auto drawImage = [&](Texture2D_GL* texture) {
    m_system->clear(BLACK);
    texture->draw(sprite(10, 10, 75, 50));
    SpriteParams half = sprite(100, 10, 150, 100);  // twice the size, right half of the image
    half.uLeft = 0.5f;
    texture->draw(half);
    return frame();
  };
  std::unique_ptr<Texture2D_GL> exact = makeTexture(75, 50, 4, image);
  ASSERT_EQ(exact->storageWidth(), 75);
  const std::vector<uint8_t> expected = drawImage(exact.get());

  // This static flag is shared by every test in the process, so it is set back to true at the end.
  System_GL::s_nonPowerOfTwo = false;
  std::unique_ptr<Texture2D_GL> padded = makeTexture(75, 50, 4, image);
  EXPECT_EQ(padded->storageWidth(), 128);
  EXPECT_EQ(padded->storageHeight(), 64);
  const std::vector<uint8_t> drawn = drawImage(padded.get());
  EXPECT_TRUE(drawn == expected);

  // 300 x 200 RGB: storage 512 x 256, and everything beyond the image is black.
  std::vector<uint8_t> white(300 * 200 * 3, 255);
  std::unique_ptr<Texture2D_GL> big = makeTexture(300, 200, 3, white);
  EXPECT_EQ(big->storageWidth(), 512);
  EXPECT_EQ(big->storageHeight(), 256);
  // The scales are the image's share of the storage: 300/512 = 0.5859375 and 200/256 = 0.78125.
  // byteSize counts the image's bytes, not the storage's.
  EXPECT_FLOAT_EQ(big->uScale(), 0.5859375f);
  EXPECT_FLOAT_EQ(big->vScale(), 0.78125f);
  EXPECT_EQ(big->byteSize(), 300 * 200 * 3);
  std::vector<uint8_t> storage(512 * 256 * 3);
  big->bind();
  // Read-back rows are packed with no padding, so the 512*256*3 buffer holds the storage exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, storage.data());
  // Offsets are (row * 512 + column) * 3. Texel (299, 199) is the image's last and is white.
  // Column 300 of that row, and row 200, are padding and must be 0.
  EXPECT_EQ(storage[(199 * 512 + 299) * 3], 255);
  EXPECT_EQ(storage[(199 * 512 + 300) * 3], 0);
  EXPECT_EQ(storage[(200 * 512 + 0) * 3], 0);
  System_GL::s_nonPowerOfTwo = true;
}

TEST_F(GLRenderer, PaletteImagesExpandThroughThePalette) {
  // A one-byte palette image is stored at four bytes per pixel: 640*480*4 = 1228800.
  std::unique_ptr<Texture2D> large(m_system->createTexture(640, 480, 1));
  EXPECT_EQ(large->bytesPerPixel(), 4);
  EXPECT_EQ(large->byteSize(), 1228800);

  m_system->setBlendMode(BLEND_NONE);
  uint32_t palette[256] = {};
  palette[1] = 0xFF0000FF;  // red (bytes R, G, B, A in memory)
  palette[2] = 0xFF00FF00;  // green
  // Padded storage sized by a small first image, then a larger image that
  // still fits that storage: the texels must follow the image, not the storage.
  System_GL::s_nonPowerOfTwo = false;
  // A 5 x 3 image gets 8 x 4 storage when padding is forced. The 7 x 4 upload still fits it, so
  // the storage is kept but width() follows the new image.
  std::unique_ptr<Texture2D_GL> texture(static_cast<Texture2D_GL*>(m_system->createTexture(5, 3, 1)));
  ASSERT_EQ(texture->storageWidth(), 8);
  std::vector<uint8_t> indices(7 * 4, 1);
  for (int x = 4; x < 7; ++x) indices[3 * 7 + x] = 2;  // bottom row, right part green
  texture->upload(indices.data(), 7, 4, 7, palette);
  EXPECT_EQ(texture->storageWidth(), 8);
  EXPECT_EQ(texture->width(), 7);
  m_system->clear(BLACK);
  // Drawn at 70 x 40, each texel covers 10 x 10 pixels. (65, 35) falls in texel (6, 3), which is
  // green; (35, 35) falls in texel (3, 3), which is still red because the green part starts at x =
  // 4.
  texture->draw(sprite(0, 0, 70, 40));
  EXPECT_EQ(pixel(5, 5), (Pixel{255, 0, 0, 0}));
  EXPECT_EQ(pixel(65, 35), (Pixel{0, 255, 0, 0}));
  EXPECT_EQ(pixel(35, 35), (Pixel{255, 0, 0, 0}));
  System_GL::s_nonPowerOfTwo = true;
}

TEST_F(GLRenderer, TexturesWithoutStorageDrawAndUploadNothing) {
  struct Case {
    const char* what;
    int width, height, bytesPerPixel;
  };
  // Three ways a texture gets no storage: an empty side, an unsupported pixel size, and a side
  // above the driver's limit. Each must report id 0. Upload and draw must then do nothing, leaving
  // the screen black.
  const Case cases[] = {{"zero width", 0, 4, 4},
                        {"two bytes per pixel", 4, 4, 2},
                        {"wider than the driver allows", System_GL::s_maxTextureSize + 1, 1, 4}};
  const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
  for (const Case& c : cases) {
    std::unique_ptr<Texture2D_GL> texture(
        static_cast<Texture2D_GL*>(m_system->createTexture(c.width, c.height, c.bytesPerPixel)));
    EXPECT_EQ(texture->id(), 0u) << c.what;
    texture->upload(pixels.data(), 4, 4, 4, nullptr);
    m_system->clear(BLACK);
    texture->draw(sprite(0, 0, 50, 50));
    EXPECT_EQ(pixel(10, 10), (Pixel{0, 0, 0, 0})) << c.what;
  }
}

TEST_F(GLRenderer, RenderTargetIsDrawnIntoAndThenToTheScreen) {
  struct Case {
    const char* what;
    uint32_t format;
  };
  // The format packs a sample count from bit 16 and depth bits from bit 24, as these cases build
  // it. byteSize is 64*64*4 in every case, including RGB.
  const Case cases[] = {{"RGBA", TARGET_RGBA8},
                        {"RGB", TARGET_RGB8},
                        {"4 samples", 4u << 16},
                        {"24-bit depth", 24u << 24},
                        {"4 samples and depth", (4u << 16) | (24u << 24)}};
  for (const Case& c : cases) {
    std::unique_ptr<Target> target(m_system->createTarget(64, 64, c.format));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->byteSize(), 64 * 64 * 4);
    GLint viewport[4];
    const OrthoRect before = m_system->ortho();

    target->begin();
    m_system->setBlendMode(BLEND_NONE);
    m_system->clear(Colour{0, 0, 255, 255});
    m_system->fillRect(0, 0, 32, 16, Colour{255, 0, 0, 255});  // y upwards inside the target
    target->end();

    // end() must put back the screen's viewport and projection.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], GL_TEST_WIDTH);
    EXPECT_EQ(viewport[3], GL_TEST_HEIGHT);
    EXPECT_EQ(m_system->ortho().bottom, before.bottom);
    EXPECT_EQ(m_system->ortho().right, before.right);

    m_system->clear(BLACK);
    target->draw(sprite(100, 50, 64, 64));
    // Rows 0..15 of the target, filled with y upwards, show at the top of the sprite (screen y
    // 50..65). The rest is blue, and x 90 lies outside the sprite.
    EXPECT_EQ(pixel(110, 55), (Pixel{255, 0, 0, 0})) << c.what;
    EXPECT_EQ(pixel(110, 80), (Pixel{0, 0, 255, 0})) << c.what;
    EXPECT_EQ(pixel(140, 55), (Pixel{0, 0, 255, 0})) << c.what;
    EXPECT_EQ(pixel(90, 55), (Pixel{0, 0, 0, 0})) << c.what;
  }
}

// Deleting the target while it is bound must unbind its framebuffer. The test then sets the
// projection and viewport itself and checks that drawing reaches the screen.
TEST_F(GLRenderer, TargetDeletedWhileDrawnIntoLeavesTheScreenBound) {
  std::unique_ptr<Target> target(m_system->createTarget(32, 32, TARGET_RGBA8));
  target->begin();
  target.reset();
  EXPECT_EQ(FBO::bound(), nullptr);
  m_system->setOrtho(0, GL_TEST_WIDTH, GL_TEST_HEIGHT, 0);
  glViewport(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT);
  m_system->clear(BLACK);
  m_system->fillRect(0, 0, 10, 10, Colour{255, 255, 255, 255});
  EXPECT_EQ(pixel(5, 5).r, 255);
}

TEST_F(GLRenderer, NoTargetsWithoutFramebufferObjects) {
  // Restored afterwards because the flag is shared by every test in the process.
  System_GL::s_framebufferObject = false;
  EXPECT_EQ(m_system->createTarget(64, 64, 0), nullptr);
  System_GL::s_framebufferObject = true;
}

TEST_F(GLRenderer, TargetSizesOutsideTheDriverLimitAreFatal) {
  // "threadsafe" re-runs the test program for each dying statement instead of forking the process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int limit = System_GL::s_maxTextureSize;
  struct Case {
    int width, height;
  };
  const Case bad[] = {{0, 64}, {64, 0}, {0, 0}, {-1, 64}, {64, -8}, {limit + 1, 64}, {64, limit + 1}};
  for (const Case& c : bad) {
    // Parentheses are escaped because the death-test message is a regular expression.
    const std::string message = "Render target of " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                " requested: its sides must be 1 to " + std::to_string(limit) +
                                " pixels \\(GL_MAX_TEXTURE_SIZE\\)";
    // The delete keeps a run that unexpectedly survives from leaking the target.
    EXPECT_EXIT(delete m_system->createTarget(c.width, c.height, TARGET_RGBA8), ::testing::ExitedWithCode(1),
                message)
        << c.width << "x" << c.height;
  }

  // A side of exactly the limit is the driver's to refuse, not this check's.
  for (const Case& c : {Case{limit, 1}, Case{1, limit}}) {
    std::unique_ptr<Target> target(m_system->createTarget(c.width, c.height, TARGET_RGBA8));
    ASSERT_NE(target, nullptr);
    // A side at exactly the limit must be accepted: limit * 1 pixels * 4 bytes. The begin, clear
    // and end show it can be drawn into.
    EXPECT_EQ(target->byteSize(), static_cast<int64_t>(limit) * 4) << c.width << "x" << c.height;
    target->begin();
    m_system->clear(Colour{255, 0, 0, 255});
    target->end();
  }
}

TEST_F(GLRenderer, ScreenshotIsTheRightWayUp) {
  m_system->clear(Colour{0, 0, 255, 255});
  m_system->fillRect(0, 0, GL_TEST_WIDTH, 10, Colour{255, 0, 0, 255});
  // The buffer is freed with free(), so the deleter is free. Unlike frame(), its first row is the
  // top of the window.
  std::unique_ptr<uint8_t, decltype(&free)> shot(m_system->screenshot(), &free);
  ASSERT_NE(shot, nullptr);
  const uint8_t* first = shot.get();
  const uint8_t* last = shot.get() + (GL_TEST_HEIGHT - 1) * GL_TEST_WIDTH * 4 + (GL_TEST_WIDTH - 1) * 4;
  // Alpha here is 255, left by the blue clear, because the red fill does not write alpha.
  EXPECT_EQ((Pixel{first[0], first[1], first[2], first[3]}), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ((Pixel{last[0], last[1], last[2], last[3]}), (Pixel{0, 0, 255, 255}));
}

// A run that reads back only some frames turns drawing off for the others:
// nothing they draw reaches the back buffer, and reading one back is an error
// in the caller, fatal until a clear starts a drawn frame.
TEST_F(GLRenderer, WithDrawingOffNothingIsDrawnAndTheFrameCannotBeReadBack) {
  // Rejection ends the process, so these checks run as death tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Colour blue{0, 0, 255, 255};
  m_system->clear(blue);
  m_system->setDrawing(false);
  m_system->clear(Colour{0, 255, 0, 255});
  m_system->fillRect(0, 0, 40, 40, Colour{255, 0, 0, 255});
  m_system->drawLine(0, 50, 100, 50, Colour{255, 0, 0, 255});
  const float quad[8] = {0, 60, 40, 60, 0, 100, 40, 100};
  m_system->drawTriangles(quad, nullptr, Colour{255, 0, 0, 255}, 3);
  m_system->swapBuffers();
  // All three areas still hold the first clear's blue with alpha 255, even after swapBuffers.
  EXPECT_EQ(pixel(10, 10), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(pixel(10, 50), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(pixel(5, 65), (Pixel{0, 0, 255, 255}));
  EXPECT_EXIT(free(m_system->screenshot()), ::testing::ExitedWithCode(1), "screenshot\\(\\) of a frame that was not drawn");

  // Turning drawing back on is not enough; only the clear that follows makes the frame readable.
  m_system->setDrawing(true);
  EXPECT_EXIT(free(m_system->screenshot()), ::testing::ExitedWithCode(1), "screenshot\\(\\) of a frame that was not drawn");
  m_system->clear(BLACK);
  m_system->fillRect(0, 0, 40, 40, Colour{255, 0, 0, 255});
  std::unique_ptr<uint8_t, decltype(&free)> shot(m_system->screenshot(), &free);
  ASSERT_NE(shot, nullptr);
  // Red with alpha 0: BLACK cleared alpha to 0 and the fill leaves it there.
  EXPECT_EQ((Pixel{shot.get()[0], shot.get()[1], shot.get()[2], shot.get()[3]}), (Pixel{255, 0, 0, 0}));
}

TEST_F(GLRenderer, ResolutionAndMouseScaleFollowTheDisplay) {
  // The resolution string is width "x" height. Mouse scale is 1 because the logical size equals
  // the display size.
  EXPECT_STREQ(m_system->resolutionString(), "320x180");
  EXPECT_FLOAT_EQ(m_system->mouseScaleX(), 1.0f);
  // A name that is only a prefix of a listed extension must not count.
  EXPECT_TRUE(hasGLExtension("GL_ARB_framebuffer_object"));
  EXPECT_FALSE(hasGLExtension("GL_ARB_framebuffer"));
}

TEST_F(GLRenderer, AnOpenGLErrorIsFatalWithTheCallFileAndLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 0x1234 is not a valid capability, so glEnable sets GL_INVALID_ENUM (0x500). The message gives
  // the call, then file(line), a blank line, the code as eight hex digits, and the code's name.
  EXPECT_EXIT(
      {
        glEnable(0x1234);
        checkGLError("glEnable(0x1234)", "src/system/example.cpp", 42);
      },
      ::testing::ExitedWithCode(1),
      "ERROR: glEnable\\(0x1234\\)\nsrc/system/example.cpp\\(42\\)\n\nglGetError\\(\\) = 0x00000500\nGL_INVALID_ENUM");
}

// --- No context needed -------------------------------------------------------

TEST(GLChecks, ExtensionsMatchOnlyAsWholeWords) {
  // Matching is by whole space-separated names. Prefixes, suffixes, the empty name and two names
  // joined by a space all fail.
  const char* list = "GL_ARB_framebuffer_object GL_EXT_a GL_ARB_shader";
  struct Case {
    const char* name;
    bool listed;
  };
  const Case cases[] = {{"GL_ARB_framebuffer_object", true}, {"GL_ARB_framebuffer", false},
                        {"GL_EXT_a", true},                  {"GL_ARB_shader", true},
                        {"ARB_shader", false},               {"", false},
                        {"GL_EXT_a GL_ARB_shader", false}};
  for (const Case& c : cases) EXPECT_EQ(kz8_extension_listed(list, c.name), c.listed) << c.name;
}

TEST(GLChecks, ErrorCodesHaveTheirNames) {
  EXPECT_STREQ(kz8_gl_error_name(GL_INVALID_VALUE), "GL_INVALID_VALUE");
  EXPECT_STREQ(kz8_gl_error_name(GL_OUT_OF_MEMORY), "GL_OUT_OF_MEMORY");
  EXPECT_STREQ(kz8_gl_error_name(GL_TABLE_TOO_LARGE), "GL_TABLE_TOO_LARGE");
  EXPECT_STREQ(kz8_gl_error_name(0x1234), "???");
}

TEST(GLChecks, OnlyTheGenericSoftwareRendererIsRejected) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both calls must return: an ordinary software driver, and the case where the strings are null.
  kz8_check_gl_driver("Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)");  // returns
  kz8_check_gl_driver(nullptr, nullptr);
  // A Microsoft vendor with another renderer, and "GDI Generic" from another vendor, are each
  // rejected on their own.
  const char* generic[][2] = {{"Microsoft Corporation", "GDI Generic"}, {"Microsoft", "Something"},
                              {"Some vendor", "GDI Generic"}};
  for (auto& driver : generic)
    EXPECT_EXIT(kz8_check_gl_driver(driver[0], driver[1]), ::testing::ExitedWithCode(1),
                "Missing or broken OpenGL drivers detected. Please \\(re-\\)install your GPU OpenGL drivers.")
        << driver[0] << " / " << driver[1];
}
