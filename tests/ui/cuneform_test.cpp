// The cuneform puzzle: tile and caption layout, group placing, the solved rule,
// the autosaves of a click, saved placements and selection (with indices out
// of range), the missing picture, and the puzzle in UI mode 25 started by a
// script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/xml.h"
#include "engine/game.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "support/fake_game_services.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui_fixture.h"
#include "ui_gl_fixture.h"
#include "world/location.h"

namespace kz8test {
namespace {

// Tile size given to every build; the layout test's numbers are multiples of it (radius 32, rows
// 64 apart, first slot at 64, 384).
constexpr int TILE = 64;
// Screen width for build; captions may end no further right than 0.9 of it, 1152 px.
constexpr float WIDTH = 1280.0f;

// Every text the table names, each its own key in capitals.
std::string puzzleTexts() {
  // The placeholder key reads "..."; each caption's text is its key with the first nine characters
  // dropped plus " caption". Each connecting text is its key with the first ten characters
  // dropped. Every key has to be at least that long.
  std::string tsv = std::string(CUNEFORM_PLACEHOLDER) + "\t...\n";
  for (const char* key : CUNEFORM_CAPTIONS) tsv += std::string(key) + "\t" + (key + 9) + " caption\n";
  for (const CuneformTileData& tile : CUNEFORM_TILES)
    if (tile.connecting) tsv += std::string(tile.connecting) + "\t" + (tile.connecting + 10) + "\n";
  return tsv;
}

// The tile pictures, built once per process: 64 x 64, one per word, with a
// transparent border where the square under a placed or selected tile shows.
// Death tests' children end through exit: only the maker removes the folder.
struct PictureFolder {
  std::string path;
  // Set when the static is first built, so a death test's child sees another pid and leaves the
  // folder alone.
  pid_t owner = getpid();
  ~PictureFolder() {
    std::error_code ignored;
    if (getpid() == owner && !path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

const std::string& pictureFolder() {
  // A function-local static, so its destructor runs at normal process exit, after every test of
  // the process.
  static PictureFolder s_pictures;
  std::string& s_folder = s_pictures.path;
  // A filled path means the pictures exist already, so each process builds them at most once.
  if (!s_folder.empty()) return s_folder;
  // The pid in the name keeps test processes that run side by side out of each other's folders.
  s_folder = std::filesystem::temp_directory_path().string() + "/kz8cune-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(s_folder + "out");
  // A set, so a word shared by several tiles gets one picture.
  std::set<std::string> words;
  for (const CuneformTileData& tile : CUNEFORM_TILES) words.insert(tile.word);
  for (const std::string& word : words) {
    const std::string recipe = s_folder + word + ".recipe";
    // The GL test reads this colour at a tile's centre, (x+32, y+32), and black at (x+3, y+3),
    // which the rectangle leaves uncovered.
    writeFile(recipe, "size 64 64\nrect 8 8 48 48 806040\n");
    EXPECT_EQ(runTool({"image", recipe, s_folder + word + ".png"}).status, 0);
    // The pages land as out/cune_<word>, the names the missing-picture test expects under the
    // location's animation folder.
    EXPECT_EQ(runTool({"anim", "pages", s_folder + "out/cune_" + word, s_folder + word + ".png"}).status, 0);
  }
  return s_folder;
}

class CuneformTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    // The global the solved rule sets to 1; the solving tests read it.
    addGlobals("cuneform_solved");
    setTexts(puzzleTexts());
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    // "open" only starts the puzzle. "open-quietly" first takes input away and keeps the scene
    // running after the start, so the interface comes back only when the scene ends.
    setLocation("<active-player-name>tamsel</active-player-name><object>tamsel</object>",
                ".script \"open\"\n.scene\n    call init_cuneform\n    end\n"
                ".script \"open-quietly\"\n.scene\n    call ui_off\n    call init_cuneform\n"
                "    call scene_time_wait 100\n    end\n");
  }
  // Starts the game with the tile pictures (or without them).
  void startWithPictures(bool pictures = true) {
    if (pictures) {
      const std::string from = pictureFolder() + "out/";
      // The location's animation folder, where the puzzle's setup looks for cune_<word> and dies
      // naming the path if absent.
      const std::string to = m_data.file("stage/graphics/1280x720/location/uitest/animation/");
      std::filesystem::create_directories(to);
      for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), to + entry.path().filename().string());
    }
    start();  // the puzzle is the process's, made with the other services
    // After start, since the puzzle object is made there; the scenes' init_cuneform call needs
    // these functions.
    kz8_install_puzzle_functions();
  }
  MinigameCuneform& puzzle() { return *g_minigame_cuneform; }
  void build() { puzzle().build(TILE, *SizePicker::puzzleFont(), WIDTH); }
  void run(const char* scene) {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false));
    frames(2, 34);
  }
  void clickTile(int tile) {
    const CuneformTile& t = puzzle().tiles()[tile];
    // x, y are a tile's top-left corner and r half its size, so this clicks its centre.
    puzzle().click(t.x + t.r, t.y + t.r);
  }
  void clickSlot(int slot) {
    const CuneformSlot& s = puzzle().slots()[slot];
    puzzle().click(s.x + 0.5f * s.width, s.y + 0.5f * s.height);
  }
  void placeAnswer(int tile) {
    clickTile(tile);
    // The table's solution slot for the tile; with groups this can place more tiles than the one
    // clicked.
    clickSlot(CUNEFORM_TILES[tile].solution);
  }

  // Records each service call; tests clear calls before counting "autosave".
  FakeGameServices m_game;  // the autosaves asked for
};

