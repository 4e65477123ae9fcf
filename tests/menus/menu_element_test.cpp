// Menu elements: the input rules of buttons, slider, ticker and click catcher,
// placement, and what each element draws (headless System, fixture data).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/audio_manager.h"
#include "graphics/size_picker.h"
#include "menus/menu_element.h"
#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"

using kz8test::DrawCall;
using kz8test::DrawKind;

namespace kz8test {
namespace {

// Counts firings of countFire; SetUp clears it per test, and looping tests also reset it per case.
int s_fired = 0;
// The last data pointer handed to countFire, so a test can check that an element passed itself as
// user data.
void* s_firedData = nullptr;
// The interface channel's sound at the moment the callback ran; it proves a click sound was
// started before the callback, not after it.
std::string s_soundAtCallback;

// Shared callback for buttons, tickers and the click catcher: it counts the firing, keeps its data
// pointer and samples the interface channel, recording an empty string when no audio manager
// exists.
void countFire(void* data) {
  ++s_fired;
  s_firedData = data;
  s_soundAtCallback = g_audioManager ? g_audioManager->channelSound(UI_SFX_CHANNEL) : "";
}

// Each value a slider reports through its change callback, in order, so a test can count the
// reports and read the last one.
std::vector<float> s_sliderValues;
void recordSlider(float value) { s_sliderValues.push_back(value); }

// Compares all four channels one by one.
bool sameColour(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class MenuElementTest : public MenuTest {
 protected:
  // The base fixture is set up first; the file-scope recorders outlive each test, so they are
  // cleared here.
  void SetUp() override {
    MenuTest::SetUp();
    s_fired = 0;
    s_firedData = nullptr;
    s_soundAtCallback.clear();
    s_sliderValues.clear();
  }

  // Quads of one size, in drawing order.
  std::vector<DrawCall> quadsOfSize(float w, float h) const {
    // Widths and heights are compared as exact floats, so a glyph and any other quad of the same
    // size would both be returned; callers rely on those sizes being distinct.
    std::vector<DrawCall> found;
    for (const DrawCall& call : m_system.drawsOf(DrawKind::Quad))
      if (call.params.w == w && call.params.h == h) found.push_back(call);
    return found;
  }
  // Letters are recognised only by the glyph size, so the length of this list is the number of
  // characters drawn, including a cursor underscore.
  std::vector<DrawCall> glyphs() const { return quadsOfSize(GLYPH_WIDTH, GLYPH_HEIGHT); }
};

// ---------------------------------------------------------------------------
// Textual buttons
// ---------------------------------------------------------------------------

struct ClickCase {
  const char* name;
  bool enabled;
  bool hidden;
  bool withCallback;
  // Two frames: (x, y, flags) each; the button covers (100, 100) to (340, 140).
  int x1, y1;
  // A flags value of 0 is a bare mouse position with no button event.
  uint32_t flags1;
  int x2, y2;
  uint32_t flags2;
  // The expected result of the second frame's update and whether countFire ran once; the first
  // frame is never expected to fire.
  bool fires;
};

// The button spans 240 by 40 from (100, 100). The cases show that its left and top edges count as
// inside and its right edge at 340 does not. A release inside fires with or without an earlier
// press, while a press inside followed by a release outside does not.
TEST_F(MenuElementTest, TextualButtonFiresOnAReleaseInsideOnly) {
  const ClickCase cases[] = {
      {"release inside without a press", true, false, true, 0, 0, 0, 120, 120, INPUT_LEFT_UP, true},
      {"press outside, release inside", true, false, true, 10, 10, INPUT_LEFT_DOWN, 120, 120, INPUT_LEFT_UP, true},
      {"press inside, release outside", true, false, true, 120, 120, INPUT_LEFT_DOWN, 400, 120, INPUT_LEFT_UP,
       false},
      {"release on the right edge (exclusive)", true, false, true, 0, 0, 0, 340, 120, INPUT_LEFT_UP, false},
      {"release on the left edge (inclusive)", true, false, true, 0, 0, 0, 100, 100, INPUT_LEFT_UP, true},
      {"disabled", false, false, true, 120, 120, INPUT_LEFT_DOWN, 120, 120, INPUT_LEFT_UP, false},
      {"hidden", true, true, true, 120, 120, INPUT_LEFT_DOWN, 120, 120, INPUT_LEFT_UP, false},
      {"no callback", true, false, false, 120, 120, INPUT_LEFT_DOWN, 120, 120, INPUT_LEFT_UP, false},
      {"a tap inside (press and release in one frame)", true, false, true, 0, 0, 0, 120, 120,
       INPUT_LEFT_DOWN | INPUT_LEFT_UP, true},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    s_fired = 0;
    // A fresh button per case keeps hover and press state from carrying into the next case.
    std::unique_ptr<MenuButtonTextual> b(createMenuButton());
    b->setPosition(100, 100);
    b->setEnabled(c.enabled);
    b->setHidden(c.hidden);
    if (c.withCallback) b->setCallback(countFire, b.get());
    input(c.x1, c.y1, c.flags1);
    // Whatever the first frame holds, including a press inside, it never fires.
    EXPECT_FALSE(b->update(0.0f));
    input(c.x2, c.y2, c.flags2);
    EXPECT_EQ(b->update(0.0f), c.fires);
    EXPECT_EQ(s_fired, c.fires ? 1 : 0);
  }
}

// countFire samples the channel from inside the callback, so seeing MENU_CLICK_SOUND there means
// the sound was started before the callback.
TEST_F(MenuElementTest, ClickSoundPlaysBeforeTheCallbackAndAnEmptyNameIsSilent) {
  std::unique_ptr<MenuButtonTextual> b(createMenuButton());
  b->setCallback(countFire, nullptr);
  input(5, 5, INPUT_LEFT_UP);
  ASSERT_TRUE(b->update(0.0f));
  EXPECT_EQ(s_soundAtCallback, MENU_CLICK_SOUND);

  // A fresh audio manager has no interface sound on record.
  delete g_audioManager;
  // A new manager has nothing on record, and the earlier release is still the current input, so
  // this update fires again and shows that an empty sound name plays nothing.
  g_audioManager = new AudioManager(nullptr, nullptr, nullptr);
  b->setClickSound("");
  ASSERT_TRUE(b->update(0.0f));
  EXPECT_EQ(s_soundAtCallback, "");

  // A disabled button makes no sound either.
  b->setClickSound(MENU_CLICK_SOUND);
  b->setEnabled(false);
  // A disabled button returns false and leaves the channel empty even with a sound name set.
  EXPECT_FALSE(b->update(0.0f));
  EXPECT_EQ(g_audioManager->channelSound(UI_SFX_CHANNEL), "");
}

// The cases show the order of precedence: selected wins over hover, hover counts only when the
// button is enabled, and a disabled button draws its label at alpha 128 instead of 255.
TEST_F(MenuElementTest, TextualButtonBoxColourFollowsSelectedHoverAndEnabled) {
  struct Case {
    const char* name;
    bool hover, enabled, selected;
    Colour box;
    uint8_t labelAlpha;
  } cases[] = {
      {"normal", false, true, false, MenuButtonTextual::NORMAL_COLOUR, 255},
      {"hovered", true, true, false, MenuButtonTextual::HOVER_COLOUR, 255},
      {"hovered but disabled", true, false, false, MenuButtonTextual::NORMAL_COLOUR, 128},
      {"selected and disabled", false, false, true, MenuButtonTextual::SELECTED_COLOUR, 128},
      {"selected and hovered", true, true, true, MenuButtonTextual::SELECTED_COLOUR, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MenuButtonTextual> b(createMenuButton());
    b->setPosition(100, 200);
    b->label().setText("Ab");
    b->setEnabled(c.enabled);
    b->setSelected(c.selected);
    // x 110 lies inside 100..340 and x 500 does not; no flags are passed, so only hover can
    // change.
    input(c.hover ? 110 : 500, 210);
    b->update(0.0f);
    // Clearing after the update leaves only what render itself draws.
    m_system.clearRecord();
    b->render(0.0f);
    std::vector<DrawCall> rects = m_system.drawsOf(DrawKind::Rect);
    // Exactly one rectangle, the box: from (100, 200) to (100 + 240, 200 + 40).
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].positions[0], 100);
    EXPECT_EQ(rects[0].positions[1], 200);
    EXPECT_EQ(rects[0].positions[2], 340);
    EXPECT_EQ(rects[0].positions[3], 240);
    EXPECT_TRUE(sameColour(rects[0].colour, c.box));
    std::vector<DrawCall> letters = glyphs();
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].colour.a, c.labelAlpha);
  }
}

