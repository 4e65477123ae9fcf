// The widgets menu pages are built from: texts, coloured box buttons, image
// buttons, a volume slider, an invisible interval timer, an invisible click
// catcher, a full-screen background and a filled rectangle.
//
// Positions are integers in logical coordinates (origin top left, y down), the
// space of the mouse in InputState. Every element reads the mouse itself through
// System::input once per update; images and animations are looked up by name in
// the graphics caches on every use and never held. An element belongs to the one
// MenuScreen it was added to, which deletes it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "system/system.h"

class Animation;
class MenuScreen;

// An element's action: a plain function given the data chosen with it.
using MenuCallback = void (*)(void* data);
// A slider's change: the new value, 0..1.
using MenuValueCallback = void (*)(float value);

constexpr const char* MENU_CLICK_SOUND = "UI_menu_click";
constexpr float MENU_CLICK_VOLUME = 0.025f;

// MenuElement::placeRelativeTo
enum MenuSide {
  MENU_SIDE_LEFT = 0,
  MENU_SIDE_RIGHT = 1,
  MENU_SIDE_ABOVE = 2,
  MENU_SIDE_BELOW = 3,
};

// ---------------------------------------------------------------------------
// The base of every element
// ---------------------------------------------------------------------------

class MenuElement {
 public:
  MenuElement() = default;
  virtual ~MenuElement() = default;
  MenuElement(const MenuElement&) = delete;
  MenuElement& operator=(const MenuElement&) = delete;

  virtual void setEnabled(bool enabled) { m_enabled = enabled; }
  virtual void setPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  virtual void setX(int x) { m_x = x; }
  virtual void setY(int y) { m_y = y; }
  // x so that the element's middle is at cx.
  virtual void setCentredPosition(int cx, int y);
  // Next to another element, 1.5 of its size away (MenuSide); other sides change nothing.
  virtual void placeRelativeTo(int side, const MenuElement* other);
  virtual void centreHorizontally();
  virtual void centreVertically();
  virtual void setCallback(MenuCallback callback, void* data) {
    m_callback = callback;
    m_callbackData = data;
  }
  // True when the element consumed this frame's input.
  virtual bool update(float dt) = 0;
  virtual void render(float dt) = 0;
  virtual void setHidden(bool hidden) { m_hidden = hidden; }
  // The element image's size; 0 without one.
  virtual int getWidth() const;
  virtual int getHeight() const;
  virtual int getX() const { return m_x; }
  virtual int getY() const { return m_y; }
  virtual void setScreen(MenuScreen* screen) { m_screen = screen; }
  virtual MenuScreen* getScreen() const { return m_screen; }

  bool isEnabled() const { return m_enabled; }
  bool isHidden() const { return m_hidden; }
  bool isHovered() const { return m_hover; }
  const std::string& imageName() const { return m_imageName; }
  MenuCallback callback() const { return m_callback; }
  void* callbackData() const { return m_callbackData; }

 protected:
  bool m_enabled = true;    // a disabled element ignores clicks; buttons draw dimmed
  std::string m_imageName;  // looked up as "menu/<name>" in the image cache; empty: none
  int32_t m_x = 0;
  int32_t m_y = 0;
  bool m_hover = false;  // the mouse was inside at the last update
  MenuCallback m_callback = nullptr;
  void* m_callbackData = nullptr;
  bool m_hidden = false;
  MenuScreen* m_screen = nullptr;  // the owner, set by MenuScreen::addElement
};

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

class MenuText : public MenuElement {
 public:
  explicit MenuText(const std::string& text = std::string());

  void centreHorizontally() override;
  bool update(float dt) override { return false; }
  void render(float dt) override;
  // min(text width, wrap width); the cursor is not measured.
  int getWidth() const override;
  // Line height x lines at the wrap width.
  int getHeight() const override;

  void setWrapWidth(int width) { m_wrapWidth = width; }
  void setAlignment(int alignment) { m_alignment = alignment; }
  std::string getText() const { return m_text; }
  void setText(const std::string& text) { m_text = text; }
  void setCursorVisible(bool visible) { m_cursor = visible; }
  void fireCallback();
  void setColour(int r, int g, int b, int a);
  void setColourRGBA(Colour colour) { m_colour = colour; }
  void setFont(int font) { m_font = font; }
  int getLineHeight() const;

