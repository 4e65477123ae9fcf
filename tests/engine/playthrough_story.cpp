#include "engine/playthrough_story.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/chapter_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/credits_menu.h"
#include "menus/menu_element.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {

namespace {

// Walks across the hall to one end, at most.
constexpr int MAX_WALKS_ACROSS = 8;
// By the hall's end: within this share of the screen's width from its side.
constexpr float END_SHARE = 0.2f;
// Frames of the ending watched before the skip, and the frames between a
// hand's press and its release, and between its release and the next press.
constexpr int MOVIE_WATCHED_FRAMES = 15;
constexpr int CLICK_HELD_FRAMES = 3;
constexpr int SKIP_CLICKS = 4;  // two skip the ending movie, two more come as it gives way
// The credits' first heading is looked for once its top has scrolled up to
// this logical row (it starts below the screen, a pixel a frame).
constexpr float HEADING_ROW = 200.0f;
// The heading's white (the names are grey), each channel at least.
constexpr uint8_t WHITE = 235;
// White pixels of the heading's row in the drawn frame, at least.
constexpr int MIN_HEADING_PIXELS = 150;

// The gold mark over a collar's track is looked for in this many logical rows
// above the collar's top and a few below it (the collar, drawn over it in the
// marked column, hides the rest of it).
constexpr int MARK_ROWS_ABOVE = 8;
constexpr int MARK_ROWS_BELOW = 3;
// Of the plate's pixels there, those at least this share of the yellowest's
// yellow make the mark.
constexpr double MARK_SHARE = 0.8;

// A lifted object's picture seen where the pointer carried it: all but this
// share of it inside the box its picture had before the lift, moved with the
// pointer (with a little slack each way); and at least this share of as many
// pixels as it showed there (the pointer's picture and its label cover some).
constexpr double LIFTED_INSIDE = 0.95;
constexpr double LIFTED_SHOWN = 0.25;
constexpr int LIFTED_SLACK = 2;  // display pixels

// The box of a mask's pixels (display pixels) and how many there are.
struct MaskBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  int count = 0;
};

MaskBox boxOf(const PixelMask& mask) {
  const int width = g_system->displayWidth();
  MaskBox box;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i]) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    box.x0 = box.count ? std::min(box.x0, x) : x;
    box.y0 = box.count ? std::min(box.y0, y) : y;
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
    ++box.count;
  }
  return box;
}

// A box moved by (dx, dy) and grown by (gx, gy) each way.
struct MaskRegion {
  MaskBox box;
  int dx = 0, dy = 0, gx = 0, gy = 0;
  bool holds(int x, int y) const {
    x -= dx;
    y -= dy;
    return x >= box.x0 - gx && x <= box.x1 + gx && y >= box.y0 - gy && y <= box.y1 + gy;
  }
};

// The mask's pixels in none of the regions.
int pixelsOutside(const PixelMask& mask, const std::vector<MaskRegion>& regions) {
  const int width = g_system->displayWidth();
  int outside = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i]) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    outside += std::none_of(regions.begin(), regions.end(), [x, y](const MaskRegion& r) { return r.holds(x, y); });
  }
  return outside;
}

// The display pixels the object shows in the game drawn as it stands, less
// those that change between two drawings.
PixelMask shownNow(Mega& object) {
  const Frame frame = kz8test::drawGame();
  PixelMask mask = pixelsShowing(object, frame);
  leaveOutUnsteady(mask, frame);
  return mask;
}

