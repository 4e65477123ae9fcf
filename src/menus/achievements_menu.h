// The achievement screen (MENU_TYPE_ACHIEVEMENTS), opened over a running game
// from the in-game system menu: a heading and one centred line per
// achievement with progress ("title: description N%"). Main thread only.
#pragma once

class MenuScreen;

constexpr int ACHIEVEMENTS_HEADING_FONT = 1;
constexpr int ACHIEVEMENTS_HEADING_Y = 10;
constexpr int ACHIEVEMENTS_FIRST_Y = 60;
constexpr int ACHIEVEMENTS_LINE_STEP = 30;

MenuScreen* buildAchievementsMenu();
