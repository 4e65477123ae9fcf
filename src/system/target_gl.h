// A render target on OpenGL: an FBO whose colour attachment is an RGBA
// Texture2D_GL of the same size. begin redirects drawing into it with a
// y-upwards projection of its size; end returns to the screen and restores the
// projection and viewport. Main thread only; delete while the context exists.
#pragma once

#include "system/fbo.h"
#include "system/system.h"
#include "system/texture.h"
#include "system/texture2d_gl.h"

class Target_GL : public Target {
 public:
  // Fatal when a side is below 1 or above GL_MAX_TEXTURE_SIZE.
  Target_GL(int width, int height, uint32_t format);
  ~Target_GL() override;

  void upload(const void* pixels, int width, int height, int stride,
              const uint32_t* palette) override;
  void bind() override;
  void draw(const SpriteParams& params) override;
  void begin() override;
  void end() override;

  Texture2D_GL& texture() { return m_texture; }

 private:
  FBO m_fbo;
  Texture2D_GL m_texture;
  OrthoRect m_savedOrtho;
};
