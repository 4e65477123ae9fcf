// An OpenGL framebuffer object for render targets, with optional multisampling
// (drawn into a multisampled buffer, resolved into the plain one when another
// framebuffer is bound) and an optional depth buffer. One FBO is bound at a
// time; s_default is the window's framebuffer. Main thread only.
#pragma once

#include <GL/glew.h>

#include <cstdint>

class FBO {
 public:
  static GLuint s_default;  // the default framebuffer (0)

  // Asserts the framebuffer-object capability.
  explicit FBO(uint32_t format);
  ~FBO();
  FBO(const FBO&) = delete;
  FBO& operator=(const FBO&) = delete;

  // Exactly one of the two ids: colour attachment 0 is the renderbuffer or the
  // texture. Fatal "Failed to create OpenGL frame buffer %x" when incomplete.
  void create(int width, int height, GLuint offscreenID, GLuint textureID);
  void destroy();
  void bind();
  void resolve();

  static FBO* bound() { return s_bound; }
  // Resolves and unbinds the bound FBO (if any) and binds s_default.
  static void unbindAll();

 private:
  uint32_t m_format;
  int m_width = 0;
  int m_height = 0;
  GLuint m_framebuffer = 0;
  GLuint m_depthbuffer = 0;
  GLuint m_MSAAFramebuffer = 0;
  GLuint m_MSAAColourbuffer = 0;
  bool m_bound = false;

  static FBO* s_bound;
};