TEST_F(CuneformTest, InitCuneformLaysTheTilesOutInTwoRowsOfTenByThePictureSize) {
  startWithPictures();
  run("open");
  ASSERT_TRUE(puzzle().isActive());
  EXPECT_EQ(ui().m_mode, UI_MODE_CUNEFORM);
  EXPECT_EQ(puzzle().tileSize(), TILE);
  struct Row {
    int tile;
    float x, y;
  };
  // Tiles 0-9 take the first row and 10-19 the second, 64 lower. The x steps by 64 from 192 (3 x
  // 64) to 192 + 9 x 64 = 768.
  const Row rows[] = {{0, 192, 192}, {9, 768, 192}, {10, 192, 256}, {19, 768, 256}};
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(puzzle().tiles()[row.tile].x, row.x) << row.tile;
    EXPECT_FLOAT_EQ(puzzle().tiles()[row.tile].y, row.y) << row.tile;
    EXPECT_FLOAT_EQ(puzzle().tiles()[row.tile].r, 32.0f);
  }
  frame();  // drawn: the sentence line ran from (s/2, s/2)
  EXPECT_GT(puzzle().penY(), 0.0f);
}

TEST_F(CuneformTest, AMissingTilePictureIsFatalNamingItsPath) {
  startWithPictures(false);
  // Run in a child process; the first picture that cannot load ends it with code 1, and its
  // message holds that path.
  EXPECT_EXIT(puzzle().setup(), testing::ExitedWithCode(1), rx("location/uitest/animation/cune_when"));
}

TEST_F(CuneformTest, CaptionsFlowFromTheirStartAndWrapAtNineTenthsOfTheWidth) {
  startWithPictures(false);
  // At 700 px the line limit is 630 px instead of 1152 px, so the captions wrap into more rows.
  for (float width : {1280.0f, 700.0f}) {
    puzzle().build(TILE, *SizePicker::puzzleFont(), width);
    const std::vector<CuneformSlot>& slots = puzzle().slots();
    ASSERT_EQ(slots.size(), 18u);
    // The first caption starts at (TILE, 6 x TILE) whatever the width.
    EXPECT_FLOAT_EQ(slots[0].x, 64.0f);
    EXPECT_FLOAT_EQ(slots[0].y, 384.0f);
    int rows = 1;
    for (size_t i = 1; i < slots.size(); ++i) {
      EXPECT_LE(slots[i].x + slots[i].width, 0.9f * width) << i;
      if (slots[i].y == slots[i - 1].y) {
        // On one row each slot follows the last after a gap of one tile.
        EXPECT_FLOAT_EQ(slots[i].x, slots[i - 1].x + slots[i - 1].width + TILE) << i;
      } else {
        EXPECT_FLOAT_EQ(slots[i].y, slots[i - 1].y + TILE) << i;
        EXPECT_FLOAT_EQ(slots[i].x, 64.0f) << i;
        // A new row starts only when the slot would not have fitted after a one-tile gap on the
        // row before.
        EXPECT_GT(slots[i - 1].x + slots[i - 1].width + TILE + slots[i].width, 0.9f * width) << i;
        ++rows;
      }
    }
    EXPECT_GT(rows, 1) << width;
  }
}

