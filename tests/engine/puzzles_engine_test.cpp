// The puzzles in the engine's life cycle: both objects made at start-up with
// their script functions and released at shutdown; their rows of the saved
// body write only while a puzzle is open and hand restored state to the
// objects.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/xml.h"
#include "engine/demo_frame.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "engine/save_body.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/main_menu.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

class PuzzlesEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startEngine(KZ8_DEMO_DATA);
  }
};

TEST_F(PuzzlesEngine, StartUpMakesBothPuzzlesAndShutdownReleasesThem) {
  ASSERT_NE(g_minigame_encryption, nullptr);
  ASSERT_NE(g_minigame_cuneform, nullptr);
  kz8_shutdown();
  m_started = false;
  EXPECT_EQ(g_minigame_encryption, nullptr);
  EXPECT_EQ(g_minigame_cuneform, nullptr);
}

// The cipher's rows of the body: written while it is open, nothing once it is
// closed; a restore forgets what the old game left and hands the puzzle the
// body's own state.
TEST_F(PuzzlesEngine, TheBodyHoldsAPuzzleOnlyWhileItIsOpenAndRestoresIntoThePuzzle) {
  startGameIn(NEW_GAME_LOCATION);
  for (int i = 0; i < 200 && g_location->name() != NEW_GAME_LOCATION; ++i) frame();
  ASSERT_EQ(g_location->name(), NEW_GAME_LOCATION) << "a body names its location";
  g_minigame_encryption->setupText("ab ba", "test");
  g_minigame_encryption->restoreSelected('b');
  ASSERT_TRUE(kz8_save_game(1));
  EXPECT_NE(g_saveFileManager->slot(1).readFile().find("<encryption-selected selected=\"98\" />"), std::string::npos);

  g_minigame_encryption->deactivate();
  const std::string closed = writeSaveGameXml(*g_game);
  EXPECT_EQ(closed.find("<encryption"), std::string::npos);
  EXPECT_EQ(closed.find("<cuneform"), std::string::npos);

  g_minigame_encryption->restoreSelected('a');
  g_minigame_encryption->restoreGuess('a', 'b');
  g_minigame_cuneform->restoreSelected(4);
  ASSERT_TRUE(restoreGame(1));
  EXPECT_EQ(g_minigame_encryption->selected(), 'b');
  EXPECT_TRUE(g_minigame_encryption->pendingGuesses().empty()) << "the old game's guess";
  EXPECT_FALSE(g_minigame_cuneform->tileSelected()) << "the old game's selection";
}

// ---------------------------------------------------------------------------
// The demo's reading table, on a real window (Xvfb, Mesa)
// ---------------------------------------------------------------------------

// On the engine's default display (full screen): the platform's mouse below
// scales screen points to the window's.
class DemoPuzzles : public DemoWindowTest {
 protected:
  DemoPuzzles() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    startIn(CLOSEUP);
  }
  // A new game started in location (a debug start), until its opening ends.
  void startIn(const char* location) {
    ASSERT_NO_FATAL_FAILURE(start());
    newGameIn(location, 0);
    ASSERT_TRUE(runUntil([this] { return inGame(); })) << location;
    ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0; })) << "its opening ends";
  }
  // Frames on the real clock until done holds, clicking through the speech
  // lines as a player may: the tests follow the scenes' effects, not their
  // lines.
  static bool runUntil(const std::function<bool()>& done) { return onscreen::runSkippingLines(done, 60); }
  // The player's click at a point of the logical screen, through the window.
  static void clickAt(float x, float y) {
    const float sx = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
    const float sy = static_cast<float>(g_system->displayHeight()) / static_cast<float>(g_system->logicalHeight());
    onscreen::clickAt(static_cast<int>(std::lround(x * sx)), static_cast<int>(std::lround(y * sy)));
  }
  // The HUD's inventory button during a puzzle opens the carried items; a
  // click away from the panel closes them again. The interface then rests in
  // the puzzle's mode: it once fell back to play, where the puzzle on screen
  // took no clicks and a click on its object started it afresh.
  void useTheInventoryButton(int32_t puzzleMode) {
    ASSERT_EQ(g_ui->m_mode, puzzleMode);
    clickAt(g_ui->m_inventoryButton->centreX(), g_ui->m_inventoryButton->centreY());
    ASSERT_TRUE(onscreen::framesUntil([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 600))
        << "the inventory opens from its button; mode " << g_ui->m_mode;
    clickAt(0.5f * static_cast<float>(g_system->logicalWidth()), 20.0f);
    ASSERT_TRUE(onscreen::framesUntil([] { return g_inventory->isClosed() && g_ui->m_mode != UI_MODE_WAIT_RELEASE; }, 600));
    EXPECT_EQ(g_ui->m_mode, puzzleMode);
  }
};

