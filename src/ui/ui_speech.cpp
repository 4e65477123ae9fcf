// Click-to-skip of speech lines: UI modes 21 to 23.
#include "core/log.h"
#include "core/hash.h"
#include "menus/menu_screen.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/mega.h"

namespace {

bool showsLine(const GameObject* object) { return object && object->m_live && object->m_speaking && !object->m_skipRequested; }

}  // namespace

// While input is off a click cuts short whatever line shows: the speaker's
// (the line that armed the skip), else another that still shows. Two lines
// can show at once (an announcement or a talkover beside a scene's line), and
// a line that began while input was on armed nothing.
GameObject* UI::lineToSkip() const {
  GameObject* speaker = g_location->findObjectByHash(kz8_hash(m_speakerName.c_str()));
  if (showsLine(speaker)) return speaker;
  if (m_inputOn) return nullptr;
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    GameObject* object = &g_location->slot(static_cast<int>(i));
    if (showsLine(object)) return object;
  }
  return nullptr;
}

// A line that still shows while input is off arms the skip, as a line that
// starts then does.
void UI::armSkipForShowingLine() {
  if (m_inputOn) return;
  GameObject* line = lineToSkip();
  if (!line) return;
  m_speakerName = line->m_name;
  m_mode = m_leftDown ? UI_MODE_SPEECH_SKIP_WAIT : UI_MODE_SPEECH_SKIP;
}

// 21: armed: a left press skips the speaker's current line; 22: skipped, until
// the button is up, then armed again for a line that still shows; 23: waiting
// for the button to be up before arming. Only the left button counts.
void UI::stepSpeechMode() {
  switch (m_mode) {
    case UI_MODE_SPEECH_SKIP:
      m_hudScreen->update(m_dt);
      if (m_input.flags & INPUT_LEFT_DOWN) {
        if (GameObject* speaker = lineToSkip()) speaker->skipSpeech();
        m_mode = UI_MODE_SPEECH_SKIPPED;
      }
      break;
    case UI_MODE_SPEECH_SKIPPED:
      if (m_leftDown) break;
      m_mode = UI_MODE_PLAY;
      armSkipForShowingLine();
      break;
    default:
      if (!m_leftDown) m_mode = UI_MODE_SPEECH_SKIP;
      break;
  }
}
