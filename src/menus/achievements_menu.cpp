// The achievement screen (see achievements_menu.h).
#include "menus/achievements_menu.h"

#include <string>

#include "core/text_table.h"
#include "menus/menu_element.h"
#include "menus/menu_screen.h"
#include "world/achievements.h"

// Each call builds a new screen with the background, the return-to-game button and the heading;
// without g_achievements no achievement lines follow.
MenuScreen* buildAchievementsMenu() {
  MenuScreen* screen = new MenuScreen();
  screen->addElement(new MenuBackground("background"));
  screen->addReturnToGameButton();
  MenuText* heading = new MenuText(TextTable::get("main_menu_achievements"));
  heading->setFont(ACHIEVEMENTS_HEADING_FONT);
  heading->centreHorizontally();
  heading->setY(ACHIEVEMENTS_HEADING_Y);
  screen->addElement(heading);
  if (!g_achievements) return screen;
  const Achievement* entry = nullptr;
  int line = 0;
  // nextWithProgress starts from 0 and fills entry for each achievement it answers; an answer of 0
  // ends the walk, and every other answer is the start of the next call.
  for (int next = g_achievements->nextWithProgress(0, &entry); next != 0;
       next = g_achievements->nextWithProgress(next, &entry)) {
    std::string text = std::string(TextTable::get(entry->title.c_str())) + ": " +
                       TextTable::get(entry->description.c_str()) + " " + std::to_string(entry->percent) + "%";
    MenuText* item = new MenuText(text);
    item->centreHorizontally();
    item->setY(ACHIEVEMENTS_FIRST_Y + ACHIEVEMENTS_LINE_STEP * line++);
    screen->addElement(item);
  }
  return screen;
}
