// UI sizes by resolution: the fonts and interface sizes for the logical screen
// size, chosen once at start-up. Every logical size uses the default set except
// 960 x 540, which has narrower wide buttons, fewer save rows, smaller sliders,
// a larger speech font and wider speech boxes. The values do not follow later
// display changes. Main thread only.
#pragma once

#include <string>

class Font;

struct SpeechBoxStyle {
  float factor = 0.0f;
  std::string graphic;
};

constexpr int NUM_SPEECH_BOX_STYLES = 2;  // the speech box and the monologue box

namespace SizePicker {

// Needs the platform object for its logical size.
void init();
// The same for a given logical size.
void initForLogicalSize(int width, int height);

// FontIDs.
int menuTextFont();
int menuSmallFont();
int creditsHeadingFont();
int creditsNameFont();
// Fonts, loaded on first use; they need init.
Font* speechFont();
Font* subtitleFont();
Font* labelFont();
Font* puzzleFont();
Font* debugFont();
Font* debugLargeFont();

// NUM_SPEECH_BOX_STYLES records: the speech box, then the monologue box.
const SpeechBoxStyle* speechBoxStyles();
int inventoryColumns();
int smallButtonWidth();
int smallButtonHeight();
int mediumButtonWidth();
int mediumButtonHeight();
int largeButtonWidth();
int largeButtonHeight();
int saveSlotRows();
int sliderWidth();
int sliderHeight();

}  // namespace SizePicker
