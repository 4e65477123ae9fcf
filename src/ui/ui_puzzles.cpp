// The puzzles' UI modes (24 cipher, 25 cuneform) and the mode input rests in
// while one is open.
#include "ui/ui.h"

#include "core/log.h"
#include "menus/menu_screen.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "world/game_record.h"

namespace {

bool cipherActive() { return g_minigame_encryption && g_minigame_encryption->isActive(); }
bool cuneformActive() { return g_minigame_cuneform && g_minigame_cuneform->isActive(); }

}  // namespace

int32_t UI::restingMode() const {
  if (cipherActive()) return UI_MODE_CIPHER;
  if (cuneformActive()) return UI_MODE_CUNEFORM;
  return UI_MODE_PLAY;
}

// The first frame without the left button after a press (or the frame of a
// tap) is a click at the pointer. A puzzle that ended (end_encrypt, a restore) leaves its mode at
// once, so no click reaches an inactive puzzle. Input comes back with it only
// when nothing has taken it: a scene that took input away before it ended the
// puzzle still owns the game, its lines arm the skip from play mode, and its
// end gives input back.
void UI::stepPuzzleMode() {
  const bool cipher = m_mode == UI_MODE_CIPHER;
  if (!(cipher ? cipherActive() : cuneformActive())) {
    if (m_inputOn)
      enable();
    else
      m_mode = UI_MODE_PLAY;
    return;
  }
  m_hudScreen->update(m_dt);
  if (m_leftDown) {
    m_pressTimer += m_dt;
    return;
  }
  // A tap held the button for this frame.
  const bool tapped = leftTapped();
  if (tapped) m_pressTimer += m_dt;
  if (tapped || m_pressTimer != 0.0f) {
    if (cipher)
      g_minigame_encryption->click(m_pointerX, m_pointerY);
    else
      g_minigame_cuneform->click(m_pointerX, m_pointerY);
  }
  m_pressTimer = 0.0f;
}
