/*
 * Runs one menu page that owns its elements, deletes them with itself and marks each with this
 * screen when added. update counts down an optional time-out, then lets elements take input in
 * insertion order until one consumes it, and reports whether the page stays; render draws every
 * element in that same order. The back button closes this screen, or in the return-to-game variant
 * fades out and pushes the return mode.
 */
#include "menus/menu_screen.h"

#include "core/mode_stack.h"
#include "core/text_table.h"
#include "graphics/screen_effects.h"
#include "menus/menu_element.h"
#include "system/system.h"

namespace {

constexpr int BACK_BUTTON_X = 20;  // before it is centred
constexpr float RETURN_FADE_SECONDS = 0.5f;

void closeScreen(void* data) { static_cast<MenuScreen*>(data)->close(); }

}  // namespace

void kz8_menu_return_to_game(void* unused) {
  g_screenEffects->start(FADE_DOWN, RETURN_FADE_SECONDS);
  g_modeStack->push(MODE_RETURN_TO_GAME);
}

MenuScreen::~MenuScreen() {
  for (MenuElement* element : m_elements) delete element;
}

void MenuScreen::addElement(MenuElement* element) {
  if (!element) return;
  element->setScreen(this);
  m_elements.push_back(element);
}

void MenuScreen::addBackButton() {
  MenuButtonTextual* button = createMenuButton();
  button->setCallback(closeScreen, this);
  int height = g_system ? g_system->logicalHeight() : 0;
  // Half a button height above the bottom edge: a logical height of 600 and a button height of 40
  // give y = 540.
  button->setPosition(BACK_BUTTON_X, static_cast<int>(height - 1.5f * button->getHeight()));
  button->centreHorizontally();
  button->label().setText(TextTable::get("menu_button_back"));
  m_backButton = button;
  addElement(button);
}

void MenuScreen::addReturnToGameButton() {
  addBackButton();
  // Replaces the close callback that addBackButton set, so this button no longer closes the
  // screen.
  m_backButton->setCallback(kz8_menu_return_to_game, nullptr);
}

void MenuScreen::render(float dt) {
  for (MenuElement* element : m_elements) element->render(dt);
}

bool MenuScreen::update(float dt) {
  if (m_elements.empty()) return false;
  if (m_hasTimeout) {
    // Once the time has run out, the elements are no longer updated.
    if (m_timeout <= 0.0f) return false;
    m_timeout -= dt;
  }
  // By index: a callback may add to the list while it runs.
  for (size_t i = 0; i < m_elements.size(); ++i)
    if (m_elements[i]->update(dt)) break;
  // The screen stays open until close() has been called, even by a callback that ran during this
  // loop.
  return !m_closed;
}

void MenuScreen::setTimeout(float seconds) {
  m_hasTimeout = true;
  m_timeout = seconds;
}
