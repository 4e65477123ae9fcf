// The platform interface: the only way from the engine to window, OpenGL
// context, display sizes, drawing, textures and render targets, input, time and
// the movie player. One object exists (g_system), a System_SDL_GL in the game;
// tests use a headless implementation. Every caller goes through the virtual
// operations below, which keep their order. Main thread only: the OpenGL context
// and SDL's event queue belong to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/display_config.h"

class MoviePlayer;
class Target;
class Texture2D;
struct SpriteParams;

// --- Input -------------------------------------------------------------------

// Input flags of one frame. The bits 0x01 to 0x10 are never set on this platform.
constexpr uint32_t INPUT_MOUSE_MOVED = 0x20;
constexpr uint32_t INPUT_LEFT_DOWN = 0x40;
constexpr uint32_t INPUT_LEFT_UP = 0x80;
constexpr uint32_t INPUT_RIGHT_DOWN = 0x100;
constexpr uint32_t INPUT_RIGHT_UP = 0x200;
constexpr uint32_t INPUT_KEY_DOWN = 0x400;  // also for key repeats
constexpr uint32_t INPUT_KEY_UP = 0x800;

constexpr int NUM_INPUT_SPARES = 5;

// The input of one frame.
struct InputState {
  int32_t mouseX = 0;  // logical coordinates, kept between frames
  int32_t mouseY = 0;
  uint32_t flags = 0;  // INPUT_... of this frame
  int32_t key = 0;     // SDL key code of the frame's last key event, 0 when none
  int32_t spare[NUM_INPUT_SPARES] = {};  // always 0 on this platform
};

// --- Drawing -----------------------------------------------------------------

// A colour as four bytes; the shaders see each byte / 255.
struct Colour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
};

// System::setBlendMode; any other value changes nothing.
enum BlendMode {
  BLEND_NONE = 0,
  BLEND_ALPHA = 1,  // the mode after start-up
  BLEND_PREMULTIPLIED = 2,
  BLEND_DEST_ALPHA = 3,
  BLEND_MULTIPLY = 4,
  BLEND_MULTIPLY_INVERSE = 5,
  BLEND_ADD = 6,
};

// System::setShader picks 0 to 2 for quads; 3 draws lines and rectangles.
enum ShaderIndex {
  SHADER_TEXTURED = 0,
  SHADER_TINT = 1,
  SHADER_GREYSCALE = 2,
  SHADER_FLAT = 3,
  NUM_SHADERS = 4,
};

// The current orthographic rectangle (System::setOrtho). Left and right map to
// the viewport's left and right edges, bottom and top to its lower and upper ones.
struct OrthoRect {
  float left = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
  float top = 0.0f;
};

// FBO format word of System::createTarget: bits 0-7 colour format, bits 16-23
// multisamples (0 none), bits 24-31 depth bits (16 or 24; other values none).
enum TargetColourFormat {
  TARGET_RGBA8 = 0,
  TARGET_RGBA4 = 1,
  TARGET_RGB8 = 2,
  TARGET_RGB565 = 3,
};

// kz8_apply_display: re-applies a display request, or with null the platform's
// current DisplayConfig (with the world scale, caches and fonts). The life cycle
// installs it (System::setDisplayReapplyHook); without one, Alt+Return re-applies
// the platform's own display only.
using DisplayReapplyHook = void (*)(const DisplayConfig* request);

// --- The interface -----------------------------------------------------------

class System {
 public:
  System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  virtual ~System();                                                      // 0, 1
  // (Re)creates window and context for the request's render size.
  virtual void initDisplay(const DisplayConfig* request) = 0;             // 2
  virtual void setOrtho(float left, float right, float bottom, float top) = 0;  // 3
  virtual const char* resolutionString() = 0;                             // 4 "%dx%d" of the display
  virtual void setFullscreen(bool fullscreen) {}                          // 5
  virtual void setMonitor(int monitor) {}                                 // 6
  virtual int monitor() { return 0; }                                     // 7
  // Clears all four channels (alpha too), then restores the colour mask.
  virtual void clear(Colour colour) = 0;                                  // 8
  virtual void beginFrame() = 0;                                          // 9
  virtual void swapBuffers() = 0;                                         // 10
  virtual void setOverlayRendering(bool on) {}                            // 11
  // Display width x height RGBA pixels, first row the top of the screen, in a
  // malloc'd buffer the caller frees; null where the platform has none.
  virtual uint8_t* screenshot() { return nullptr; }                       // 12

  // Coordinates are floats in the current projection's space.
  virtual void drawLine(float x1, float y1, float x2, float y2, Colour colour) = 0;  // 13
  virtual void fillRect(float x1, float y1, float x2, float y2, Colour colour) = 0;  // 14
  // count vertices of 2 floats each in positions and texCoords; always the
  // textured program, with the texture the caller bound.
  virtual void drawTriangles(const float* positions, const float* texCoords, Colour colour,
                             int count) = 0;                              // 15
  // A triangle strip of four corners (top-left, top-right, bottom-left,
  // bottom-right; 2 floats each) with the program of setShader; colour and
  // rotation from the params. The caller binds the texture.
  virtual void drawQuad(const float* positions, const float* texCoords,
                        const SpriteParams& params) = 0;                  // 16

