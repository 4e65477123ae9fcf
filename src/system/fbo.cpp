// OpenGL framebuffer objects for render targets (see fbo.h).
#include "system/fbo.h"

#include <algorithm>

#include "core/log.h"
#include "system/system_gl.h"

// Framebuffer id that create, destroy and unbindAll rebind when they leave a target; it starts as
// 0, which in OpenGL names the window's framebuffer.
GLuint FBO::s_default = 0;
// The FBO that bind last made current, or null; bind and unbindAll use it to resolve the outgoing
// target before switching.
FBO* FBO::s_bound = nullptr;

namespace {

// The three arguments glTexImage2D needs for a colour texture: the sized internal format, then the
// pixel format and component type of the upload data, which create passes as null.
struct ColourFormat {
  GLenum internalFormat;
  GLenum format;
  GLenum type;
};

// Picks the colour format from the low byte of the format word; any byte other than the three
// listed cases falls back to 8-bit RGBA.
ColourFormat colourFormat(uint32_t word) {
  switch (word & 0xFF) {
    case TARGET_RGBA4: return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case TARGET_RGB8: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case TARGET_RGB565: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

// Bits 16 to 23 of the format word hold the requested sample count, and 0 means no multisampling;
// a word of 0x00040000 plus a colour byte asks for 4 samples.
int samplesOf(uint32_t word) { return static_cast<int>((word >> 16) & 0xFF); }

// 0 when the word asks for no depth buffer.
GLenum depthFormatOf(uint32_t word) {
  // The top byte holds the depth bits, and only 16 and 24 give a depth buffer: 0x18 yields
  // GL_DEPTH_COMPONENT24, while 32 yields none.
  switch (word >> 24) {
    case 16: return GL_DEPTH_COMPONENT16;
    case 24: return GL_DEPTH_COMPONENT24;
    default: return 0;
  }
}

// Tests whichever framebuffer is bound to GL_FRAMEBUFFER at the call, so callers bind the one to
// test first; an incomplete framebuffer is fatal, with its status shown in hex.
void checkComplete() {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  checkGLError("glCheckFramebufferStatus(GL_FRAMEBUFFER)", __FILE__, __LINE__);
  if (status != GL_FRAMEBUFFER_COMPLETE) kz8_fatal(kz8_format("Failed to create OpenGL frame buffer %x", status));
}

}  // namespace

FBO::FBO(uint32_t format) : m_format(format) { KZ8_CHECK(System_GL::s_framebufferObject); }

FBO::~FBO() { destroy(); }

void FBO::create(int width, int height, GLuint offscreenID, GLuint textureID) {
  // Colour attachment 0 comes from the renderbuffer when offscreenID is non-zero and from the
  // texture otherwise, so at least one id must be given.
  KZ8_CHECK(offscreenID || textureID);
  // create must not run twice without destroy in between, or the existing GL ids would be
  // overwritten while still allocated.
  KZ8_CHECK(!m_framebuffer && !m_depthbuffer);
  KZ8_CHECK(!m_MSAAFramebuffer && !m_MSAAColourbuffer);
  // Kept for resolve, which blits the full width x height rectangle.
  m_width = width;
  m_height = height;
  const ColourFormat colour = colourFormat(m_format);
  const GLenum depth = depthFormatOf(m_format);

  GL_CHECK(glGenFramebuffers(1, &m_framebuffer));
  GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer));
  if (offscreenID) {
    GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreenID));
  } else {
    // The texture gets linear filtering, edge clamping and new width x height storage with no
    // initial data before it is attached as colour 0.
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, textureID));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, colour.internalFormat, width, height, 0, colour.format,
                          colour.type, nullptr));
    GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureID, 0));
  }

  // In the multisampled path, drawing goes into a separate framebuffer whose colour and depth are
  // multisampled renderbuffers, and resolve blits them into m_framebuffer; the plain framebuffer
  // then gets no depth attachment.
  if (samplesOf(m_format) > 0) {
    GLint maxSamples = 0;
    GL_CHECK(glGetIntegerv(GL_MAX_SAMPLES, &maxSamples));
    // The request is clamped to the driver's limit, so asking for 8 with a GL_MAX_SAMPLES of 4
    // gives 4.
    const int samples = std::min(samplesOf(m_format), static_cast<int>(maxSamples));
    GL_CHECK(glGenFramebuffers(1, &m_MSAAFramebuffer));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_MSAAFramebuffer));
    GL_CHECK(glGenRenderbuffers(1, &m_MSAAColourbuffer));
    GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_MSAAColourbuffer));
    GL_CHECK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colour.internalFormat, width, height));
    GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_MSAAColourbuffer));
    if (depth) {
      GL_CHECK(glGenRenderbuffers(1, &m_depthbuffer));
      GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_depthbuffer));
      GL_CHECK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth, width, height));
      GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthbuffer));
    }
    // The multisampled framebuffer is tested while it is bound; m_framebuffer is then rebound so
    // the final check tests the plain one.
    checkComplete();
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer));
  } else if (depth) {
    GL_CHECK(glGenRenderbuffers(1, &m_depthbuffer));
    GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_depthbuffer));
    GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, depth, width, height));
    GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthbuffer));
  }
  checkComplete();
  // Leaves GL_FRAMEBUFFER at s_default without changing s_bound.
  GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, s_default));
}

void FBO::destroy() {
  // A target deleted while drawn into must not stay the bound one.
  if (s_bound == this) {
    s_bound = nullptr;
    m_bound = false;
    if (m_framebuffer) GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, s_default));
  }
  // Each id is deleted only if it was made, and all four are then zeroed, so destroy can run again
  // from the destructor and create's preconditions hold once more.
  if (m_depthbuffer) GL_CHECK(glDeleteRenderbuffers(1, &m_depthbuffer));
  if (m_MSAAColourbuffer) GL_CHECK(glDeleteRenderbuffers(1, &m_MSAAColourbuffer));
  if (m_MSAAFramebuffer) GL_CHECK(glDeleteFramebuffers(1, &m_MSAAFramebuffer));
  if (m_framebuffer) GL_CHECK(glDeleteFramebuffers(1, &m_framebuffer));
  m_depthbuffer = m_MSAAColourbuffer = m_MSAAFramebuffer = m_framebuffer = 0;
}

void FBO::bind() {
  // Rebinding the current target does nothing; switching targets first resolves the outgoing one,
  // so its multisampled drawing reaches its plain framebuffer.
  if (s_bound == this) return;
  if (s_bound) s_bound->resolve();
  s_bound = this;
  // Drawing goes to the multisampled framebuffer when there is one.
  GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_MSAAFramebuffer ? m_MSAAFramebuffer : m_framebuffer));
  m_bound = true;
}

void FBO::resolve() {
  // Only a target bound since its last resolve blits: colour only, nearest filtering, same
  // rectangle. Afterwards the read and draw bindings are left on this target's framebuffers until
  // bind or unbindAll rebinds GL_FRAMEBUFFER.
  if (m_bound && m_MSAAFramebuffer) {
    GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, m_MSAAFramebuffer));
    GL_CHECK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer));
    GL_CHECK(glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST));
  }
  m_bound = false;
}

void FBO::unbindAll() {
  // With nothing bound, this returns without touching GL state.
  if (!s_bound) return;
  s_bound->resolve();
  s_bound = nullptr;
  GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, s_default));
}