TEST_F(MenuElementTest, LabelIsIndentedWhenLeftAlignedAndCentredVertically) {
  std::unique_ptr<MenuButtonTextual> b(createMenuButton());
  b->setPosition(100, 200);
  b->label().setText("Ab");
  b->render(0.0f);
  std::vector<DrawCall> letters = glyphs();
  ASSERT_EQ(letters.size(), 2u);
  // y + height / 2 - line height / 2 = 200 + 20 - 12, plus the glyph's own offset.
  EXPECT_NEAR(letters[0].positions[0], 112, 0.01);
  EXPECT_NEAR(letters[0].positions[1], 208 + GLYPH_Y_OFFSET, 0.01);
  // The second letter sits one text advance to the right of the first.
  EXPECT_NEAR(letters[1].positions[0], 112 + TEXT_ADVANCE, 0.01);

  // Centred within the button's width: 240 / 2 - 20 / 2 = 110 from its left edge.
  m_system.clearRecord();
  // With alignment 1 the two-letter label, 20 wide, starts 110 in from the left edge: 100 + 110 =
  // 210.
  b->setLabelAlignment(1);
  b->render(0.0f);
  EXPECT_NEAR(glyphs().at(0).positions[0], 210, 0.01);
}

// For a textual button, hidden only stops mouse handling; its box is still drawn.
TEST_F(MenuElementTest, HiddenTextualButtonIsStillDrawnButIgnoresTheMouse) {
  std::unique_ptr<MenuButtonTextual> b(createMenuButton());
  b->setHidden(true);
  input(5, 5);
  b->update(0.0f);
  EXPECT_FALSE(b->isHovered());
  b->render(0.0f);
  EXPECT_EQ(m_system.drawsOf(DrawKind::Rect).size(), 1u);
}

