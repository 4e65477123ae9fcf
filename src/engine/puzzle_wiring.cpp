// How the puzzle subsystem joins the life cycle (see wiring.h): both puzzle
// objects live from start-up step 19 to shutdown, across games, and fill their
// sections of the saved-game body (23 the cipher, 24 the cuneform puzzle).
#include "engine/wiring.h"

#include "saves/save_sections.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"

namespace {

// A puzzle's state is saved only while it is open; what was restored waits
// for the next init_encrypt or init_cuneform.
void writeEncryption(KZ8::XMLNode* root) {
  if (g_minigame_encryption && g_minigame_encryption->isActive()) g_minigame_encryption->save(root);
}

void writeCuneform(KZ8::XMLNode* root) {
  if (g_minigame_cuneform && g_minigame_cuneform->isActive()) g_minigame_cuneform->save(root);
}

void encryptionGuess(uint16_t initial, uint16_t user) {
  if (g_minigame_encryption) g_minigame_encryption->restoreGuess(initial, user);
}

void encryptionSelected(int selected) {
  if (g_minigame_encryption) g_minigame_encryption->restoreSelected(static_cast<uint16_t>(selected));
}

void cuneformPlacement(int cune, int word) {
  if (g_minigame_cuneform) g_minigame_cuneform->restorePlacement(cune, word);
}

void cuneformSelected(int cune) {
  if (g_minigame_cuneform) g_minigame_cuneform->restoreSelected(cune);
}

// What the puzzles kept belongs to the game a restore replaces.
void forgetPuzzles() {
  if (g_minigame_encryption) g_minigame_encryption->forget();
  if (g_minigame_cuneform) g_minigame_cuneform->forget();
}

}  // namespace

void kz8_start_puzzles() {
  g_minigame_encryption = new MinigameEncryption();
  g_minigame_cuneform = new MinigameCuneform();
  kz8_install_puzzle_functions();
  SaveSections& sections = kz8_save_sections();
  sections.writeEncryption = writeEncryption;
  sections.writeCuneform = writeCuneform;
  sections.encryptionGuess = encryptionGuess;
  sections.encryptionSelected = encryptionSelected;
  sections.cuneformPlacement = cuneformPlacement;
  sections.cuneformSelected = cuneformSelected;
  sections.forgetPuzzles = forgetPuzzles;
}

void kz8_stop_puzzles() {
  SaveSections& sections = kz8_save_sections();
  sections.writeEncryption = nullptr;
  sections.writeCuneform = nullptr;
  sections.forgetPuzzles = nullptr;
  delete g_minigame_encryption;
  g_minigame_encryption = nullptr;
  delete g_minigame_cuneform;
  g_minigame_cuneform = nullptr;
}