// The logical x of the gold mark over a collar's track, the column where the
// notches line up: the yellowest of the dial plate's own pixels (the frame
// drawn with and without it) in the rows just above the collar.
bool markedColumnX(const SeenPatch& collar, int* markX) {
  GameObject* plate = g_location->findObject("dial_panel");
  if (!plate) return false;
  const Frame frame = kz8test::drawGame();
  PixelMask mask = pixelsShowing(static_cast<Mega&>(*plate), frame);
  leaveOutUnsteady(mask, frame);
  const int width = g_system->displayWidth(), height = g_system->displayHeight();
  const float sx = static_cast<float>(width) / g_system->logicalWidth();
  const float sy = static_cast<float>(height) / g_system->logicalHeight();
  const int from = std::max(0, static_cast<int>((collar.top - MARK_ROWS_ABOVE) * sy));
  const int to = std::min(height, static_cast<int>((collar.top + MARK_ROWS_BELOW) * sy));
  const auto yellow = [&](int x, int y) {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
    return p[0] + p[1] - 2 * p[2];
  };
  int most = 0;
  for (int y = from; y < to; ++y)
    for (int x = 0; x < width; ++x)
      if (mask[static_cast<size_t>(y) * width + x]) most = std::max(most, yellow(x, y));
  if (most <= 0) return false;
  double sumX = 0.0;
  int count = 0;
  for (int y = from; y < to; ++y)
    for (int x = 0; x < width; ++x)
      if (mask[static_cast<size_t>(y) * width + x] && yellow(x, y) >= MARK_SHARE * most) {
        sumX += x;
        ++count;
      }
  *markX = static_cast<int>(std::lround(sumX / count / sx));
  return true;
}

}  // namespace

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
  ASSERT_TRUE(clickObject("zarin")) << state();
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
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(choose("sardine_tin")) << state();
  EXPECT_EQ(storyGlobal("knows_opener"), 1);
  ASSERT_TRUE(choose("back_button")) << state();
  talkToZarin();
  ASSERT_FALSE(HasFatalFailure());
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

  ASSERT_TRUE(useOn("open_sardines", "pim")) << state();
  ASSERT_TRUE(untilPlayable(120)) << "the sardine scene; " << state();
  EXPECT_EQ(storyGlobal("key_visible"), 1);

  ASSERT_TRUE(clickObject("archive_key")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_TRUE(g_inventory->playerHolds("archive_key"));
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
  SeenPatch pin;
  ASSERT_TRUE(bringIntoView("brass_pin", &pin)) << state();
  ASSERT_TRUE(liftObject("brass_pin", pin)) << state();
  const float worldX = 560.0f + 80.0f * 9 + 40.0f, worldY = 160.0f + 80.0f * 2 + 40.0f;
  click(static_cast<int>(std::lround(kz8_world_to_screen_x(worldX) + g_location->m_camera.scrollX())),
        static_cast<int>(std::lround(kz8_world_to_screen_y(worldY) + g_location->m_camera.scrollY())));
  ASSERT_TRUE(run([] { return storyIn(STORY_HALL); }, 60)) << "back to the hall; " << state();
  EXPECT_EQ(storyGlobal("map_marked"), 1);
  EXPECT_TRUE(g_game->m_pushedLocations.empty()) << "the archive skipped";
  EXPECT_EQ(g_game->m_percent, 60);
}