  // Null when the platform has no framebuffer objects. The caller owns the result.
  virtual Target* createTarget(int width, int height, uint32_t format) = 0;     // 17
  // A texture for streaming uploads (1 byte per pixel = palette image). Owned by the caller.
  virtual Texture2D* createTexture(int width, int height, int bytesPerPixel) = 0;  // 18
  // A texture from the bytes of an "RTEX" file; null for null data. name is only
  // for error messages (the file's path). Owned by the caller.
  virtual Texture2D* createTextureFromData(const void* data, size_t size,
                                           const char* name) = 0;         // 19
  // DataManager::loadFile + createTextureFromData; null when the file is missing.
  virtual Texture2D* loadTexture(const char* path);                       // 20

  // The process-lifetime movie player the life cycle gave the platform
  // (setMoviePlayer), or null: a platform without one plays no movies.
  virtual MoviePlayer* moviePlayer() { return m_moviePlayer; }            // 21

  virtual void setBlendMode(int mode) = 0;                                // 22
  // Colour writes per channel; remembered, and restored after every clear.
  virtual void setColourMask(bool r, bool g, bool b, bool a) = 0;         // 23
  virtual void enableTexturing(bool on) = 0;                              // 24
  virtual void setShader(int index) = 0;                                  // 25

  virtual void pollEvents() = 0;                                          // 26
  virtual InputState input() = 0;                                         // 27
  virtual InputState auxInput() { return InputState(); }                  // 28
  virtual void requestQuit() = 0;                                         // 29
  virtual bool shouldQuit() = 0;                                          // 30
  virtual uint32_t ticks() = 0;                                           // 31 ms
  virtual void delay(int ms) = 0;                                         // 32

  virtual void spareHook1() {}                                            // 33
  virtual void spareHook2() {}                                            // 34
  virtual void spareHook3() {}                                            // 35
  // The platform's name, written into saved games.
  virtual const char* platformName() = 0;                                 // 36
  virtual int random() { return 0; }                                      // 37
  virtual void reportAchievement(const char* name, int percent) {}        // 38
  virtual void spareHook4() {}                                            // 39
  virtual void noteExistingSaveFile(const char* file, const char* history) {}  // 40
  virtual void noteSaveFilePath(const char* file, const char* history) {}      // 41
  virtual bool spareQuery() { return false; }                             // 42
  virtual void spareHook5() {}                                            // 43
  virtual void spareHook6() {}                                            // 44
  virtual bool hasFeature(int feature) { return false; }                  // 45

  // --- Plain accessors (not part of the virtual interface) ---
  // The current DisplayConfig; all sizes 0 before the first initDisplay.
  const DisplayConfig& displayConfig() const { return m_displayConfig ? *m_displayConfig : s_noDisplay; }
  int displayWidth() const { return displayConfig().displayWidth; }
  int displayHeight() const { return displayConfig().displayHeight; }
  int logicalWidth() const { return displayConfig().logicalWidth; }
  int logicalHeight() const { return displayConfig().logicalHeight; }
  int renderWidth() const { return displayConfig().renderWidth; }
  int renderHeight() const { return displayConfig().renderHeight; }
  // The rectangle of the last setOrtho (sprites are culled against it).
  const OrthoRect& ortho() const { return m_ortho; }

  // Whether draws reach the back buffer and frames are shown. A run that reads
  // back only some frames turns it off around the others: their render pass
  // still runs (it also moves modes on and lays out text) but the platform
  // draws and shows nothing, and reading such a frame back is fatal (until a
  // clear starts a drawn one).
  void setDrawing(bool on) {
    m_drawing = on;
    if (!on) m_backBufferDrawn = false;
  }
  bool drawing() const { return m_drawing; }

  // The platform owns the player from now on (a previous one is deleted). The
  // game's platform deletes it before its OpenGL context goes; any other
  // platform at the latest in ~System.
  void setMoviePlayer(MoviePlayer* player);
  // Unloads and deletes the player, if any.
  void releaseMoviePlayer();

  void setDisplayReapplyHook(DisplayReapplyHook hook) { m_displayReapply = hook; }
  // Re-applies the current display through the installed hook (which also
  // rescales the world and refreshes caches and fonts), or re-creates the
  // platform's own display when none is installed.
  void reapplyDisplay();

 protected:
  static const DisplayConfig s_noDisplay;
  const DisplayConfig* m_displayConfig = nullptr;  // set at the first display initialisation
  OrthoRect m_ortho;
  DisplayReapplyHook m_displayReapply = nullptr;
  MoviePlayer* m_moviePlayer = nullptr;  // owned
  bool m_drawing = true;
  bool m_backBufferDrawn = true;  // false from a skipped frame to the next clear
};

extern System* g_system;
