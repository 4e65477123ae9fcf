#include "engine/playthrough_story.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {

const char* const STORY_HALL = "scene_01_gallery_interior";
const char* const STORY_ARCHIVE = "scene_02_archive";
const char* const STORY_CLOSEUP = "scene_00_map_velmo_closeup";
const char* const STORY_TELEGRAM = "scene_02_telegram_closeup";
const char* const STORY_ROOF = "scene_03_observatory_roof";

int storyGlobal(const char* name) { return g_globalVars->getGVar(name); }

bool storyIn(const char* location) {
  return g_game && g_location && g_location->name() == location && !g_game->m_changePending;
}

const char* storyPointName(StoryPoint point) {
  static const char* const names[STORY_POINT_COUNT] = {
      "hall opened", "tin opened",     "archive lit", "cipher started",   "telegram read", "close-up opened",
      "cuneform started", "tablet read", "roof reached", "collar moved", "lighthouse dark", "finale"};
  return point >= 0 && point < STORY_POINT_COUNT ? names[point] : "?";
}

void DemoStory::closeInventory() {
  // The inventory comes back after an examine or combination scene: a press
  // beside its entries closes it.
  ASSERT_TRUE(run([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 10))
      << "the inventory is back; " << state();
  click(640, 200);
  ASSERT_TRUE(untilPlayable()) << state();
}

void DemoStory::talkToZarin() {
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(clickObject("zarin"));
  ASSERT_TRUE(run([this] { return menuOpen(); }, 20)) << "Zarin's topics; " << state();
}

void DemoStory::openCipher() {
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(clickObject("telegraph")) << state();
  ASSERT_TRUE(run([] {
    return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && g_minigame_encryption->isActive();
  })) << state();
  ASSERT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
  frames(2);  // drawn: the layout gives the hit points
}

void DemoStory::openCuneform() {
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(clickObject("clay_tablet")) << state();
  ASSERT_TRUE(run([] {
    return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && g_minigame_cuneform->isActive();
  })) << state();
  frames(2);
}

void DemoStory::guessLetter(const CipherLetter& letter) {
  SCOPED_TRACE(std::string(1, static_cast<char>(letter.plain)));
  const auto guessed = [&letter] {
    for (const CipherLetter& now : g_minigame_encryption->letters())
      if (now.plain == letter.plain) return now.guessed;
    return false;
  };
  if (guessed()) return;  // guessed before the save the run restored
  MinigameEncryption& cipher = *g_minigame_encryption;
  const CipherChar* shown = nullptr;
  for (const CipherChar& ch : cipher.message())
    if (ch.code == letter.plain) {
      shown = &ch;
      break;
    }
  ASSERT_NE(shown, nullptr);
  click(static_cast<int>(std::lround(shown->hitX)), static_cast<int>(std::lround(shown->hitY)));
  ASSERT_TRUE(run([&] { return cipher.selected() == letter.cipher; }, 5)) << "the letter selected; " << state();
  const CipherKey* key = nullptr;
  for (const CipherKey& k : cipher.keys())
    if (k.letter == letter.plain) key = &k;
  ASSERT_NE(key, nullptr) << "no key";
  click(static_cast<int>(std::lround(key->x)), static_cast<int>(std::lround(key->y)));
  EXPECT_TRUE(run(guessed, 5)) << "the guess taken; " << state();
}

void DemoStory::placeTile(int index) {
  MinigameCuneform& puzzle = *g_minigame_cuneform;
  const CuneformTile& tile = puzzle.tiles()[index];
  SCOPED_TRACE(tile.name);
  const auto placed = [&puzzle, index] {
    return puzzle.tiles()[index].placed || storyGlobal("cuneform_solved") == 1;
  };
  if (placed()) return;
  // The tile, then its word's slot.
  click(static_cast<int>(std::lround(tile.x + tile.r)), static_cast<int>(std::lround(tile.y + tile.r)));
  ASSERT_TRUE(run([&puzzle, index] { return puzzle.tileSelected() && puzzle.selectedTile() == index; }, 5))
      << "the tile selected; " << state();
  const CuneformSlot& slot = puzzle.slots()[CUNEFORM_TILES[index].solution];
  click(static_cast<int>(std::lround(slot.x + 0.5f * slot.width)),
        static_cast<int>(std::lround(slot.y + 0.5f * slot.height)));
  ASSERT_TRUE(run(placed, 5)) << state();
}

void DemoStory::newGame(bool skipIntro) {
  m_skipMovies = skipIntro;
  ASSERT_TRUE(clickButton("main_menu_new_game"));
  ASSERT_TRUE(clickButton("main_menu_straight_to_game"));
  ASSERT_TRUE(run([] { return g_modeStack->topMode() == MODE_MOVIE; }, 20)) << "the intro; " << state();
  // Skipped, the run presses its skip button; watched, it plays to its end.
  ASSERT_TRUE(run([this] { return inGame(); }, skipIntro ? 60 : 120)) << state();
  m_skipMovies = true;
  EXPECT_EQ(g_location->name(), STORY_HALL);
}

// The hall: the desk's three things, Zarin's opener for the tin, the tin for
// Pim, the key under him, and the archive door it opens.
void DemoStory::chapterOne() {
  ASSERT_TRUE(untilPlayable(90)) << "the opening ends; " << state();
  EXPECT_EQ(storyGlobal("gallery_intro_done"), 1);
  atPoint(STORY_HALL_OPENED);
  if (stopped()) return;
  // A look at each of the hall's four exhibits (the fifth is in the archive)
  // for "Curious Mind", and the mouse hole behind the plant.
  for (const char* exhibit : {"plaque_tablet", "painting_harbour", "bust_founder", "clock_wall"}) {
    SCOPED_TRACE(exhibit);
    ASSERT_TRUE(clickObject(exhibit, true)) << state();
    ASSERT_TRUE(untilPlayable()) << state();
  }
  ASSERT_TRUE(clickObject("mousehole")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_EQ(storyGlobal("mousehole_found"), 1);
  for (const char* item : {"sardine_tin", "pencil", "blank_label"}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(clickObject(item)) << state();
    ASSERT_TRUE(untilPlayable()) << state();
    EXPECT_TRUE(g_inventory->playerHolds(item));
  }

  // The tin shown to Zarin, then her opener asked for.
  talkToZarin();
  ASSERT_TRUE(choose("sardine_tin")) << state();
  EXPECT_EQ(storyGlobal("knows_opener"), 1);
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
  atPoint(STORY_TIN_OPENED);
  if (stopped()) return;

  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("open_sardines", "pim")) << state();
  ASSERT_TRUE(untilPlayable(120)) << "the sardine scene; " << state();
  EXPECT_EQ(storyGlobal("key_visible"), 1);

  ASSERT_TRUE(clickObject("archive_key")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("archive_key"));
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("archive_key", "door_archive")) << state();
  ASSERT_TRUE(run([] { return storyIn(STORY_ARCHIVE); }, 60)) << "through the door; " << state();
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{STORY_HALL});
  EXPECT_EQ(g_game->m_percent, 20);
}

