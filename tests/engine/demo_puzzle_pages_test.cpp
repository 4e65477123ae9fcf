// The demo's two puzzles as the player sees them, on a real window (Xvfb,
// Mesa), read back from the frame: the cuneform puzzle's sentence keeps to
// the reading table's pale transcription sheet whatever words are placed and
// its word captions stand on pale paper, not on the dark table; that paper
// lies on the table only while the puzzle is open; and the cipher stands on
// the pale telegram of its own close-up, with a title, a line on how to play
// and the way back, and nothing of the telegram under the inventory button.
// Skips without an X display or without the demo data.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/demo_frame.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/location.h"

namespace kz8test {
namespace {

// The reading table's transcription sheet (demo/recipes/86-closeup-pictures.sh),
// window pixels (the window is the logical size).
constexpr int SHEET_LEFT = 16, SHEET_TOP = 8, SHEET_RIGHT = 1264, SHEET_BOTTOM = 130;
// Above the tiles' first row (y 3 s = 192) only the sentence is written.
constexpr int TILES_TOP = 192;

class DemoPuzzlePages : public DemoWindowTest {
 protected:
  void enter(const char* location, const std::vector<std::pair<const char*, int>>& globals) {
    newGame(location, 0);
    for (const auto& [global, value] : globals) g_globalVars->setGVar(global, value);
    g_screenEffects->start(FADE_DOWN, 0.2f);
    ASSERT_TRUE(onscreen::runSkippingLines(
        [&] { return inGame() && g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn; }, 120))
        << location;
  }
  static bool startScene(const char* name) {
    return g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false);
  }
};

// The paper's bands where they lie over the bare table, beside the map and
// the tablet (window pixels): the sheet's left and right ends, the strip's
// right end. Over the table (about 180) they are pale (over 400 on average,
// with the puzzle's words on them).
struct TableBand {
  const char* name;
  int left, top, right, bottom;
};
constexpr TableBand PAPER_OVER_THE_TABLE[] = {{"the sheet's left end", 24, 14, 360, 120},
                                             {"the sheet's right end", 1024, 14, 1256, 120},
                                             {"the strip's right end", 1024, 370, 1176, 476}};

// The bands that show pale paper in the frame.
std::vector<std::string> paleBands(const Frame& frame) {
  std::vector<std::string> pale;
  for (const TableBand& band : PAPER_OVER_THE_TABLE) {
    long sum = 0, count = 0;
    for (int y = band.top; y < band.bottom; y += 2)
      for (int x = band.left; x < band.right; x += 2, ++count) sum += brightness(frame, x, y);
    if (sum / count > 400) pale.push_back(band.name);
  }
  return pale;
}

// Where the sentence writes: the pixels above the tiles that the open puzzle
// changes, counted inside and outside the sheet. The puzzle is set up with
// the placements (tile, slot) and drawn with and without it.
struct Writing {
  int inside = 0;
  int outside = 0;
};

Writing sentenceWriting(const std::vector<std::pair<int, int>>& placements) {
  MinigameCuneform& puzzle = *g_minigame_cuneform;
  for (const auto& [tile, slot] : placements) puzzle.restorePlacement(tile, slot);
  puzzle.setup();
  onscreen::runFor(100);
  const Frame with = drawGame();
  puzzle.deactivate();
  const Frame without = drawGame();
  Writing writing;
  for (int y = 0; y < TILES_TOP; ++y)
    for (int x = 0; x < g_system->displayWidth(); ++x) {
      if (std::abs(brightness(with, x, y) - brightness(without, x, y)) < 30) continue;
      const bool inSheet = x >= SHEET_LEFT && x < SHEET_RIGHT && y >= SHEET_TOP && y < SHEET_BOTTOM;
      ++(inSheet ? writing.inside : writing.outside);
    }
  return writing;
}

TEST_F(DemoPuzzlePages, TheCuneformWritesOnPalePaperTheWordsAndTheSentenceOnItsSheet) {
  start();
  enter("scene_00_map_velmo_closeup", {{"telegram_read", 1}});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(startScene("action-tamsel-clay_tablet"));
  ASSERT_TRUE(onscreen::runSkippingLines(
      [] { return g_sceneManager->runnerCount() == 0 && g_minigame_cuneform->isActive(); }, 60));

  // The black captions are the words a player clicks: the ground half a
  // letter to the left and right of each is pale (the dark table is about 180).
  onscreen::pushMouse(SDL_MOUSEMOTION, 1270, 300);  // the pointer off the captions
  onscreen::runFor(100);
  const Frame frame = drawGame();
  for (const CuneformSlot& slot : g_minigame_cuneform->slots()) {
    const int y = static_cast<int>(slot.y + slot.height / 2);
    EXPECT_GT(brightness(frame, static_cast<int>(slot.x) - 10, y), 450) << slot.caption << ": left of it";
    EXPECT_GT(brightness(frame, static_cast<int>(slot.x + slot.width) + 10, y), 450) << slot.caption << ": right of it";
  }

  // Nothing placed, every word in its place, and the longest caption for every
  // word: the sentence at its shortest, as read, and at its longest.
  int lantern = -1;
  for (int slot = 0; slot < MAX_CUNEFORM_SLOTS; ++slot)
    if (std::string(CUNEFORM_CAPTIONS[slot]) == "cune_cap_lantern") lantern = slot;
  ASSERT_GE(lantern, 0);
  std::vector<std::pair<int, int>> solved, allLantern;
  for (int tile = 0; tile < MAX_CUNEFORM_TILES; ++tile) {
    // A tile's group goes where the group's answer tile goes.
    for (const CuneformTileData& other : CUNEFORM_TILES)
      if (other.group == CUNEFORM_TILES[tile].group && other.answer) solved.emplace_back(tile, other.solution);
    allLantern.emplace_back(tile, lantern);
  }
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> placements;
  } arrangements[] = {{"nothing placed", {}}, {"solved", solved}, {"every word Lantern", allLantern}};
  for (const auto& arrangement : arrangements) {
    SCOPED_TRACE(arrangement.name);
    const Writing writing = sentenceWriting(arrangement.placements);
    EXPECT_GT(writing.inside, 500) << "the sentence is written on the sheet";
    EXPECT_EQ(writing.outside, 0) << "and nowhere else above the tiles";
  }
}