// At the default logical size the factories give 240, 380 and 600 wide buttons. Under
// initForLogicalSize(960, 540) the slot and slider come out smaller, and they keep those sizes
// after SizePicker::init() restores the defaults, so the size is fixed when the element is built.
TEST_F(MenuElementTest, ButtonFactoriesUseTheSizePickerSizes) {
  std::unique_ptr<MenuButtonTextual> standard(createMenuButton()), wide(createWideMenuButton()),
      slot(createSaveSlotButton());
  EXPECT_EQ(standard->getWidth(), 240);
  EXPECT_EQ(standard->getHeight(), 40);
  EXPECT_EQ(wide->getWidth(), 380);
  EXPECT_EQ(slot->getWidth(), 600);

  SizePicker::initForLogicalSize(960, 540);
  std::unique_ptr<MenuButtonTextual> smallSlot(createSaveSlotButton());
  std::unique_ptr<MenuSlider> smallSlider(new MenuSlider());
  // The defaults are restored before the assertions so later tests start from the normal sizes.
  SizePicker::init();
  EXPECT_EQ(smallSlot->getWidth(), 540);
  EXPECT_EQ(smallSlot->getHeight(), 32);
  EXPECT_EQ(smallSlider->getWidth(), 480);
  EXPECT_EQ(smallSlider->getHeight(), 75);
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

TEST_F(MenuElementTest, PlaceRelativeToMovesOneAndAHalfSizesAway) {
  // Left and right move 1.5 times the other's width from its x: 100 - 1.5 * 240 = -260. Above and
  // below move 1.5 times its height: 1.5 * 40 = 60. The unchanged axis takes the other element's
  // coordinate.
  struct Case {
    int side;
    int otherWidth;
    int x, y;
  } cases[] = {
      {MENU_SIDE_LEFT, 240, 100 - 360, 300},
      {MENU_SIDE_RIGHT, 240, 100 + 360, 300},
      {MENU_SIDE_ABOVE, 240, 100, 300 - 60},
      {MENU_SIDE_BELOW, 240, 100, 300 + 60},
      {4, 240, 7, 9},  // unknown side: unchanged
      {-1, 240, 7, 9},
      // 1.5 x 81 = 121.5: 100 - 121.5 = -21.5 truncates toward zero.
      {MENU_SIDE_LEFT, 81, -21, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " width " << c.otherWidth);
    MenuButtonTextual other(c.otherWidth, 40);
    other.setPosition(100, 300);
    MenuButtonTextual b(10, 10);
    b.setPosition(7, 9);
    // An unknown side, 4 or -1, leaves the element at its own (7, 9).
    b.placeRelativeTo(c.side, &other);
    EXPECT_EQ(b.getX(), c.x);
    EXPECT_EQ(b.getY(), c.y);
  }
}

// On the 1280 by 720 screen the half sizes round down, 241 / 2 = 120 and 41 / 2 = 20, giving 640 -
// 120 = 520 and 360 - 20 = 340.
TEST_F(MenuElementTest, CentringUsesOwnSizeTextWidthOrImage) {
  MenuButtonTextual b(241, 41);
  b.centreHorizontally();
  b.centreVertically();
  EXPECT_EQ(b.getX(), 640 - 120);
  EXPECT_EQ(b.getY(), 360 - 20);

  MenuText t("abcde");  // 50 pixels
  t.centreHorizontally();
  // Five letters of 10 give 50 pixels: 640 - 25 = 615.
  EXPECT_EQ(t.getX(), 615);
  t.setWrapWidth(30);  // measured as at most the wrap width
  t.centreHorizontally();
  // With the measured width capped at 30: 640 - 15 = 625.
  EXPECT_EQ(t.getX(), 625);

  MenuBackground image("logo_german");  // 211 x 50
  image.centreHorizontally();
  image.centreVertically();
  // The 211-pixel width halves to 105 after truncation.
  EXPECT_EQ(image.getX(), 640 - 105);
  EXPECT_EQ(image.getY(), 360 - 25);

  MenuBackground missing("no_such_image");
  missing.setPosition(3, 4);
  missing.centreHorizontally();
  // An image that cannot be found measures 0 wide, and centring leaves x where it was.
  EXPECT_EQ(missing.getX(), 3);
  EXPECT_EQ(missing.getWidth(), 0);

  // x is shifted left by half the width, while y is stored as given.
  b.setCentredPosition(500, 77);
  EXPECT_EQ(b.getX(), 500 - 120);
  EXPECT_EQ(b.getY(), 77);
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST_F(MenuElementTest, CursorDrawsOneTrailingUnderscoreThatIsNotMeasured) {
  MenuText t("abc");
  t.setPosition(50, 60);
  t.setCursorVisible(true);
  // The cursor is left out of the measured width: three advances for three letters.
  EXPECT_EQ(t.getWidth(), 3 * TEXT_ADVANCE);
  t.render(0.0f);
  std::vector<DrawCall> letters = glyphs();
  ASSERT_EQ(letters.size(), 4u);
  // The fourth glyph is the underscore, placed one advance after the third letter.
  EXPECT_NEAR(letters[3].positions[0], 50 + 3 * TEXT_ADVANCE, 0.01);

  m_system.clearRecord();
  t.setHidden(true);
  t.render(0.0f);
  // A hidden text draws no glyphs, unlike a hidden textual button, which still draws its box.
  EXPECT_TRUE(glyphs().empty());
}

TEST_F(MenuElementTest, TextHeightCountsWrappedLines) {
  MenuText t("aaaa bbbb cccc");  // words of 40, spaces of 10
  t.setWrapWidth(90);            // two words fit: 40 + 10 + 40
  // "aaaa bbbb" fills 90 exactly and "cccc" wraps, giving two lines; the width reported is the
  // wrap width.
  EXPECT_EQ(t.getHeight(), 2 * TEXT_LINE_HEIGHT);
  EXPECT_EQ(t.getWidth(), 90);
  t.setFont(SizePicker::menuSmallFont());
  EXPECT_EQ(t.getLineHeight(), SMALL_LINE_HEIGHT);
  EXPECT_EQ(t.getHeight(), 2 * SMALL_LINE_HEIGHT);  // 32 + 8 + 32 fits, a third word does not
}

// ---------------------------------------------------------------------------
// Graphical buttons
// ---------------------------------------------------------------------------

TEST_F(MenuElementTest, GraphicalButtonWithoutItsImageDrawsNothingAndTakesNoInput) {
  // Without its image the button takes no mouse input, draws nothing (not even its label) and has
  // no frames.
  MenuButtonGraphical b("no_such_button");
  b.label().setText("label");
  b.setCallback(countFire, nullptr);
  input(1, 1, INPUT_LEFT_UP);
  EXPECT_FALSE(b.update(0.0f));
  EXPECT_FALSE(b.isHovered());
  b.render(0.0f);
  EXPECT_TRUE(m_system.draws().empty());
  EXPECT_EQ(s_fired, 0);
  EXPECT_EQ(b.getFrameCount(), 0);
}

TEST_F(MenuElementTest, GraphicalButtonHitsTheFrameRectangleWithItsOffsets) {
  MenuButtonGraphical b("offset_button");
  b.setPosition(200, 100);
  b.setCallback(countFire, &b);
  b.render(0.0f);  // sets the animation's frame
  // The frame covers (210, 105) to (240, 125).
  struct Probe {
    int x, y;
    bool inside;
  } probes[] = {{205, 110, false}, {210, 105, true}, {239, 124, true}, {240, 110, false}, {220, 125, false}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    s_fired = 0;
    input(p.x, p.y, INPUT_LEFT_UP);
    EXPECT_EQ(b.update(0.0f), p.inside);
    EXPECT_EQ(b.isHovered(), p.inside);
    EXPECT_EQ(s_fired, p.inside ? 1 : 0);
  }
  // Every firing passed the button itself as data.
  EXPECT_EQ(s_firedData, &b);
}

TEST_F(MenuElementTest, GraphicalButtonHighlightShowsWhileHoveredAndFadesOverEightFrames) {
  // While hovered the highlight is at full alpha at once, and only the highlight quad of the
  // button's size is drawn. Once the mouse leaves, each render draws the button first, then the
  // highlight with alpha lowered by 32.
  MenuButtonGraphical b("button", "button_glow");
  b.setPosition(300, 300);
  input(310, 310);
  b.update(0.0f);
  EXPECT_EQ(b.highlightAlpha(), 255);
  b.render(0.0f);
  std::vector<DrawCall> quads = quadsOfSize(100, 40);
  ASSERT_EQ(quads.size(), 1u);  // only the highlight
  const Texture2D* glowTexture = quads[0].texture;
  EXPECT_EQ(quads[0].colour.a, 255);
  EXPECT_NEAR(quads[0].positions[0], 300, 0.01);
  EXPECT_NEAR(quads[0].positions[1], 300, 0.01);

  input(10, 10);
  // The fade advances in render, not in update, so this single update only ends the hover.
  b.update(0.0f);
  std::vector<int> fade;
  for (int i = 0; i < 10; ++i) {
    m_system.clearRecord();
    b.render(0.0f);
    quads = quadsOfSize(100, 40);
    ASSERT_FALSE(quads.empty());
    EXPECT_NE(quads[0].texture, glowTexture);  // the button itself comes first
    EXPECT_EQ(quads[0].colour.a, 255);
    if (quads.size() == 2) {
      EXPECT_EQ(quads[1].texture, glowTexture);
      fade.push_back(quads[1].colour.a);
    }
  }
  // 255 - 32 * k for k = 1..7 gives 223 down to 31, then it clamps to 0; after reaching 0 the last
  // two renders draw no highlight.
  EXPECT_EQ(fade, (std::vector<int>{223, 191, 159, 127, 95, 63, 31, 0}));
  EXPECT_EQ(b.highlightAlpha(), 0);
}

// A disabled button still tracks hover but gets no highlight, never fires, and is drawn at alpha
// 127.
TEST_F(MenuElementTest, DisabledGraphicalButtonIsDimmedAndGetsNoHighlight) {
  MenuButtonGraphical b("button", "button_glow");
  b.setEnabled(false);
  b.setCallback(countFire, nullptr);
  input(5, 5, INPUT_LEFT_UP);
  EXPECT_FALSE(b.update(0.0f));
  EXPECT_TRUE(b.isHovered());
  EXPECT_EQ(b.highlightAlpha(), 0);
  b.render(0.0f);
  std::vector<DrawCall> quads = quadsOfSize(100, 40);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].colour.a, 127);
  EXPECT_EQ(s_fired, 0);
  EXPECT_EQ(b.getWidth(), 100);  // measured as the image of the same name
  EXPECT_EQ(b.getFrameCount(), 1);

  // Hidden: nothing drawn, not even the label.
  m_system.clearRecord();
  b.label().setText("x");
  b.setHidden(true);
  b.render(0.0f);
  // A hidden graphical button draws nothing, label included.
  EXPECT_TRUE(m_system.draws().empty());
}

