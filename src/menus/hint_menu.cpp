// The hint screen (see hint_menu.h).
#include "menus/hint_menu.h"

#include "core/log.h"
#include "core/play_statistics.h"
#include "core/text_table.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "system/system.h"
#include "world/game_record.h"
#include "world/hints.h"

namespace {

constexpr Colour ANSWER_COLOUR = {250, 246, 137, 255};
// Both fractions scale the logical size: at a logical width of 1280 the text starts at x 64 and
// wraps at 1152 pixels.
constexpr float MARGIN = 0.05f;      // of the logical size
constexpr float WRAP_WIDTH = 0.9f;   // of the logical width

// Truncates toward zero, so 0.05 × 1270 = 63.5 gives 63.
int trunc(float value) { return static_cast<int>(value); }

// Answers below the question, each under the element before it.
void addAnswers(MenuScreen* screen, MenuElement* above, int width) {
  int count = g_hints->answerCount();
  // The check requires a chosen hint to have at least one answer.
  KZ8_CHECK(count != 0);  // numAnswers
  int shown = g_hints->answersShown();
  for (int i = 0; i < count; ++i) {
    MenuElement* element = nullptr;
    // Answers below answersShown appear as text; each later one is a next-hint button, and only
    // the one at index shown is enabled, so answers are revealed in order. With 4 answers and 1
    // shown: one text, one enabled button, two disabled buttons.
    if (i < shown) {
      MenuText* text = new MenuText(TextTable::get(g_hints->answer(i)));
      text->setFont(HINT_ANSWER_FONT);
      text->setColourRGBA(ANSWER_COLOUR);
      text->setWrapWidth(trunc(WRAP_WIDTH * width));
      element = text;
    } else {
      MenuButtonTextual* button = createMenuButton();
      button->label().setText(TextTable::get("menu_button_next_hint"));
      button->setCallback(revealNextHint, nullptr);
      button->setEnabled(i == shown);
      element = button;
    }
    // Every element goes below the one before it, then setX gives all of them the same left
    // margin.
    element->placeRelativeTo(MENU_SIDE_BELOW, above);
    element->setX(trunc(MARGIN * width));
    screen->addElement(element);
    above = element;
  }
}

}  // namespace

MenuScreen* buildHintMenu() {
  int width = g_system->logicalWidth();
  int height = g_system->logicalHeight();
  MenuScreen* screen = new MenuScreen();
  screen->addElement(new MenuBackground("background"));
  screen->addReturnToGameButton();
  MenuText* question = new MenuText();
  question->setFont(HINT_QUESTION_FONT);
  screen->addElement(question);
  // Without hints or a chosen hint, the screen shows only the no-hint message at half the logical
  // height.
  if (!g_hints || !g_hints->hintChosen()) {
    // Elements stand in logical pixels, whatever the window's size.
    question->setText(TextTable::get("menu_no_hint"));
    question->setPosition(0, height / 2);
    return screen;
  }
  question->setText(TextTable::get(g_hints->currentQuestion()));
  question->setWrapWidth(trunc(WRAP_WIDTH * width));
  question->setPosition(trunc(MARGIN * width), trunc(MARGIN * height));
  addAnswers(screen, question, width);
  return screen;
}

// Uses g_hints, g_playStatistics and g_gameRecord without null checks. The rebuild comes after the
// counting, so the new screen shows the answer just revealed.
void revealNextHint(void*) {
  g_hints->revealNextAnswer();
  ++g_playStatistics->m_hintsUsed;
  g_playStatistics->onHintUsed();
  ++g_gameRecord->m_hintsRevealed;
  g_menuManager->requestRebuild();
}
