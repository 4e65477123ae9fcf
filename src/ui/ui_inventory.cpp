// The inventory's and the speech menu's UI modes (8 to 19).
#include "ui/ui.h"

#include "core/log.h"
#include "ui/ui_install.h"
#include "ui/ui_seams.h"
#include "world/game.h"

// The inventory's and the speech menu's modes. Only the moves that need no
// inventory are here; opening, item use and subject choice arrive with the
// inventory, and nothing enters these modes before then.
void UI::stepInventoryMode() {
  switch (m_mode) {
    case UI_MODE_INVENTORY_OPENING:
      stepRings();
      break;
    case UI_MODE_INVENTORY_RELEASE:
      stepRings();
      if (!m_leftDown && !m_rightDown && m_inputOn) {
        m_mode = UI_MODE_INVENTORY;
        m_pressTimer = 0.0f;
      }
      break;
    case UI_MODE_ITEM_PICKED:
      if (!m_leftDown) m_mode = UI_MODE_ITEM_HELD;
      m_pressTimer += m_dt;
      if (m_pressTimer > UI_CLICK_SECONDS) {
        m_mode = UI_MODE_INVENTORY_RELEASE;
        if (auto clearHeld = kz8_ui_seams().inventory.clearHeld) clearHeld();
      }
      break;
    case UI_MODE_SPEECH_MENU_OPENING:
      if (!m_leftDown) m_mode = UI_MODE_SPEECH_MENU;
      break;
    default:  // 9, 15, 16, 19: the inventory's own steps
      break;
  }
}


void kz8_install_ui_inventory() {}

// Opening and closing the carried inventory.
void UI::openInventory() {}
void UI::closeInventory() {}
bool UI::hintsAvailable() const { return false; }