// ---------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------

TEST_F(MenuElementTest, SliderGeometryFollowsItsSize) {
  // The back rectangle spans 500 by 80 from (100, 100). The track is centred in it: y 100 + (80 -
  // 20) / 2 = 130. At 0.5 the fill ends at 162 + 187.5, drawn as 349. The knob is centred on that
  // point, 349 - 37, and spans y 100 + (80 - 32) / 2 = 124.
  MenuSlider s;
  s.setPosition(100, 100);
  EXPECT_EQ(s.trackWidth(), 375);
  EXPECT_EQ(s.trackHeight(), 20);
  EXPECT_EQ(s.knobWidth(), 75);
  EXPECT_EQ(s.knobHeight(), 32);
  s.setValue(0.5f);
  s.render(0.0f);
  std::vector<DrawCall> rects = m_system.drawsOf(DrawKind::Rect);
  // Four rectangles are drawn, in the order given by the expected table.
  ASSERT_EQ(rects.size(), 4u);
  // Back, filled track, empty track, knob; the track starts at 100 + (500 - 375) / 2.
  const float expected[4][4] = {
      {100, 100, 600, 180}, {162, 130, 349, 150}, {349, 130, 537, 150}, {349 - 37, 124, 349 - 37 + 75, 156}};
  // The colours follow the same order as the rectangles.
  const Colour colours[4] = {MenuSlider::BACK_COLOUR, MenuSlider::FILLED_COLOUR, MenuSlider::EMPTY_COLOUR,
                             MenuSlider::KNOB_COLOUR};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rects[i].positions[k], expected[i][k]);
    EXPECT_TRUE(sameColour(rects[i].colour, colours[i]));
  }
}