// The sheet and the strip hold the puzzle's sentence and words: no empty
// panel lies on the table before the puzzle opens or once the tablet is read.
TEST_F(DemoPuzzlePages, TheCuneformsPaperLiesOnTheTableOnlyWhileThePuzzleIsOpen) {
  start();
  enter("scene_00_map_velmo_closeup", {{"telegram_read", 1}});
  if (HasFatalFailure()) return;
  onscreen::pushMouse(SDL_MOUSEMOTION, 1270, 300);  // the pointer off the bands
  onscreen::runFor(100);
  EXPECT_EQ(paleBands(drawGame()), std::vector<std::string>()) << "before the puzzle";

  ASSERT_TRUE(startScene("action-tamsel-clay_tablet"));
  ASSERT_TRUE(onscreen::runSkippingLines(
      [] { return g_sceneManager->runnerCount() == 0 && g_minigame_cuneform->isActive(); }, 60));
  onscreen::runFor(100);
  std::vector<std::string> all;
  for (const TableBand& band : PAPER_OVER_THE_TABLE) all.push_back(band.name);
  EXPECT_EQ(paleBands(drawGame()), all) << "the open puzzle";

  // Every answer tile to its slot: the tablet is read, the close-up reloads.
  kz8test::placeEveryAnswerTile(*g_minigame_cuneform);
  ASSERT_TRUE(onscreen::runSkippingLines([this] {
    return g_globalVars->getGVar("tablet_read") == 1 && inGame() && g_sceneManager->runnerCount() == 0 &&
           !g_minigame_cuneform->isActive();
  }, 120)) << "the tablet is read";
  onscreen::runFor(100);
  EXPECT_EQ(paleBands(drawGame()), std::vector<std::string>()) << "the tablet read";
}

