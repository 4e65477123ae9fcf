// Texture2D on OpenGL (see texture2d_gl.h).
#include "system/texture2d_gl.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/util.h"
#include "system/system_gl.h"

Texture2D_GL::~Texture2D_GL() { release(); }

// Returns the object to the empty state that create starts from: texture name 0, no texel buffer
// and all sizes 0. Upload and draw then do nothing until create succeeds again.
void Texture2D_GL::release() {
  if (m_id) GL_CHECK(glDeleteTextures(1, &m_id));
  m_id = 0;
  free(m_texelBuffer);
  m_texelBuffer = nullptr;
  m_capacity = 0;
  m_width = m_height = m_bytesPerPixel = 0;
  m_storageWidth = m_storageHeight = 0;
}

// Storage is stride x height when the driver takes non-power-of-two sizes, otherwise each side is
// rounded up to a power of two. The scales are the visible fraction: width 300, stride 320, height
// 200 with non-power-of-two support gives storage 320x200, uScale 0.9375, vScale 1.
void Texture2D_GL::setStorage(int stride, int height) {
  if (System_GL::s_nonPowerOfTwo) {
    m_storageWidth = stride;
    m_storageHeight = height;
  } else {
    m_storageWidth = static_cast<int>(kz8_next_pow2(static_cast<uint32_t>(stride)));
    m_storageHeight = static_cast<int>(kz8_next_pow2(static_cast<uint32_t>(height)));
  }
  m_uScale = static_cast<float>(m_width) / static_cast<float>(m_storageWidth);
  m_vScale = static_cast<float>(m_height) / static_cast<float>(m_storageHeight);
}

void Texture2D_GL::create(int width, int height, int stride, int bytesPerPixel) {
  release();
  // Each early return leaves the released state with id 0, which is how callers such as upload
  // detect the failure.
  if (width <= 0 || height <= 0) return;
  if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return;
  // Rows shorter than the image would make every upload read past its pixels.
  KZ8_CHECK(stride >= width);
  // The stride is checked rather than the width because whole rows of stride pixels are what reach
  // the GPU.
  if (stride > System_GL::s_maxTextureSize || height > System_GL::s_maxTextureSize) return;

  if (bytesPerPixel == 1) {
    // Palette images are expanded into texels kept for the next upload.
    m_capacity = stride * height;
    m_texelBuffer = static_cast<uint32_t*>(malloc(static_cast<size_t>(m_capacity) * sizeof(uint32_t)));
    if (!m_texelBuffer) kz8_fatal(kz8_format("Out of memory for a %dx%d palette texture", width, height));
    // The GPU copy is RGBA, so byteSize charges 4 bytes per pixel for palette images too.
    bytesPerPixel = 4;
  }
  m_width = width;
  m_height = height;
  m_bytesPerPixel = bytesPerPixel;
  setStorage(stride, height);

  // Packed rows: 3-byte pixels with a width that is not a multiple of 4 would otherwise be read at
  // the wrong pitch.
  GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GL_CHECK(glGenTextures(1, &m_id));
  GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_id));
}

void Texture2D_GL::upload(const void* pixels, int width, int height, int stride,
                          const uint32_t* palette) {
  if (!pixels || !m_id) return;
  if (m_storageWidth < stride || m_storageHeight < height) {
    // create frees the texel buffer and resizes it. After a palette create, m_bytesPerPixel is 4,
    // so a later non-palette upload is taken as RGBA.
    create(width, height, stride, palette ? 1 : m_bytesPerPixel);
    if (!m_id) return;
  }
  if (width <= 0 || height <= 0) return;
  KZ8_CHECK(stride >= width);
  m_width = width;
  m_height = height;
  // Recomputed on every upload, so a smaller image in the same texture gets smaller scales instead
  // of showing stale texels.
  setStorage(stride, height);

  const uint8_t* source = static_cast<const uint8_t*>(pixels);
  if (palette) {
    KZ8_CHECK(m_texelBuffer);
    KZ8_CHECK(m_bytesPerPixel == 4);
    // A later, larger image can still fit padded storage that was sized for an
    // earlier one; the texel buffer has to grow with it.
    const int count = stride * height;
    if (count > m_capacity) {
      uint32_t* grown = static_cast<uint32_t*>(realloc(m_texelBuffer, static_cast<size_t>(count) * sizeof(uint32_t)));
      if (!grown) kz8_fatal(kz8_format("Out of memory for a %dx%d palette texture", width, height));
      m_texelBuffer = grown;
      m_capacity = count;
    }
    // Every byte of each row is looked up, stride padding included, so the palette must cover
    // every index the image uses.
    for (int i = 0; i < count; ++i) m_texelBuffer[i] = palette[source[i]];
    source = reinterpret_cast<const uint8_t*>(m_texelBuffer);
  }

  // Linear filtering here is only a default: draw sets the filter again from the sprite before
  // each quad.
  GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_id));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
  GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));

  const GLenum format = m_bytesPerPixel == 3 ? GL_RGB : GL_RGBA;
  // glTexImage2D re-specifies the whole level on each upload, so storage shrinks or grows with the
  // image.
  if (System_GL::s_nonPowerOfTwo || (m_storageWidth == stride && m_storageHeight == height)) {
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, format, stride, height, 0, format, GL_UNSIGNED_BYTE, source));
    return;
  }
  // Padded storage: the rows at the storage pitch, the rest black, so nothing
  // outside the image can bleed in through filtering at its edges.
  const size_t rowBytes = static_cast<size_t>(stride) * m_bytesPerPixel;
  const size_t pitch = static_cast<size_t>(m_storageWidth) * m_bytesPerPixel;
  std::vector<uint8_t> padded(pitch * m_storageHeight, 0);
  for (int row = 0; row < height; ++row) memcpy(&padded[row * pitch], source + row * rowBytes, rowBytes);
  GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, format, m_storageWidth, m_storageHeight, 0, format,
                        GL_UNSIGNED_BYTE, padded.data()));
}

void Texture2D_GL::bind() { GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_id)); }

// The filter is a property of the bound texture, so it stays at the last sprite's choice; drawQuad
// samples whatever this bind left current.
void Texture2D_GL::draw(const SpriteParams& params) {
  if (!m_id) return;
  bind();
  float positions[8];
  float texCoords[8];
  kz8_sprite_quad(params, m_uScale, m_vScale, positions, texCoords);
  const GLint filter = params.smooth ? GL_LINEAR : GL_NEAREST;
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
  g_system->drawQuad(positions, texCoords, params);
}
