// The headless System for tests (see headless_system.h).
#include "support/system/headless_system.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/run_clock.h"
#include "system/texture_file.h"

namespace kz8test {

// --- HeadlessSystem ----------------------------------------------------------

HeadlessSystem::HeadlessSystem(const DisplayConfig& request) { initDisplay(&request); }

// If this object is still g_system, destruction hands g_system back to what it held before
// install.
HeadlessSystem::~HeadlessSystem() { uninstall(); }

void HeadlessSystem::install() {
  // A second install is ignored, so m_previous is not overwritten with this object.
  if (m_installed) return;
  m_previous = g_system;
  g_system = this;
  m_installed = true;
}

void HeadlessSystem::uninstall() {
  if (!m_installed) return;
  // If something else became g_system after install, it stays, but this object counts as
  // uninstalled either way.
  if (g_system == this) g_system = m_previous;
  m_installed = false;
}

void HeadlessSystem::initDisplay(const DisplayConfig* request) {
  ++m_initDisplays;
  // The request is copied before any field is written, so a request that points at m_config (the
  // pointer the display config hands out) is still read whole.
  const DisplayConfig copy = *request;
  // The logical, render and display sizes all take the render size, so there is no scaling; a
  // 1280x720 request gives the resolution string "1280x720".
  m_config.logicalWidth = m_config.renderWidth = m_config.displayWidth = copy.renderWidth;
  m_config.logicalHeight = m_config.renderHeight = m_config.displayHeight = copy.renderHeight;
  m_displayConfig = &m_config;
  m_resolution = std::to_string(m_config.displayWidth) + "x" + std::to_string(m_config.displayHeight);
  // Every init resets blend mode, colour mask and shader to the same defaults the header gives.
  m_blendMode = BLEND_ALPHA;
  m_colourMask[0] = m_colourMask[1] = m_colourMask[2] = true;
  m_colourMask[3] = false;
  m_shader = SHADER_TEXTURED;
  // Bottom is the height and top is 0, so y grows downward from the top-left corner.
  setOrtho(0.0f, static_cast<float>(m_config.logicalWidth), static_cast<float>(m_config.logicalHeight), 0.0f);
}

void HeadlessSystem::setOrtho(float left, float right, float bottom, float top) {
  m_ortho = OrthoRect{left, right, bottom, top};
}

const char* HeadlessSystem::resolutionString() { return m_resolution.c_str(); }

// Snapshots the target, blend mode, shader and projection at the time of the call, so later state
// changes do not alter what was recorded.
DrawCall HeadlessSystem::record(DrawKind kind) const {
  DrawCall call;
  call.kind = kind;
  call.target = m_target;
  call.blendMode = m_blendMode;
  call.shader = m_shader;
  call.ortho = m_ortho;
  return call;
}

void HeadlessSystem::clear(Colour colour) {
  DrawCall call = record(DrawKind::Clear);
  call.colour = colour;
  m_draws.push_back(call);
}

uint8_t* HeadlessSystem::screenshot() {
  // Four zero bytes per display pixel; for example 1280x720 gives 3,686,400 bytes, and a
  // zero-sized display still gets a non-null 1-byte block from calloc.
  const size_t bytes = static_cast<size_t>(displayWidth()) * displayHeight() * 4;
  return static_cast<uint8_t*>(calloc(bytes ? bytes : 1, 1));
}

void HeadlessSystem::drawLine(float x1, float y1, float x2, float y2, Colour colour) {
  DrawCall call = record(DrawKind::Line);
  const float points[4] = {x1, y1, x2, y2};
  // Only the first four of the eight position floats are used for a line.
  memcpy(call.positions, points, sizeof(points));
  call.colour = colour;
  m_draws.push_back(call);
}

void HeadlessSystem::fillRect(float x1, float y1, float x2, float y2, Colour colour) {
  DrawCall call = record(DrawKind::Rect);
  const float corners[4] = {x1, y1, x2, y2};
  memcpy(call.positions, corners, sizeof(corners));
  call.colour = colour;
  m_draws.push_back(call);
}

void HeadlessSystem::drawTriangles(const float* positions, const float* texCoords, Colour colour, int count) {
  DrawCall call = record(DrawKind::Triangles);
  call.colour = colour;
  call.texture = m_bound;
  call.shader = SHADER_TEXTURED;  // triangles always use the textured program
  // count is a number of vertices with 2 floats each, so count 3 reads 6 position floats and then
  // 6 texture floats, 12 floats in all.
  for (int i = 0; i < count * 2; ++i) call.triangles.push_back(positions[i]);
  for (int i = 0; i < count * 2; ++i) call.triangles.push_back(texCoords[i]);
  m_draws.push_back(call);
}

void HeadlessSystem::drawQuad(const float* positions, const float* texCoords, const SpriteParams& params) {
  DrawCall call = record(DrawKind::Quad);
  // A quad copies all 8 floats of both arrays, one x and y for each of its 4 corners.
  memcpy(call.positions, positions, sizeof(call.positions));
  memcpy(call.texCoords, texCoords, sizeof(call.texCoords));
  call.params = params;
  call.colour = Colour{params.r, params.g, params.b, params.a};
  call.texture = m_bound;
  m_draws.push_back(call);
}

Target* HeadlessSystem::createTarget(int width, int height, uint32_t format) {
  return new HeadlessTarget(this, width, height);
}

Texture2D* HeadlessSystem::createTexture(int width, int height, int bytesPerPixel) {
  return new HeadlessTexture(this, width, height, bytesPerPixel);
}

Texture2D* HeadlessSystem::createTextureFromData(const void* data, size_t size, const char* name) {
  // Null data gives nullptr before the file reader is called.
  if (!data) return nullptr;
  TextureImage image = kz8_read_texture_file(data, size, name);
  HeadlessTexture* texture = new HeadlessTexture(this, image.width, image.height, image.bytesPerPixel);
  // The image rows are taken as tightly packed (stride equals width), with no palette.
  texture->upload(image.pixels.data(), image.width, image.height, image.width, nullptr);
  return texture;
}

void HeadlessSystem::setBlendMode(int mode) {
  // A mode outside the blend range is ignored, and the previous mode stays.
  if (mode >= BLEND_NONE && mode <= BLEND_ADD) m_blendMode = mode;
}

void HeadlessSystem::setColourMask(bool r, bool g, bool b, bool a) {
  m_colourMask[0] = r;
  m_colourMask[1] = g;
  m_colourMask[2] = b;
  m_colourMask[3] = a;
}

void HeadlessSystem::setShader(int index) {
  // An out-of-range shader index is ignored in the same way.
  if (index >= SHADER_TEXTURED && index <= SHADER_GREYSCALE) m_shader = index;
}

void HeadlessSystem::pollEvents() {
  // Flags and key are cleared on every poll, so each event lasts exactly one frame, while the
  // mouse position carries over when nothing is queued.
  m_input.flags = 0;
  m_input.key = 0;
  if (m_queued.empty()) return;
  m_input = m_queued.front();
  m_queued.pop_front();
}

// While the run's clock is fixed, it takes over, and values set with setTicks or advanceTicks are
// not seen.
uint32_t HeadlessSystem::ticks() { return g_runClock.fixed() ? g_runClock.nowMs() : m_ticks; }

void HeadlessSystem::delay(int ms) {
  // On the fixed clock a negative delay waits 0 ms; on the test clock only positive delays advance
  // it.
  if (g_runClock.fixed()) g_runClock.wait(static_cast<uint32_t>(ms > 0 ? ms : 0));
  else if (ms > 0) m_ticks += static_cast<uint32_t>(ms);
}

void HeadlessSystem::queueInput(const InputState& frame) { m_queued.push_back(frame); }

// Queued frames start from the mouse position the last queued frame leaves.
namespace {
InputState nextFrame(const std::deque<InputState>& queued, const InputState& current) {
  // Each frame starts from the last queued frame, or from the current input when nothing is
  // queued, so mouse positions chain: queueMouseMove(10, 20) followed by queueFlags(press) gives a
  // press at 10, 20.
  InputState frame = queued.empty() ? current : queued.back();
  frame.flags = 0;
  frame.key = 0;
  return frame;
}
}  // namespace

void HeadlessSystem::queueMouseMove(int x, int y) {
  InputState frame = nextFrame(m_queued, m_input);
  frame.mouseX = x;
  frame.mouseY = y;
  frame.flags = INPUT_MOUSE_MOVED;
  m_queued.push_back(frame);
}

void HeadlessSystem::queueFlags(uint32_t flags, int32_t key) {
  InputState frame = nextFrame(m_queued, m_input);
  frame.flags = flags;
  frame.key = key;
  m_queued.push_back(frame);
}

// Returns copies, in recorded order, of the calls of one kind.
std::vector<DrawCall> HeadlessSystem::drawsOf(DrawKind kind) const {
  std::vector<DrawCall> result;
  for (const DrawCall& call : m_draws)
    if (call.kind == kind) result.push_back(call);
  return result;
}

// --- HeadlessTexture ---------------------------------------------------------

HeadlessTexture::HeadlessTexture(HeadlessSystem* system, int width, int height, int bytesPerPixel)
    : m_system(system) {
  // Registered before the validity checks, so even a texture without storage counts as live until
  // it is deleted.
  m_system->noteTextureMade(this);
  // The same rules as the OpenGL texture: no storage for a zero size or an
  // unknown pixel size; palette images become 4 bytes per pixel.
  if (width <= 0 || height <= 0) return;
  if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return;
  m_width = width;
  m_height = height;
  // A palette size of 1 is stored as 4, so createTexture(16, 16, 1) holds 16x16x4 bytes after an
  // upload.
  m_bytesPerPixel = bytesPerPixel == 1 ? 4 : bytesPerPixel;
  m_valid = true;
}

HeadlessTexture::~HeadlessTexture() { m_system->noteTextureDeleted(this); }

void HeadlessTexture::upload(const void* pixels, int width, int height, int stride, const uint32_t* palette) {
  // Uploads to a texture without storage, and empty or null uploads, change nothing, including the
  // upload count.
  if (!pixels || !m_valid || width <= 0 || height <= 0) return;
  KZ8_CHECK(stride >= width);
  // A palette forces 4 bytes per pixel, since each texel becomes one 32-bit palette entry.
  if (palette) m_bytesPerPixel = 4;
  m_width = width;
  m_height = height;
  ++m_uploads;
  const uint8_t* source = static_cast<const uint8_t*>(pixels);
  const int bpp = m_bytesPerPixel;
  // Earlier pixels are discarded, and the buffer is resized to the new width x height x bytes per
  // pixel.
  m_pixels.assign(static_cast<size_t>(width) * height * bpp, 0);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      uint8_t* out = &m_pixels[(static_cast<size_t>(row) * width + column) * bpp];
      if (palette) {
        // With a palette, each source pixel is a one-byte index, and stride counts those bytes.
        const uint32_t texel = palette[source[static_cast<size_t>(row) * stride + column]];
        memcpy(out, &texel, 4);
      } else {
        // Without a palette, stride counts pixels and is scaled by bpp: with width 2, stride 4 and
        // bpp 3, row 1 starts at source byte 12.
        memcpy(out, source + (static_cast<size_t>(row) * stride + column) * bpp, bpp);
      }
    }
  }
}