TEST_F(DemoPuzzles, TheInventoryOpenedFromItsButtonClosesBackOntoTheCuneform) {
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-clay_tablet"), false));
  ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }));
  MinigameCuneform& puzzle = *g_minigame_cuneform;
  ASSERT_TRUE(puzzle.isActive());
  onscreen::frames(2);  // drawn: the HUD's button has its place
  const CuneformTile& gull = puzzle.tiles()[1];
  clickAt(gull.x + gull.r, gull.y + gull.r);
  ASSERT_TRUE(puzzle.tileSelected());
  ASSERT_EQ(puzzle.selectedTile(), 1);
  useTheInventoryButton(UI_MODE_CUNEFORM);
  ASSERT_FALSE(HasFatalFailure());
  // The puzzle takes the next click, with its selection kept until then.
  EXPECT_EQ(puzzle.selectedTile(), 1);
  const CuneformTile& sky = puzzle.tiles()[11];
  clickAt(sky.x + sky.r, sky.y + sky.r);
  EXPECT_EQ(puzzle.selectedTile(), 11);
  EXPECT_TRUE(puzzle.isActive());
}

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
  kz8test::placeEveryAnswerTile(puzzle);
  EXPECT_EQ(g_globalVars->getGVar("cuneform_solved"), 1);
  ASSERT_TRUE(runUntil([] { return g_globalVars->getGVar("tablet_read") == 1 && !g_minigame_cuneform->isActive(); }))
      << "the tablet is read";
}

// The puzzle's own autosave, resumed (Continue's restore), comes back with the
// puzzle open and the saved placements and selection, with no click on the
// tablet.
TEST_F(DemoPuzzles, ItsAutosaveComesBackWithThePuzzleOpen) {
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
  ASSERT_TRUE(kz8_autosave());
  // Changed after the save (without a click, which would save again): the
  // restored selection must come from the save.
  puzzle.restoreSelected(5);

  ASSERT_TRUE(restoreAutoSave());
  ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && g_ui; }));
  ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }));
  ASSERT_TRUE(puzzle.isActive());
  EXPECT_EQ(g_ui->m_mode, UI_MODE_CUNEFORM);
  EXPECT_EQ(g_globalVars->getGVar("tablet_open"), 1);
  for (int i : {1, 15}) {
    EXPECT_TRUE(puzzle.tiles()[i].placed) << i;
    EXPECT_EQ(puzzle.tiles()[i].slot, 11) << i;
  }
  EXPECT_FALSE(puzzle.tiles()[0].placed);
  EXPECT_TRUE(puzzle.tileSelected());
  EXPECT_EQ(puzzle.selectedTile(), 11);
}

// The platform's own mouse, through SDL's event queue, at a screen point.
void mouse(Uint32 type, float x, float y) {
  const float scale = static_cast<float>(g_system->displayWidth()) / static_cast<float>(g_system->logicalWidth());
  SDL_Event event = {};
  event.type = type;
  const int wx = static_cast<int>(std::lround(x * scale)), wy = static_cast<int>(std::lround(y * scale));
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = wx;
    event.motion.y = wy;
  } else {
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = wx;
    event.button.y = wy;
  }
  SDL_PushEvent(&event);
}

