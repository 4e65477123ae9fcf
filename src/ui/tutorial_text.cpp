// The tutorial text: lines that the tutorial's scenes write at the top of the
// screen and the continue button that holds the writing scene until it is
// clicked (UI mode 37), with the script functions that drive them and the
// step that ends the tutorial ("post_tutorial_ui_mode_pop", also run by
// Escape in the tutorial). The lines live in the interface's tutorial screen,
// which owns them; the interface keeps them in order to place each below the
// last. The location draws the dark box behind them (tutorialTextBottom).
#include <cstring>

#include "core/log.h"
#include "core/text_table.h"
#include "graphics/font.h"
#include "menus/menu_element.h"
#include "menus/menu_screen.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/game_record.h"

namespace {

constexpr Colour TUTORIAL_TEXT_COLOUR = {250, 246, 0, 255};
constexpr float TEXT_BOTTOM_SPACING = 1.5f;  // of the last element's height

constexpr const char* TUTORIAL_PHONE_OWNER = "tamsel";
constexpr const char* TUTORIAL_PHONE_ITEM = "tamsel_phone";

int logicalWidth() { return g_system ? g_system->logicalWidth() : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The interface's part
// ---------------------------------------------------------------------------

void UI::resetTutorialText() {
  delete m_tutorialScreen;
  m_tutorialScreen = new MenuScreen();
  m_tutorialElements.clear();
  m_tutorialContinueButton = nullptr;
}

void UI::addTutorialLine(const char* key) {
  auto* line = new MenuText();
  line->setFont(FONT_GOSMICKSANS_24);
  line->setColourRGBA(TUTORIAL_TEXT_COLOUR);
  line->setText(TextTable::get(key));
  line->setWrapWidth(logicalWidth() - TUTORIAL_TEXT_MARGIN);
  if (m_tutorialElements.empty())
    line->setPosition(TUTORIAL_TEXT_X, TUTORIAL_TEXT_Y);
  else
    line->placeRelativeTo(MENU_SIDE_BELOW, m_tutorialElements.back());
  m_tutorialElements.push_back(line);
  m_tutorialScreen->addElement(line);
}

// Below the lines; the scene that asked waits for it (the scene manager keeps
// which runner, so a second button takes over the wait).
void UI::addTutorialContinueButton() {
  if (m_tutorialElements.empty()) kz8_fatal("must have text lines before continue button");
  MenuButtonTextual* button = createMenuButton();
  button->setCallback(tutorialContinueClicked, this);
  button->placeRelativeTo(MENU_SIDE_BELOW, m_tutorialElements.back());
  button->label().setText(TextTable::get(TUTORIAL_CONTINUE_KEY));
  m_tutorialScreen->addElement(button);
  m_tutorialContinueButton = button;
  g_sceneManager->suspendForTutorial();
  m_tutorialElements.push_back(button);
  m_mode = UI_MODE_TUTORIAL;
}

// A runner removed meanwhile is forgotten by the scene manager: the click then
// only disables the button.
void UI::tutorialContinueClicked(void* data) {
  UI* ui = static_cast<UI*>(data);
  g_sceneManager->resumeTutorialRunner();
  if (ui->m_tutorialContinueButton) ui->m_tutorialContinueButton->setEnabled(false);
}

float UI::tutorialTextBottom() const {
  if (m_tutorialElements.empty()) return 0.0f;
  const MenuElement* last = m_tutorialElements.back();
  return static_cast<float>(last->getY() + TEXT_BOTTOM_SPACING * last->getHeight());
}

// Mode 37: the text's button and the HUD's; play again once a scene switched
// the tutorial off.
void UI::stepTutorialMode() {
  m_tutorialScreen->update(m_dt);
  m_hudScreen->update(m_dt);
  if (!g_gameRecord->m_tutorialMode) m_mode = UI_MODE_PLAY;
}

// ---------------------------------------------------------------------------
// Script functions (any count, either context)
// ---------------------------------------------------------------------------

namespace {

// A tutorial location's init scripts may run before the game's first interface
// is made: the text then has nowhere to go.
uint8_t resetLineovers(unsigned, int32_t*, const char**) {
  if (g_ui) g_ui->resetTutorialText();
  return 0;
}

// The scene stops here until the button is clicked; input stays on so that it
// can be, and only the system menu's bit of the filter stays clear.
uint8_t tutorialContinueButton(unsigned, int32_t*, const char**) {
  if (g_ui) g_ui->addTutorialContinueButton();
  g_gameRecord->m_buttonFilter = BUTTON_FILTER_NO_INVENTORY;
  if (g_ui) {
    g_ui->refreshButtons();
    g_ui->turnInputOn();
  }
  return 1;
}

// Only "on" itself switches the tutorial on; switching it off clears the text.
uint8_t tutorialMode(unsigned argc, int32_t*, const char** strings) {
  bool on = argc >= 1 && strings[0] && strcmp(strings[0], "on") == 0;
  g_gameRecord->m_tutorialMode = on;
  if (!on && g_ui) g_ui->resetTutorialText();
  return 0;
}

// The tutorial is over: the player's own inventory layout comes back, the
// game saves again, and Tamsel has her handset.
uint8_t postTutorialUiModePop(unsigned, int32_t*, const char**) {
  kz8_restore_classic_inventory();
  g_gameRecord->m_tutorialMode = false;
  g_gameRecord->m_inTutorial = false;
  g_gameRecord->m_autosaveAllowed = true;
  g_inventory->addItem(TUTORIAL_PHONE_OWNER, TUTORIAL_PHONE_ITEM, INV_TYPE_OBJECT, true);
  return 0;
}

}  // namespace

void kz8_install_ui_tutorial() {
  kz8_set_script_effect("reset_lineovers", resetLineovers);
  kz8_set_script_effect("tutorial_continue_button", tutorialContinueButton);
  kz8_set_script_effect("tutorial_mode", tutorialMode);
  kz8_set_script_effect("post_tutorial_ui_mode_pop", postTutorialUiModePop);
}