TEST_F(MenuElementTest, SliderMovesOnlyWhileItsKnobIsDraggedAndKeepsItsLastDragValue) {
  MenuSlider s;
  s.setPosition(100, 100);  // track 162 .. 537; knob at 0.75: 406 .. 481 by 124 .. 156
  s.setChangeCallback(recordSlider);

  // A press on the track beside the knob moves nothing.
  input(200, 140, INPUT_LEFT_DOWN);
  // x 200 is on the track but left of the knob at 406..481, so no drag starts.
  EXPECT_FALSE(s.update(0.0f));
  input(250, 140, INPUT_MOUSE_MOVED);
  EXPECT_FALSE(s.update(0.0f));
  input(250, 140, INPUT_LEFT_UP);
  EXPECT_FALSE(s.update(0.0f));
  EXPECT_FLOAT_EQ(s.getValue(), 0.75f);

  // Pressed on the knob: the press frame already follows the mouse.
  input(462, 140, INPUT_LEFT_DOWN);
  EXPECT_TRUE(s.update(0.0f));
  EXPECT_TRUE(s.isDragging());
  // The value is the mouse x minus the track start, over the track width: (462 - 162) / 375.
  EXPECT_FLOAT_EQ(s.getValue(), 300.0f / 375);
  // Dragged past either end, and far outside the slider: clamped.
  input(10, 700);
  EXPECT_TRUE(s.update(0.0f));
  EXPECT_FLOAT_EQ(s.getValue(), 0.0f);
  input(1200, 5);
  EXPECT_TRUE(s.update(0.0f));
  EXPECT_FLOAT_EQ(s.getValue(), 1.0f);
  input(237, 140);
  EXPECT_TRUE(s.update(0.0f));
  // (237 - 162) / 375 = 75 / 375 = 0.2.
  EXPECT_FLOAT_EQ(s.getValue(), 0.2f);
  // The release ends the drag where the last frame left it, wherever the mouse is.
  input(500, 140, INPUT_LEFT_UP);
  // The release frame returns false and does not take the release position as a value.
  EXPECT_FALSE(s.update(0.0f));
  EXPECT_FALSE(s.isDragging());
  EXPECT_FLOAT_EQ(s.getValue(), 0.2f);
  // One report for each dragging update (the press, 0, 1 and 0.2); presses off the knob and the
  // release report nothing.
  EXPECT_EQ(s_sliderValues.size(), 4u);
  EXPECT_FLOAT_EQ(s_sliderValues.back(), 0.2f);
}

