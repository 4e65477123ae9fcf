// How the saves subsystem joins the life cycle (see wiring.h): the manager
// reads every slot file at start-up step 17, a save writes the player history
// beside its file, and the manager goes before the fonts and sound at
// shutdown. (The menus and the interface save and restore through the game's
// services, engine/game_owner.h.)
#include "engine/wiring.h"

#include <string>

#include "saves/save_file_manager.h"
#include "saves/save_sections.h"
#include "world/player_history.h"

namespace {

// Step 5 of a save: the player history beside the save file.
std::string playerHistoryText() { return g_playerHistory ? g_playerHistory->text() : std::string(); }
uint64_t playerHistoryRevision() { return g_playerHistory ? g_playerHistory->revision() : 0; }

}  // namespace

void kz8_start_saves() {
  g_saveFileManager = new SaveFileManager();
  kz8_save_sections().playerHistoryText = playerHistoryText;
  kz8_save_sections().playerHistoryRevision = playerHistoryRevision;
}

void kz8_stop_saves() {
  delete g_saveFileManager;
  g_saveFileManager = nullptr;
  kz8_save_sections().playerHistoryText = nullptr;
  kz8_save_sections().playerHistoryRevision = nullptr;
}