TEST_F(CuneformTest, PlacingATilePlacesItsGroupAndPlacingAgainMovesIt) {
  startWithPictures(false);
  build();
  clickSlot(3);  // nothing selected: nothing placed
  for (const CuneformTile& tile : puzzle().tiles()) EXPECT_FALSE(tile.placed);
  clickTile(8);  // a "star"
  puzzle().click(5.0f, 5.0f);  // empty space keeps the selection
  EXPECT_TRUE(puzzle().tileSelected());
  EXPECT_EQ(puzzle().selectedTile(), 8);
  // Placing tile 8 into slot 8 places every tile of its group, 6, and no other.
  clickSlot(8);
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    bool star = CUNEFORM_TILES[i].group == 6;
    EXPECT_EQ(puzzle().tiles()[i].placed, star) << i;
    if (star) { EXPECT_EQ(puzzle().tiles()[i].slot, 8) << i; }
  }
  clickTile(19);
  clickSlot(2);
  // Any member moves the whole group: all four leave slot 8 for slot 2.
  for (int i : {6, 8, 9, 19}) EXPECT_EQ(puzzle().tiles()[i].slot, 2) << i;
}

// A slot click with a selection saves twice (the click, then the placing);
// every other click saves once.
TEST_F(CuneformTest, EveryClickAutosavesAndAPlacingClickSavesAgain) {
  startWithPictures(false);
  build();
  struct Row {
    const char* what;
    void (*act)(CuneformTest&);
    int saves;
  };
  const Row rows[] = {
      {"empty space", [](CuneformTest& t) { t.puzzle().click(5.0f, 5.0f); }, 1},
      {"a tile", [](CuneformTest& t) { t.clickTile(4); }, 1},
      {"a slot with a selection", [](CuneformTest& t) { t.clickSlot(0); }, 2},
  };
  // The rows run in order on one puzzle: the tile click of the second row leaves tile 4 selected
  // for the third.
  for (const Row& row : rows) {
    m_game.calls.clear();
    row.act(*this);
    EXPECT_EQ(m_game.count("autosave"), row.saves) << row.what;
  }
}

TEST_F(CuneformTest, TheRightArrangementSolvesOnlyWithEveryTilePlaced) {
  startWithPictures(false);
  // Every tile in place from a save, but the last "star".
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    if (i == 19) continue;
    // Answer tiles go to their solution slots; the others all go to slot 8.
    int slot = CUNEFORM_TILES[i].answer ? CUNEFORM_TILES[i].solution : 8;
    puzzle().restorePlacement(i, slot);
  }
  build();
  // build takes the restored placements, so none wait any longer.
  EXPECT_TRUE(puzzle().pendingPlacements().empty());
  // Tile 19 is still unplaced, so the check this click runs finds the puzzle unsolved.
  puzzle().click(5.0f, 5.0f);
  EXPECT_FALSE(puzzle().solved());
  EXPECT_EQ(global("cuneform_solved"), 0);
  // Tile 6 shares tile 19's group, so this places 19 too and the last missing tile completes the
  // arrangement.
  placeAnswer(6);
  EXPECT_EQ(global("cuneform_solved"), 1);
}

TEST_F(CuneformTest, AnAnswerTileInAnotherSlotDoesNotSolve) {
  startWithPictures(false);
  build();
  // Every answer tile but 0 goes to its solution slot.
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i)
    if (CUNEFORM_TILES[i].answer && i != 0) placeAnswer(i);
  clickTile(0);
  clickSlot(2);  // the distractor
  EXPECT_EQ(global("cuneform_solved"), 0);
  // Moving the same tile on to its right slot is enough; no other tile changes.
  clickSlot(3);
  EXPECT_EQ(global("cuneform_solved"), 1);
}

TEST_F(CuneformTest, SavedPlacementsAndSelectionComeBackAtTheNextSetupAndBadIndicesAreIgnored) {
  startWithPictures(false);
  build();
  placeAnswer(1);
  clickTile(12);
  TiXmlElement body("tl3_save_game");
  puzzle().save(&body);
  std::vector<std::pair<int, int>> saved;
  // One element per placed tile: "cune" holds the tile, "word" the slot.
  for (const TiXmlElement* e = body.FirstChildElement("cuneform"); e; e = e->NextSiblingElement("cuneform")) {
    int tile = -1, slot = -1;
    e->QueryIntAttribute("cune", &tile);
    e->QueryIntAttribute("word", &slot);
    saved.push_back({tile, slot});
  }
  // Placing tile 1 also placed tile 15 of its group; tiles not placed write nothing.
  EXPECT_EQ(saved, (std::vector<std::pair<int, int>>{{1, 11}, {15, 11}}));
  int selected = -1;
  ASSERT_NE(body.FirstChildElement("cuneform-selected"), nullptr);
  body.FirstChildElement("cuneform-selected")->QueryIntAttribute("cune", &selected);
  EXPECT_EQ(selected, 12);

  MinigameCuneform restored;
  for (const auto& [tile, slot] : saved) restored.restorePlacement(tile, slot);
  restored.restoreSelected(selected);
  // From a damaged save: each out of its table.
  restored.restorePlacement(20, 0);
  restored.restorePlacement(-1, 0);
  restored.restorePlacement(0, 18);
  restored.restorePlacement(0, -1);
  restored.restoreSelected(20);
  restored.restoreSelected(-1);
  EXPECT_EQ(restored.pendingPlacements().size(), 2u);
  // The bad selections after it leave 12 in place.
  EXPECT_EQ(restored.selectedTile(), 12);
  // Applies the pending placements, so both instances end with the same tiles in the same slots.
  restored.build(TILE, *SizePicker::puzzleFont(), WIDTH);
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    EXPECT_EQ(restored.tiles()[i].placed, puzzle().tiles()[i].placed) << i;
    EXPECT_EQ(restored.tiles()[i].slot, puzzle().tiles()[i].slot) << i;
  }
  g_minigame_cuneform->deactivate();
  // Nothing selected: no selection element.
  MinigameCuneform fresh;
  TiXmlElement empty("tl3_save_game");
  fresh.save(&empty);
  // Nothing placed and nothing selected: save adds no element at all.
  EXPECT_EQ(empty.FirstChildElement(), nullptr);
}

