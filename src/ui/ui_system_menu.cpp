// The in-game system menu: the list of entries along the top edge (the list
// Inventory g_systemMenu) that the top band opens, its UI modes 26 and 27, and
// what a click on an entry does. Every entry leaves the game for the menus:
// the main menu on its options, save or restore page, or the hint or
// achievement screen. The menu has no quit entry; the game is left through
// Escape in the tutorial or the script function "end_game".
#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/player_history.h"

namespace {

constexpr float LEAVE_FADE_SECONDS = 0.5f;

// The entries in the order the menu lists them. An entry either opens the main
// menu on a page or records a history event and opens another menu screen.
struct SystemMenuEntry {
  const char* name;
  int page;           // the main menu's page, or -1
  int32_t event;      // the history event of the other screens
  int menuType;       // the screen opened
};

constexpr SystemMenuEntry ENTRIES[] = {
    {SYSTEM_MENU_OPTIONS, PAGE_NONE, 0, MENU_TYPE_MAIN},
    {SYSTEM_MENU_HINTS, -1, UIM_START_HELP, MENU_TYPE_HINTS},
    {SYSTEM_MENU_ACHIEVEMENTS, -1, UIM_START_ACHIEVEMENTS, MENU_TYPE_ACHIEVEMENTS},
    {SYSTEM_MENU_SAVE, PAGE_SAVE, 0, MENU_TYPE_MAIN},
    {SYSTEM_MENU_RESTORE, PAGE_RESTORE, 0, MENU_TYPE_MAIN},
};

const SystemMenuEntry* entryNamed(const std::string& name) {
  for (const SystemMenuEntry& entry : ENTRIES)
    if (name == entry.name) return &entry;
  return nullptr;
}

void openScreenOf(const SystemMenuEntry& entry) {
  if (entry.page >= 0) {
    setMainMenuPage(entry.page);
  } else {
    g_playerHistory->addEvent(entry.event);
  }
  MenuManager::runMenu(entry.menuType);
}

}  // namespace

// From the top band: the list opens and the HUD buttons wait until it closes.
void UI::openSystemMenu() {
  m_mode = UI_MODE_SYSTEM_MENU_OPENING;
  g_inventory->clearSpeechMenus();
  buildSystemMenu();
  g_systemMenu->open(MENU_LIST);
  m_pressTimer = 0.0f;
  m_inventoryButton->setEnabled(false);
  m_locationBackButton->setEnabled(false);
}

// Rebuilt on every opening: the hints entry comes and goes with the location.
void UI::buildSystemMenu() {
  g_systemMenu->clear();
  for (const SystemMenuEntry& entry : ENTRIES) {
    if (entry.event == UIM_START_HELP && !hintsAvailable()) continue;
    g_systemMenu->addMenuEntry(entry.name);
  }
}

// A left press on an entry leaves the game for that entry's screen. Also
// asked every frame while the carried inventory is open, as the modern layout
// shows the list beside it.
void UI::systemMenuClick() {
  bool touched = g_systemMenu->hitTest(m_pointerX, m_pointerY);
  if (!leftDownOrTapped() || !touched) return;
  g_audioManager->playSfx(MENU_CLICK_SOUND, UI_SFX_CHANNEL, MENU_CLICK_VOLUME, false);
  if (const SystemMenuEntry* entry = entryNamed(g_systemMenu->touchedName())) openScreenOf(*entry);
  g_systemMenu->clearTouching();
  g_systemMenu->close();
  g_inventory->close();
  enable();
  g_modeStack->push(MODE_GAME_TO_MENU);
  g_screenEffects->start(FADE_DOWN, LEAVE_FADE_SECONDS);
}

// Modes 26 (opening, until the button that opened it is up) and 27 (open).
void UI::stepSystemMenuMode() {
  stepRings();
  if (m_mode == UI_MODE_SYSTEM_MENU_OPENING) {
    if (g_systemMenu->isOpen() && !m_leftDown) m_mode = UI_MODE_SYSTEM_MENU;
    return;
  }
  if (g_systemMenu->isClosed()) {
    m_mode = UI_MODE_WAIT_RELEASE;
    return;
  }
  if (g_systemMenu->hitTest(m_pointerX, m_pointerY)) {
    if (leftDownOrTapped()) systemMenuClick();
    return;
  }
  // Leaving the list, or pressing beside it, closes it.
  if (!g_systemMenu->panelContains(m_pointerX, m_pointerY) || leftDownOrTapped() || rightDownOrTapped()) closeInventory();
}
