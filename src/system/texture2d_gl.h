// Texture2D on OpenGL: power-of-two storage when the driver lacks
// non-power-of-two textures (texture coordinates are scaled so that padding is
// never sampled), palette images expanded into 32-bit texels kept for the next
// upload, and streaming uploads that reuse the storage while the image fits.
// Main thread only; delete while the context exists.
#pragma once

#include <GL/glew.h>

#include "system/texture.h"

class Texture2D_GL : public Texture2D {
 public:
  Texture2D_GL() = default;
  ~Texture2D_GL() override;

  // (Re)allocates: no texture for a zero size, bytes per pixel other than 1, 3
  // or 4, or a stride or height above the driver's limit. 1 byte per pixel makes
  // a palette texture (4 bytes per pixel on the GPU).
  void create(int width, int height, int stride, int bytesPerPixel);

  void upload(const void* pixels, int width, int height, int stride,
              const uint32_t* palette) override;
  void bind() override;
  void draw(const SpriteParams& params) override;

  GLuint id() const { return m_id; }
  int storageWidth() const { return m_storageWidth; }
  int storageHeight() const { return m_storageHeight; }
  float uScale() const { return m_uScale; }
  float vScale() const { return m_vScale; }

 private:
  void setStorage(int stride, int height);
  void release();

  GLuint m_id = 0;
  int m_storageWidth = 0;   // allocated size: stride x height, or powers of two
  int m_storageHeight = 0;
  int m_capacity = 0;       // texels m_texelBuffer holds
  uint32_t* m_texelBuffer = nullptr;  // palette images only; owned
  float m_uScale = 1.0f;    // width / storage width
  float m_vScale = 1.0f;
};
