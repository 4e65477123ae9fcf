// The demo's whole story on the real window, in one run, as a player plays it:
// New game from the main menu, the intro skipped by two presses on its skip
// button, the hall and the cat, the archive (saved there, the engine
// restarted, the save restored from the main menu) and the telegram (the
// window to full screen and back with Alt+Return during the cipher), the
// reading table's two puzzles, the roof as Zarin, the new label, the ending
// movie, the credits, the main menu again and a clean Quit. Every input is an
// SDL event at a point the game's state gives; every wait is on the game's
// state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/playthrough_fixture.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const HALL = "scene_01_gallery_interior";
const char* const ARCHIVE = "scene_02_archive";
const char* const CLOSEUP = "scene_00_map_velmo_closeup";
const char* const ROOF = "scene_03_observatory_roof";

int global(const char* name) { return g_globalVars->getGVar(name); }
// The location is loaded and no change is under way.
bool in(const char* location) {
  return g_game && g_location && g_location->name() == location && !g_game->m_changePending;
}

class DemoPlaythrough : public PlaythroughTest {
 protected:
  // The inventory comes back after an examine or combination scene: a press
  // beside its entries closes it.
  void closeInventory() {
    ASSERT_TRUE(run([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 10))
        << "the inventory is back; " << state();
    click(640, 200);
    ASSERT_TRUE(untilPlayable()) << state();
  }
  void talkToZarin() {
    ASSERT_TRUE(untilPlayable()) << state();
    ASSERT_TRUE(clickObject("zarin"));
    ASSERT_TRUE(run([this] { return menuOpen(); })) << "Zarin's topics; " << state();
  }

  // The player's clicks: the entry's cipher letter in the message, then the
  // key of its plain letter.
  void guessLetter(const CipherLetter& letter) {
    MinigameEncryption& cipher = *g_minigame_encryption;
    SCOPED_TRACE(std::string(1, static_cast<char>(letter.plain)));
    const CipherChar* shown = nullptr;
    for (const CipherChar& ch : cipher.message())
      if (ch.code == letter.plain) {
        shown = &ch;
        break;
      }
    ASSERT_NE(shown, nullptr);
    click(static_cast<int>(std::lround(shown->hitX)), static_cast<int>(std::lround(shown->hitY)));
    ASSERT_EQ(cipher.selected(), letter.cipher) << state();
    for (const CipherKey& k : cipher.keys())
      if (k.letter == letter.plain) {
        click(static_cast<int>(std::lround(k.x)), static_cast<int>(std::lround(k.y)));
        return;
      }
    FAIL() << "no key";
  }

  void saveAndRestoreAfterARestart();
  void newGame();
  void chapterOne();
  void chapterTwo();
  void chapterThree();
  void chapterFour();
  void chapterFive();
};

void DemoPlaythrough::newGame() {
  start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(clickButton("main_menu_new_game"));
  ASSERT_TRUE(clickButton("main_menu_straight_to_game"));
  ASSERT_TRUE(run([] { return g_modeStack->topMode() == MODE_MOVIE; }, 20)) << "the intro; " << state();
  // The run's own skipping presses its skip button; the prologue follows.
  ASSERT_TRUE(run([this] { return inGame(); }, 60)) << state();
  EXPECT_EQ(g_location->name(), HALL);
}

// The hall: the desk's three things, Zarin's opener for the tin, the tin for
// Pim, the key under him, and the archive door it opens.
void DemoPlaythrough::chapterOne() {
  ASSERT_TRUE(untilPlayable(90)) << "the opening ends; " << state();
  EXPECT_EQ(global("gallery_intro_done"), 1);
  for (const char* item : {"sardine_tin", "pencil", "blank_label"}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(clickObject(item)) << state();
    ASSERT_TRUE(untilPlayable()) << state();
    EXPECT_TRUE(g_inventory->playerHolds(item));
  }

  // The tin shown to Zarin, then her opener asked for.
  talkToZarin();
  ASSERT_TRUE(choose("sardine_tin")) << state();
  EXPECT_EQ(global("knows_opener"), 1);
  ASSERT_TRUE(choose("back_button")) << state();
  talkToZarin();
  ASSERT_TRUE(choose("subj_late")) << state();
  ASSERT_TRUE(choose("subj_opener")) << state();
  ASSERT_TRUE(choose("back_button")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("tin_opener"));

  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(combine("tin_opener", "sardine_tin")) << state();
  ASSERT_TRUE(run([] { return g_sceneManager->runnerCount() == 0; })) << state();
  closeInventory();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(g_inventory->playerHolds("open_sardines"));

  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("open_sardines", "pim")) << state();
  ASSERT_TRUE(untilPlayable(120)) << "the sardine scene; " << state();
  EXPECT_EQ(global("key_visible"), 1);

