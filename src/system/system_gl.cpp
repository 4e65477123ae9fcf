// The OpenGL half of the platform object (see system_gl.h).
#include "system/system_gl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/log.h"
#include "core/os.h"
#include "system/screen_scale.h"
#include "system/target_gl.h"
#include "system/texture2d_gl.h"
#include "system/texture_file.h"

// Class-wide capability values shared by every System_GL; initGL overwrites all three from the
// current context, so the defaults hold only before the first initialisation.
int System_GL::s_maxTextureSize = 2048;
bool System_GL::s_nonPowerOfTwo = false;
bool System_GL::s_framebufferObject = false;

namespace {

// --- Shaders (GLSL 1.10: the context is a compatibility one) -----------------

const char* const TEXTURED_VERTEX =
    "#version 110\n"
    "attribute vec4 vVertex;\n"
    "attribute vec2 vTexCoord0;\n"
    "uniform mat4 mvpMatrix;\n"
    "varying vec2 vTex;\n"
    "void main() {\n"
    "  vTex = vTexCoord0;\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "}\n";

// The colour uniform scales every channel of the sample: colour (255, 255, 255, 128) draws the
// texture at half its alpha, colour (255, 0, 0, 255) keeps only its red.
const char* const TEXTURED_FRAGMENT =
    "#version 110\n"
    "uniform vec4 vColour;\n"
    "uniform sampler2D sTexture;\n"
    "varying vec2 vTex;\n"
    "void main() { gl_FragColor = vColour * texture2D(sTexture, vTex); }\n";

// Takes RGB only from vColour and alpha only from the texture: vColour (1, 0, 0, 0.3) over a texel
// with alpha 0.5 gives (1, 0, 0, 0.5), the texture's shape filled with solid colour; vColour's
// alpha is ignored.
const char* const TINT_FRAGMENT =
    "#version 110\n"
    "uniform vec4 vColour;\n"
    "uniform sampler2D sTexture;\n"
    "varying vec2 vTex;\n"
    "void main() {\n"
    "  gl_FragColor = vec4(1.0, 1.0, 1.0, 0.0) * vColour + vec4(0.0, 0.0, 0.0, 1.0) * texture2D(sTexture, vTex);\n"
    "}\n";

// Tints first, then replaces RGB by its weighted luminance and keeps the tinted alpha: a pure red
// texel becomes grey 0.299.
const char* const GREYSCALE_FRAGMENT =
    "#version 110\n"
    "uniform vec4 vColour;\n"
    "uniform sampler2D sTexture;\n"
    "varying vec2 vTex;\n"
    "void main() {\n"
    "  vec4 t = vColour * texture2D(sTexture, vTex);\n"
    "  float l = dot(t.rgb, vec3(0.299, 0.587, 0.114));\n"
    "  gl_FragColor = vec4(l, l, l, t.a);\n"
    "}\n";

// Has no texture-coordinate attribute or sampler, so createShaders never looks those locations up
// for this program.
const char* const FLAT_VERTEX =
    "#version 110\n"
    "attribute vec4 vVertex;\n"
    "uniform mat4 mvpMatrix;\n"
    "void main() { gl_Position = mvpMatrix * vVertex; }\n";

const char* const FLAT_FRAGMENT =
    "#version 110\n"
    "uniform vec4 vColour;\n"
    "void main() { gl_FragColor = vColour; }\n";

// One vertex/fragment pair per program, linked by createShaders.
struct ProgramSource {
  const char* vertex;
  const char* fragment;
};

// In the order of ShaderIndex.
const ProgramSource PROGRAM_SOURCES[NUM_SHADERS] = {
    {TEXTURED_VERTEX, TEXTURED_FRAGMENT},
    {TEXTURED_VERTEX, TINT_FRAGMENT},
    {TEXTURED_VERTEX, GREYSCALE_FRAGMENT},
    {FLAT_VERTEX, FLAT_FRAGMENT},
};