// Both hidden and disabled block dragging, yet each slider still draws its four rectangles, hence
// 8 in all.
TEST_F(MenuElementTest, DisabledOrHiddenSliderIgnoresTheKnob) {
  for (bool hidden : {false, true}) {
    MenuSlider s;
    s.setPosition(100, 100);
    if (hidden)
      s.setHidden(true);
    else
      s.setEnabled(false);
    input(462, 140, INPUT_LEFT_DOWN);
    EXPECT_FALSE(s.update(0.0f));
    EXPECT_FALSE(s.isDragging());
    s.render(0.0f);  // drawn all the same
  }
  EXPECT_EQ(m_system.drawsOf(DrawKind::Rect).size(), 8u);
}

// ---------------------------------------------------------------------------
// Ticker and click catcher
// ---------------------------------------------------------------------------

TEST_F(MenuElementTest, TickerFiresFromItsRenderAtMostOncePerFrame) {
  // The ticker hands itself to the callback as data.
  MenuTicker t(countFire, &t, 0.5f);
  // update ignores its elapsed time and returns false.
  EXPECT_FALSE(t.update(10.0f));  // updates do not count time
  EXPECT_EQ(s_fired, 0);
  t.render(0.25f);
  EXPECT_EQ(s_fired, 0);
  t.render(0.25f);
  // Two quarters reach the 0.5 interval; after firing, the remaining time is reset to the full
  // interval.
  EXPECT_EQ(s_fired, 1);
  EXPECT_EQ(s_firedData, &t);
  EXPECT_FLOAT_EQ(t.remaining(), 0.5f);
  // Time beyond one interval brings no extra firings.
  t.render(2.0f);  // four intervals in one frame still fire once
  EXPECT_EQ(s_fired, 2);
  t.setInterval(0.1f);
  // Setting the interval also restarts the countdown from it.
  EXPECT_FLOAT_EQ(t.remaining(), 0.1f);
}

