// The hint screen (MENU_TYPE_HINTS), opened over a running game from the
// in-game system menu: the current hint's question, the answers revealed so
// far and a next-hint button for each one still hidden (only the first of
// them enabled). A reveal rebuilds the screen. Main thread only.
#pragma once

class MenuScreen;

constexpr int HINT_QUESTION_FONT = 5;
constexpr int HINT_ANSWER_FONT = 4;

MenuScreen* buildHintMenu();
// The next-hint button's callback: one more answer shown and counted.
void revealNextHint(void* unused);
