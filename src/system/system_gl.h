// The OpenGL half of the platform object: driver checks when a display is
// initialised, the orthographic projection, four small GLSL programs, and the
// drawing operations of System (lines, rectangles, textured triangles and
// quads, blend modes, colour mask, clear, screenshot). Vertex data comes from
// client memory (no buffers), so the context must be a compatibility one.
// Every OpenGL call is followed by checkGLError. Main thread only.
#pragma once

#include <GL/glew.h>

#include <string>

#include "system/system.h"

constexpr int MIN_MAX_TEXTURE_SIZE = 4096;  // GL_MAX_TEXTURE_SIZE the engine needs

// Calls an OpenGL function and checks glGetError with the call's text.
#define GL_CHECK(call)                             \
  do {                                             \
    call;                                          \
    checkGLError(#call, __FILE__, __LINE__);       \
  } while (0)

// Fatal error "<call>\n<file>(<line>)\n\nglGetError() = 0x%08x\n<name>" when
// OpenGL reports an error.
void checkGLError(const char* call, const char* file, int line);
// The name of an OpenGL error code ("GL_INVALID_ENUM", ...; "???" when unknown).
const char* kz8_gl_error_name(GLenum code);

// Whether name is a whole word of the current context's GL_EXTENSIONS.
bool hasGLExtension(const char* name);
// The same test on a given extension list: false for an empty name or one with a
// space; otherwise name must be preceded by the start or a space and followed
// by a space or the end.
bool kz8_extension_listed(const char* extensions, const char* name);

// Ends the process (message box "Failed to initialize OpenGL", status 1) when the
// driver is the operating system's generic software renderer (vendor containing
// "Microsoft" or renderer containing "GDI Generic"). Mesa's llvmpipe passes.
void kz8_check_gl_driver(const char* vendor, const char* renderer);

class System_GL : public System {
 public:
  // Process-wide capabilities, set by initGL. Tests may force the
  // non-power-of-two flag off to exercise padded texture storage.
  static int s_maxTextureSize;     // GL_MAX_TEXTURE_SIZE, 2048 until queried
  static bool s_nonPowerOfTwo;     // GL_ARB_texture_non_power_of_two or GL_APPLE_texture_2D_limited_npot
  static bool s_framebufferObject; // GL_ARB_framebuffer_object

  System_GL();
  ~System_GL() override;

  void setOrtho(float left, float right, float bottom, float top) override;
  const char* resolutionString() override;
  void clear(Colour colour) override;
  uint8_t* screenshot() override;
  void drawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  void fillRect(float x1, float y1, float x2, float y2, Colour colour) override;
  void drawTriangles(const float* positions, const float* texCoords, Colour colour,
                     int count) override;
  void drawQuad(const float* positions, const float* texCoords, const SpriteParams& params) override;
  Target* createTarget(int width, int height, uint32_t format) override;
  Texture2D* createTexture(int width, int height, int bytesPerPixel) override;
  Texture2D* createTextureFromData(const void* data, size_t size, const char* name) override;
  void setBlendMode(int mode) override;
  void setColourMask(bool r, bool g, bool b, bool a) override;
  void enableTexturing(bool on) override;
  void setShader(int index) override;
  void requestQuit() override;
  bool shouldQuit() override;

  // Slots 46 to 56. Without GLSL nothing is drawn: the legacy forms are empty.
  virtual void drawLineLegacy(float x1, float y1, float x2, float y2, Colour colour) {}
  virtual void fillRectLegacy(float x1, float y1, float x2, float y2, Colour colour) {}
  virtual void drawTrianglesLegacy(const float* positions, const float* texCoords, Colour colour,
                                   int count) {}
  virtual void drawQuadLegacy(const float* positions, const float* texCoords,
                              const SpriteParams& params) {}
  virtual void drawLineShader(float x1, float y1, float x2, float y2, Colour colour);
  virtual void fillRectShader(float x1, float y1, float x2, float y2, Colour colour);
  virtual void drawTrianglesShader(const float* positions, const float* texCoords, Colour colour,
                                   int count);
  virtual void drawQuadShader(const float* positions, const float* texCoords,
                              const SpriteParams& params);
  // A compiled shader; fatal "Could not compile %s shader!" when compiling fails
  // with a log.
  virtual GLuint compileShader(GLenum type, const char* source);
  // A linked program, 0 when a shader or the link fails without a log; fatal
  // "Could not link program!" when the link fails with a log.
  virtual GLuint linkProgram(const char* vertexSource, const char* fragmentSource);
  virtual void createShaders();

  float mouseScaleX() const { return m_mouseScaleX; }
  float mouseScaleY() const { return m_mouseScaleY; }
  int activeShaderIndex() const { return static_cast<int>(activeShader - m_programs); }
  const float* projectionMatrix() const { return m_projectionMatrix; }
  bool colourMask(int channel) const { return m_colourMask[channel]; }

 protected:
  struct ShaderProgram {
    GLuint programObject = 0;
    GLint positionLoc = -1;
    GLint colourLoc = -1;
    GLint texCoordLoc = -1;
    GLint mvpMatrixLoc = -1;
    GLint samplerLoc = -1;
  };

  // Driver checks, capabilities, projection, programs; the end of every initDisplay.
  void initGL(const DisplayConfig* config);
  void destroyShaders();
  void useProgram(const ShaderProgram& program, const float* positions, const float* texCoords,
                  Colour colour, const float* mvp);

  float m_projectionMatrix[16] = {};  // column-major
  ShaderProgram m_programs[NUM_SHADERS];
  ShaderProgram* activeShader = &m_programs[SHADER_TEXTURED];  // the quads' program
  float m_mouseScaleX = 1.0f;  // display size / logical size
  float m_mouseScaleY = 1.0f;
  bool m_quit = false;
  bool m_shadersAvailable = false;
  std::string m_resolution;
  bool m_colourMask[4] = {true, true, true, true};
};
