// The interface drawn for real at 1280 x 720 (a window under Xvfb, Mesa's
// software renderer) and read back: the pointer sprite of a door and of
// nothing, the hover label above the pointer and against the right edge, the
// inventory button grown mid-pulse and HUD buttons faded out once disabled.
// The fixture's sprites are filled squares of their own colours. Skipped
// without an X display.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "fixture_colours.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "ui_gl_fixture.h"

namespace kz8test {
namespace {

const Rgb POINTER_RED = {255, 0, 0};
const Rgb HAND_GREEN = {0, 255, 0};
const Rgb INVENTORY = {0xC0, 0x80, 0x40};

class UiRenderGL : public DrawnForReal<UiTest> {
 protected:
  void SetUp() override {
    DrawnForReal::SetUp();
    if (IsSkipped()) return;
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("door", "<hotspot x=\"600\" y=\"450\" type=\"n\"/>");
    addObject("far", "<hotspot x=\"1890\" y=\"150\" type=\"cogs\"/>");
    setTexts("object_name_uitest_door\tArchive door\nobject_name_uitest_far\tA very long name for a far hotspot\n");
    setLocation("<active-player-name>tamsel</active-player-name><object>tamsel</object><object>door</object>"
                "<object>far</object>",
                "");
    start();
  }

  // The leftmost and rightmost columns with white text in a band of rows.
  std::pair<int, int> whiteColumns(int top, int bottom) const {
    int left = GL_WIDTH, right = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, GL_HEIGHT); ++y)
      for (int x = 0; x < GL_WIDTH; ++x) {
        Rgb c = at(x, y);
        if (c.r > 200 && c.g > 200 && c.b > 200) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    return {left, right};
  }
};

TEST_F(UiRenderGL, ADoorShowsItsHandCentredOnThePointer) {
  pointAt(410, 300);
  ASSERT_EQ(ui().m_hoveredType, 3);
  shoot();
  EXPECT_EQ(at(410, 300), HAND_GREEN);
  EXPECT_EQ(at(410 - 20, 300 - 20), HAND_GREEN) << "up and left of the pointer too";
  EXPECT_EQ(at(410 + 20, 300 + 20), HAND_GREEN);
  EXPECT_EQ(at(410 + 30, 300 + 30), BLACK);
  // Drawn last: the hover label's lower rows run under the hand and do not show
  // (the fixture's frames mark their number in their two leftmost columns).
  int notGreen = 0;
  for (int y = 300 - 24; y < 300 + 24; ++y)
    for (int x = 410 - 22; x < 410 + 24; ++x) notGreen += !(at(x, y) == HAND_GREEN);
  EXPECT_EQ(notGreen, 0);
  auto [left, right] = whiteColumns(260, 276);
  EXPECT_GE(right, 410) << "the label is there, above the hand";
}

TEST_F(UiRenderGL, OverNothingThePlainPointerHangsFromItsTip) {
  pointAt(900, 500);
  ASSERT_EQ(ui().m_hoveredObject, NO_OBJECT);
  shoot();
  EXPECT_EQ(at(901, 501), POINTER_RED);
  EXPECT_EQ(at(930, 530), POINTER_RED);
  EXPECT_EQ(at(898, 498), BLACK) << "nothing above or left of the tip";
}

TEST_F(UiRenderGL, TheHoverLabelStandsFortyPixelsAboveThePointer) {
  pointAt(410, 300);
  shoot();
  Font* font = SizePicker::labelFont();
  ASSERT_NE(font, nullptr);
  auto [left, right] = whiteColumns(260, 260 + font->lineHeight());
  EXPECT_GE(left, 410);
  EXPECT_LT(left, 420) << "the text starts at the pointer";
  EXPECT_GT(right, 450);
  auto [aboveLeft, aboveRight] = whiteColumns(200, 258);
  EXPECT_EQ(aboveRight, -1) << "nothing white above the label";
}

TEST_F(UiRenderGL, ALabelNearTheRightEdgeEndsFivePixelsInside) {
  pointAt(1270, 100);  // the far object's hotspot is at (1260, 100)
  ASSERT_NE(ui().m_hoveredObject, NO_OBJECT);
  shoot();
  Font* font = SizePicker::labelFont();
  const int width = font->textWidth("A very long name for a far hotspot");
  auto [left, right] = whiteColumns(60, 60 + font->lineHeight());
  EXPECT_LT(right, GL_WIDTH - 5 + 1);
  EXPECT_GE(left, GL_WIDTH - width - 5);
  EXPECT_LT(left, GL_WIDTH - width + 5);
}

TEST_F(UiRenderGL, TheInventoryButtonGrowsMidPulse) {
  pointAt(100, 700);  // near the button: full alpha
  for (int i = 0; i < 40; ++i) frame();
  ASSERT_EQ(ui().m_inventoryButton->m_alpha, 255);
  shoot();
  EXPECT_EQ(at(58, 630), INVENTORY);
  EXPECT_EQ(at(58, 618), BLACK) << "above the button at rest";
  ui().pulseInventoryButton();
  for (int i = 0; i < 10; ++i) frame(20);  // 0.2 s: a quarter of a cycle, the largest
  ASSERT_NEAR(ui().m_inventoryButton->m_scale, 1.2f, 0.01f);
  shoot();
  EXPECT_EQ(at(58, 618), INVENTORY) << "grown about its centre";
  EXPECT_EQ(at(112, 672), INVENTORY);
}

TEST_F(UiRenderGL, DisabledButtonsFadeOut) {
  pointAt(100, 700);
  for (int i = 0; i < 40; ++i) frame();
  shoot();
  EXPECT_EQ(at(58, 672), INVENTORY);
  ui().disable();
  for (int i = 0; i < 40; ++i) frame();
  shoot();
  EXPECT_EQ(at(58, 672), BLACK);
}

}  // namespace
}  // namespace kz8test