// The archive: the drawer's matches light the lamp; the telegraph's telegram
// is decoded letter by letter; the reading table leads to the close-up.
void DemoStory::chapterTwo() {
  archiveLamp();
  if (stopped()) return;
  archiveTelegram();
}

// The archive up to its lamp lit and the fifth exhibit seen.
void DemoStory::archiveLamp() {
  ASSERT_TRUE(untilPlayable(90)) << "the arrival; " << state();
  ASSERT_TRUE(clickObject("desk_drawer")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(clickObject("matches")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("matches"));
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("matches", "oil_lamp")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(storyGlobal("archive_lit"), 1);
  ASSERT_TRUE(clickObject("star_atlas", true)) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  EXPECT_EQ(storyGlobal("seen_atlas"), 1);
  atPoint(STORY_ARCHIVE_LIT);
}

// The archive from its lit lamp: the telegram and the reading table.
void DemoStory::archiveTelegram() {
  openCipher();
  ASSERT_FALSE(HasFatalFailure());
  // Each cipher letter in the message, then the key of its plain letter; the
  // letters a restored puzzle brought back are passed over.
  const std::vector<CipherLetter> letters = g_minigame_encryption->letters();
  ASSERT_GT(letters.size(), 8u);
  for (size_t i = 0; i < letters.size() && storyGlobal("telegram_solved") == 0; ++i) {
    if (i == 5) {
      atPoint(STORY_CIPHER_STARTED);
      if (stopped()) return;
    }
    beforeCipherLetter(i);
    ASSERT_FALSE(HasFatalFailure());
    if (g_minigame_encryption->letters()[i].guessed) continue;
    guessLetter(letters[i]);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(storyGlobal("telegram_solved"), 1);
  ASSERT_TRUE(run([] { return storyGlobal("telegram_read") == 1 && playable(); })) << state();
  EXPECT_FALSE(g_minigame_encryption->isActive());
  EXPECT_TRUE(g_inventory->playerHolds("telegram"));
  EXPECT_EQ(g_game->m_percent, 40);
  atPoint(STORY_TELEGRAM_READ);
  if (stopped()) return;

  ASSERT_TRUE(clickObject("reading_table")) << state();
  ASSERT_TRUE(run([] { return storyIn(STORY_CLOSEUP); }, 30)) << state();
  EXPECT_EQ(g_game->m_pushedLocations, (std::vector<std::string>{STORY_HALL, STORY_ARCHIVE}));
}

// The reading table: the tablet's signs matched to their words, then the
// brass pin dropped on the lighthouse, which leads straight back to the hall.
void DemoStory::chapterThree() {
  ASSERT_TRUE(untilPlayable(60)) << "Tamsel's thought; " << state();
  atPoint(STORY_CLOSEUP_OPENED);
  if (stopped()) return;
  openCuneform();
  ASSERT_FALSE(HasFatalFailure());
  int placed = 0;
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    if (!CUNEFORM_TILES[i].answer) continue;
    if (placed++ == 2) {
      atPoint(STORY_CUNEFORM_STARTED);
      if (stopped()) return;
    }
    placeTile(i);
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(storyGlobal("cuneform_solved"), 1);
  ASSERT_TRUE(run([] { return storyGlobal("tablet_read") == 1 && !g_minigame_cuneform->isActive() && playable(); }))
      << state();
  EXPECT_EQ(g_game->m_percent, 40);
  atPoint(STORY_TABLET_READ);
  if (stopped()) return;

  // The pin lifted from its tray and put down on the lighthouse's cell
  // (column 9, row 2 of the map's 80-unit cells from world (560, 160)).
  int x = 0, y = 0;
  ASSERT_TRUE(hotspotPoint("brass_pin", &x, &y));
  click(x, y);
  ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_LIFT_DRAG; }, 10)) << state();
  const float worldX = 560.0f + 80.0f * 9 + 40.0f, worldY = 160.0f + 80.0f * 2 + 40.0f;
  click(static_cast<int>(std::lround(kz8_world_to_screen_x(worldX) + g_location->m_camera.scrollX())),
        static_cast<int>(std::lround(kz8_world_to_screen_y(worldY) + g_location->m_camera.scrollY())));
  g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
  ASSERT_TRUE(run([] { return storyIn(STORY_HALL); }, 60)) << "back to the hall; " << state();
  EXPECT_EQ(storyGlobal("map_marked"), 1);
  EXPECT_TRUE(g_game->m_pushedLocations.empty()) << "the archive skipped";
  EXPECT_EQ(g_game->m_percent, 60);
}

