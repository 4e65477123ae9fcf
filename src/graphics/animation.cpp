/*
 * Loads and draws page-based animations, and wraps single textures as sprites. TexturePages owns
 * up to ANIM_MAX_TEXTURE_PAGES textures and tracks one current page. loadPages loads
 * "<path>_N.tex" pages numbered from 0, or else one "<path>.tex". It then reads "<path>.xml" to
 * map each frame to a page and a texture rectangle; without that file, one frame covers the whole
 * page. setFrame picks the frame and its page, and draw places the sprite by the frame's offset,
 * skips it when outside the view and draws the current page. loadAnimation tries the packed
 * ".mega" and ".stream" forms before pages.
 */
#include "graphics/animation.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/xml.h"
#include "graphics/packed_animation.h"
#include "graphics/screen_transform.h"
#include "system/system.h"

// ---------------------------------------------------------------------------
// Texture pages
// ---------------------------------------------------------------------------

TexturePages::~TexturePages() {
  // Deleting a null slot does nothing, so unfilled slots need no check.
  for (Texture2D*& page : m_pages) {
    delete page;
    page = nullptr;
  }
}

void TexturePages::allocate(int count, int width, int height, int bytesPerPixel) {
  KZ8_CHECK(g_system);
  // Clamped to 0..ANIM_MAX_TEXTURE_PAGES. Each slot must still be empty, so allocate cannot run on
  // pages that hold textures.
  m_count = std::clamp(count, 0, ANIM_MAX_TEXTURE_PAGES);
  m_current = 0;
  for (int i = 0; i < m_count; ++i) {
    KZ8_CHECK(!m_pages[i]);
    m_pages[i] = g_system->createTexture(width, height, bytesPerPixel);
    KZ8_CHECK(m_pages[i]);
  }
}

void TexturePages::add(Texture2D* page) {
  KZ8_CHECK(m_count < ANIM_MAX_TEXTURE_PAGES);
  m_pages[m_count++] = page;
}

Texture2D* TexturePages::advance() {
  if (m_count == 0) return nullptr;
  // Cycles through the pages: with 3 pages, current 2 advances to 0.
  m_current = (m_current + 1) % m_count;
  return m_pages[m_current];
}

// ---------------------------------------------------------------------------
// Texture-page animations
// ---------------------------------------------------------------------------