void DemoStory::carryLifted(const char* name, const SeenPatch& patch, int x, int y) {
  GameObject* found = g_location->findObject(name);
  ASSERT_NE(found, nullptr) << name;
  Mega& object = static_cast<Mega&>(*found);
  const MaskBox home = boxOf(shownNow(object));
  ASSERT_GT(home.count, 0) << "nothing of " << name << " shows";
  ASSERT_TRUE(liftObject(name, patch)) << state();
  mouse(SDL_MOUSEMOTION, x, y);
  frames(2);

  // Where the pointer took it, in display pixels. Its ghost stands where the
  // drop would put it: up to a column of the track away, or, off the track,
  // where it was.
  const int dx = static_cast<int>(std::lround((x - patch.x) * g_system->displayWidth() / g_system->logicalWidth()));
  const int dy = static_cast<int>(std::lround((y - patch.y) * g_system->displayHeight() / g_system->logicalHeight()));
  const float column = g_location->m_liftZones.empty() ? 0.0f : g_location->m_liftZones.front().size;
  const int ghostReach = static_cast<int>(std::ceil(column * g_screenScaleX * g_system->displayWidth() /
                                                    g_system->logicalWidth()));
  const PixelMask shown = shownNow(object);
  const MaskRegion carriedBox{home, dx, dy, LIFTED_SLACK, LIFTED_SLACK};
  const MaskRegion ghostReaches{home, dx, dy, ghostReach + LIFTED_SLACK, LIFTED_SLACK};
  const MaskRegion stays{home, 0, 0, LIFTED_SLACK, LIFTED_SLACK};
  EXPECT_EQ(pixelsOutside(shown, {ghostReaches, stays}), 0) << name << " (or its ghost) drawn away from the pointer";
  // The lifted picture alone: under the pointer, gripped where it was clicked.
  const bool ghost = object.m_liftDropShadow;
  object.m_liftDropShadow = false;
  const PixelMask lifted = shownNow(object);
  object.m_liftDropShadow = ghost;
  const MaskBox carried = boxOf(lifted);
  EXPECT_GE(carried.count, LIFTED_SHOWN * home.count) << name << " lifted shows too little of itself";
  EXPECT_LE(pixelsOutside(lifted, {carriedBox}), (1.0 - LIFTED_INSIDE) * carried.count)
      << name << " lifted is not where the pointer carried it";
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

  // A collar tried before the oil: Zarin finds it stiff.
  ASSERT_TRUE(clickObject("ring_middle")) << state();
  std::set<std::string> lines;
  EXPECT_TRUE(run([&lines] {
    noteSpeechLines(&lines);
    return lines.count("roof_zar_rings_stiff_1") != 0;
  }, 10)) << "the stiff collar; " << state();
  ASSERT_TRUE(untilPlayable()) << state();

  ASSERT_TRUE(useOn("oilcan", "telescope")) << state();
  ASSERT_TRUE(untilPlayable()) << state();
  ASSERT_EQ(storyGlobal("rings_oiled"), 1);
  // Zarin stays where the oil left her: each collar in turn is lifted where
  // it shows and dropped in the column its track marks for the notches.
  const WorldPoint oiled = static_cast<const Mega&>(*g_location->findObject("zarin")).m_feet;
  for (const char* collar : {"ring_outer", "ring_middle", "ring_inner"}) {
    SCOPED_TRACE(collar);
    const std::string now = std::string(collar) + "_now";
    if (storyGlobal(now.c_str()) != 2) {
      SeenPatch patch;
      ASSERT_TRUE(bringIntoView(collar, &patch)) << state();
      int dropX = 0;
      ASSERT_TRUE(markedColumnX(patch, &dropX)) << "the mark over the collar's track; " << state();
      carryLifted(collar, patch, dropX, patch.y);
      ASSERT_FALSE(HasFatalFailure());
      note("drop at " + std::to_string(dropX) + " " + std::to_string(patch.y));
      click(dropX, patch.y);
      ASSERT_TRUE(untilPlayable()) << state();
      EXPECT_EQ(storyGlobal(now.c_str()), 2) << "dropped in the marked column";
    }
    if (collar == std::string("ring_outer")) {
      atPoint(STORY_COLLAR_MOVED);
      if (stopped()) return;
    }
  }
  ASSERT_EQ(storyGlobal("rings_aligned"), 1);
  const WorldPoint after = static_cast<const Mega&>(*g_location->findObject("zarin")).m_feet;
  EXPECT_TRUE(after.x == oiled.x && after.y == oiled.y) << "Zarin walked off from where the oil left her";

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

// Back in the hall: Tamsel walked to the hall's far ends, the view following
// her; the label written and put on the case; the ending movie skipped as a
// player skips it, the credits (modes 10 and 11) with their first heading
// seen, and the main menu.
void DemoStory::chapterFive() {
  ASSERT_TRUE(untilPlayable(90)) << "Zarin's report; " << state();
  ASSERT_EQ(g_game->m_activePlayerName, "tamsel");
  atPoint(STORY_FINALE);
  if (stopped()) return;
  for (const bool left : {true, false}) {
    walkToTheEnd(left);
    ASSERT_FALSE(HasFatalFailure());
  }
  ASSERT_TRUE(openInventory()) << state();
  ASSERT_TRUE(combine("pencil", "blank_label")) << state();
  ASSERT_TRUE(run([] { return g_sceneManager->runnerCount() == 0; })) << state();
  ASSERT_TRUE(g_inventory->playerHolds("new_label"));
  closeInventory();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(useOn("new_label", "tablet_case")) << state();

  skipTheEnding();
  ASSERT_FALSE(HasFatalFailure());
  expectTheCreditsHeading();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(m_highestPercent, 100);
  // A click ends the credits.
  click(640, 360);
  ASSERT_TRUE(run([&] { return !g_game && g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }, 30))
      << "the main menu after the credits; " << state();
  EXPECT_TRUE(m_modes.count(MODE_END_GAME));
  EXPECT_TRUE(m_modes.count(MODE_AFTER_CREDITS));
  EXPECT_NE(onscreen::keyButton("main_menu_new_game"), nullptr) << "the main menu's first page";
}

// Floor clicks at the screen's side until the view has reached the hall's
// end and Tamsel stands by it; each walk moves the view with her until then.
void DemoStory::walkToTheEnd(bool left) {
  const char* side = left ? "left" : "right";
  SCOPED_TRACE(std::string("to the hall's ") + side);
  const Mega& tamsel = static_cast<const Mega&>(*g_location->findObject("tamsel"));
  const float width = static_cast<float>(g_system->logicalWidth());
  const auto byTheEnd = [&] {
    const float x = kz8_world_to_screen_x(tamsel.m_feet.x) + g_location->m_camera.scrollX();
    return viewAtSide(left) && (left ? x < END_SHARE * width : x > (1.0f - END_SHARE) * width);
  };
  for (int walks = 0; !byTheEnd(); ++walks) {
    ASSERT_LT(walks, MAX_WALKS_ACROSS) << "Tamsel never reached the hall's " << side << " end; " << state();
    const bool atSide = viewAtSide(left);
    const float before = g_location->m_camera.scrollX();
    ASSERT_TRUE(walkToTheSide(left)) << state();
    if (!atSide) {
      ASSERT_NE(g_location->m_camera.scrollX(), before)
          << "the view stays at " << before << " while Tamsel walks " << side << " to world x " << tamsel.m_feet.x
          << "; " << state();
    }
  }
}

// The ending movie watched a moment, then skipped: a move of the pointer shows
// the skip button, and two clicks on it, each press and release frames apart
// as a hand makes them, end it. An impatient player clicks on: the two clicks
// after those land as the credits begin, and must not end them unseen.
void DemoStory::skipTheEnding() {
  m_skipMovies = false;
  ASSERT_TRUE(run([] { return g_modeStack->topMode() == MODE_MOVIE && g_system->moviePlayer(); }, 120))
      << "the ending movie; " << state();
  EXPECT_EQ(storyGlobal("label_done"), 1);
  frames(MOVIE_WATCHED_FRAMES);
  MoviePlayer& movie = *g_system->moviePlayer();
  mouse(SDL_MOUSEMOTION, 640, 400);
  ASSERT_TRUE(run([&movie] { return movie.skipButtonVisible(); }, 3)) << "the skip button shows; " << state();
  const int x = movie.skipButtonX() + movie.skipButtonWidth() / 2;
  const int y = movie.skipButtonY() + movie.skipButtonHeight() / 2;
  note("skip button");
  mouse(SDL_MOUSEMOTION, x, y);
  frames(3);
  for (int i = 0; i < SKIP_CLICKS; ++i) {
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    frames(CLICK_HELD_FRAMES);
    mouse(SDL_MOUSEBUTTONUP, x, y);
    frames(CLICK_HELD_FRAMES);
  }
  m_skipMovies = true;
  EXPECT_NE(g_modeStack->topMode(), MODE_MOVIE) << "the movie skipped; " << state();
}

// The credits' first heading drawn once it has scrolled into the upper part
// of the screen, before the main menu is back: its row of the drawn frame
// holds white text across the middle, the rows above it none.
void DemoStory::expectTheCreditsHeading() {
  const auto backAtTheMenu = [] { return !g_game && g_modeStack->topMode() == MODE_MENU; };
  const auto headingUp = [] {
    const std::vector<CreditLine>* lines = kz8_credit_lines();
    return lines && !lines->empty() && lines->front().y <= HEADING_ROW;
  };
  ASSERT_TRUE(run([&] { return headingUp() || backAtTheMenu(); }, 90)) << "the credits; " << state();
  ASSERT_FALSE(backAtTheMenu()) << "the main menu came back without the credits; " << state();
  const CreditLine heading = kz8_credit_lines()->front();
  const Frame frame = drawnFrame();
  const int width = g_system->displayWidth();
  const float sy = static_cast<float>(g_system->displayHeight()) / g_system->logicalHeight();
  const int top = static_cast<int>(heading.y * sy), height = static_cast<int>(heading.text->getHeight() * sy);
  const auto whiteIn = [&](int from, int to, double* middle) {
    int count = 0;
    double sumX = 0.0;
    for (int y = std::max(0, from); y < to; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
        if (p[0] < WHITE || p[1] < WHITE || p[2] < WHITE) continue;
        ++count;
        sumX += x;
      }
    if (middle) *middle = count ? sumX / count : 0.0;
    return count;
  };
  double middle = 0.0;
  const int text = whiteIn(top, top + height, &middle);
  note("credits heading at " + std::to_string(top) + ": " + std::to_string(text) + " white pixels");
  EXPECT_GE(text, MIN_HEADING_PIXELS) << "the heading \"" << heading.text->getText() << "\" at display row " << top;
  EXPECT_NEAR(middle, width / 2.0, width * 0.1) << "the heading across the middle";
  EXPECT_LT(whiteIn(top - height, top, nullptr), MIN_HEADING_PIXELS / 10) << "white above the heading";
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
