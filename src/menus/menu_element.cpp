/*
 * Lays out, hit-tests and draws the menu's widgets: labels, text and graphical buttons, sliders,
 * timers, plain rectangles, full-screen backgrounds and a whole-screen click catcher. Images and
 * animations are fetched by name from the menu folder of the resource caches each time they are
 * needed, so sizes and positions follow what the cache returns and drop to zero when the name is
 * empty or no cache exists. Each element's update reads the system's input state for the frame,
 * tracks hover and fires its callback, while render draws it. Both button kinds share MenuButton's
 * fire and renderLabel: textual buttons hit-test a fixed box sized by SizePicker, graphical ones
 * the bounds of their animation's current frame.
 */
#include "menus/menu_element.h"

#include <algorithm>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"

namespace {

// Used only when the label alignment is 0; other alignments start the label at the box's left
// edge.
constexpr int LABEL_INDENT = 12;          // pixels from a left-aligned label to its box's edge
constexpr int HIGHLIGHT_FADE_STEP = 32;   // alpha lost per frame: a highlight fades in eight frames
// Half of full alpha, applied to a disabled button's label; disabled images use 127 as a byte.
constexpr int DISABLED_LABEL_ALPHA = 128;
constexpr uint8_t DISABLED_IMAGE_ALPHA = 127;

// Null when the name is empty or no resource caches exist; callers treat null as zero size or draw
// nothing.
Sprite* menuImage(const std::string& name) {
  if (name.empty() || !g_resourceCaches) return nullptr;
  return g_resourceCaches->getImage(ResourceKey(DataManager::MENU_FOLDER, name.c_str()), 0);
}

Animation* menuAnimation(const std::string& name) {
  if (name.empty() || !g_resourceCaches) return nullptr;
  return g_resourceCaches->getAnimation(ResourceKey(DataManager::MENU_FOLDER, name.c_str()), 0);
}

// Zero without a system, so centring then works against a zero-sized screen.
int logicalWidth() { return g_system ? g_system->logicalWidth() : 0; }
int logicalHeight() { return g_system ? g_system->logicalHeight() : 0; }

InputState currentInput() { return g_system ? g_system->input() : InputState(); }

bool released(const InputState& input) { return (input.flags & INPUT_LEFT_UP) != 0; }
bool pressed(const InputState& input) { return (input.flags & INPUT_LEFT_DOWN) != 0; }

// Half-open box: with x=10 and width=20, columns 10 to 29 hit and 30 does not.
bool insideBox(const InputState& input, int x, int y, int width, int height) {
  return input.mouseX >= x && input.mouseX < x + width && input.mouseY >= y && input.mouseY < y + height;
}

// Places an animation so that its position lands on the logical pixel (x, y).
void drawAnimationAt(Animation* animation, int x, int y, uint8_t alpha) {
  // The position is given in logical screen pixels and converted to world coordinates before
  // drawing.
  animation->setPosition(kz8_screen_to_world_x(static_cast<float>(x)), kz8_screen_to_world_y(static_cast<float>(y)));
  animation->setColour(255, 255, 255, alpha);
  animation->draw();
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

void kz8_menu_image_origin(int w, int h, float* x, float* y) {
  // Only an image larger than the screen gets a negative offset that centres it; a smaller one
  // stays at the top-left corner. With w=1200 on a 1024-wide screen, x is -88.
  int screenW = logicalWidth(), screenH = logicalHeight();
  *x = w > screenW ? (screenW - w) * 0.5f : 0.0f;
  *y = h > screenH ? (screenH - h) * 0.5f : 0.0f;
}

// Returns false and draws nothing when the image can't be found.
bool kz8_draw_menu_image(const std::string& name) {
  Sprite* sprite = menuImage(name);
  if (!sprite) return false;
  float x, y;
  kz8_menu_image_origin(static_cast<int>(sprite->width), static_cast<int>(sprite->height), &x, &y);
  sprite->x = kz8_screen_to_world_x(x);
  sprite->y = kz8_screen_to_world_y(y);
  sprite->draw();
  return true;
}

// Does nothing when the name is empty or there is no audio manager.
void kz8_menu_play_sound(const std::string& name) {
  if (name.empty() || !g_audioManager) return;
  g_audioManager->playSfx(name.c_str(), UI_SFX_CHANNEL, MENU_CLICK_VOLUME, false);
}

// The three factories differ only in the SizePicker size they take; each returns a button made
// with new.
MenuButtonTextual* createMenuButton() {
  return new MenuButtonTextual(SizePicker::smallButtonWidth(), SizePicker::smallButtonHeight());
}

MenuButtonTextual* createWideMenuButton() {
  return new MenuButtonTextual(SizePicker::mediumButtonWidth(), SizePicker::mediumButtonHeight());
}

MenuButtonTextual* createSaveSlotButton() {
  return new MenuButtonTextual(SizePicker::largeButtonWidth(), SizePicker::largeButtonHeight());
}

// ---------------------------------------------------------------------------
// MenuElement
// ---------------------------------------------------------------------------

void MenuElement::setCentredPosition(int cx, int y) {
  // cx is the centre: a 200-wide element at cx=512 gets m_x=412.
  m_x = cx - static_cast<int>(0.5f * getWidth());
  m_y = y;
}

// Steps 1.5 times the other element's width or height and copies its other coordinate, so two
// same-sized elements end up half a size apart. With the other at x=100 and width 80,
// MENU_SIDE_RIGHT gives x=220. An unknown side leaves the position unchanged.
void MenuElement::placeRelativeTo(int side, const MenuElement* other) {
  int ox = other->getX(), oy = other->getY();
  switch (side) {
    case MENU_SIDE_LEFT:
      setPosition(static_cast<int>(ox - 1.5f * other->getWidth()), oy);
      break;
    case MENU_SIDE_RIGHT:
      setPosition(static_cast<int>(ox + 1.5f * other->getWidth()), oy);
      break;
    case MENU_SIDE_ABOVE:
      setPosition(ox, static_cast<int>(oy - 1.5f * other->getHeight()));
      break;
    case MENU_SIDE_BELOW:
      setPosition(ox, static_cast<int>(oy + 1.5f * other->getHeight()));
      break;
    default:
      break;
  }
}

// Without an image the position stays as it was.
void MenuElement::centreHorizontally() {
  Sprite* image = menuImage(m_imageName);
  if (!image) return;
  m_x = static_cast<int>(0.5f * logicalWidth() - static_cast<int>(image->width) / 2);
}

void MenuElement::centreVertically() {
  Sprite* image = menuImage(m_imageName);
  if (!image) return;
  m_y = static_cast<int>(0.5f * logicalHeight() - static_cast<int>(image->height) / 2);
}

// The image is looked up again on every call, so the size follows the current cache.
int MenuElement::getWidth() const {
  Sprite* image = menuImage(m_imageName);
  return image ? static_cast<int>(image->width) : 0;
}

int MenuElement::getHeight() const {
  Sprite* image = menuImage(m_imageName);
  return image ? static_cast<int>(image->height) : 0;
}

// ---------------------------------------------------------------------------
// MenuText
// ---------------------------------------------------------------------------

MenuText::MenuText(const std::string& text)
    : m_text(text), m_font(SizePicker::menuTextFont()), m_wrapWidth(logicalWidth()) {}

void MenuText::centreHorizontally() {
  Font* font = FontManager::getFont(m_font);
  // The width is capped at the wrap width: 900-pixel-wide text with a 600 wrap width centres as
  // 600 wide.
  int measured = std::min(font ? font->textWidth(m_text.c_str()) : 0, m_wrapWidth);
  m_x = static_cast<int>(0.5f * logicalWidth() - measured / 2);
}

int MenuText::getWidth() const {
  Font* font = FontManager::getFont(m_font);
  return font ? std::min(font->textWidth(m_text.c_str()), m_wrapWidth) : 0;
}

// Line height times the number of lines the text wraps to at the wrap width.
int MenuText::getHeight() const {
  Font* font = FontManager::getFont(m_font);
  return font ? font->lineHeight() * font->countLines(m_text.c_str(), m_wrapWidth) : 0;
}

int MenuText::getLineHeight() const {
  Font* font = FontManager::getFont(m_font);
  return font ? font->lineHeight() : 0;
}

void MenuText::render(float dt) {
  if (m_hidden) return;
  Font* font = FontManager::getFont(m_font);
  if (!font) return;
  // The underscore is added only to the drawn copy, so getWidth and getHeight measure the text
  // without it.
  std::string shown = m_cursor ? m_text + "_" : m_text;
  font->drawWrappedText(shown.c_str(), static_cast<float>(m_x), static_cast<float>(m_y), m_wrapWidth, m_colour,
                        m_alignment);
}

void MenuText::fireCallback() {
  if (m_callback) m_callback(m_callbackData);
}

void MenuText::setColour(int r, int g, int b, int a) {
  // Each component is truncated to a byte, so 256 becomes 0.
  m_colour = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
}

// ---------------------------------------------------------------------------
// MenuButton
// ---------------------------------------------------------------------------

MenuButton::MenuButton() = default;

void MenuButton::setEnabled(bool enabled) {
  MenuElement::setEnabled(enabled);
  // Disabling only dims the label; update separately stops a disabled button from firing.
  m_label.setColour(255, 255, 255, enabled ? 255 : DISABLED_LABEL_ALPHA);
}

void MenuButton::fire() {
  // The sound starts before the callback, which may rebuild the page or leave the menu.
  kz8_menu_play_sound(m_clickSound);
  // Calls the callback without checking it, so callers confirm m_callback is set first, as both
  // update methods do.
  m_callback(m_callbackData);
}

void MenuButton::renderLabel(int width, int height) {
  // Centres one line in the box: y=100, height 40 and line height 20 put the label's top at 110.
  m_label.setPosition(m_labelAlignment == 0 ? m_x + LABEL_INDENT : m_x,
                      m_y + height / 2 - m_label.getLineHeight() / 2);
  m_label.setWrapWidth(width);
  m_label.setAlignment(m_labelAlignment);
  m_label.render(0.0f);
}

// ---------------------------------------------------------------------------
// MenuButtonTextual
// ---------------------------------------------------------------------------

MenuButtonTextual::MenuButtonTextual(int width, int height) : m_width(width), m_height(height) {}

// Centres on the fixed box width, not on the label's width.
void MenuButtonTextual::centreHorizontally() { m_x = static_cast<int>(0.5f * logicalWidth() - m_width / 2); }

void MenuButtonTextual::centreVertically() { m_y = static_cast<int>(0.5f * logicalHeight() - m_height / 2); }

// Fires on a left-button release inside the box, wherever the press began, and returns true only
// on the frame it fires. A disabled button still shows hover but never fires.
bool MenuButtonTextual::update(float dt) {
  if (m_hidden) return false;
  InputState input = currentInput();
  if (!insideBox(input, m_x, m_y, m_width, m_height)) {
    m_hover = false;
    return false;
  }
  m_hover = true;
  if (released(input) && m_enabled && m_callback) {
    fire();
    return true;
  }
  return false;
}

void MenuButtonTextual::render(float dt) {
  // Selected outranks hover, and hover counts only while enabled.
  Colour box = m_selected ? m_selectedColour : (m_hover && m_enabled ? m_hoverColour : m_normal);
  g_system->fillRect(static_cast<float>(m_x), static_cast<float>(m_y), static_cast<float>(m_x + m_width),
                     static_cast<float>(m_y + m_height), box);
  renderLabel(m_width, m_height);
}

// ---------------------------------------------------------------------------
// MenuButtonGraphical
// ---------------------------------------------------------------------------

MenuButtonGraphical::MenuButtonGraphical(const std::string& image, const std::string& highlight) {
  resetImages(image, highlight);
}

// The value, frame and highlight alpha are cleared so a fade in progress doesn't carry over to the
// new images.
void MenuButtonGraphical::resetImages(const std::string& image, const std::string& highlight) {
  m_imageName = image;
  m_highlightName = highlight;
  m_value = 0;
  m_frame = 0;
  m_highlightAlpha = 0;
}

Animation* MenuButtonGraphical::animation() const { return menuAnimation(m_imageName); }

Animation* MenuButtonGraphical::highlight() const { return menuAnimation(m_highlightName); }

int MenuButtonGraphical::getFrameCount() const {
  Animation* anim = animation();
  return anim ? anim->frameCount() : 0;
}

bool MenuButtonGraphical::update(float dt) {
  Animation* anim = animation();
  if (!anim || m_hidden) return false;
  int frame = anim->currentFrame();
  // Hit-tests the bounds of the animation's current frame, which render sets to m_frame, offset by
  // that frame's offsets rather than by getWidth.
  int left = static_cast<int>(m_x + anim->frameXOffset(frame));
  int top = static_cast<int>(m_y + anim->frameYOffset(frame));
  InputState input = currentInput();
  if (!insideBox(input, left, top, anim->frameWidth(frame), anim->frameHeight(frame))) {
    m_hover = false;
    return false;
  }
  m_hover = true;
  // A hovered, enabled button sets full glow alpha; once the mouse leaves, render fades it out.
  if (m_enabled) m_highlightAlpha = 255;
  if (released(input) && m_enabled && m_callback) {
    fire();
    return true;
  }
  return false;
}

void MenuButtonGraphical::render(float dt) {
  Animation* anim = animation();
  if (!anim || m_hidden) return;
  Animation* glow = highlight();
  // While hovered and enabled, the glow is drawn in place of the base animation.
  if (m_enabled && m_hover && glow) {
    drawAnimationAt(glow, m_x, m_y, 255);
  } else {
    anim->setFrame(m_frame);
    drawAnimationAt(anim, m_x, m_y, m_enabled ? 255 : DISABLED_IMAGE_ALPHA);
    if (m_highlightAlpha != 0 && glow) {
      // Alpha drops before drawing: 255, 223, 191 and so on down to 31, then 0.
      m_highlightAlpha = std::clamp(m_highlightAlpha - HIGHLIGHT_FADE_STEP, 0, 255);
      drawAnimationAt(glow, m_x, m_y, static_cast<uint8_t>(m_highlightAlpha));
    }
  }
  // The label box comes from getWidth and getHeight, which look up m_imageName as an image, not as
  // the animation.
  renderLabel(getWidth(), getHeight());
}

// ---------------------------------------------------------------------------
// MenuSlider
// ---------------------------------------------------------------------------

MenuSlider::MenuSlider()
    : m_width(SizePicker::sliderWidth()),
      m_height(SizePicker::sliderHeight()),
      m_trackWidth(static_cast<int>(0.75f * m_width)),
      m_trackHeight(static_cast<int>(0.25f * m_height)),
      m_knobWidth(static_cast<int>(0.15f * m_width)),
      m_knobHeight(static_cast<int>(1.6f * m_trackHeight)) {}

int MenuSlider::knobLeft() const {
  // The knob's centre sits at the value's point on the track: left 100, track 300, value 0.5 and
  // knob 60 give 220.
  return trackLeft() + static_cast<int>(m_trackWidth * m_value) - static_cast<int>(0.5f * m_knobWidth);
}

int MenuSlider::knobTop() const { return m_y + m_height / 2 - static_cast<int>(0.5f * m_knobHeight); }

// Only a press on the knob starts a drag, but the drag then follows the mouse anywhere until
// release. Returns true on each drag frame.
bool MenuSlider::update(float dt) {
  if (!m_enabled || m_hidden) return false;
  InputState input = currentInput();
  if (insideBox(input, knobLeft(), knobTop(), m_knobWidth, m_knobHeight)) {
    m_hover = true;
    if (pressed(input)) m_dragging = true;
  } else {
    m_hover = false;
  }
  if (!m_dragging) return false;
  if (released(input)) {
    // The release frame keeps the value of the last drag frame.
    m_dragging = false;
    return false;
  }
  // Mouse x relative to the track, clamped: x=175 with the track at 100 and 300 wide gives 0.25.
  // The callback runs on every drag frame, even when the value hasn't changed.
  m_value = std::clamp(static_cast<float>(input.mouseX - trackLeft()) / m_trackWidth, 0.0f, 1.0f);
  if (m_changeCallback) m_changeCallback(m_value);
  return true;
}

void MenuSlider::render(float dt) {
  if (!g_system) return;
  auto fill = [](int x1, int y1, int x2, int y2, Colour colour) {
    g_system->fillRect(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                       static_cast<float>(y2), colour);
  };
  int left = trackLeft(), top = trackTop();
  int split = left + static_cast<int>(m_trackWidth * m_value);
  // Drawn back to front so the knob lies over the track.
  fill(m_x, m_y, m_x + m_width, m_y + m_height, BACK_COLOUR);
  fill(left, top, split, top + m_trackHeight, FILLED_COLOUR);
  fill(split, top, left + m_trackWidth, top + m_trackHeight, EMPTY_COLOUR);
  int knobX = knobLeft(), knobY = knobTop();
  fill(knobX, knobY, knobX + m_knobWidth, knobY + m_knobHeight, KNOB_COLOUR);
}

// ---------------------------------------------------------------------------
// MenuTicker, MenuRectangle, MenuBackground, MenuClickCatcher
// ---------------------------------------------------------------------------

MenuTicker::MenuTicker(MenuCallback callback, void* data, float interval) {
  setCallback(callback, data);
  setInterval(interval);
}

void MenuTicker::setInterval(float interval) {
  // The interval must be positive; setting it also restarts the countdown.
  KZ8_CHECK(interval > 0.0f);
  m_interval = interval;
  m_remaining = interval;
}

void MenuTicker::render(float dt) {
  // Counts down by render's dt and calls back at most once per render: with an interval of 1 and
  // dt 2.5 it fires once and restarts at 1, dropping the extra time.
  m_remaining -= dt;
  if (m_remaining <= 0.0f) {
    // Restarted before the call: the callback may rebuild the screen that owns this ticker.
    m_remaining = m_interval;
    if (m_callback) m_callback(m_callbackData);
  }
}

MenuRectangle::MenuRectangle(int x1, int y1, int x2, int y2, Colour colour)
    : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2), m_colour(colour) {}

// Draws the box with corners (x1, y1) and (x2, y2), with no hidden check.
void MenuRectangle::render(float dt) {
  g_system->fillRect(static_cast<float>(m_x1), static_cast<float>(m_y1), static_cast<float>(m_x2),
                     static_cast<float>(m_y2), m_colour);
}

MenuBackground::MenuBackground(const std::string& image) { m_imageName = image; }

void MenuBackground::render(float dt) { kz8_draw_menu_image(m_imageName); }

MenuClickCatcher::MenuClickCatcher(MenuCallback callback, void* data) { setCallback(callback, data); }

bool MenuClickCatcher::update(float dt) {
  InputState input = currentInput();
  // A press arms it first: a press and its release in one frame (a tap) are
  // a click, a release alone (of a press from before the screen) is none.
  if (pressed(input)) m_armed = true;
  // m_armed is not cleared here, so after the first click each later release also counts and
  // returns true.
  if (m_armed && released(input)) {
    if (m_callback) m_callback(m_callbackData);
    return true;
  }
  return false;
}