// Zarin up the ladder; on the roof the oiled collars slid into line, Wendok
// dims the lighthouse, and the telescope finds the Lantern Star.
void DemoStory::chapterFour() {
  talkToZarin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(choose("subj_roof")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(g_game->m_activePlayerName, "zarin");
  ASSERT_TRUE(clickObject("ladder_roof")) << state();
  ASSERT_TRUE(run([] { return storyIn(STORY_ROOF); }, 60)) << "up the ladder; " << state();
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{STORY_HALL});
  ASSERT_TRUE(untilPlayable(90)) << "the arrival; " << state();
  atPoint(STORY_ROOF_REACHED);
  if (stopped()) return;

  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(useOn("oilcan", "telescope")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(storyGlobal("rings_oiled"), 1);
  for (const char* collar : {"ring_outer", "ring_middle", "ring_inner"}) {
    SCOPED_TRACE(collar);
    const int now = storyGlobal((std::string(collar) + "_now").c_str());
    if (now != 2) {
      int x = 0, y = 0;
      ASSERT_TRUE(hotspotPoint(collar, &x, &y));
      click(x, y);
      ASSERT_TRUE(run([] { return g_ui->m_mode == UI_MODE_LIFT_DRAG; }, 10)) << state();
      click(x + static_cast<int>(std::lround(kz8_world_to_screen_x(72.0f * static_cast<float>(2 - now)))), y);
      g_location->m_camera.m_x.setLock(SCROLL_LOCK_NONE, 0.0f);
      ASSERT_TRUE(untilPlayable()) << state();
    }
    if (collar == std::string("ring_outer")) {
      atPoint(STORY_COLLAR_MOVED);
      if (stopped()) return;
    }
  }
  ASSERT_EQ(storyGlobal("rings_aligned"), 1);

  ASSERT_TRUE(phone("phone_wendok")) << state();
  ASSERT_TRUE(untilPlayable(90)) << state();
  ASSERT_EQ(storyGlobal("lighthouse_dark"), 1);
  atPoint(STORY_LIGHTHOUSE_DARK);
  if (stopped()) return;

  ASSERT_TRUE(clickObject("telescope")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_game->m_telescopeMode);
  // The star's moment is heard through, its lines not clicked away: its own
  // music comes in over the wind and plays before the way down.
  m_skipLines = false;
  ASSERT_TRUE(clickObject("lantern_star")) << "the star in the eyepiece; " << state();
  ASSERT_TRUE(run([] { return storyIn(STORY_HALL); }, 120)) << "down to the hall; " << state();
  m_skipLines = true;
  EXPECT_EQ(storyGlobal("star_seen"), 1);
  EXPECT_EQ(g_game->m_percent, 80);
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
}

// Back in the hall: the label written and put on the case; the ending movie,
// the credits (modes 10 and 11) and the main menu.
void DemoStory::chapterFive() {
  ASSERT_TRUE(untilPlayable(90)) << "Zarin's report; " << state();
  ASSERT_EQ(g_game->m_activePlayerName, "tamsel");
  atPoint(STORY_FINALE);
  if (stopped()) return;
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(combine("pencil", "blank_label")) << state();
  ASSERT_TRUE(run([] { return g_sceneManager->runnerCount() == 0; })) << state();
  ASSERT_TRUE(g_inventory->playerHolds("new_label"));
  ASSERT_TRUE(run([] { return g_inventory->isOpen() && g_ui->m_mode == UI_MODE_INVENTORY; }, 10)) << state();
  ASSERT_TRUE(useOn("new_label", "tablet_case")) << state();

  bool endingShown = false;
  ASSERT_TRUE(run([&] {
    if (g_modeStack->topMode() == MODE_MOVIE && g_game && storyGlobal("label_done") == 1) endingShown = true;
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

void DemoStory::wholeStory() { playChapters(0); }

void DemoStory::storyFromTheLitArchive() { playChapters(2); }

// The story from its part first on, each part stopping it at its first
// failure or where a hook ended it.
void DemoStory::playChapters(size_t first) {
  const struct {
    const char* name;
    void (DemoStory::*play)();
  } parts[] = {{"chapter one", &DemoStory::chapterOne},       {"chapter two", &DemoStory::archiveLamp},
               {"the telegram", &DemoStory::archiveTelegram}, {"chapter three", &DemoStory::chapterThree},
               {"chapter four", &DemoStory::chapterFour},     {"chapter five", &DemoStory::chapterFive}};
  for (size_t i = first; i < std::size(parts); ++i) {
    note(parts[i].name);
    const auto play = parts[i].play;
    (this->*play)();
    if (stopped()) return;
  }
  note("story end");
}

}  // namespace kz8test