  ASSERT_TRUE(clickObject("archive_key")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("archive_key"));
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("archive_key", "door_archive")) << state();
  ASSERT_TRUE(run([] { return in(ARCHIVE); }, 60)) << "through the door; " << state();
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
  EXPECT_EQ(g_game->m_percent, 20);
}

// The archive: the drawer's matches light the lamp; the telegraph's telegram
// is decoded letter by letter; the reading table leads to the close-up.
void DemoPlaythrough::chapterTwo() {
  ASSERT_TRUE(untilPlayable(90)) << "the arrival; " << state();
  ASSERT_TRUE(clickObject("desk_drawer")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(clickObject("matches")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("matches"));
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("matches", "oil_lamp")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(global("archive_lit"), 1);
  saveAndRestoreAfterARestart();
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_TRUE(clickObject("telegraph")) << state();
  MinigameEncryption& cipher = *g_minigame_encryption;
  ASSERT_TRUE(run([&] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && cipher.isActive(); }))
      << state();
  ASSERT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
  frames(2);  // drawn: the layout gives the hit points
  // Each cipher letter in the message, then the key of its plain letter. A
  // few letters in, Alt+Return takes the window to full screen (a display
  // size unlike the logical one) and a few more letters back again: the
  // puzzle goes on with what was guessed.
  const std::vector<CipherLetter> letters = cipher.letters();
  ASSERT_GT(letters.size(), 8u);
  for (size_t i = 0; i < letters.size() && global("telegram_solved") == 0; ++i) {
    if (i == 3 || i == 7) {
      const int width = g_system->displayWidth();
      key(SDLK_RETURN, KMOD_LALT);
      ASSERT_TRUE(run([width] { return g_system->displayWidth() != width; }, 10)) << "Alt+Return; " << state();
      frames(3);
      EXPECT_TRUE(cipher.isActive());
      EXPECT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
      for (size_t k = 0; k < i; ++k) EXPECT_TRUE(cipher.letters()[k].guessed) << k;
    }
    guessLetter(letters[i]);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(g_system->displayWidth(), g_system->logicalWidth()) << "windowed again";
  EXPECT_EQ(global("telegram_solved"), 1);
  ASSERT_TRUE(run([] { return global("telegram_read") == 1 && playable(); })) << state();
  EXPECT_FALSE(cipher.isActive());
  EXPECT_TRUE(g_inventory->playerHolds("telegram"));
  EXPECT_EQ(g_game->m_percent, 40);

  ASSERT_TRUE(clickObject("reading_table")) << state();
  ASSERT_TRUE(run([] { return in(CLOSEUP); }, 30)) << state();
  EXPECT_EQ(g_game->m_pushedLocations, (std::vector<std::string>{HALL, ARCHIVE}));
}

// A save in the lit archive from the menu over the game; the engine stopped
// and started again; the save, restored from the main menu's Restore page,
// brings back the archive with Tamsel where she stood, her inventory, the
// globals and the return stack, and the chapter goes on from there.
void DemoPlaythrough::saveAndRestoreAfterARestart() {
  ASSERT_TRUE(untilPlayable()) << state();
  const WorldPoint at = *g_location->findObject("tamsel")->givePosition();
  const std::string music = g_audioManager->currentMusic();
  ASSERT_FALSE(music.empty());
  key(SDLK_ESCAPE);
  ASSERT_TRUE(run([] { return g_modeStack->topMode() == MODE_MENU && onscreen::keyButton("main_menu_save"); }, 10))
      << state();
  ASSERT_TRUE(clickButton("main_menu_save"));
  ASSERT_TRUE(clickLabel(TextTable::get("menu_unused")));
  ASSERT_TRUE(run([] { return g_saveFileManager->isSlotUsed(1); }, 5)) << "slot 1 holds the game";
  const std::string caption = g_saveFileManager->slotCaption(1);
  EXPECT_EQ(caption.rfind("The Archive - 20%", 0), 0u) << caption;

  note("restart");
  stop();
  start();
  ASSERT_FALSE(HasFatalFailure());
  m_locations.push_back("(restart)");
  ASSERT_TRUE(clickButton("main_menu_restore"));
  ASSERT_TRUE(clickLabel(caption));
  ASSERT_TRUE(run([] { return playable(); }, 60)) << state();
  ASSERT_EQ(g_location->name(), ARCHIVE);
  const WorldPoint now = *g_location->findObject("tamsel")->givePosition();
  EXPECT_EQ(now.x, at.x);
  EXPECT_EQ(now.y, at.y);
  for (const char* item : {"pencil", "blank_label", "open_sardines"})
    EXPECT_EQ(g_inventory->playerHolds(item), item != std::string("open_sardines")) << item;
  EXPECT_FALSE(g_inventory->playerHolds("matches"));
  EXPECT_EQ(global("archive_lit"), 1);
  EXPECT_EQ(global("matches_state"), 2);
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
  EXPECT_EQ(g_game->m_percent, 20);
  EXPECT_TRUE(run([&music] { return g_audioManager->isMusicPlaying() && g_audioManager->currentMusic() == music; }, 10))
      << "the archive's music plays again: " << g_audioManager->currentMusic();
}

// The reading table: the tablet's signs matched to their words, then the
// brass pin dropped on the lighthouse, which leads straight back to the hall.
void DemoPlaythrough::chapterThree() {
  ASSERT_TRUE(untilPlayable(60)) << "Tamsel's thought; " << state();
  ASSERT_TRUE(clickObject("clay_tablet")) << state();
  MinigameCuneform& puzzle = *g_minigame_cuneform;
  ASSERT_TRUE(run([&] { return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && puzzle.isActive(); }))
      << state();
  frames(2);
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    if (!CUNEFORM_TILES[i].answer) continue;
    const CuneformTile& tile = puzzle.tiles()[i];
    click(static_cast<int>(std::lround(tile.x + tile.r)), static_cast<int>(std::lround(tile.y + tile.r)));
    const CuneformSlot& slot = puzzle.slots()[CUNEFORM_TILES[i].solution];
    click(static_cast<int>(std::lround(slot.x + 0.5f * slot.width)),
          static_cast<int>(std::lround(slot.y + 0.5f * slot.height)));
    ASSERT_TRUE(puzzle.tiles()[i].placed || global("cuneform_solved") == 1) << tile.name << "; " << state();
  }
  EXPECT_EQ(global("cuneform_solved"), 1);
  ASSERT_TRUE(run([&] { return global("tablet_read") == 1 && !puzzle.isActive() && playable(); })) << state();
  EXPECT_EQ(g_game->m_percent, 40);

  // The pin lifted from its tray and put down on the lighthouse's cell
  // (column 9, row 2 of the map's 80-unit cells from world (560, 160)).
  int x = 0, y = 0;
  ASSERT_TRUE(hotspotPoint("brass_pin", &x, &y));
  click(x, y);
  ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_LIFT_DRAG; }, 3)) << state();
  const float worldX = 560.0f + 80.0f * 9 + 40.0f, worldY = 160.0f + 80.0f * 2 + 40.0f;
  click(static_cast<int>(std::lround(kz8_world_to_screen_x(worldX) + g_location->m_camera.scrollX())),
        static_cast<int>(std::lround(kz8_world_to_screen_y(worldY) + g_location->m_camera.scrollY())));
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  ASSERT_TRUE(run([] { return in(HALL); }, 60)) << "back to the hall; " << state();
  EXPECT_EQ(global("map_marked"), 1);
  EXPECT_TRUE(g_game->m_pushedLocations.empty()) << "the archive skipped";
  EXPECT_EQ(g_game->m_percent, 60);
}

