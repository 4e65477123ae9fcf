// Saved games taken while a puzzle is open (the cipher over the telegram's
// close-up, the cuneform over the reading table), on the demo data and a real
// window (Xvfb, Mesa) on the engine's default display (full screen): restored
// from the menu opened over the game and from the main menu after a restart,
// the game comes back with the puzzle open, its moves and selection as saved
// and drawn, with no click on the telegram or the tablet; and a game restored
// over another keeps nothing of the other's puzzles.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/demo_frame.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game_object.h"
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

// The placed tiles of the cuneform: (tile, slot).
std::vector<std::pair<int, int>> placements(const MinigameCuneform& puzzle) {
  std::vector<std::pair<int, int>> result;
  for (size_t i = 0; i < puzzle.tiles().size(); ++i)
    if (puzzle.tiles()[i].placed) result.emplace_back(static_cast<int>(i), puzzle.tiles()[i].slot);
  return result;
}


enum class PuzzleKind { CIPHER, CUNEFORM };
enum class RestoredFrom { THE_GAMES_MENU, THE_MAIN_MENU };

struct PuzzleSaveCase {
  const char* name;
  PuzzleKind puzzle;
  RestoredFrom from;
};

const PuzzleSaveCase PUZZLE_SAVE_CASES[] = {
    {"the cipher, from the game's menu", PuzzleKind::CIPHER, RestoredFrom::THE_GAMES_MENU},
    {"the cipher, from the main menu", PuzzleKind::CIPHER, RestoredFrom::THE_MAIN_MENU},
    {"the cuneform, from the game's menu", PuzzleKind::CUNEFORM, RestoredFrom::THE_GAMES_MENU},
    {"the cuneform, from the main menu", PuzzleKind::CUNEFORM, RestoredFrom::THE_MAIN_MENU},
};

// On the engine's default display (full screen).
class PuzzleSave : public DemoWindowTest {
 protected:
  PuzzleSave() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(start());
  }
  // A new game (a debug start) in the location with the globals set, until
  // its opening ends.
  void enter(const char* location, const std::vector<std::pair<const char*, int>>& globals) {
    newGameIn(location, 1);
    for (const auto& [global, value] : globals) g_globalVars->setGVar(global, value);
    ASSERT_TRUE(onscreen::runUntil([this] { return inGame(); })) << location;
    ASSERT_TRUE(onscreen::runSkippingLines([] { return g_sceneManager->runnerCount() == 0; }, 60))
        << "its opening ends";
  }
  // Been in the archive before, and the lamp burns: the telegraph's tape can be read.
  void enterTheArchive() { enter(ARCHIVE, {{"archive_visited", 1}, {"archive_lit", 1}}); }
  // The game settled after a restore: faded in, its opening over, input on.
  bool settled() {
    return g_modeStack->topMode() == MODE_GAME && g_game && !g_game->m_fadeInPending && g_location && g_ui &&
           g_ui->m_inputOn && !g_screenEffects->inEffect() && g_sceneManager->runnerCount() == 0;
  }
  // The object's click as the interface starts it, until the puzzle it opens
  // takes moves and is drawn.
  void openThePuzzle(const char* scene, bool (*open)()) {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false));
    ASSERT_TRUE(onscreen::runSkippingLines([open] { return g_sceneManager->runnerCount() == 0 && open(); }, 60))
        << scene << " opens the puzzle";
    onscreen::frames(3);  // laid out by its first frames
  }
  static bool cipherOpen() { return g_minigame_encryption->isActive(); }
  static bool cuneformOpen() { return g_minigame_cuneform->isActive(); }
  void openTheCipher() {
    openThePuzzle("action-tamsel-telegraph", cipherOpen);
    ASSERT_EQ(g_location->name(), TELEGRAM);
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
  static void clickTile(int index) {
    const CuneformTile& tile = g_minigame_cuneform->tiles()[index];
    g_minigame_cuneform->click(tile.x + tile.r, tile.y + tile.r);
  }
  static void clickSlot(int index) {
    const CuneformSlot& slot = g_minigame_cuneform->slots()[index];
    g_minigame_cuneform->click(slot.x + 0.5f * slot.width, slot.y + 0.5f * slot.height);
  }
  // The menu's button once it shows, clicked as the player does: the menu's
  // points are logical ones, the full screen shows them enlarged.
  static bool clickMenu(const std::function<MenuButton*()>& find) {
    MenuButton* button = nullptr;
    if (!onscreen::runUntil([&] { return (button = find()) != nullptr && !g_screenEffects->inEffect(); }, 20))
      return false;
    const float scale = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
    onscreen::clickAt(static_cast<int>(std::lround(static_cast<float>(button->getX() + 4) * scale)),
                      static_cast<int>(std::lround(static_cast<float>(button->getY() + 4) * scale)));
    return true;
  }
  static bool clickMenu(const char* key) {
    return clickMenu([key] { return onscreen::keyButton(key); });
  }
  // The slot's row on the open Restore page.
  static bool clickSaved(int slot) {
    const std::string caption = g_saveFileManager->slotCaption(slot);
    return clickMenu([&caption] {
      return onscreen::findButton([&caption](const std::string& label) { return label == caption; });
    });
  }
  // The slot restored through the menus: the menu opened over the game, its
  // Restore page, the slot and Yes; or the engine stopped and started again,
  // and the main menu's Restore page and the slot.
  void restoreThroughTheMenus(int slot, RestoredFrom from) {
    if (from == RestoredFrom::THE_GAMES_MENU) {
      onscreen::pushKey(SDLK_ESCAPE);
      ASSERT_TRUE(onscreen::runUntil([] { return g_modeStack->topMode() == MODE_MENU; }, 20)) << "the game's menu";
      ASSERT_TRUE(clickMenu("main_menu_restore"));
      ASSERT_TRUE(clickSaved(slot));
      ASSERT_TRUE(clickMenu("main_menu_yes"));
    } else {
      stop();
      ASSERT_NO_FATAL_FAILURE(start());
      ASSERT_TRUE(clickMenu("main_menu_restore"));
      ASSERT_TRUE(clickSaved(slot));
    }
    ASSERT_TRUE(onscreen::runUntil([this] { return settled(); }, 60)) << "the restored game plays";
  }
};

