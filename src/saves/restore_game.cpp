// Restoring a saved game (see restore_game.h).
#include "saves/restore_game.h"

#include <string>

#include "core/log.h"
#include "saves/save_file_manager.h"
#include "saves/save_game_xml.h"
#include "saves/restore_check.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game.h"
#include "world/game_seams.h"
#include "world/hints.h"

namespace {

// The idle counters start again after a restore; their flags in the body are
// those of the moment of saving.
const char* const IDLE_COUNTERS[] = {"tamsel_idle_counter", "zarin_idle_counter"};

// The interface of the restored game: made when missing, enabled, the
// autosave countdown stopped, no inventory reopening, buttons for the new
// state; then the hints are evaluated again.
void resetInterface() {
  UiSeam& ui = kz8_game_seams().ui;
  if (!kz8_seam_ask(ui.exists)) kz8_seam_call(ui.create);
  kz8_seam_call(ui.enable);
  if (g_ui) g_ui->cancelAutosave();
  kz8_seam_call(ui.clearReopenInventory);
  kz8_seam_call(ui.refreshButtons);
  if (g_hints) g_hints->refresh();
}

}  // namespace

bool restoreGame(int slot) {
  if (!g_saveFileManager) return false;
  std::string body = g_saveFileManager->slot(slot).readFile();
  if (body.empty() || !kz8_save_body_restorable(body)) return false;

  // The old game's scene runners and puzzles hold its objects; as at a
  // location change, they go before the world they point into. Unlike a
  // location change, the puzzles' kept state belongs to the old game too: the
  // body brings the restored game's own.
  if (g_sceneManager) g_sceneManager->cancelAll();
  if (g_minigame_cuneform) g_minigame_cuneform->deactivate();
  if (g_minigame_encryption) g_minigame_encryption->deactivate();
  if (g_minigame_encryption) g_minigame_encryption->forget();
  if (g_minigame_cuneform) g_minigame_cuneform->forget();
  delete g_game;
  g_game = nullptr;
  g_game = new Game(g_system);
  if (!restoreSaveGameXml(*g_game, body)) kz8_fatal("Couldn't restore save");

  resetInterface();
  g_game->m_fadeInPending = true;
  g_game->m_sessions += 1;
  for (const char* counter : IDLE_COUNTERS) {
    if (g_globalVars->all().count(counter)) g_globalVars->setGVar(counter, 0);
  }
  return true;
}

bool restoreAutoSave() { return restoreGame(AUTOSAVE_SLOT_NUMBER); }
