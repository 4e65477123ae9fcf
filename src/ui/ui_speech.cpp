// Click-to-skip of speech lines: UI modes 21 to 23.
#include "ui/ui.h"

#include "core/log.h"
#include "ui/ui_install.h"
#include "ui/ui_seams.h"
#include "world/game.h"
#include "menus/menu_screen.h"

// Click-to-skip of speech lines; the skip itself arrives with speech.
void UI::stepSpeechMode() {
  switch (m_mode) {
    case UI_MODE_SPEECH_SKIP:
      m_hudScreen->update(m_dt);
      if (m_input.flags & INPUT_LEFT_DOWN) m_mode = UI_MODE_SPEECH_SKIPPED;
      break;
    case UI_MODE_SPEECH_SKIPPED:
      if (!m_leftDown) m_mode = UI_MODE_PLAY;
      break;
    default:
      if (!m_leftDown) m_mode = UI_MODE_SPEECH_SKIP;
      break;
  }
}


void kz8_install_ui_speech() {}