TEST_F(MenuElementTest, TickerRefusesAnIntervalThatIsNotPositive) {
  // The constructor's assertion ends the process with code 1, and its message contains the failed
  // condition.
  EXPECT_EXIT({ MenuTicker ticker(countFire, nullptr, 0.0f); }, ::testing::ExitedWithCode(1), "interval > 0.0f");
}

// A release with no earlier press does nothing; a press anywhere arms the catcher, and a later
// release anywhere fires it. Its enabled and hidden settings play no part, and it draws nothing.
TEST_F(MenuElementTest, ClickCatcherFiresOnAReleaseAfterAnyPress) {
  MenuClickCatcher c(countFire, nullptr);
  c.setEnabled(false);  // neither enabled nor hidden matters
  c.setHidden(true);
  input(5, 5, INPUT_LEFT_UP);
  EXPECT_FALSE(c.update(0.0f));
  EXPECT_EQ(s_fired, 0);
  input(900, 700, INPUT_LEFT_DOWN);
  EXPECT_FALSE(c.update(0.0f));
  EXPECT_TRUE(c.isArmed());
  input(10, 10, INPUT_LEFT_UP);
  EXPECT_TRUE(c.update(0.0f));
  EXPECT_EQ(s_fired, 1);
  c.render(0.0f);
  EXPECT_TRUE(m_system.draws().empty());
}