class DemoBrassPin : public DemoPuzzles {
 protected:
  // Clicks land a little beside a hotspot's point, as a player's do.
  void click(float x, float y) {
    x += 2.0f;
    y += 1.0f;
    mouse(SDL_MOUSEMOTION, x, y);
    onscreen::frames(3);
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    onscreen::frame();
    mouse(SDL_MOUSEBUTTONUP, x, y);
    onscreen::frame();
  }
  GameObject& pin() { return *g_location->findObject("brass_pin"); }
  // The pin lifted from where it lies and dropped at a world point; until the
  // scene that answers the drop ends.
  void drag(float worldX, float worldY) {
    const WorldPoint* hotspot = pin().giveHotspot();
    ASSERT_NE(hotspot, nullptr);
    click(kz8_world_to_screen_x(hotspot->x), kz8_world_to_screen_y(hotspot->y));
    ASSERT_EQ(g_ui->m_mode, UI_MODE_LIFT_DRAG);
    click(kz8_world_to_screen_x(worldX), kz8_world_to_screen_y(worldY));
    ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }));
  }
  bool inTray() { return pin().m_positionOffset.x == 1680.0f && pin().m_positionOffset.y == 900.0f; }
};

// Cell (column, row) of the map's 80-unit cells from world (560, 160): its centre.
float cellX(int column) { return 560.0f + 80.0f * static_cast<float>(column) + 40.0f; }
float cellY(int row) { return 160.0f + 80.0f * static_cast<float>(row) + 40.0f; }

TEST_F(DemoBrassPin, ThePinGoesBackFromTheCompassFromAWrongPlaceAndBeforeTheTabletIsReadAndMarksTheLighthouse) {
  g_game->m_pushedLocations = {"scene_01_gallery_interior", "scene_02_archive"};
  ASSERT_TRUE(inTray());
  drag(cellX(9), cellY(2));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(inTray()) << "not yet: the tablet is unread";
  EXPECT_EQ(g_globalVars->getGVar("map_marked"), 0);

  g_globalVars->setGVar("tablet_read", 1);
  drag(cellX(3), cellY(6));  // the fish market: its line, and back to the tray
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g_globalVars->getGVar("last_dropped_x"), 3);
  EXPECT_EQ(g_globalVars->getGVar("last_dropped_y"), 6);
  EXPECT_TRUE(inTray()) << "a wrong place is not kept";
  EXPECT_EQ(g_globalVars->getGVar("map_marked"), 0);
  drag(600.0f, 200.0f);  // the compass rose, whose cell is taken
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(inTray()) << "off the compass rose";

  drag(cellX(9), cellY(2));  // the lighthouse: back to the hall, the archive skipped
  EXPECT_EQ(g_globalVars->getGVar("map_marked"), 1);
  EXPECT_EQ(g_globalVars->getGVar("gallery_entry"), 1);
  ASSERT_TRUE(runUntil([] { return g_location && g_location->name() == std::string("scene_01_gallery_interior"); }));
}

// ---------------------------------------------------------------------------
// The demo's telegraph in the lit archive
// ---------------------------------------------------------------------------

class DemoArchiveCipher : public DemoPuzzles {
 protected:
  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    startIn("scene_02_archive");
    if (HasFatalFailure()) return;
    g_globalVars->setGVar("archive_lit", 1);  // the tape is read by lamplight
  }
  // Tamsel uses the telegraph (in the archive, or the telegram in its
  // close-up); the cipher opens over the telegram's close-up.
  void openCipher() {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-telegraph"), false));
    ASSERT_TRUE(runUntil([] {
      return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && g_minigame_encryption->isActive();
    }));
    EXPECT_EQ(g_location->name(), std::string("scene_02_telegram_closeup"));
    ASSERT_EQ(g_ui->m_mode, 24);
    onscreen::frames(2);  // drawn: the layout gives the hit points
  }
  // The player's clicks: the entry's cipher letter in the message, then the
  // key of its plain letter.
  void guess(const CipherLetter& letter) {
    MinigameEncryption& puzzle = *g_minigame_encryption;
    for (const CipherChar& ch : puzzle.message())
      if (ch.code == letter.plain) {
        puzzle.click(ch.hitX, ch.hitY);
        break;
      }
    ASSERT_EQ(puzzle.selected(), letter.cipher);
    for (const CipherKey& key : puzzle.keys())
      if (key.letter == letter.plain) {
        puzzle.click(key.x, key.y);
        return;
      }
    FAIL() << "no key for " << letter.plain;
  }
};

