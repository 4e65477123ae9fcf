/*
 * Keeps the UI size set chosen for the logical screen in file-level state. initForLogicalSize
 * picks the small set only for exactly 960 x 540, otherwise the default set, and fills the two
 * speech box styles from it. The font-ID getters read the set directly and answer default values
 * even before init. The Font getters go through font(), which requires init and asks FontManager
 * for the ID. Calling init again replaces both the set and the styles.
 */
#include "graphics/size_picker.h"

#include "core/log.h"
#include "graphics/font.h"
#include "system/system.h"

namespace {

// One column of the size table.
struct SizeSet {
  int menuTextFont;
  int menuSmallFont;
  int creditsHeadingFont;
  int creditsNameFont;
  int speechFont;
  int subtitleFont;
  int labelFont;
  int puzzleFont;
  int debugFont;
  int debugLargeFont;
  float speechBoxFactor;
  float monologueBoxFactor;
  int inventoryColumns;
  int smallButtonWidth, smallButtonHeight;
  int mediumButtonWidth, mediumButtonHeight;
  int largeButtonWidth, largeButtonHeight;
  int saveSlotRows;
  int sliderWidth, sliderHeight;
};

// The values are positional, in SizeSet's field order: ten font IDs, two box factors, inventory
// columns, three button width/height pairs, save rows, then slider width and height.
constexpr SizeSet DEFAULT_SET = {
    FONT_CENTURY_GOTHIC_24_SECOND, FONT_CENTURY_GOTHIC_ITALIC_24_SECOND, FONT_CENTURY_GOTHIC_BOLD_48,
    FONT_CENTURY_GOTHIC_40, FONT_GOSMICKSANS_24, FONT_BONOBO_24, FONT_BONOBO_24, FONT_GOSMICKSANS_36,
    FONT_DGFONT_16, FONT_DGFONT_24, 0.3f, 0.375f, 12, 240, 40, 380, 40, 600, 40, 9, 500, 80,
};

// The small screen: 960 x 540 logical.
constexpr SizeSet SMALL_SET = {
    FONT_CENTURY_GOTHIC_24_SECOND, FONT_CENTURY_GOTHIC_ITALIC_24_SECOND, FONT_CENTURY_GOTHIC_BOLD_48,
    FONT_CENTURY_GOTHIC_40, FONT_GOSMICKSANS_32, FONT_BONOBO_24, FONT_BONOBO_24, FONT_GOSMICKSANS_36,
    FONT_DGFONT_16, FONT_DGFONT_24, 0.4f, 0.475f, 10, 240, 40, 380, 40, 540, 32, 8, 480, 75,
};
constexpr int SMALL_WIDTH = 960;
constexpr int SMALL_HEIGHT = 540;

// Starts as the default set, so the plain getters answer default values before init.
SizeSet s_set = DEFAULT_SET;
SpeechBoxStyle s_styles[NUM_SPEECH_BOX_STYLES];
// Set only by initForLogicalSize; font() checks it.
bool s_initialized = false;

// Every Font getter comes through here, so a font requested before init fails this check.
Font* font(int id) {
  KZ8_CHECK(s_initialized);
  return FontManager::getFont(id);
}

}  // namespace

namespace SizePicker {

void init() {
  KZ8_CHECK(g_system);
  initForLogicalSize(g_system->logicalWidth(), g_system->logicalHeight());
}

void initForLogicalSize(int width, int height) {
  // Both dimensions must match: 960 x 600 or 1920 x 1080 takes the default set.
  s_set = width == SMALL_WIDTH && height == SMALL_HEIGHT ? SMALL_SET : DEFAULT_SET;
  // Index 0 is the speech box and index 1 the monologue box, the order speechBoxStyles promises.
  // The small set gives them factors 0.4 and 0.475.
  s_styles[0] = {s_set.speechBoxFactor, "speechbox"};
  s_styles[1] = {s_set.monologueBoxFactor, "monologue_box"};
  s_initialized = true;
}

int menuTextFont() { return s_set.menuTextFont; }
int menuSmallFont() { return s_set.menuSmallFont; }
int creditsHeadingFont() { return s_set.creditsHeadingFont; }
int creditsNameFont() { return s_set.creditsNameFont; }
Font* speechFont() { return font(s_set.speechFont); }
Font* subtitleFont() { return font(s_set.subtitleFont); }
Font* labelFont() { return font(s_set.labelFont); }
Font* puzzleFont() { return font(s_set.puzzleFont); }
Font* debugFont() { return font(s_set.debugFont); }
Font* debugLargeFont() { return font(s_set.debugLargeFont); }
// Points at file-level storage, so the records change in place if init runs again.
const SpeechBoxStyle* speechBoxStyles() { return s_styles; }
int inventoryColumns() { return s_set.inventoryColumns; }
int smallButtonWidth() { return s_set.smallButtonWidth; }
int smallButtonHeight() { return s_set.smallButtonHeight; }
int mediumButtonWidth() { return s_set.mediumButtonWidth; }
int mediumButtonHeight() { return s_set.mediumButtonHeight; }
int largeButtonWidth() { return s_set.largeButtonWidth; }
int largeButtonHeight() { return s_set.largeButtonHeight; }
int saveSlotRows() { return s_set.saveSlotRows; }
int sliderWidth() { return s_set.sliderWidth; }
int sliderHeight() { return s_set.sliderHeight; }

}  // namespace SizePicker
