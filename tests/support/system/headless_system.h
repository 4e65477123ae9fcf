// A System for tests: no window, no OpenGL. It records what is drawn (lines,
// rectangles, triangles, quads with their texture and target, clears, state
// changes), takes injected input frame by frame, and runs on a clock the test
// controls (delay advances it), or on the run's fixed clock when the run has
// one (core/run_clock.h), as the game's platform does. Textures keep their size and their last upload;
// "RTEX" files are read with the engine's own reader, so bad files fail the same
// way. Install it as g_system with HeadlessSystem::install (see below).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "system/system.h"
#include "system/texture.h"

namespace kz8test {

class HeadlessTexture;
class HeadlessTarget;

enum class DrawKind { Clear, Line, Rect, Triangles, Quad };

// One recorded draw call.
struct DrawCall {
  DrawKind kind = DrawKind::Quad;
  float positions[8] = {};  // line: 2 points; rect: the corners as given; quad: 4 corners
  float texCoords[8] = {};  // quad only
  std::vector<float> triangles;  // triangles: 2 floats per vertex, positions then texCoords
  Colour colour;                 // clear, line, rect, triangles; quads: the params' colour
  SpriteParams params;           // quad only
  const Texture2D* texture = nullptr;  // the bound texture (quads, triangles)
  const Target* target = nullptr;      // the target drawn into, null for the screen
  int shader = SHADER_TEXTURED;        // quads: the program of setShader
  int blendMode = BLEND_ALPHA;
  OrthoRect ortho;
};

class HeadlessSystem : public System {
 public:
  // The display is initialised at once with this request (render size), as the
  // game's first kz8_apply_display would.
  explicit HeadlessSystem(const DisplayConfig& request = DisplayConfig());
  ~HeadlessSystem() override;

  // --- System ---
  void initDisplay(const DisplayConfig* request) override;
  void setOrtho(float left, float right, float bottom, float top) override;
  const char* resolutionString() override;
  void setFullscreen(bool fullscreen) override { m_config.fullscreen = fullscreen; }
  void setMonitor(int monitor) override { m_config.monitor = monitor; }
  int monitor() override { return m_config.monitor; }
  void clear(Colour colour) override;
  void beginFrame() override { ++m_frames; }
  void swapBuffers() override { ++m_swaps; }
  uint8_t* screenshot() override;  // all zero, display-sized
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
  void enableTexturing(bool on) override { m_texturing = on; }
  void setShader(int index) override;
  void pollEvents() override;
  InputState input() override { return m_input; }
  void requestQuit() override { m_quit = true; }
  bool shouldQuit() override { return m_quit; }
  uint32_t ticks() override;
  void delay(int ms) override;
  const char* platformName() override { return "linux"; }

  // --- Test controls ---
  // Makes this object g_system until uninstall or destruction.
  void install();
  void uninstall();

  // Input for the coming frames: each pollEvents takes the next queued frame,
  // or, when none is queued, a frame with no events (flags and key 0, mouse kept).
  void queueInput(const InputState& frame);
  // Convenience: the next frame moves the mouse / presses / releases.
  void queueMouseMove(int x, int y);
  void queueFlags(uint32_t flags, int32_t key = 0);

  // The test's clock; unused while the run's clock is fixed.
  void setTicks(uint32_t ms) { m_ticks = ms; }
  void advanceTicks(uint32_t ms) { m_ticks += ms; }

  // Draw calls since the last clearRecord (all kinds, in order).
  const std::vector<DrawCall>& draws() const { return m_draws; }
  std::vector<DrawCall> drawsOf(DrawKind kind) const;
  void clearRecord() { m_draws.clear(); }

  int frames() const { return m_frames; }  // beginFrame calls
  int swaps() const { return m_swaps; }    // swapBuffers calls
  int blendMode() const { return m_blendMode; }
  int shader() const { return m_shader; }
  bool texturing() const { return m_texturing; }
  const bool* colourMask() const { return m_colourMask; }
  int liveTextures() const { return static_cast<int>(m_live.size()); }  // created and not yet deleted
  // Whether the texture (or target) was made here and not yet deleted. A pointer
  // kept from earlier may name a newer texture at the same address: ask before
  // anything new is made.
  bool isLiveTexture(const Texture2D* texture) const { return m_live.count(texture) != 0; }
  int initDisplayCount() const { return m_initDisplays; }

  // Internal: called by the headless textures and targets.
  void noteBound(const Texture2D* texture) { m_bound = texture; }
  void noteTarget(const Target* target) { m_target = target; }
  void noteTextureMade(const Texture2D* texture) { m_live.insert(texture); }
  void noteTextureDeleted(const Texture2D* texture) { m_live.erase(texture); }

 private:
  DrawCall record(DrawKind kind) const;

  DisplayConfig m_config;
  std::string m_resolution;
  InputState m_input;
  std::deque<InputState> m_queued;
  std::vector<DrawCall> m_draws;
  const Texture2D* m_bound = nullptr;
  const Target* m_target = nullptr;
  uint32_t m_ticks = 0;
  int m_frames = 0;
  int m_swaps = 0;
  int m_initDisplays = 0;
  int m_blendMode = BLEND_ALPHA;
  int m_shader = SHADER_TEXTURED;
  bool m_texturing = false;
  bool m_colourMask[4] = {true, true, true, false};
  bool m_quit = false;
  std::set<const Texture2D*> m_live;
  System* m_previous = nullptr;
  bool m_installed = false;
};

// A texture of the headless system: its size, bytes per pixel, the pixels of
// its last upload (palette images expanded to RGBA) and the number of uploads.
class HeadlessTexture : public Texture2D {
 public:
  HeadlessTexture(HeadlessSystem* system, int width, int height, int bytesPerPixel);
  ~HeadlessTexture() override;

  void upload(const void* pixels, int width, int height, int stride,
              const uint32_t* palette) override;
  void bind() override;
  void draw(const SpriteParams& params) override;

  const std::vector<uint8_t>& pixels() const { return m_pixels; }  // rows of width pixels
  int uploads() const { return m_uploads; }

 protected:
  HeadlessSystem* m_system;
  std::vector<uint8_t> m_pixels;
  int m_uploads = 0;
  bool m_valid = false;
};

// A render target of the headless system: draws between begin and end are
// recorded with this target; begin and end set the projection as the real one does.
class HeadlessTarget : public Target {
 public:
  HeadlessTarget(HeadlessSystem* system, int width, int height);
  ~HeadlessTarget() override;

  void upload(const void* pixels, int width, int height, int stride,
              const uint32_t* palette) override {}
  void bind() override;
  void draw(const SpriteParams& params) override;
  void begin() override;
  void end() override;

 private:
  HeadlessSystem* m_system;
  OrthoRect m_savedOrtho;
  bool m_active = false;
};

}  // namespace kz8test