TEST_F(CuneformTest, ModeTwentyFiveSendsClicksAndALocationChangeEndsIt) {
  startWithPictures();
  run("open");
  frame();
  const CuneformTile& tile = puzzle().tiles()[3];
  // The click goes through the interface, which sends it to the puzzle while in the puzzle's mode.
  click(static_cast<int>(tile.x + tile.r), static_cast<int>(tile.y + tile.r));
  EXPECT_EQ(puzzle().selectedTile(), 3);
  EXPECT_EQ(m_game.count("autosave"), 1);
  // A location change ends the puzzle and returns the interface to the play mode.
  g_game->setLocation(UI_LOCATION);
  frames(2);
  EXPECT_FALSE(puzzle().isActive());
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
}

// A scene that takes input away and starts the puzzle ends through
// UI::enable: the interface must come back in the puzzle's mode.
TEST_F(CuneformTest, APuzzleStartedByASceneWithoutInputTakesClicksAfterTheSceneEnds) {
  startWithPictures();
  run("open-quietly");
  // Enough frames for the scene's wait to run out, so the scene ends and gives input back.
  frames(10, 34);
  ASSERT_TRUE(ui().m_inputOn);
  EXPECT_EQ(ui().m_mode, UI_MODE_CUNEFORM);
  frame();
  const CuneformTile& tile = puzzle().tiles()[5];
  click(static_cast<int>(tile.x + tile.r), static_cast<int>(tile.y + tile.r));
  EXPECT_EQ(puzzle().selectedTile(), 5);
}

// ---------------------------------------------------------------------------
// Drawn for real (Xvfb, Mesa's software renderer)
// ---------------------------------------------------------------------------

using CuneformGL = DrawnForReal<CuneformTest>;

TEST_F(CuneformGL, TheSelectedAndPlacedTilesShowTheirSquaresAndTheSentenceIsWritten) {
  startWithPictures();
  run("open");
  frame();
  clickTile(2);           // "wing", placed
  clickSlot(7);
  clickTile(4);           // "sea", selected
  shoot();
  const CuneformTile& placed = puzzle().tiles()[2];
  const CuneformTile& selected = puzzle().tiles()[4];
  const CuneformTile& plain = puzzle().tiles()[5];
  // A selected tile's square shows full strength through the transparent border.
  EXPECT_EQ(at(static_cast<int>(selected.x) + 3, static_cast<int>(selected.y) + 3), (Rgb{255, 255, 128}));
  const Rgb dim = at(static_cast<int>(placed.x) + 3, static_cast<int>(placed.y) + 3);
  EXPECT_NEAR(dim.r, 64, 2);  // (255, 255, 128) at a quarter over black
  EXPECT_NEAR(dim.b, 32, 2);
  // An unplaced, unselected tile shows no square: the border is black.
  EXPECT_EQ(at(static_cast<int>(plain.x) + 3, static_cast<int>(plain.y) + 3), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(static_cast<int>(plain.x) + 32, static_cast<int>(plain.y) + 32), (Rgb{0x80, 0x60, 0x40}));
  // The sentence line from (s/2, s/2): the connecting texts in grey.
  int grey = 0;
  // Forty rows from y = 32, half a tile down, where the sentence line starts; counts grey pixels
  // brighter than 60.
  for (int y = 32; y < 32 + 40; ++y)
    for (int x = 0; x < 1280; ++x) {
      const Rgb c = at(x, y);
      grey += c.r > 60 && c.r == c.g && c.g == c.b;
    }
  EXPECT_GT(grey, 50);
}

}  // namespace
}  // namespace kz8test
