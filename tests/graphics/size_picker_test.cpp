// UI sizes: the default set and the 960 x 540 set.
#include "graphics/size_picker.h"

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "support/system/headless_system.h"

namespace {

// The results are static getters, so SizePicker::init() runs again for each case after its own
// platform is installed. init() needs an installed platform: without one it exits, as the death
// test below shows.
TEST(SizePicker, AnswersTheTableForEachLogicalSize) {
  struct Case {
    int width, height;
    int speechFontSize;  // which font the speech font is: the 24 or the 32
    float speechBox, monologueBox;
    int columns, largeW, largeH, rows, sliderW, sliderH;
  } cases[] = {
      {1280, 720, 24, 0.3f, 0.375f, 12, 600, 40, 9, 500, 80},
      {1920, 1080, 24, 0.3f, 0.375f, 12, 600, 40, 9, 500, 80},
      {960, 600, 24, 0.3f, 0.375f, 12, 600, 40, 9, 500, 80},
      {960, 540, 32, 0.4f, 0.475f, 10, 540, 32, 8, 480, 75},
  };
  // Only 960 x 540 takes the second set. 960 x 600 shares its width but gets the default set, so
  // the choice depends on the height as well.
  for (const Case& c : cases) {
    // Every width and height pair in the config is the same case size, so each size the picker
    // could read equals the tested one.
    kz8test::HeadlessSystem system(DisplayConfig{c.width, c.height, c.width, c.height, c.width, c.height, false, 0});
    system.install();
    SizePicker::init();
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The fonts and the small and medium buttons are the same in every case, and only the fields
    // drawn from the table differ.
    EXPECT_EQ(SizePicker::menuTextFont(), 11);
    EXPECT_EQ(SizePicker::menuSmallFont(), 13);
    EXPECT_EQ(SizePicker::creditsHeadingFont(), 10);
    EXPECT_EQ(SizePicker::creditsNameFont(), 9);
    EXPECT_EQ(SizePicker::inventoryColumns(), c.columns);
    EXPECT_EQ(SizePicker::smallButtonWidth(), 240);
    EXPECT_EQ(SizePicker::smallButtonHeight(), 40);
    EXPECT_EQ(SizePicker::mediumButtonWidth(), 380);
    EXPECT_EQ(SizePicker::mediumButtonHeight(), 40);
    EXPECT_EQ(SizePicker::largeButtonWidth(), c.largeW);
    EXPECT_EQ(SizePicker::largeButtonHeight(), c.largeH);
    EXPECT_EQ(SizePicker::saveSlotRows(), c.rows);
    EXPECT_EQ(SizePicker::sliderWidth(), c.sliderW);
    EXPECT_EQ(SizePicker::sliderHeight(), c.sliderH);
    const SpeechBoxStyle* styles = SizePicker::speechBoxStyles();
    EXPECT_FLOAT_EQ(styles[0].factor, c.speechBox);
    EXPECT_EQ(styles[0].graphic, "speechbox");
    EXPECT_FLOAT_EQ(styles[1].factor, c.monologueBox);
    EXPECT_EQ(styles[1].graphic, "monologue_box");
  }
}

// The threadsafe death-test style runs each death test in a freshly executed process, so neither
// static flag can carry over from an earlier test. The previous style is restored afterwards.
TEST(SizePicker, FontGettersNeedInitAndThePlatform) {
  // A fresh process, so that no earlier test has initialised the picker.
  std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Calling a font getter before init() exits, and the failed check names s_initialized.
  EXPECT_EXIT(SizePicker::speechFont(), ::testing::ExitedWithCode(1), "s_initialized");
  // init() with no platform installed exits, and the failed check names g_system.
  EXPECT_EXIT(SizePicker::init(), ::testing::ExitedWithCode(1), "g_system");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