// Zarin up the ladder; on the roof the oiled collars slid into line, Wendok
// dims the lighthouse, and the telescope finds the Lantern Star.
void DemoPlaythrough::chapterFour() {
  talkToZarin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(choose("subj_roof")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(g_game->m_activePlayerName, "zarin");
  ASSERT_TRUE(clickObject("ladder_roof")) << state();
  ASSERT_TRUE(run([] { return in(ROOF); }, 60)) << "up the ladder; " << state();
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
  ASSERT_TRUE(untilPlayable(90)) << "the arrival; " << state();

  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("oilcan", "telescope")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(global("rings_oiled"), 1);
  for (const char* collar : {"ring_outer", "ring_middle", "ring_inner"}) {
    SCOPED_TRACE(collar);
    int x = 0, y = 0;
    ASSERT_TRUE(hotspotPoint(collar, &x, &y));
    click(x, y);
    ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_LIFT_DRAG; }, 3)) << state();
    const int now = global((std::string(collar) + "_now").c_str());
    click(x + static_cast<int>(std::lround(kz8_world_to_screen_x(72.0f * static_cast<float>(2 - now)))), y);
    g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
    ASSERT_TRUE(untilPlayable()) << state();
  }
  ASSERT_EQ(global("rings_aligned"), 1);

  ASSERT_TRUE(phone("phone_wendok")) << state();
  ASSERT_TRUE(untilPlayable(90)) << state();
  ASSERT_EQ(global("lighthouse_dark"), 1);

  ASSERT_TRUE(clickObject("telescope")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_game->m_telescopeMode);
  ASSERT_TRUE(clickObject("lantern_star")) << "the star in the eyepiece; " << state();
  ASSERT_TRUE(run([] { return in(HALL); }, 90)) << "down to the hall; " << state();
  EXPECT_EQ(global("star_seen"), 1);
  EXPECT_EQ(g_game->m_percent, 80);
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
}