// Shown by kz8_check_gl_driver, both in a message box and on stderr.
const char* const DRIVER_CAPTION = "Failed to initialize OpenGL";
const char* const DRIVER_TEXT =
    "Missing or broken OpenGL drivers detected. Please (re-)install your GPU OpenGL drivers.";

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// glGetString can answer null; callers check the pointer before using it.
const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  checkGLError("glGetString(name)", __FILE__, __LINE__);
  return reinterpret_cast<const char*>(text);
}

// out = a x b, column-major 4 x 4.
void multiply(const float* a, const float* b, float* out) {
  // Element (row, column) lives at column * 4 + row; the product goes into a local array first, so
  // out may be the same memory as a or b.
  float result[16];
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      result[column * 4 + row] = sum;
    }
  memcpy(out, result, sizeof(result));
}

// Only logs what the driver reports for GL_RGBA8; nothing reads the values afterwards. initGL
// calls it only when the query extension is listed.
void logInternalFormat() {
  GLint format = 0;
  GLint type = 0;
  GL_CHECK(glGetInternalformativ(GL_TEXTURE_2D, GL_RGBA8, GL_TEXTURE_IMAGE_FORMAT, 1, &format));
  GL_CHECK(glGetInternalformativ(GL_TEXTURE_2D, GL_RGBA8, GL_TEXTURE_IMAGE_TYPE, 1, &type));
  const char* formatName = format == GL_RGBA ? " (GL_RGBA)" : format == GL_BGRA ? " (GL_BGRA)" : "";
  const char* typeName = type == GL_UNSIGNED_BYTE                 ? " (GL_UNSIGNED_BYTE)"
                         : type == GL_UNSIGNED_INT_8_8_8_8_REV ? " (GL_UNSIGNED_INT_8_8_8_8_REV)"
                         : type == GL_BYTE                      ? " (GL_BYTE)"
                                                                : "";
  kz8_log(kz8_format("GL_ARB_internalformat_query2[GL_TEXTURE_2D][GL_RGBA8] = 0x%x%s 0x%x%s", format,
                     formatName, type, typeName));
}

}  // namespace

// --- Checks ------------------------------------------------------------------

const char* kz8_gl_error_name(GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_TABLE_TOO_LARGE: return "GL_TABLE_TOO_LARGE";
    default: return "???";
  }
}

// glGetError hands back one pending flag per call, so a flag left by an earlier unchecked call
// would be reported against this call's name; any error here ends the run.
void checkGLError(const char* call, const char* file, int line) {
  GLenum code = glGetError();
  if (code == GL_NO_ERROR) return;
  kz8_fatal(kz8_format("%s\n%s(%d)\n\nglGetError() = 0x%08x\n%s", call, file, line, code,
                       kz8_gl_error_name(code)));
}