TEST_F(DemoArchiveCipher, TheInventoryOpenedFromItsButtonClosesBackOntoTheCipher) {
  openCipher();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<CipherLetter> letters = g_minigame_encryption->letters();
  ASSERT_GE(letters.size(), 2u);
  guess(letters[0]);
  ASSERT_FALSE(HasFatalFailure());
  useTheInventoryButton(UI_MODE_CIPHER);
  ASSERT_FALSE(HasFatalFailure());
  // The puzzle takes the next click, and the guess on screen stays.
  MinigameEncryption& puzzle = *g_minigame_encryption;
  for (const CipherChar& ch : puzzle.message())
    if (ch.code == letters[1].plain) {
      clickAt(ch.hitX, ch.hitY);
      break;
    }
  EXPECT_EQ(puzzle.selected(), letters[1].cipher);
  EXPECT_TRUE(puzzle.isActive());
  EXPECT_TRUE(puzzle.letters()[0].guessed);
  EXPECT_EQ(puzzle.letters()[0].guess, letters[0].plain);
}

TEST_F(DemoArchiveCipher, TheTelegraphOpensTheTelegramWhichDecodesAndClosesThePuzzle) {
  openCipher();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<CipherLetter> letters = g_minigame_encryption->letters();
  ASSERT_GT(letters.size(), 10u);
  EXPECT_FALSE(g_minigame_encryption->usedFallback());
  for (const CipherLetter& letter : letters) {
    EXPECT_NE(letter.cipher, letter.plain);
    guess(letter);
  }
  EXPECT_EQ(g_globalVars->getGVar("telegram_solved"), 1);
  ASSERT_TRUE(runUntil([] {
    return g_globalVars->getGVar("telegram_read") == 1 && g_sceneManager->runnerCount() == 0;
  })) << "back at the telegraph, whose logic notices the telegram";
  EXPECT_EQ(g_location->name(), std::string("scene_02_archive"));
  EXPECT_FALSE(g_minigame_encryption->isActive());
  ASSERT_TRUE(runUntil([] { return g_ui->m_inputOn; }));
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY) << "no clicks go to the closed puzzle";
}

// The cipher's own autosave, resumed (Continue's restore), comes back in the
// telegram's close-up with the cipher open and the saved guesses and
// selection, with no click on the telegram.
TEST_F(DemoArchiveCipher, ItsAutosaveComesBackWithTheCipherOpen) {
  openCipher();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<CipherLetter> letters = g_minigame_encryption->letters();
  ASSERT_GE(letters.size(), 3u);
  guess(letters[0]);
  guess(letters[2]);
  ASSERT_TRUE(kz8_autosave());
  g_minigame_encryption->restoreSelected(letters[1].cipher);  // after the save

  ASSERT_TRUE(restoreAutoSave());
  ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && g_ui; }));
  ASSERT_TRUE(runUntil([] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn; }));
  EXPECT_EQ(g_location->name(), std::string("scene_02_telegram_closeup"));
  ASSERT_TRUE(g_minigame_encryption->isActive());
  EXPECT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
  const std::vector<CipherLetter>& restored = g_minigame_encryption->letters();
  ASSERT_EQ(restored.size(), letters.size());
  for (size_t i = 0; i < restored.size(); ++i) {
    EXPECT_EQ(restored[i].cipher, letters[i].cipher) << "the same cipher";
    const bool guessed = i == 0 || i == 2;
    EXPECT_EQ(restored[i].guessed, guessed) << i;
    if (guessed) {
      EXPECT_EQ(restored[i].guess, letters[i].plain) << i;
    }
  }
  EXPECT_EQ(g_minigame_encryption->selected(), letters[2].cipher);
  EXPECT_EQ(g_globalVars->getGVar("telegram_solved"), 0);
}

}  // namespace
}  // namespace kz8test
