// The system menu's UI modes (26 and 27) and the tutorial text's mode (37).
#include "ui/ui.h"

#include "core/log.h"
#include "ui/ui_install.h"
#include "ui/ui_seams.h"
#include "world/game.h"
#include "menus/menu_screen.h"

// The system menu arrives with the inventory it is built on.
void UI::stepSystemMenuMode() {
  if (m_mode == UI_MODE_SYSTEM_MENU_OPENING) stepRings();
}

void UI::stepTutorialMode() {
  m_tutorialScreen->update(m_dt);
  m_hudScreen->update(m_dt);
  if (g_game && !g_game->m_tutorialMode) m_mode = UI_MODE_PLAY;
}

