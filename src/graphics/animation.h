// Animations: everything that moves or is placed on screen. An `Animation` draws
// its frames from up to eight texture pages ("<name>_0.tex" ... or "<name>.tex")
// described by an XML frame list ("<name>.xml"); a `PackedAnimation`
// (packed_animation.h) unpacks palette frames from a "STRM" stream. `loadAnimation`
// picks the kind by the files present; `createSprite` makes a single-image sprite.
//
// The user sets the frame, position (world units), colour and scale, then draws;
// a frame outside the current orthographic view is culled. The graphics caches
// own the animations they load. Main thread only (textures).
#pragma once

#include <cstdint>
#include <vector>

#include "system/texture.h"

constexpr int ANIM_MAX_TEXTURE_PAGES = 8;

struct AnimFrame {
  int32_t xOffset = 0;  // where the frame's rectangle lies relative to the position
  int32_t yOffset = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t origWidth = 0;  // size before transparent borders were trimmed
  int32_t origHeight = 0;
  float uLeft = 0.0f;  // texture coordinates of the frame in its page
  float vTop = 0.0f;
  float uRight = 1.0f;
  float vBottom = 1.0f;
  int32_t page = 0;  // -1 keeps the current page
};

// A set of up to eight texture pages with a current index; owns the pages.
class TexturePages {
 public:
  TexturePages() = default;
  ~TexturePages();
  TexturePages(const TexturePages&) = delete;
  TexturePages& operator=(const TexturePages&) = delete;

  // count (capped at 8) new streaming textures of that size from the platform.
  void allocate(int count, int width, int height, int bytesPerPixel);
  // Takes ownership of a loaded page as the next one.
  void add(Texture2D* page);

  int count() const { return m_count; }
  int currentIndex() const { return m_current; }
  void setCurrent(int i) { m_current = i; }
  Texture2D* page(int i) const { return i >= 0 && i < ANIM_MAX_TEXTURE_PAGES ? m_pages[i] : nullptr; }
  Texture2D* current() const { return page(m_current); }
  // The ring moves on to its next page (back to 0 after the last) and answers it.
  Texture2D* advance();

 private:
  Texture2D* m_pages[ANIM_MAX_TEXTURE_PAGES] = {};
  int m_current = 0;
  int m_count = 0;
};

class Animation {
 public:
  Animation() = default;
  virtual ~Animation() = default;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Texture pages "<path>_0.tex" upwards (else "<path>.tex") with the frame list
  // "<path>.xml" when present; null when page 0 is missing.
  static Animation* loadPages(const char* path);

  virtual bool isPacked() const { return false; }
  virtual bool hasAnchorPoints() const { return false; }
  // A frame out of range keeps the current one (packed: selects frame 0).
  virtual void setFrame(int frame, int entry = 0);
  virtual int currentFrame() const { return m_frame; }
  virtual int frameCount() const { return static_cast<int>(m_frames.size()); }
  // Size and offset of frame i in screen pixels; 0 out of range.
  virtual int frameWidth(int i) const;
  virtual int frameHeight(int i) const;
  virtual float frameXOffset(int i) const;
  virtual float frameYOffset(int i) const;
  virtual float scale() const { return 1.0f; }
  // Bytes the graphics cache charges.
  virtual int64_t memorySize() const;
  virtual void bindTexture();
  // Draws the current frame at the position; false when culled or nothing drew.
  virtual bool draw();
  // Where the last draw put the sprite, in screen pixels.
  virtual float screenX() const;
  virtual float screenY() const;
  virtual float width() const { return m_sprite.w; }
  virtual float height() const { return m_sprite.h; }

  // --- Placement and look of the next draw ---
  void setPosition(float x, float y) {
    m_x = x;
    m_y = y;
  }
  float x() const { return m_x; }
  float y() const { return m_y; }
  void setFrameScale(float x, float y) {
    m_frameScaleX = x;
    m_frameScaleY = y;
  }
  float frameScaleX() const { return m_frameScaleX; }
  float frameScaleY() const { return m_frameScaleY; }
  void setColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    m_sprite.r = r;
    m_sprite.g = g;
    m_sprite.b = b;
    m_sprite.a = a;
  }
  // The sprite handed to Texture2D::draw: its size (screen pixels; setFrame sets
  // the frame's), colour, rotation and filtering may be changed before drawing.
  SpriteParams& sprite() { return m_sprite; }
  const AnimFrame* frame(int i) const {
    return i >= 0 && i < frameCount() ? &m_frames[i] : nullptr;
  }
  const TexturePages& pages() const { return m_texture; }

 protected:
  // Whether a sprite at screen (x, y) of size w x h lies outside the current
  // orthographic view.
  static bool culled(float x, float y, float w, float h);

  float m_x = 0.0f;  // world units
  float m_y = 0.0f;
  int32_t m_frame = 0;
  float m_frameScaleX = 1.0f;
  float m_frameScaleY = 1.0f;
  TexturePages m_texture;
  SpriteParams m_sprite;
  std::vector<AnimFrame> m_frames;
};

// A single image: a texture with a place, size, scale and colour.
struct Sprite {
  Texture2D* texture = nullptr;  // owned: deleted with the sprite
  float x = 0.0f;  // world units
  float y = 0.0f;
  float width = 0.0f;  // of the texture
  float height = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool visible = true;

  Sprite() = default;
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;
  // The whole texture at (x, y), width x scaleX by height x scaleY screen pixels;
  // nothing when invisible or without texture.
  void draw() const;
};

// "<path>.mega" or "<path>.stream" (a packed animation), else the texture pages;
// null when none exists or without the platform object. The caller owns it.
Animation* loadAnimation(const char* path);
// The texture "<path>.tex" as a sprite; null when missing. The caller owns it.
Sprite* createSprite(const char* path);