  int alignment() const { return m_alignment; }
  int font() const { return m_font; }
  int wrapWidth() const { return m_wrapWidth; }
  bool cursorVisible() const { return m_cursor; }
  Colour colour() const { return m_colour; }

 protected:
  std::string m_text;  // UTF-8
  int m_alignment = 0;  // TextAlignment: left, centred within the wrap width, right
  int m_font = 0;       // FontID; the size picker's menu-text font
  int m_wrapWidth = 0;  // the logical width at construction
  bool m_cursor = false;  // draws a trailing "_"
  Colour m_colour = {255, 255, 255, 255};
};

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

class MenuButton : public MenuElement {
 public:
  MenuButton();

  // The label turns half transparent when disabled.
  void setEnabled(bool enabled) override;

  int getValue() const { return m_value; }
  void setValue(int value) { m_value = value; }
  MenuText& label() { return m_label; }
  const MenuText& label() const { return m_label; }
  void setLabelAlignment(int alignment) { m_labelAlignment = alignment; }
  // Empty: silent.
  void setClickSound(const std::string& name) { m_clickSound = name; }
  void setSelected(bool selected) { m_selected = selected; }

  bool isSelected() const { return m_selected; }
  int labelAlignment() const { return m_labelAlignment; }
  const std::string& clickSound() const { return m_clickSound; }

 protected:
  // The click sound, then the callback.
  void fire();
  // Places the label inside a box of that size at the button's position and draws it.
  void renderLabel(int width, int height);

  int32_t m_value = 0;  // read back by callbacks: a slot, a profile, a language
  MenuText m_label;
  int m_labelAlignment = 0;
  std::string m_clickSound = MENU_CLICK_SOUND;
  bool m_selected = false;
};

// A filled box with a label.
class MenuButtonTextual : public MenuButton {
 public:
  MenuButtonTextual(int width, int height);

  void centreHorizontally() override;
  void centreVertically() override;
  // A release over the button is a click; no press is needed.
  bool update(float dt) override;
  // Draws also when hidden (hidden only stops input).
  void render(float dt) override;
  int getWidth() const override { return m_width; }
  int getHeight() const override { return m_height; }

  static constexpr Colour NORMAL_COLOUR = {63, 63, 63, 127};
  static constexpr Colour HOVER_COLOUR = {91, 91, 91, 255};
  static constexpr Colour SELECTED_COLOUR = {200, 0, 0, 255};

 protected:
  int32_t m_width;
  int32_t m_height;
  Colour m_normal = NORMAL_COLOUR;
  Colour m_hoverColour = HOVER_COLOUR;
  Colour m_selectedColour = SELECTED_COLOUR;
};

// An animation ("menu/<image>") with an optional highlight animation drawn while
// the mouse is over it, fading out over eight frames after it leaves. Its size is
// that of the image of the same name.
class MenuButtonGraphical : public MenuButton {
 public:
  explicit MenuButtonGraphical(const std::string& image, const std::string& highlight = std::string());

  bool update(float dt) override;
  void render(float dt) override;

  void setImages(const std::string& image, const std::string& highlight) {
    m_imageName = image;
    m_highlightName = highlight;
  }
  void setFrame(int frame) { m_frame = frame; }
  int getFrame() const { return m_frame; }
  int getFrameCount() const;
  // Names, and value, frame and highlight alpha back to 0.
  void resetImages(const std::string& image, const std::string& highlight);

  const std::string& highlightName() const { return m_highlightName; }
  int highlightAlpha() const { return m_highlightAlpha; }

 protected:
  Animation* animation() const;
  Animation* highlight() const;

  std::string m_highlightName;
  int32_t m_frame = 0;           // the frame of the button animation that is drawn
  int32_t m_highlightAlpha = 0;  // 0..255, the fading highlight
};

// ---------------------------------------------------------------------------
// Slider, ticker, rectangle, background, click catcher
// ---------------------------------------------------------------------------