TEST_F(MenuElementTest, ClickCatcherFiresOnATap) {
  MenuClickCatcher c(countFire, nullptr);
  // A press and a release in the same frame fire at once.
  input(300, 200, INPUT_LEFT_DOWN | INPUT_LEFT_UP);
  EXPECT_TRUE(c.update(0.0f));
  EXPECT_EQ(s_fired, 1);
}

// ---------------------------------------------------------------------------
// Background and rectangle
// ---------------------------------------------------------------------------

TEST_F(MenuElementTest, BackgroundIsCentredOnAnAxisWhereItIsLargerAndAtZeroElsewhere) {
  // Each axis is centred where the image is larger than the screen: (1280 - 1400) / 2 = -60 for x.
  // On the axis where it is smaller, the image is placed at 0.
  MenuBackground bg("background");  // 1400 x 600 on 1280 x 720
  bg.setPosition(50, 50);           // its own position plays no part
  bg.render(0.0f);
  std::vector<DrawCall> quads = quadsOfSize(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].positions[0], -60.0f, 0.01f);
  EXPECT_NEAR(quads[0].positions[1], 0.0f, 0.01f);

  float x, y;
  // A height of 900 on 720 gives (720 - 900) / 2 = -90; the equal width gives 0.
  kz8_menu_image_origin(1280, 900, &x, &y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, -90.0f);

  // The rectangle's update always returns false here, and its third argument reaches the draw
  // call's third position unchanged.
  MenuRectangle r(1, 2, 3, 4, Colour{9, 8, 7, 6});
  EXPECT_FALSE(r.update(0.0f));
  r.render(0.0f);
  std::vector<DrawCall> rects = m_system.drawsOf(DrawKind::Rect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].positions[2], 3);
  EXPECT_TRUE(sameColour(rects[0].colour, Colour{9, 8, 7, 6}));
}

}  // namespace
}  // namespace kz8test
