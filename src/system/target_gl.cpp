// Render targets on OpenGL (see target_gl.h).
#include "system/target_gl.h"

#include "core/log.h"
#include "system/system_gl.h"

Target_GL::Target_GL(int width, int height, uint32_t format) : m_fbo(format) {
  // The texture quietly stays without storage for such sizes, which would only
  // surface later as an FBO with nothing attached.
  const int limit = System_GL::s_maxTextureSize;
  if (width < 1 || height < 1 || width > limit || height > limit)
    kz8_fatal(kz8_format("Render target of %dx%d requested: its sides must be 1 to %d pixels (GL_MAX_TEXTURE_SIZE)",
                         width, height, limit));
  m_width = width;
  m_height = height;
  m_bytesPerPixel = 4;
  m_texture.create(width, height, width, 4);
  // The attachment gets the texture's whole storage: with padded (power-of-two)
  // storage the target draws into its lower-left corner, which is exactly the
  // part the texture's coordinate scales show.
  m_fbo.create(m_texture.storageWidth(), m_texture.storageHeight(), 0, m_texture.id());
}

Target_GL::~Target_GL() { m_fbo.destroy(); }

void Target_GL::upload(const void* pixels, int width, int height, int stride, const uint32_t* palette) {
  m_texture.upload(pixels, width, height, stride, palette);
}

void Target_GL::bind() { GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_texture.id())); }

void Target_GL::draw(const SpriteParams& params) { m_texture.draw(params); }

void Target_GL::begin() {
  m_fbo.bind();
  m_savedOrtho = g_system->ortho();
  g_system->setOrtho(0.0f, static_cast<float>(m_width), 0.0f, static_cast<float>(m_height));
  GL_CHECK(glViewport(0, 0, m_width, m_height));
}

void Target_GL::end() {
  FBO::unbindAll();
  g_system->setOrtho(m_savedOrtho.left, m_savedOrtho.right, m_savedOrtho.bottom, m_savedOrtho.top);
  GL_CHECK(glViewport(0, 0, g_system->displayWidth(), g_system->displayHeight()));
}
