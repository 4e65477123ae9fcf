// Saved games taken while the cipher puzzle is open over the telegram's
// close-up (the archive's telegraph leads there), on the demo data and a real
// window (Xvfb, Mesa): the restored game plays in the interface's play mode
// with no puzzle, and the telegram's next click opens the puzzle with the
// saved guesses and selection. (The reading table's cuneform puzzle has the
// same check in puzzles_engine_test.cpp.)
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/location.h"

namespace kz8test {
namespace {

// The guesses of the cipher table: (cipher letter, guess) of each guessed entry.
std::vector<std::pair<uint16_t, uint16_t>> guesses(const MinigameEncryption& puzzle) {
  std::vector<std::pair<uint16_t, uint16_t>> result;
  for (const CipherLetter& letter : puzzle.letters())
    if (letter.guessed) result.emplace_back(letter.cipher, letter.guess);
  return result;
}

// On the engine's default display (full screen).
class CipherSave : public DemoWindowTest {
 protected:
  CipherSave() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(start());
    newGameIn(ARCHIVE, 1);
    // Been here before, and the lamp burns: the telegraph's tape can be read.
    g_globalVars->setGVar("archive_visited", 1);
    g_globalVars->setGVar("archive_lit", 1);
    ASSERT_TRUE(onscreen::runUntil([this] { return inGame(); })) << "the archive";
    ASSERT_TRUE(onscreen::runUntil([] { return g_sceneManager->runnerCount() == 0; })) << "its opening ends";
  }
  // The restored game has faded in and its opening has ended: no scene of it
  // can run beside the telegraph's.
  bool settled() {
    return g_modeStack->topMode() == MODE_GAME && g_game && !g_game->m_fadeInPending && g_location && g_ui &&
           g_ui->m_inputOn && !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0;
  }
  // The telegraph's click (or the telegram's in its close-up), until the puzzle
  // is open over the telegram and drawn.
  void openThePuzzle() {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-telegraph"), false));
    ASSERT_TRUE(onscreen::runUntil([] { return g_sceneManager->runnerCount() == 0 && g_minigame_encryption->isActive(); }))
        << "the telegraph's scene opens the puzzle";
    ASSERT_EQ(g_location->name(), TELEGRAM);
    onscreen::frames(3);  // laid out by its first frames
  }
  // A click on the first character of the message with that letter.
  void clickLetter(uint16_t plain) {
    for (const CipherChar& ch : g_minigame_encryption->message()) {
      if (ch.code != plain) continue;
      g_minigame_encryption->click(ch.hitX, ch.hitY);
      return;
    }
    FAIL() << "no letter " << plain;
  }
  void clickKey(uint16_t letter) {
    for (const CipherKey& key : g_minigame_encryption->keys()) {
      if (key.letter != letter) continue;
      g_minigame_encryption->click(key.x, key.y);
      return;
    }
    FAIL() << "no key " << letter;
  }
  uint16_t cipherOf(uint16_t plain) {
    return g_minigame_encryption->letters()[g_minigame_encryption->entryOf(plain)].cipher;
  }
};

TEST_F(CipherSave, ASaveDuringTheCipherComesBackWhenThePuzzleOpensAgain) {
  ASSERT_EQ(g_location->name(), ARCHIVE);
  openThePuzzle();
  MinigameEncryption& puzzle = *g_minigame_encryption;
  EXPECT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
  // Two right guesses ("t" and "s"), then "a" selected; each click autosaves.
  clickLetter('t');
  clickKey('t');
  clickLetter('s');
  clickKey('s');
  clickLetter('a');
  const auto saved = guesses(puzzle);
  ASSERT_EQ(saved.size(), 2u);
  ASSERT_EQ(puzzle.selected(), cipherOf('a'));
  ASSERT_TRUE(g_saveFileManager->isSlotUsed(0)) << "the clicks autosaved";
  // Changed after the save (without a click, which would save again).
  puzzle.restoreSelected(cipherOf('h'));

  ASSERT_TRUE(restoreAutoSave());
  ASSERT_TRUE(onscreen::runUntil([this] { return settled(); })) << "the restored game plays";
  EXPECT_EQ(g_location->name(), TELEGRAM);
  EXPECT_FALSE(puzzle.isActive());
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY);

  openThePuzzle();
  EXPECT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
  EXPECT_EQ(guesses(puzzle), saved);
  EXPECT_EQ(puzzle.selected(), cipherOf('a'));
}

// A game restored over another keeps nothing of the other's puzzles: the
// guesses, placements and selections the first restore left waiting, and the
// selection of a puzzle played before, are gone when the second game opens it.
TEST_F(CipherSave, ARestoredGameWithoutThePuzzleOpensItAfresh) {
  ASSERT_TRUE(g_gameServices->saveToSlot(2)) << "before the puzzle";
  openThePuzzle();
  clickLetter('t');
  clickKey('t');
  clickLetter('a');
  ASSERT_TRUE(g_saveFileManager->isSlotUsed(0));

  ASSERT_TRUE(restoreAutoSave());
  ASSERT_FALSE(g_minigame_encryption->pendingGuesses().empty()) << "waiting for the puzzle";
  // The reading table's puzzle too: a placement waiting, a tile selected.
  g_minigame_cuneform->restorePlacement(1, 11);
  g_minigame_cuneform->restoreSelected(3);
  ASSERT_TRUE(restoreGame(2));
  EXPECT_TRUE(g_minigame_cuneform->pendingPlacements().empty());
  EXPECT_FALSE(g_minigame_cuneform->tileSelected());
  ASSERT_TRUE(onscreen::runUntil([this] { return settled(); })) << "the restored game plays";

  openThePuzzle();
  EXPECT_TRUE(guesses(*g_minigame_encryption).empty());
  EXPECT_EQ(g_minigame_encryption->selected(), 0);
}

}  // namespace
}  // namespace kz8test