// Matches whole space-separated words only: searching "GL_ARB_shader" in "GL_ARB_shader_objects
// GL_ARB_shader" skips the first hit because '_' follows it, then restarts one character later and
// accepts the second. Null lists, empty names and names with a space are never found.
bool kz8_extension_listed(const char* extensions, const char* name) {
  if (!extensions || !name || !*name || strchr(name, ' ')) return false;
  const size_t length = strlen(name);
  for (const char* at = strstr(extensions, name); at; at = strstr(at + 1, name)) {
    const bool startsWord = at == extensions || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

// Uses the single GL_EXTENSIONS string, which a compatibility context still provides.
bool hasGLExtension(const char* name) { return kz8_extension_listed(glText(GL_EXTENSIONS), name); }

// Ends the process with exit code 1 when the vendor string contains "Microsoft" or the renderer
// "GDI Generic"; a null string never matches.
void kz8_check_gl_driver(const char* vendor, const char* renderer) {
  const bool generic = (vendor && strstr(vendor, "Microsoft")) || (renderer && strstr(renderer, "GDI Generic"));
  if (!generic) return;
  // Also on the error stream, for runs where no box can be shown.
  fprintf(stderr, "ERROR: %s: %s\n", DRIVER_CAPTION, DRIVER_TEXT);
  kz8_os_show_error_box(DRIVER_CAPTION, DRIVER_TEXT);
  exit(1);
}

// --- Set-up ------------------------------------------------------------------

System_GL::System_GL() = default;

// The context is gone by now (the window back end deletes it first), so the
// programs die with it; nothing here may call OpenGL.
System_GL::~System_GL() = default;

// Needs a current context. The config pointer is stored rather than copied, so the caller must
// keep it alive; displayWidth and friends read through it from here on.
void System_GL::initGL(const DisplayConfig* config) {
  m_displayConfig = config;
  GL_CHECK(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &s_maxTextureSize));

  const char* vendor = glText(GL_VENDOR);
  const char* renderer = glText(GL_RENDERER);
  if (vendor && renderer)
    kz8_log(kz8_format("Using OpenGL renderer: %s (%s) at %dx%d", renderer, vendor, config->displayWidth,
                       config->displayHeight));
  kz8_check_gl_driver(vendor, renderer);
  // A context below MIN_MAX_TEXTURE_SIZE ends the run before any capability is logged.
  if (s_maxTextureSize < MIN_MAX_TEXTURE_SIZE)
    kz8_fatal(kz8_format("GL_MAX_TEXTURE_SIZE is too small. (%d - required: %d)", s_maxTextureSize,
                         MIN_MAX_TEXTURE_SIZE));

  const bool npot = hasGLExtension("GL_ARB_texture_non_power_of_two");
  const bool appleNpot = hasGLExtension("GL_APPLE_texture_2D_limited_npot");
  const bool vertexShader = hasGLExtension("GL_ARB_vertex_shader");
  const bool fragmentShader = hasGLExtension("GL_ARB_fragment_shader");
  const bool pixelBuffer = hasGLExtension("GL_ARB_pixel_buffer_object");
  // Either extension counts as non-power-of-two support.
  s_nonPowerOfTwo = npot || appleNpot;
  // Without both shader extensions no programs are built and every draw takes its Legacy path.
  m_shadersAvailable = vertexShader && fragmentShader;
  s_framebufferObject = hasGLExtension("GL_ARB_framebuffer_object");

  kz8_log(kz8_format("GL_ARB_texture_non_power_of_two supported: %s", yesNo(npot)));
  kz8_log(kz8_format("GL_APPLE_texture_2D_limited_npot supported: %s", yesNo(appleNpot)));
  kz8_log(kz8_format("GL_ARB_vertex_shader: %s", yesNo(vertexShader)));
  kz8_log(kz8_format("GL_ARB_fragment_shader: %s", yesNo(fragmentShader)));
  kz8_log(kz8_format("GL_ARB_pixel_buffer_object: %s", yesNo(pixelBuffer)));
  if (hasGLExtension("GL_ARB_internalformat_query2")) logInternalFormat();
  kz8_log(kz8_format("GL_ARB_framebuffer_object: %s", yesNo(s_framebufferObject)));
  kz8_log(kz8_format("GL_MAX_TEXTURE_SIZE: %d", s_maxTextureSize));

  // Backs resolutionString; the returned pointer stays valid until the next initGL replaces the
  // string.
  m_resolution = kz8_format("%dx%d", config->displayWidth, config->displayHeight);
  // Factors from logical to display pixels: a 1920 x 1080 display over a 1280 x 720 logical size
  // gives 1.5 on both axes.
  m_mouseScaleX = static_cast<float>(config->displayWidth) / static_cast<float>(config->logicalWidth);
  m_mouseScaleY = static_cast<float>(config->displayHeight) / static_cast<float>(config->logicalHeight);

  // The viewport covers the whole display while setOrtho below spans the logical size, so logical
  // coordinates stretch to fill the screen.
  GL_CHECK(glViewport(0, 0, config->displayWidth, config->displayHeight));
  GL_CHECK(glClearColor(0.0f, 0.0f, 0.0f, 0.0f));
  GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
  // Start-up state: alpha blending, alpha writes masked off, and a projection with y = 0 at the
  // top.
  setBlendMode(BLEND_ALPHA);
  setColourMask(true, true, true, false);
  setOrtho(0.0f, static_cast<float>(config->logicalWidth), static_cast<float>(config->logicalHeight), 0.0f);
  // createShaders must follow setOrtho's matrix only in use, not in order; it must precede any
  // draw, since activeShader is set only there.
  if (m_shadersAvailable) createShaders();
  // Goes through clear, which writes alpha despite the mask and marks the back buffer as drawn.
  clear(Colour{0, 0, 0, 0});
}

// A failed compile with an info log ends the run; the log length counts the terminating null, so 1
// means an empty log.
GLuint System_GL::compileShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  checkGLError("glCreateShader(type)", __FILE__, __LINE__);
  GL_CHECK(glShaderSource(shader, 1, &source, nullptr));
  GL_CHECK(glCompileShader(shader));
  GLint status = GL_FALSE;
  GLint logLength = 0;
  GL_CHECK(glGetShaderiv(shader, GL_COMPILE_STATUS, &status));
  GL_CHECK(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength));
  if (status == GL_FALSE && logLength > 1)
    kz8_fatal(kz8_format("Could not compile %s shader!", type == GL_VERTEX_SHADER ? "vertex" : "fragment"));
  return shader;
}