TEST_F(PuzzleSave, ASaveInsideAPuzzleComesBackWithThePuzzleOpenAsSaved) {
  constexpr int SLOT = 3;
  for (const PuzzleSaveCase& c : PUZZLE_SAVE_CASES) {
    SCOPED_TRACE(c.name);
    if (c.puzzle == PuzzleKind::CIPHER) {
      ASSERT_NO_FATAL_FAILURE(enterTheArchive());
      ASSERT_NO_FATAL_FAILURE(openTheCipher());
      // Two right guesses ("t" and "s"), then "a" selected.
      clickLetter('t');
      clickKey('t');
      clickLetter('s');
      clickKey('s');
      clickLetter('a');
      const auto saved = guesses(*g_minigame_encryption);
      ASSERT_EQ(saved.size(), 2u);
      ASSERT_TRUE(g_gameServices->saveToSlot(SLOT));
      clickKey('a');  // a move after the save
      ASSERT_EQ(guesses(*g_minigame_encryption).size(), 3u);

      ASSERT_NO_FATAL_FAILURE(restoreThroughTheMenus(SLOT, c.from));
      EXPECT_EQ(g_location->name(), TELEGRAM);
      ASSERT_TRUE(g_minigame_encryption->isActive()) << "the cipher comes back open";
      EXPECT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
      EXPECT_EQ(guesses(*g_minigame_encryption), saved);
      EXPECT_EQ(g_minigame_encryption->selected(), cipherOf('a'));
      EXPECT_EQ(g_globalVars->getGVar("archive_entry"), 4) << "the archive puts Tamsel back at the telegraph";
      onscreen::frames(3);
      const std::vector<size_t> guessed = kz8test::cipherLettersGuessed();
      ASSERT_FALSE(guessed.empty());
      EXPECT_EQ(kz8test::cipherLettersShownGuessed(kz8test::drawGame()), guessed) << "the guesses drawn over their letters";
    } else {
      ASSERT_NO_FATAL_FAILURE(enter(CLOSEUP, {{"telegram_read", 1}}));
      g_game->m_pushedLocations = {HALL, ARCHIVE};
      ASSERT_NO_FATAL_FAILURE(openThePuzzle("action-tamsel-clay_tablet", cuneformOpen));
      // The gull (with its second tile) on its word, then the sky selected.
      clickTile(1);
      clickSlot(11);
      clickTile(11);
      const auto saved = placements(*g_minigame_cuneform);
      ASSERT_EQ(saved, (std::vector<std::pair<int, int>>{{1, 11}, {15, 11}}));
      ASSERT_TRUE(g_gameServices->saveToSlot(SLOT));
      clickSlot(14);  // a move after the save
      ASSERT_TRUE(g_minigame_cuneform->tiles()[11].placed);

      ASSERT_NO_FATAL_FAILURE(restoreThroughTheMenus(SLOT, c.from));
      EXPECT_EQ(g_location->name(), CLOSEUP);
      ASSERT_TRUE(g_minigame_cuneform->isActive()) << "the cuneform comes back open";
      EXPECT_EQ(g_ui->m_mode, UI_MODE_CUNEFORM);
      EXPECT_EQ(placements(*g_minigame_cuneform), saved);
      EXPECT_TRUE(g_minigame_cuneform->tileSelected());
      EXPECT_EQ(g_minigame_cuneform->selectedTile(), 11);
      // Its paper lies on the table again, under the captions and the sentence.
      for (const char* paper : {"transcription_sheet", "word_strip"}) {
        const GameObject* object = g_location->findObject(paper);
        ASSERT_NE(object, nullptr) << paper;
        EXPECT_TRUE(object->m_rendered) << paper;
      }
      EXPECT_EQ(g_game->m_pushedLocations, (std::vector<std::string>{HALL, ARCHIVE}));
    }
    // The restored puzzle takes the next move.
    if (c.puzzle == PuzzleKind::CIPHER) {
      clickLetter('h');
      EXPECT_EQ(g_minigame_encryption->selected(), cipherOf('h'));
    } else {
      clickTile(12);
      EXPECT_EQ(g_minigame_cuneform->selectedTile(), 12);
    }
    // The next case starts from the main menu.
    if (g_modeStack->topMode() != MODE_MENU) {
      stop();
      ASSERT_NO_FATAL_FAILURE(start());
    }
  }
}

class CipherSave : public PuzzleSave {};

// A game restored over another keeps nothing of the other's puzzles: the
// guesses, placements and selections the first restore left waiting, and the
// selection of a puzzle played before, are gone when the second game opens it.
TEST_F(CipherSave, ARestoredGameWithoutThePuzzleOpensItAfresh) {
  ASSERT_NO_FATAL_FAILURE(enterTheArchive());
  ASSERT_TRUE(g_gameServices->saveToSlot(2)) << "before the puzzle";
  ASSERT_NO_FATAL_FAILURE(openTheCipher());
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

  ASSERT_NO_FATAL_FAILURE(openTheCipher());
  EXPECT_TRUE(guesses(*g_minigame_encryption).empty());
  EXPECT_EQ(g_minigame_encryption->selected(), 0);
}

}  // namespace
}  // namespace kz8test
