// Click-to-skip of speech lines: UI modes 21 to 23, and what speech asks of
// the interface (the speaker to skip, whether lines wait for a click, plain
// text instead of boxes), filled into the game's speech-interface seam.
#include "core/log.h"
#include "core/hash.h"
#include "menus/menu_screen.h"
#include "ui/ui.h"
#include "ui/ui_install.h"
#include "ui/ui_seams.h"
#include "world/game.h"
#include "world/game_object.h"
#include "world/game_seams.h"
#include "world/location.h"

// 21: armed: a left press skips the speaker's current line; 22: skipped, until
// the button is up; 23: waiting for the button to be up before arming. Only the
// left button counts.
void UI::stepSpeechMode() {
  switch (m_mode) {
    case UI_MODE_SPEECH_SKIP:
      m_hudScreen->update(m_dt);
      if (m_input.flags & INPUT_LEFT_DOWN) {
        GameObject* speaker = g_location ? g_location->findObjectByHash(kz8_hash(m_speakerName.c_str())) : nullptr;
        if (speaker) speaker->skipSpeech();
        m_mode = UI_MODE_SPEECH_SKIPPED;
      }
      break;
    case UI_MODE_SPEECH_SKIPPED:
      if (!m_leftDown) m_mode = UI_MODE_PLAY;
      break;
    default:
      if (!m_leftDown) m_mode = UI_MODE_SPEECH_SKIP;
      break;
  }
}

namespace {

void setSpeakingObject(const char* name) {
  if (g_ui) g_ui->setSpeakingObject(name);
}

bool waitsForClick() { return g_ui && g_ui->speechWaitsForClick(); }

bool plainText() { return g_ui && g_ui->m_classicSpeech; }

}  // namespace

void kz8_install_ui_speech() {
  SpeechUiSeam& speech = kz8_game_seams().speechUi;
  speech.setSpeakingObject = setSpeakingObject;
  speech.waitsForClick = waitsForClick;
  speech.plainText = plainText;
}