// Returns 0 when either shader object could not be created or the link fails without a log; a
// failed link with a log ends the run.
GLuint System_GL::linkProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
  GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vertex || !fragment) return 0;
  GLuint program = glCreateProgram();
  checkGLError("glCreateProgram()", __FILE__, __LINE__);
  GL_CHECK(glAttachShader(program, vertex));
  GL_CHECK(glAttachShader(program, fragment));
  // The position array on attribute 0: a compatibility context draws nothing
  // unless attribute 0 is an enabled array.
  GL_CHECK(glBindAttribLocation(program, 0, "vVertex"));
  // Attribute locations take effect only at link time, so both bindings come before glLinkProgram;
  // releaseArrays relies on these fixed indices 0 and 1.
  GL_CHECK(glBindAttribLocation(program, 1, "vTexCoord0"));
  GL_CHECK(glLinkProgram(program));
  // The program keeps the shaders alive; flagging them now frees them with it.
  GL_CHECK(glDeleteShader(vertex));
  GL_CHECK(glDeleteShader(fragment));
  GLint status = GL_FALSE;
  GLint logLength = 0;
  GL_CHECK(glGetProgramiv(program, GL_LINK_STATUS, &status));
  GL_CHECK(glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength));
  if (status == GL_FALSE) {
    if (logLength > 1) kz8_fatal("Could not link program!");
    GL_CHECK(glDeleteProgram(program));
    return 0;
  }
  return program;
}

// Each slot is reset before linking, so a second initGL on a new context starts from fresh
// locations; the old program names died with the old context.
void System_GL::createShaders() {
  for (int i = 0; i < NUM_SHADERS; ++i) {
    ShaderProgram& program = m_programs[i];
    program = ShaderProgram();
    program.programObject = linkProgram(PROGRAM_SOURCES[i].vertex, PROGRAM_SOURCES[i].fragment);
    const GLuint id = program.programObject;
    // A name the linker dropped answers -1 (and, on some drivers, an error that
    // must not be blamed on the next call).
    program.positionLoc = glGetAttribLocation(id, "vVertex");
    glGetError();
    program.colourLoc = glGetUniformLocation(id, "vColour");
    glGetError();
    program.mvpMatrixLoc = glGetUniformLocation(id, "mvpMatrix");
    glGetError();
    // The flat program has no texture inputs, so its texture locations keep the values of a fresh
    // ShaderProgram.
    if (i != SHADER_FLAT) {
      program.texCoordLoc = glGetAttribLocation(id, "vTexCoord0");
      glGetError();
      program.samplerLoc = glGetUniformLocation(id, "sTexture");
      glGetError();
    }
  }
  // Every (re)initialisation returns quads to the textured program, dropping an earlier setShader
  // choice.
  activeShader = &m_programs[SHADER_TEXTURED];
}