TEST_F(DemoPuzzlePages, TheCipherStandsOnAPaleTelegramWithItsTitleAndTheWayToPlayAndBack) {
  start();
  enter("scene_02_archive", {{"archive_visited", 1}, {"archive_lit", 1}});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(startScene("action-tamsel-telegraph"));
  ASSERT_TRUE(onscreen::runSkippingLines([] {
    return g_sceneManager->runnerCount() == 0 && g_ui->m_inputOn && g_minigame_encryption->isActive() &&
           !g_screenEffects->inEffect();
  }, 60));
  onscreen::runFor(200);
  EXPECT_EQ(g_location->name(), "scene_02_telegram_closeup") << "the telegram's own close-up";
  EXPECT_TRUE(g_location->m_backButtonShown) << "the way back";
  const Frame frame = drawGame();

  // Each coded letter is dark on a pale ground: the ground half a letter to
  // its left and right is light, the letter's middle holds a dark pixel.
  const MinigameEncryption& cipher = *g_minigame_encryption;
  ASSERT_FALSE(cipher.message().empty());
  int letters = 0, pale = 0, dark = 0;
  for (const CipherChar& ch : cipher.message()) {
    if (ch.code == ' ') continue;
    ++letters;
    const int x = static_cast<int>(ch.layoutX), y = static_cast<int>(ch.hitY);
    if (brightness(frame, x - 13, y) > 600 && brightness(frame, x + 13, y) > 600) ++pale;
    int darkest = 765;
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -4; dx <= 4; ++dx) darkest = std::min(darkest, brightness(frame, x + dx, y + dy));
    if (darkest < 200) ++dark;
  }
  EXPECT_EQ(pale, letters) << "letters on pale paper";
  EXPECT_EQ(dark, letters) << "dark letters";

  // The keys stand on the same paper.
  int keys = 0, paleKeys = 0;
  for (const CipherKey& key : cipher.keys()) {
    ++keys;
    if (brightness(frame, static_cast<int>(key.x), static_cast<int>(key.y) - 28) > 600) ++paleKeys;
  }
  EXPECT_EQ(paleKeys, keys);

  // The title above the message, the line on how to play between the message
  // and the keyboard, the way back at the bottom right: dark writing on the
  // paper in each band.
  const auto writingIn = [&](int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (brightness(frame, x, y) < 300) ++count;
    return count;
  };
  float messageTop = 720.0f, messageBottom = 0.0f, keysTop = 720.0f;
  for (const CipherChar& ch : cipher.message()) {
    messageTop = std::min(messageTop, ch.layoutY);
    messageBottom = std::max(messageBottom, ch.layoutY);
  }
  for (const CipherKey& key : cipher.keys()) keysTop = std::min(keysTop, key.y);
  EXPECT_GT(writingIn(40, 16, 1240, static_cast<int>(messageTop) - 40), 400) << "a title";
  EXPECT_GT(writingIn(40, static_cast<int>(messageBottom) + 30, 1240, static_cast<int>(keysTop) - 24), 400)
      << "a line on how to play";
  EXPECT_GT(writingIn(950, 676, 1200, 704), 150) << "the way back, beside the back button";

  // The inventory button in the bottom-left corner stands on the desk: with
  // the button and the pointer away, no paper shows where it is drawn.
  UI_BUTTON& satchel = *g_ui->m_inventoryButton;
  ASSERT_TRUE(satchel.isEnabled() && !satchel.isHidden());
  const int left = static_cast<int>(satchel.centreX() - UI::buttonImageWidth(&satchel) / 2.0f);
  const int top = static_cast<int>(satchel.centreY() - UI::buttonImageHeight(&satchel) / 2.0f);
  const int right = static_cast<int>(satchel.centreX() + UI::buttonImageWidth(&satchel) / 2.0f);
  const int bottom = static_cast<int>(satchel.centreY() + UI::buttonImageHeight(&satchel) / 2.0f);
  onscreen::pushMouse(SDL_MOUSEMOTION, 640, 400);
  onscreen::runFor(100);
  satchel.setHidden(true);
  const Frame bare = drawGame();
  satchel.setHidden(false);
  int paper = 0;
  for (int y = std::max(0, top); y <= std::min(719, bottom); ++y)
    for (int x = std::max(0, left); x <= std::min(1279, right); ++x)
      if (brightness(bare, x, y) > 400) ++paper;
  EXPECT_EQ(paper, 0) << "telegram pixels under the inventory button (" << left << ", " << top << ") - (" << right
                      << ", " << bottom << ")";
}

}  // namespace
}  // namespace kz8test