// A volume slider: a track with a knob that is dragged; the track itself is not
// clickable and the drag goes on outside the slider until the release.
class MenuSlider : public MenuElement {
 public:
  MenuSlider();

  bool update(float dt) override;
  // Draws also when hidden.
  void render(float dt) override;
  int getWidth() const override { return m_width; }
  int getHeight() const override { return m_height; }

  void setValue(float value) { m_value = value; }
  void setChangeCallback(MenuValueCallback callback) { m_changeCallback = callback; }

  float getValue() const { return m_value; }
  bool isDragging() const { return m_dragging; }
  int trackWidth() const { return m_trackWidth; }
  int trackHeight() const { return m_trackHeight; }
  int knobWidth() const { return m_knobWidth; }
  int knobHeight() const { return m_knobHeight; }
  int trackLeft() const { return m_x + (m_width - m_trackWidth) / 2; }
  int trackTop() const { return m_y + m_height / 2 - m_trackHeight / 2; }
  int knobLeft() const;
  int knobTop() const;

  static constexpr Colour BACK_COLOUR = {0, 0, 0, 140};
  static constexpr Colour FILLED_COLOUR = {243, 200, 0, 255};
  static constexpr Colour EMPTY_COLOUR = {0, 0, 0, 255};
  static constexpr Colour KNOB_COLOUR = {80, 80, 80, 255};

 private:
  float m_value = 0.75f;  // 0..1
  bool m_dragging = false;
  MenuValueCallback m_changeCallback = nullptr;
  int32_t m_width;
  int32_t m_height;
  int32_t m_trackWidth;
  int32_t m_trackHeight;
  int32_t m_knobWidth;
  int32_t m_knobHeight;
};

// Calls its callback every interval seconds, counted by its render; draws nothing.
class MenuTicker : public MenuElement {
 public:
  MenuTicker(MenuCallback callback, void* data, float interval);

  bool update(float dt) override { return false; }
  void render(float dt) override;
  // Seconds, more than 0; restarts the count.
  void setInterval(float interval);

  float remaining() const { return m_remaining; }
  float interval() const { return m_interval; }

 private:
  float m_remaining = 0.0f;  // seconds
  float m_interval = 0.0f;
};

// A filled rectangle between its own corners (x and y are not used).
class MenuRectangle : public MenuElement {
 public:
  MenuRectangle(int x1, int y1, int x2, int y2, Colour colour);

  bool update(float dt) override { return false; }
  void render(float dt) override;

 private:
  int32_t m_x1, m_y1, m_x2, m_y2;
  Colour m_colour = {255, 255, 255, 255};
};

// A full-screen image: centred and cropped on an axis where it is larger than
// the logical screen, else at the top left.
class MenuBackground : public MenuElement {
 public:
  explicit MenuBackground(const std::string& image);

  bool update(float dt) override { return false; }
  void render(float dt) override;
};

// Fires on any release that follows a press, wherever the mouse is.
class MenuClickCatcher : public MenuElement {
 public:
  MenuClickCatcher(MenuCallback callback, void* data);

  bool update(float dt) override;
  void render(float dt) override {}

  bool isArmed() const { return m_armed; }

 private:
  bool m_armed = false;
};

// ---------------------------------------------------------------------------
// Factories and shared helpers
// ---------------------------------------------------------------------------

MenuButtonTextual* createMenuButton();      // standard: the size picker's small button
MenuButtonTextual* createWideMenuButton();  // panel buttons: its medium button
MenuButtonTextual* createSaveSlotButton();  // slot rows: its large button

// Where a menu image of size w x h goes on the logical screen: centred (and
// cropped) on an axis where it is larger than the screen, else at 0.
void kz8_menu_image_origin(int w, int h, float* x, float* y);
// Draws a menu image ("menu/<name>") placed by kz8_menu_image_origin; false when
// it does not exist.
bool kz8_draw_menu_image(const std::string& name);
// Plays an interface sound on the interface channel; an empty name plays nothing.
void kz8_menu_play_sound(const std::string& name);