// --- State -------------------------------------------------------------------

void System_GL::setOrtho(float left, float right, float bottom, float top) {
  // Builds a column-major orthographic matrix; z is mapped to -2z - 1, so the z = 0 of every
  // vertex lands at -1, inside the clip range.
  m_ortho = OrthoRect{left, right, bottom, top};
  float* m = m_projectionMatrix;
  memset(m, 0, sizeof(m_projectionMatrix));
  // With left 0, right 1280, bottom 720, top 0: x = 0 maps to -1 and x = 1280 to 1; m[5] = -1/360
  // and m[13] = 1, so y = 0 maps to 1 (top edge) and y = 720 to -1.
  m[0] = 2.0f / (right - left);
  m[5] = 2.0f / (top - bottom);
  m[10] = -2.0f;
  m[12] = -(right + left) / (right - left);
  m[13] = -(top + bottom) / (top - bottom);
  m[14] = -1.0f;
  m[15] = 1.0f;
}

const char* System_GL::resolutionString() { return m_resolution.c_str(); }

// A skipped frame leaves the buffer untouched and still unmarked; a drawn clear opens all four
// channels so alpha is cleared too, then puts back the mask setColourMask remembered.
void System_GL::clear(Colour c) {
  if (!m_drawing) return;
  m_backBufferDrawn = true;
  GL_CHECK(glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
  GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
  GL_CHECK(glColorMask(m_colourMask[0], m_colourMask[1], m_colourMask[2], m_colourMask[3]));
}

// Reading a skipped frame is fatal; a failed allocation answers null before any GL call.
uint8_t* System_GL::screenshot() {
  if (!m_drawing || !m_backBufferDrawn) kz8_fatal("screenshot() of a frame that was not drawn");
  const int width = displayWidth();
  const int height = displayHeight();
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  uint8_t* pixels = static_cast<uint8_t*>(malloc(rowBytes * height));
  if (!pixels) return nullptr;
  // Rows are packed tightly, so row n starts exactly n * rowBytes into the buffer.
  GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
  GL_CHECK(glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
  // OpenGL reads bottom row first; the caller wants the top first.
  std::unique_ptr<uint8_t[]> row(new uint8_t[rowBytes]);
  // Swaps rows from both ends inwards: with height 5, rows 0 and 4, then 1 and 3, and row 2 stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    memcpy(row.get(), pixels + top * rowBytes, rowBytes);
    memcpy(pixels + top * rowBytes, pixels + bottom * rowBytes, rowBytes);
    memcpy(pixels + bottom * rowBytes, row.get(), rowBytes);
  }
  return pixels;
}

// An unknown mode returns before touching any GL state; BLEND_NONE only disables blending and
// leaves the previous blend function set.
void System_GL::setBlendMode(int mode) {
  GLenum source;
  GLenum destination;
  switch (mode) {
    case BLEND_NONE: GL_CHECK(glDisable(GL_BLEND)); return;
    case BLEND_ALPHA: source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA; break;
    case BLEND_PREMULTIPLIED: source = GL_ONE, destination = GL_ONE_MINUS_SRC_ALPHA; break;
    case BLEND_DEST_ALPHA: source = GL_DST_ALPHA, destination = GL_ONE_MINUS_DST_ALPHA; break;
    // The multiply modes ignore source alpha: the result is destination times the source colour,
    // or times its inverse.
    case BLEND_MULTIPLY: source = GL_ZERO, destination = GL_SRC_COLOR; break;
    case BLEND_MULTIPLY_INVERSE: source = GL_ZERO, destination = GL_ONE_MINUS_SRC_COLOR; break;
    case BLEND_ADD: source = GL_ONE, destination = GL_ONE; break;
    default: return;
  }
  GL_CHECK(glBlendFunc(source, destination));
  GL_CHECK(glEnable(GL_BLEND));
}

// Stored so clear can restore it after opening all channels.
void System_GL::setColourMask(bool r, bool g, bool b, bool a) {
  GL_CHECK(glColorMask(r, g, b, a));
  m_colourMask[0] = r;
  m_colourMask[1] = g;
  m_colourMask[2] = b;
  m_colourMask[3] = a;
}

// Toggles fixed-function texturing only; the shader programs sample regardless.
void System_GL::enableTexturing(bool on) {
  if (on) GL_CHECK(glEnable(GL_TEXTURE_2D));
  else GL_CHECK(glDisable(GL_TEXTURE_2D));
}

// Only the three quad programs are accepted; SHADER_FLAT and out-of-range values keep the previous
// choice. activeShader is read only by drawQuadShader.
void System_GL::setShader(int index) {
  if (index >= SHADER_TEXTURED && index <= SHADER_GREYSCALE) activeShader = &m_programs[index];
}

// Only records the request; shouldQuit reports it.
void System_GL::requestQuit() { m_quit = true; }
bool System_GL::shouldQuit() { return m_quit; }

// --- Drawing -----------------------------------------------------------------

void System_GL::drawLine(float x1, float y1, float x2, float y2, Colour colour) {
  // With drawing off no GL call is made, so skipped frames cost no GPU work; each draw below
  // follows the same shader-or-Legacy split.
  if (!m_drawing) return;
  if (m_shadersAvailable) drawLineShader(x1, y1, x2, y2, colour);
  else drawLineLegacy(x1, y1, x2, y2, colour);
}

void System_GL::fillRect(float x1, float y1, float x2, float y2, Colour colour) {
  if (!m_drawing) return;
  if (m_shadersAvailable) fillRectShader(x1, y1, x2, y2, colour);
  else fillRectLegacy(x1, y1, x2, y2, colour);
}

void System_GL::drawTriangles(const float* positions, const float* texCoords, Colour colour, int count) {
  if (!m_drawing) return;
  if (m_shadersAvailable) drawTrianglesShader(positions, texCoords, colour, count);
  else drawTrianglesLegacy(positions, texCoords, colour, count);
}

void System_GL::drawQuad(const float* positions, const float* texCoords, const SpriteParams& params) {
  if (!m_drawing) return;
  if (m_shadersAvailable) drawQuadShader(positions, texCoords, params);
  else drawQuadLegacy(positions, texCoords, params);
}

// Points the attributes at the caller's arrays, sets colour and matrix, and routes the sampler to
// texture unit 0, where the caller's bound texture is expected. Texture coordinates are wired only
// when given and the program has the attribute.
void System_GL::useProgram(const ShaderProgram& program, const float* positions, const float* texCoords,
                           Colour colour, const float* mvp) {
  GL_CHECK(glUseProgram(program.programObject));
  GL_CHECK(glVertexAttribPointer(program.positionLoc, 2, GL_FLOAT, GL_FALSE, 0, positions));
  GL_CHECK(glEnableVertexAttribArray(program.positionLoc));
  if (texCoords && program.texCoordLoc >= 0) {
    GL_CHECK(glVertexAttribPointer(program.texCoordLoc, 2, GL_FLOAT, GL_FALSE, 0, texCoords));
    GL_CHECK(glEnableVertexAttribArray(program.texCoordLoc));
  }
  GL_CHECK(glUniform4f(program.colourLoc, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                       colour.a / 255.0f));
  GL_CHECK(glUniformMatrix4fv(program.mvpMatrixLoc, 1, GL_FALSE, mvp));
  if (program.samplerLoc >= 0) {
    GL_CHECK(glActiveTexture(GL_TEXTURE0));
    GL_CHECK(glUniform1i(program.samplerLoc, 0));
  }
}

namespace {

// The arrays point into the caller's memory, which is gone after the draw.
void releaseArrays() {
  // Indices 0 and 1 are the locations linkProgram bound for positions and texture coordinates.
  GL_CHECK(glDisableVertexAttribArray(0));
  GL_CHECK(glDisableVertexAttribArray(1));
}

}  // namespace

void System_GL::drawLineShader(float x1, float y1, float x2, float y2, Colour colour) {
  const float positions[4] = {x1, y1, x2, y2};
  // The flat program with no texture coordinates; two vertices make one line.
  useProgram(m_programs[SHADER_FLAT], positions, nullptr, colour, m_projectionMatrix);
  GL_CHECK(glDrawArrays(GL_LINES, 0, 2));
  releaseArrays();
}

void System_GL::fillRectShader(float x1, float y1, float x2, float y2, Colour colour) {
  // Normalises the corners so any diagonal works: (10, 20) to (5, 2) gives left 5, right 10, top
  // 2, bottom 20.
  const float left = fminf(x1, x2), right = fmaxf(x1, x2);
  const float top = fminf(y1, y2), bottom = fmaxf(y1, y2);
  // Same corner order as drawQuad: top-left, top-right, bottom-left, bottom-right.
  const float positions[8] = {left, top, right, top, left, bottom, right, bottom};
  useProgram(m_programs[SHADER_FLAT], positions, nullptr, colour, m_projectionMatrix);
  GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
  releaseArrays();
}

void System_GL::drawTrianglesShader(const float* positions, const float* texCoords, Colour colour, int count) {
  useProgram(m_programs[SHADER_TEXTURED], positions, texCoords, colour, m_projectionMatrix);
  // count is a vertex count, three per triangle; always the textured program, whatever setShader
  // chose.
  GL_CHECK(glDrawArrays(GL_TRIANGLES, 0, count));
  releaseArrays();
}

void System_GL::drawQuadShader(const float* positions, const float* texCoords, const SpriteParams& p) {
  float rotated[16];
  const float* mvp = m_projectionMatrix;
  // Rotation is in degrees; the centre is found the same way kz8_sprite_quad places the top-left
  // corner, plus half the size.
  if (p.rotation != 0.0f) {
    // projection x T(c) x R(r) x T(-c), about the quad's centre on screen.
    const float cx = p.x * g_screenScaleX + g_screenOffsetX + p.w / 2.0f;
    const float cy = p.y * g_screenScaleY + g_screenOffsetY + p.h / 2.0f;
    const float radians = p.rotation * static_cast<float>(M_PI) / 180.0f;
    const float c = cosf(radians), s = sinf(radians);
    // T(c) x R x T(-c) in one: the rotation with the translation c - R c.
    const float model[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0,
                             cx - (c * cx - s * cy), cy - (s * cx + c * cy), 0, 1};
    // The product lands in a local array, so the stored projection stays unrotated for later
    // draws.
    multiply(m_projectionMatrix, model, rotated);
    mvp = rotated;
  }
  // The quad's tint comes from the params' bytes; the program is the one setShader last chose.
  useProgram(*activeShader, positions, texCoords, Colour{p.r, p.g, p.b, p.a}, mvp);
  GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
  releaseArrays();
}

// --- Textures and targets ----------------------------------------------------

Target* System_GL::createTarget(int width, int height, uint32_t format) {
  // Without framebuffer objects no target exists, as the interface allows.
  if (!s_framebufferObject) return nullptr;
  return new Target_GL(width, height, format);
}

// The row length passed to create equals the width, so rows are tightly packed.
Texture2D* System_GL::createTexture(int width, int height, int bytesPerPixel) {
  Texture2D_GL* texture = new Texture2D_GL();
  texture->create(width, height, width, bytesPerPixel);
  return texture;
}

// Null data answers null; otherwise the file is decoded, a texture of its size is created and the
// whole image uploaded with a row length equal to its width.
Texture2D* System_GL::createTextureFromData(const void* data, size_t size, const char* name) {
  if (!data) return nullptr;
  TextureImage image = kz8_read_texture_file(data, size, name);
  Texture2D_GL* texture = new Texture2D_GL();
  texture->create(image.width, image.height, image.width, image.bytesPerPixel);
  texture->upload(image.pixels.data(), image.width, image.height, image.width, nullptr);
  return texture;
}