void HeadlessTexture::bind() { m_system->noteBound(this); }

void HeadlessTexture::draw(const SpriteParams& params) {
  // A texture without storage draws nothing, and so records no quad.
  if (!m_valid) return;
  // Binding first means the recorded quad names this texture.
  bind();
  float positions[8];
  float texCoords[8];
  kz8_sprite_quad(params, 1.0f, 1.0f, positions, texCoords);
  m_system->drawQuad(positions, texCoords, params);
}

// --- HeadlessTarget ----------------------------------------------------------

HeadlessTarget::HeadlessTarget(HeadlessSystem* system, int width, int height) : m_system(system) {
  m_width = width;
  m_height = height;
  // Targets are always 4 bytes per pixel and have no validity check, unlike textures.
  m_bytesPerPixel = 4;
  m_system->noteTextureMade(this);
}

HeadlessTarget::~HeadlessTarget() {
  // When a target is deleted between begin and end, the system stops recording draws against it.
  if (m_active) m_system->noteTarget(nullptr);
  m_system->noteTextureDeleted(this);
}

void HeadlessTarget::bind() { m_system->noteBound(this); }

void HeadlessTarget::draw(const SpriteParams& params) {
  bind();
  float positions[8];
  float texCoords[8];
  kz8_sprite_quad(params, 1.0f, 1.0f, positions, texCoords);
  m_system->drawQuad(positions, texCoords, params);
}

void HeadlessTarget::begin() {
  m_system->noteTarget(this);
  m_active = true;
  // The screen projection is saved so that end can restore it.
  m_savedOrtho = m_system->ortho();
  // Here bottom is 0 and top is the height, so the target's projection is not flipped the way the
  // screen's is.
  m_system->setOrtho(0.0f, static_cast<float>(m_width), 0.0f, static_cast<float>(m_height));
}

void HeadlessTarget::end() {
  m_system->noteTarget(nullptr);
  m_active = false;
  m_system->setOrtho(m_savedOrtho.left, m_savedOrtho.right, m_savedOrtho.bottom, m_savedOrtho.top);
}

}  // namespace kz8test
