// The puzzles' UI modes (24 and 25).
#include "ui/ui.h"

#include "core/log.h"
#include "ui/ui_install.h"
#include "ui/ui_seams.h"
#include "world/game.h"
#include "menus/menu_screen.h"

// The cipher and the cuneform puzzle take a click at the pointer on the first
// frame after a press; the puzzles arrive with their issue and take it here.
void UI::stepPuzzleMode() {
  m_hudScreen->update(m_dt);
  if (m_leftDown) {
    m_pressTimer += m_dt;
    return;
  }
  m_pressTimer = 0.0f;
}


void kz8_install_ui_puzzles() {}
