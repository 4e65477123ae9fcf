// How the saves subsystem joins the life cycle (see wiring.h): the manager
// reads every slot file at start-up step 17, the main menu's save, restore and
// continue pages and the interface's autosave countdown reach it through their
// hooks, and it goes before the fonts and sound at shutdown.
#include "engine/wiring.h"

#include <string>

#include "engine/game.h"
#include "engine/save_body.h"
#include "menus/main_menu.h"
#include "saves/save_file_manager.h"
#include "saves/save_sections.h"
#include "ui/ui_seams.h"
#include "world/player_history.h"

namespace {

bool hasAnySave(int profile) { return g_saveFileManager->hasAnySave(profile); }
bool slotUsed(int profile, int slot) { return g_saveFileManager->isProfileSlotUsed(profile, slot); }
int slotVersion(int profile, int slot) { return g_saveFileManager->profileSlot(profile, slot).m_version; }
std::string slotCaption(int profile, int slot) {
  return kz8_slot_caption(g_saveFileManager->profileSlot(profile, slot));
}
// The countdown, the puzzles and "auto_save" do not look at the answer: a
// failed autosave keeps the previous one.
void autosave() { kz8_autosave(); }

// Step 5 of a save: the player history beside the save file.
std::string playerHistoryText() { return g_playerHistory ? g_playerHistory->text() : std::string(); }
uint64_t playerHistoryRevision() { return g_playerHistory ? g_playerHistory->revision() : 0; }

}  // namespace

void kz8_start_saves() {
  g_saveFileManager = new SaveFileManager();
  MainMenuHooks& hooks = mainMenuHooks();
  hooks.hasAnySave = hasAnySave;
  hooks.slotUsed = slotUsed;
  hooks.slotVersion = slotVersion;
  hooks.slotCaption = slotCaption;
  hooks.saveToSlot = kz8_save_game;
  hooks.restoreGame = restoreGame;
  hooks.restoreAutoSave = restoreAutoSave;
  kz8_ui_seams().autosave = autosave;
  kz8_save_sections().playerHistoryText = playerHistoryText;
  kz8_save_sections().playerHistoryRevision = playerHistoryRevision;
}

void kz8_stop_saves() {
  delete g_saveFileManager;
  g_saveFileManager = nullptr;
  // The menu may outlive the manager in tests: back to the answers of no saves.
  MainMenuHooks& hooks = mainMenuHooks();
  MainMenuHooks defaults = hooks;
  resetMainMenuHooks();
  MainMenuHooks fresh = mainMenuHooks();
  hooks = defaults;
  hooks.hasAnySave = fresh.hasAnySave;
  hooks.slotUsed = fresh.slotUsed;
  hooks.slotVersion = fresh.slotVersion;
  hooks.slotCaption = fresh.slotCaption;
  hooks.saveToSlot = fresh.saveToSlot;
  hooks.restoreGame = fresh.restoreGame;
  hooks.restoreAutoSave = fresh.restoreAutoSave;
  kz8_ui_seams().autosave = nullptr;
  kz8_save_sections().playerHistoryText = nullptr;
  kz8_save_sections().playerHistoryRevision = nullptr;
}
