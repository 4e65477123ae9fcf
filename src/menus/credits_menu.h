// The credits (MENU_TYPE_CREDITS), opened from the main menu's "more" page and
// at the end of a game: the lines of "globals/credits.xml" (literal texts, not
// text keys) scroll up from below the screen on black, one pixel per frame,
// until the last has passed or the player clicks once they show. The list is
// module state from loadCredits until the screen goes. Main thread only.
#pragma once

#include <vector>

class MenuScreen;
class MenuText;

constexpr const char* CREDITS_PATH = "globals/credits.xml";
constexpr float CREDITS_TICK_SECONDS = 0.0001f;  // shorter than any frame

struct CreditLine {
  float y = 0.0f;  // top of the line, logical pixels
  MenuText* text = nullptr;  // owned; drawn directly, not through the screen
};

MenuScreen* buildCreditsMenu();
// Reads the list (a missing file is fatal); without both credit fonts it
// loads nothing.
void loadCredits();
// The ticker's callback (data: the credits screen): one frame of scrolling, or
// the list freed and the screen closed once scrolling has stopped.
void scrollCredits(void* screen);
// The click catcher's callback: scrolling stops. The catcher takes a click
// only once the first line has risen into the screen.
void stopCredits(void* screen);

// The loaded lines (null when none are loaded) and whether they scroll.
const std::vector<CreditLine>* kz8_credit_lines();
bool kz8_credits_running();
// The first line has risen into the screen: from then on a click stops them.
bool kz8_credits_showing();
