// Textures and render targets as the engine sees them. Every image on screen is
// a Texture2D drawn as a quad described by a SpriteParams; a Target is a texture
// that can be drawn into between begin and end. The platform object creates
// them (System::createTexture, createTextureFromData, loadTexture,
// createTarget); the caller owns what it gets and must delete it while the
// OpenGL context exists. Main thread only.
#pragma once

#include <cstdint>

// The draw request of Texture2D::draw and System::drawQuad.
struct SpriteParams {
  float x = 0.0f;  // top-left corner, world coordinates
  float y = 0.0f;
  float w = 0.0f;  // size on screen in pixels (not scaled by the world transform)
  float h = 0.0f;
  float uLeft = 0.0f;  // texture coordinates at the quad's edges, fractions of the image
  float uRight = 1.0f;
  float vTop = 0.0f;
  float vBottom = 1.0f;
  float rotation = 0.0f;  // degrees about the quad's centre, 0 none
  uint8_t r = 255;  // multiplied with the texels by the shaders
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;
  bool smooth = false;  // linear instead of nearest filtering
};

class Texture2D {
 public:
  Texture2D() = default;
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  virtual ~Texture2D() = default;                            // 0, 1
  virtual int width() const { return m_width; }              // 2
  virtual int height() const { return m_height; }            // 3
  // width x height x bytes per pixel: what the caches charge (not the padded storage).
  virtual int byteSize() const { return m_width * m_height * m_bytesPerPixel; }  // 4
  // Replaces the pixels: height rows of stride pixels (bytes per pixel of the
  // texture, or 1 byte per pixel with a palette of 256 32-bit texels). Nothing
  // happens for null pixels or a texture without storage.
  virtual void upload(const void* pixels, int width, int height, int stride,
                      const uint32_t* palette) = 0;                // 5
  virtual void bind() = 0;                                   // 6
  virtual void draw(const SpriteParams& params) = 0;         // 7

  int bytesPerPixel() const { return m_bytesPerPixel; }

 protected:
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bytesPerPixel = 0;
};

class Target : public Texture2D {
 public:
  // Drawing goes into the target, with a projection of (0, width, 0, height):
  // y upwards inside the target.
  virtual void begin() = 0;  // 8
  // Back to the screen with the projection and viewport of before begin.
  virtual void end() = 0;    // 9
};

// The corners and texture coordinates Texture2D::draw hands to System::drawQuad:
// corners (top-left, top-right, bottom-left, bottom-right) at the sprite's world
// position through the world-to-screen transform, size unscaled; texture
// coordinates scaled by uScale/vScale so that they never reach padded storage.
void kz8_sprite_quad(const SpriteParams& params, float uScale, float vScale, float positions[8],
                     float texCoords[8]);
