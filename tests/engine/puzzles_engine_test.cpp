// The puzzles in the engine's life cycle: both objects made at start-up with
// their script functions and saved-game sections, and released at shutdown;
// their sections write only while a puzzle is open and hand restored state to
// the objects.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/xml.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/game_owners.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui.h"
#include "world/game.h"
#include "world/location.h"
#include "saves/restore_game.h"
#include "saves/save_file_manager.h"
#include "saves/save_sections.h"
#include "script/script_functions.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"

namespace kz8test {
namespace {

class PuzzlesEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startEngine(KZ8_DEMO_DATA);
  }
};

int childCount(const TiXmlNode& node) {
  int count = 0;
  for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) ++count;
  return count;
}

TEST_F(PuzzlesEngine, StartUpMakesBothPuzzlesWithTheirSectionsAndShutdownReleasesThem) {
  ASSERT_NE(g_minigame_encryption, nullptr);
  ASSERT_NE(g_minigame_cuneform, nullptr);
  SaveSections& sections = kz8_save_sections();
  EXPECT_NE(sections.writeEncryption, nullptr);
  EXPECT_NE(sections.writeCuneform, nullptr);
  EXPECT_NE(sections.encryptionGuess, nullptr);
  EXPECT_NE(sections.cuneformSelected, nullptr);
  kz8_shutdown();
  m_started = false;
  EXPECT_EQ(g_minigame_encryption, nullptr);
  EXPECT_EQ(g_minigame_cuneform, nullptr);
  EXPECT_EQ(kz8_save_sections().writeEncryption, nullptr);
  EXPECT_EQ(kz8_save_sections().writeCuneform, nullptr);
}

TEST_F(PuzzlesEngine, TheSectionsWriteOnlyWhileAPuzzleIsOpenAndRestoreIntoThePuzzles) {
  SaveSections& sections = kz8_save_sections();
  TiXmlElement body("tl3_save_game");
  g_minigame_encryption->setupText("ab ba", "test");
  g_minigame_encryption->restoreSelected('b');
  sections.writeEncryption(&body);
  EXPECT_EQ(childCount(body), 1);  // "encryption-selected"
  g_minigame_encryption->deactivate();
  body.Clear();
  sections.writeEncryption(&body);
  sections.writeCuneform(&body);
  EXPECT_EQ(childCount(body), 0);

  sections.encryptionGuess('a', 'b');
  EXPECT_EQ(g_minigame_encryption->pendingGuesses().size(), 1u);
  sections.cuneformPlacement(3, 5);
  sections.cuneformPlacement(30, 5);  // out of the table
  EXPECT_EQ(g_minigame_cuneform->pendingPlacements().size(), 1u);
  sections.cuneformSelected(7);
  EXPECT_EQ(g_minigame_cuneform->selectedTile(), 7);
}

// ---------------------------------------------------------------------------
// The demo's reading table, on a real window (Xvfb, Mesa)
// ---------------------------------------------------------------------------

const char* const CLOSEUP = "scene_00_map_velmo_closeup";

class DemoPuzzles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "graphics.kz8a")) GTEST_SKIP() << "no demo data";
    kz8_mode_owners() = ModeOwners();
    resetMainMenuHooks();
    kz8_install_game_owners();
    kz8_set_system_factory(nullptr);
    setDataFolder(KZ8_DEMO_DATA);
    setUserDataFolder(m_user.path());
    DisplayConfig request;
    kz8_init(&request);
    m_started = true;
    ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }));
    newGame(CLOSEUP, 0);
    g_screenEffects->start(FADE_DOWN, 0.5f);
    ASSERT_TRUE(runUntil([] {
      return g_modeStack->topMode() == MODE_GAME && g_location && !g_screenEffects->inEffect();
    })) << "the reading table";
    ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0; })) << "its opening ends";
  }
  void TearDown() override {
    if (m_started) kz8_shutdown();
    resetMainMenuHooks();
    kz8_mode_owners() = ModeOwners();
  }
  template <typename Condition>
  bool runUntil(Condition done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) {
      kz8_cycle();
      SDL_Delay(2);
    }
    return done();
  }
  TempDir m_user;
  bool m_started = false;
};

TEST_F(DemoPuzzles, TheTabletOpensTheCuneformPuzzleWithTheDemosTilesAndReadsWhenSolved) {
  ASSERT_EQ(g_location->name(), CLOSEUP);
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-clay_tablet"), false));
  ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0; })) << "the tablet's scene ends";
  MinigameCuneform& puzzle = *g_minigame_cuneform;
  ASSERT_TRUE(puzzle.isActive());
  EXPECT_EQ(puzzle.tileSize(), 64);
  EXPECT_FLOAT_EQ(puzzle.tiles()[19].x, 768.0f);
  EXPECT_FLOAT_EQ(puzzle.slots()[0].y, 384.0f);
  // Every answer tile to its slot: the sentence is read and the close-up
  // reloads, which ends the puzzle.
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    if (!CUNEFORM_TILES[i].answer) continue;
    const CuneformTile& tile = puzzle.tiles()[i];
    puzzle.click(tile.x + tile.r, tile.y + tile.r);
    const CuneformSlot& slot = puzzle.slots()[CUNEFORM_TILES[i].solution];
    puzzle.click(slot.x + 0.5f * slot.width, slot.y + 0.5f * slot.height);
  }
  EXPECT_EQ(g_globalVars->getGVar("cuneform_solved"), 1);
  ASSERT_TRUE(runUntil([] { return g_globalVars->getGVar("tablet_read") == 1 && !g_minigame_cuneform->isActive(); }))
      << "the tablet is read";
}

// A save taken during the puzzle restores into a game in play with no puzzle
// drawn; the tablet's next click shows the saved placements and selection.
TEST_F(DemoPuzzles, ASaveDuringThePuzzleComesBackWhenThePuzzleOpensAgain) {
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-clay_tablet"), false));
  ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0; }));
  MinigameCuneform& puzzle = *g_minigame_cuneform;
  ASSERT_TRUE(puzzle.isActive());
  const CuneformTile& gull = puzzle.tiles()[1];
  puzzle.click(gull.x + gull.r, gull.y + gull.r);
  const CuneformSlot& slot = puzzle.slots()[11];
  puzzle.click(slot.x + 0.5f * slot.width, slot.y + 0.5f * slot.height);
  const CuneformTile& sky = puzzle.tiles()[11];
  puzzle.click(sky.x + sky.r, sky.y + sky.r);
  ASSERT_TRUE(g_saveFileManager->autosave());
  // Changed after the save (without a click, which would save again): the
  // restored selection must come from the save.
  puzzle.restoreSelected(5);

  ASSERT_TRUE(restoreAutoSave());
  ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && g_ui; }));
  runUntil([] { return g_sceneManager->runnerCount() == 0; });
  EXPECT_FALSE(puzzle.isActive());
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY);

  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-clay_tablet"), false));
  ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0; }));
  ASSERT_TRUE(puzzle.isActive());
  for (int i : {1, 15}) {
    EXPECT_TRUE(puzzle.tiles()[i].placed) << i;
    EXPECT_EQ(puzzle.tiles()[i].slot, 11) << i;
  }
  EXPECT_FALSE(puzzle.tiles()[0].placed);
  EXPECT_TRUE(puzzle.tileSelected());
  EXPECT_EQ(puzzle.selectedTile(), 11);
}

}  // namespace
}  // namespace kz8test