namespace {

int intAttribute(const KZ8::XMLElement* element, const char* name, int fallback) {
  int value = fallback;
  // On a missing or non-integer attribute, QueryIntAttribute leaves value untouched, so the
  // fallback is returned.
  element->QueryIntAttribute(name, &value);
  return value;
}

// The frame list "<path>.xml": one child element of "animation" per frame.
void readFrameList(const char* listPath, const TexturePages& pages, std::vector<AnimFrame>* frames) {
  FileBuffer text(DataManager::loadFile(listPath));
  KZ8::XMLDocument document;
  document.Parse(text.get());
  const KZ8::XMLElement* root = document.RootElement();
  if (document.Error() || !root || root->ValueStr() != "animation")
    kz8_fatal(kz8_format("Damaged frame list '%s': no \"animation\" element", listPath));
  for (const KZ8::XMLNode* frameNode = root->FirstChild(); frameNode; frameNode = frameNode->NextSibling()) {
    // Any text node under "animation" stops the engine through the check; comments are skipped.
    KZ8_CHECK(frameNode->Type() == KZ8::XMLNode::TINYXML_ELEMENT ||
              frameNode->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    const KZ8::XMLElement* element = frameNode->ToElement();
    if (!element) continue;
    AnimFrame f;
    // x and y are the frame's pixel position inside its page and are used only for the texture
    // coordinates.
    int x = intAttribute(element, "x", 0), y = intAttribute(element, "y", 0);
    f.width = intAttribute(element, "width", 0);
    f.height = intAttribute(element, "height", 0);
    f.xOffset = intAttribute(element, "xOffset", 0);
    f.yOffset = intAttribute(element, "yOffset", 0);
    // Without origWidth/origHeight, the original size is the frame's own size.
    f.origWidth = intAttribute(element, "origWidth", f.width);
    f.origHeight = intAttribute(element, "origHeight", f.height);
    int page = intAttribute(element, "page", 0);
    KZ8_CHECK(page < ANIM_MAX_TEXTURE_PAGES);
    // Page -1 is allowed; setFrame then leaves the current page unchanged.
    KZ8_CHECK(page >= -1);
    f.page = page;
    // A frame naming a missing page draws nothing; page 0 gives it coordinates.
    const Texture2D* texture = pages.page(page);
    // Page 0 always exists here, because loadPages returns before reading the list when it is
    // missing.
    if (!texture) texture = pages.page(0);
    float pw = static_cast<float>(texture->width()), ph = static_cast<float>(texture->height());
    if (pw > 0 && ph > 0) {
      // Pixels become 0..1 texture coordinates. A frame at x=64, 32 wide, on a 256-wide page gives
      // uLeft 0.25 and uRight 0.375.
      f.uLeft = x / pw;
      f.vTop = y / ph;
      f.uRight = (x + f.width) / pw;
      f.vBottom = (y + f.height) / ph;
    }
    frames->push_back(f);
  }
}

}  // namespace

Animation* Animation::loadPages(const char* path) {
  KZ8_CHECK(g_system);
  std::string base = path;
  // Held until the frame list has been read: a damaged list is a fatal error,
  // which in the fuzzing build unwinds through here.
  std::unique_ptr<Animation> animation(new Animation());
  // Numbering stops at the first gap: with _0, _1 and _3 present, only two pages load.
  for (int n = 0; n < ANIM_MAX_TEXTURE_PAGES; ++n) {
    std::string page = base + "_" + std::to_string(n) + ".tex";
    if (!DataManager::fileExists(page.c_str())) break;
    animation->m_texture.add(g_system->loadTexture(page.c_str()));
  }
  if (animation->m_texture.count() == 0 && DataManager::fileExists((base + ".tex").c_str()))
    animation->m_texture.add(g_system->loadTexture((base + ".tex").c_str()));
  // Returning here frees the partly built animation through the unique_ptr.
  if (!animation->m_texture.page(0)) return nullptr;

  std::string list = base + ".xml";
  if (DataManager::fileExists(list.c_str())) {
    readFrameList(list.c_str(), animation->m_texture, &animation->m_frames);
  } else {
    const Texture2D* page = animation->m_texture.page(0);
    AnimFrame f;
    f.width = f.origWidth = page->width();
    f.height = f.origHeight = page->height();
    animation->m_frames.push_back(f);
  }
  // Sizes the sprite and selects the first frame's page before the caller sees the animation.
  animation->setFrame(0);
  return animation.release();
}

void Animation::setFrame(int frame, int entry) {
  // An out-of-range frame is ignored, and the previous frame stays shown.
  if (frame < 0 || frame >= frameCount()) return;
  m_frame = frame;
  const AnimFrame& f = m_frames[frame];
  m_sprite.w = static_cast<float>(f.width);
  m_sprite.h = static_cast<float>(f.height);
  // A new frame always starts unscaled.
  m_frameScaleX = m_frameScaleY = 1.0f;
  if (f.page != -1) m_texture.setCurrent(f.page);
}

int Animation::frameWidth(int i) const { return frame(i) ? m_frames[i].width : 0; }
int Animation::frameHeight(int i) const { return frame(i) ? m_frames[i].height : 0; }
float Animation::frameXOffset(int i) const { return frame(i) ? static_cast<float>(m_frames[i].xOffset) : 0.0f; }
float Animation::frameYOffset(int i) const { return frame(i) ? static_cast<float>(m_frames[i].yOffset) : 0.0f; }

int64_t Animation::memorySize() const {
  const Texture2D* page = m_texture.page(0);
  return page ? page->byteSize() : 0;
}

void Animation::bindTexture() {
  if (Texture2D* page = m_texture.current()) page->bind();
}

// True only when the rectangle lies wholly outside the view. Taking min and max of bottom and top
// works whichever way the projection's y axis runs. Without a system, nothing is culled.
bool Animation::culled(float x, float y, float w, float h) {
  if (!g_system) return false;
  const OrthoRect& view = g_system->ortho();
  float lower = std::min(view.bottom, view.top), higher = std::max(view.bottom, view.top);
  return view.left > x + w || x >= view.right || lower > y + h || y >= higher;
}

bool Animation::draw() {
  const AnimFrame* f = frame(m_frame);
  if (!f) return false;
  float px = kz8_world_to_screen_x(m_x), py = kz8_world_to_screen_y(m_y);
  // The offset is applied in screen space, scaled by the frame scale, and the result is converted
  // back to world coordinates.
  m_sprite.x = kz8_screen_to_world_x(px + f->xOffset * m_frameScaleX);
  m_sprite.y = kz8_screen_to_world_y(py + f->yOffset * m_frameScaleY);
  m_sprite.uLeft = f->uLeft;
  m_sprite.uRight = f->uRight;
  m_sprite.vTop = f->vTop;
  m_sprite.vBottom = f->vBottom;
  if (m_sprite.w == 0.0f) m_sprite.w = static_cast<float>(f->width);
  if (m_sprite.h == 0.0f) m_sprite.h = static_cast<float>(f->height);
  // The cull test uses the unscaled offset, in screen coordinates.
  if (culled(px + f->xOffset, py + f->yOffset, m_sprite.w, m_sprite.h)) return false;
  Texture2D* page = m_texture.current();
  if (!page) return false;
  page->draw(m_sprite);
  return true;
}

float Animation::screenX() const { return kz8_world_to_screen_x(m_sprite.x); }
float Animation::screenY() const { return kz8_world_to_screen_y(m_sprite.y); }

// ---------------------------------------------------------------------------
// Sprites and loading
// ---------------------------------------------------------------------------

Sprite::~Sprite() { delete texture; }

void Sprite::draw() const {
  if (!visible || !texture) return;
  SpriteParams params;
  params.x = x;
  params.y = y;
  params.w = width * scaleX;
  params.h = height * scaleY;
  params.r = r;
  params.g = g;
  params.b = b;
  params.a = a;
  texture->draw(params);
}

// Lookup order is the packed ".mega", then ".stream", then single or numbered ".tex" pages. The
// first that loads wins.
Animation* loadAnimation(const char* path) {
  if (!g_system) return nullptr;
  std::string base = path;
  if (Animation* packed = PackedAnimation::load((base + ".mega").c_str())) return packed;
  if (Animation* packed = PackedAnimation::load((base + ".stream").c_str())) return packed;
  if (DataManager::fileExists((base + ".tex").c_str()) || DataManager::fileExists((base + "_0.tex").c_str()))
    return Animation::loadPages(path);
  return nullptr;
}

Sprite* createSprite(const char* path) {
  if (!g_system) return nullptr;
  // The sprite takes ownership of the texture and deletes it in its destructor.
  Texture2D* texture = g_system->loadTexture((std::string(path) + ".tex").c_str());
  if (!texture) return nullptr;
  Sprite* sprite = new Sprite();
  sprite->texture = texture;
  sprite->width = static_cast<float>(texture->width());
  sprite->height = static_cast<float>(texture->height());
  return sprite;
}