// Back in the hall: the label written and put on the case; the ending movie,
// the credits (modes 10 and 11) and the main menu.
void DemoPlaythrough::chapterFive() {
  ASSERT_TRUE(untilPlayable(90)) << "Zarin's report; " << state();
  ASSERT_EQ(g_game->m_activePlayerName, "tamsel");
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(combine("pencil", "blank_label")) << state();
  ASSERT_TRUE(run([] { return g_sceneManager->runnerCount() == 0; })) << state();
  ASSERT_TRUE(g_inventory->playerHolds("new_label"));
  ASSERT_TRUE(run([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 10)) << state();
  ASSERT_TRUE(useOn("new_label", "tablet_case")) << state();

  bool endingShown = false;
  ASSERT_TRUE(run([&] {
    if (g_modeStack->topMode() == MODE_MOVIE && g_game && global("label_done") == 1) endingShown = true;
    return g_game && m_modes.count(MODE_END_GAME) && g_modeStack->topMode() == MODE_MENU &&
           !g_screenEffects->inEffect();
  }, 120)) << "the credits; " << state();
  EXPECT_TRUE(endingShown) << "the ending movie";
  EXPECT_EQ(g_game->m_percent, 100);
  // The credits scroll a moment; a click ends them.
  frames(30);
  click(640, 360);
  ASSERT_TRUE(run([&] { return !g_game && g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }, 30))
      << "the main menu after the credits; " << state();
  EXPECT_TRUE(m_modes.count(MODE_END_GAME));
  EXPECT_TRUE(m_modes.count(MODE_AFTER_CREDITS));
  EXPECT_NE(onscreen::keyButton("main_menu_new_game"), nullptr) << "the main menu's first page";
}

TEST_F(DemoPlaythrough, TheStoryFromNewGameToTheMainMenuAfterTheCredits) {
  newGame();
  ASSERT_FALSE(HasFatalFailure());
  note("chapter one");
  chapterOne();
  ASSERT_FALSE(HasFatalFailure());
  note("chapter two");
  chapterTwo();
  ASSERT_FALSE(HasFatalFailure());
  note("chapter three");
  chapterThree();
  ASSERT_FALSE(HasFatalFailure());
  note("chapter four");
  chapterFour();
  ASSERT_FALSE(HasFatalFailure());
  note("chapter five");
  chapterFive();
  ASSERT_FALSE(HasFatalFailure());
  note("chapter end");

  // Every location entered and left as the story goes (the close-up loads
  // again once its tablet is read).
  EXPECT_EQ(m_locations,
            (std::vector<std::string>{HALL, ARCHIVE, "(restart)", ARCHIVE, CLOSEUP, CLOSEUP, HALL, ROOF, HALL}));
  EXPECT_EQ(m_highestPercent, 100);
  // Each story achievement earned once; the game's share in five fifths.
  std::vector<std::string> completed;
  std::vector<int> whole;
  for (const AchievementStep& step : m_achievementSteps) {
    if (step.id == "ACHIEVEMENT_GAME_COMPLETE") whole.push_back(step.to);
    else if (step.to == 100) completed.push_back(step.id);
  }
  EXPECT_EQ(completed, (std::vector<std::string>{"ACH_CAT_WHISPERER", "ACH_CODEBREAKER", "ACH_TABLET_READER",
                                                 "ACH_STARGAZER"}));
  EXPECT_EQ(whole, (std::vector<int>{20, 40, 60, 80, 100}));

  // A clean Quit from the main menu: the quit is asked for, and the shutdown
  // writes the settings (the window's state after the two Alt+Returns).
  const std::string settings = m_user.file(CONFIG_FILE_NAME);
  ASSERT_EQ(std::remove(settings.c_str()), 0);
  note("quit");
  ASSERT_TRUE(clickButton("main_menu_quit"));
  ASSERT_TRUE(run([] { return g_system->shouldQuit(); }, 5)) << state();
  stop();
  ASSERT_TRUE(fileExists(settings)) << "kz8.ini written";
  EXPECT_NE(("\n" + readFile(settings)).find("\nfullscreen=0\n"), std::string::npos) << readFile(settings);
}

}  // namespace
}  // namespace kz8test
