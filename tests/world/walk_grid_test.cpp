/*
 * Tests for reading, saving and drawing a router's walk grid. Grid files are either packed into a
 * temporary archive or passed as bytes to kz8_parse_grid, and the blocked cells are compared as
 * (column, row) sets. A saved grid is parsed back to check the round trip. Drawing is checked
 * against the draw calls a headless system records under a fixed screen transform. Damaged files
 * are covered by death tests, because parsing them ends the process with exit code 1.
 */
#include "world/walk_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "core/data_manager.h"
#include "core/folders.h"
#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "world/router.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

// Builds a router with no blocked cells. The band starts at world y 760 and each column is 96
// world units wide, so emptyGrid(5, 4) gives a 480-unit band of 5 columns and 4 rows.
std::unique_ptr<Router> emptyGrid(int columns, int rows) {
  auto router = std::make_unique<Router>();
  router->reset();
  router->init(760, rows, columns * 96.0f);
  return router;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

TEST(WalkGrid, EveryChildElementOfTheGridBlocksItsCell) {
  ArchiveData data;
  data.add("locations/hall/grid.xml",
           "<?xml version=\"1.0\" ?>\n<!-- editor output -->\n<grid>\n"
           "    <block x=\"0\" y=\"0\" />\n"
           "    <!-- the bench -->\n"
           "    <cell x=\"4\" y=\"2\" />\n"    // any element name blocks
           "    <block x=\"40\" y=\"1\" />\n"  // outside the grid: ignored
           "    <block x=\"-1\" y=\"1\" />\n"
           "    <block x=\"2\" y=\"3\" />\n"
           "</grid>\n<grid><block x=\"1\" y=\"1\"/></grid>\n");  // only the first grid counts
  // The archive is packed only here, so every add must come before mount.
  data.mount();

  auto router = emptyGrid(5, 4);
  EXPECT_TRUE(kz8_read_grid_file(*router, "locations/hall/grid.xml"));
  // With 5 columns and 4 rows, columns run 0 to 4 and rows 0 to 3. So (40, 1) and (-1, 1) are
  // dropped, while (2, 3) on the last row is kept.
  EXPECT_EQ(blockedCells(*router), (CellSet{{0, 0}, {4, 2}, {2, 3}}));
}

TEST(WalkGrid, AMissingFileIsNoError) {
  ArchiveData data;
  data.add("locations/hall/other.xml", "<grid/>");
  data.mount();
  auto router = emptyGrid(3, 3);
  // A grid file absent from the archive returns false and leaves every cell free, without ending
  // the process.
  EXPECT_FALSE(kz8_read_grid_file(*router, "locations/hall/grid.xml"));
  EXPECT_TRUE(blockedCells(*router).empty());
}

TEST(WalkGrid, AFileNamedWithoutXmlIsParsedFromExactlyItsBytes) {
  // Archive entries get a terminating NUL only when their path contains
  // ".xml"; this one has none, and ends right after its last '>'.
  ArchiveData data;
  data.add("locations/hall/grid.dat", "<grid><block x=\"1\" y=\"2\"/></grid>");
  data.mount();
  auto router = emptyGrid(3, 3);
  // Passing shows that the parse is bounded by the entry's byte count rather than by a terminator.
  EXPECT_TRUE(kz8_read_grid_file(*router, "locations/hall/grid.dat"));
  EXPECT_EQ(blockedCells(*router), (CellSet{{1, 2}}));
}

// Each damaged grid ends the process with exit code 1, and the message starts with "Grid file" and
// the given name. This holds for a missing y, a value like "one", an unclosed block and stray text
// alike.
TEST(WalkGridDeathTest, DamagedFilesAreFatalAndNameTheFile) {
  auto router = emptyGrid(3, 3);
  std::string noX = "<grid><block y=\"1\"/></grid>";
  EXPECT_EXIT(kz8_parse_grid(*router, noX.data(), noX.size(), "locations/a/grid.xml"),
              ::testing::ExitedWithCode(1), "Grid file locations/a/grid.xml: <block> without integer x and y");
  std::string notNumber = "<grid><block x=\"one\" y=\"1\"/></grid>";
  EXPECT_EXIT(kz8_parse_grid(*router, notNumber.data(), notNumber.size(), "g.xml"), ::testing::ExitedWithCode(1),
              "Grid file g.xml: <block> without integer x and y");
  // An unclosed <block> is matched only up to the file name; the rest of that message comes from
  // the XML parse error.
  std::string broken = "<grid><block x=\"1\" y=\"1\"></grid>";
  EXPECT_EXIT(kz8_parse_grid(*router, broken.data(), broken.size(), "g.xml"), ::testing::ExitedWithCode(1),
              "Grid file g.xml: ");
  // For text inside <grid> only the error name TINYXML_ELEMENT is matched.
  std::string text = "<grid>1 1<block x=\"1\" y=\"1\"/></grid>";
  EXPECT_EXIT(kz8_parse_grid(*router, text.data(), text.size(), "g.xml"), ::testing::ExitedWithCode(1),
              "TINYXML_ELEMENT");
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

TEST(WalkGrid, SavedGridReadsBackToTheSameBlockedCells) {
  kz8test::TempDir dir;
  auto router = emptyGrid(40, 12);
  // The cells are given out of order. The saved file lists blocks row by row, and by column within
  // a row, so (0, 11) comes after (17, 4).
  CellSet cells = {{39, 11}, {9, 0}, {10, 0}, {0, 11}, {17, 4}, {0, 0}};
  for (const auto& [c, r] : cells) router->block(c, r);

  ::testing::internal::CaptureStdout();
  // saveGrid also prints the file to stdout; the output is captured here and compared with the
  // file below.
  router->saveGrid(dir.file("grid.xml").c_str());
  std::string printed = ::testing::internal::GetCapturedStdout();

  std::string saved = kz8test::readFile(dir.file("grid.xml"));
  EXPECT_EQ(saved,
            "<?xml version=\"1.0\" ?>\n"
            "<grid>\n"
            "    <block x=\"0\" y=\"0\" />\n"
            "    <block x=\"9\" y=\"0\" />\n"
            "    <block x=\"10\" y=\"0\" />\n"
            "    <block x=\"17\" y=\"4\" />\n"
            "    <block x=\"0\" y=\"11\" />\n"
            "    <block x=\"39\" y=\"11\" />\n"
            "</grid>\n");
  EXPECT_EQ(printed, saved);

  auto back = emptyGrid(40, 12);
  // Parsing the saved text back gives the same set, so saving and reading agree on x as the column
  // and y as the row.
  kz8_parse_grid(*back, saved.data(), saved.size(), "grid.xml");
  EXPECT_EQ(blockedCells(*back), cells);
}

TEST(WalkGrid, TheEditorSavesGridXmlInTheWorkingDirectory) {
  kz8test::TempDir dir;
  // saveGrid() without a path writes into the working directory. The directory is put back before
  // the check, so a failed expectation does not leave later tests running in the temporary folder.
  std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  auto router = emptyGrid(2, 2);
  router->block(1, 1);
  ::testing::internal::CaptureStdout();
  router->saveGrid();
  ::testing::internal::GetCapturedStdout();
  std::filesystem::current_path(previous);
  EXPECT_NE(kz8test::readFile(dir.file("grid.xml")).find("<block x=\"1\" y=\"1\" />"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST(WalkGrid, DrawGridDrawsCellLinesAndBlockedCells) {
  ScopedScreenTransform transform(0.5f, 0.5f, 0.0f, 10.0f);  // cells of 48 x 12 pixels
  kz8test::HeadlessSystem system;
  system.install();
  auto router = std::make_unique<Router>();
  router->reset();
  router->init(760, 2, 144);  // 3 columns of 96 world units; band top at screen y 390
  router->block(2, 1);

  // drawGrid shifts everything by (-100, 5) pixels, so column 0's left edge goes to x -100 and the
  // band top to 395. The three column lines sit at -100, -52 and -4 and run down 2 x 12 pixels to
  // 419.
  router->drawGrid(-100.0f, 5.0f);

  auto lines = system.drawsOf(kz8test::DrawKind::Line);
  auto rects = system.drawsOf(kz8test::DrawKind::Rect);
  // There is one line per column and one per row, at each cell's left or top edge only; no closing
  // line is drawn at x 44 or at y 419.
  ASSERT_EQ(lines.size(), 3u + 2u);
  const float expectedLines[5][4] = {
      {-100, 395, -100, 419}, {-52, 395, -52, 419}, {-4, 395, -4, 419},  // one per column
      {-100, 395, 44, 395},   {-100, 407, 44, 407},                       // one per row
  };
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(lines[i].positions[k], expectedLines[i][k]) << i << ", " << k;
    // Grid lines are opaque green.
    EXPECT_EQ(lines[i].colour.g, 255);
    EXPECT_EQ(lines[i].colour.r, 0);
    EXPECT_EQ(lines[i].colour.a, 255);
  }
  ASSERT_EQ(rects.size(), 1u);
  // Cell (2, 1) spans x -4 to 44 and y 407 to 419, because column 2 starts at -100 + 2 x 48 and
  // row 1 at 395 + 12.
  const float expectedRect[4] = {-4, 407, 44, 419};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rects[0].positions[k], expectedRect[k]) << k;
  // Blocked cells are red at alpha 128.
  EXPECT_EQ(rects[0].colour.r, 255);
  EXPECT_EQ(rects[0].colour.g, 0);
  EXPECT_EQ(rects[0].colour.a, 128);
  system.uninstall();
}

TEST(WalkGrid, DrawGridLabelsTheCursorCellInTheDebugFont) {
  // Needs the demo data for a real font; the test is skipped when its graphics archive is absent.
  if (!kz8test::fileExists(std::string(KZ8_DEMO_DATA) + "graphics.kz8a")) GTEST_SKIP() << "no demo data";
  setDataFolder(KZ8_DEMO_DATA);
  DataManager::init();
  ScopedScreenTransform transform(0.5f, 0.5f, 0.0f, 10.0f);  // cells of 48 x 12 pixels
  kz8test::HeadlessSystem system;
  system.install();
  SizePicker::initForLogicalSize(1280, 720);
  FontManager::init();
  auto router = std::make_unique<Router>();
  router->reset();
  router->init(760, 2, 144);  // band top at screen y 390
  // pickCell takes screen coordinates: x 60 falls in column 1 (48 to 96) and y 400 in row 0 (390
  // to 402).
  router->pickCell(60.0f, 400.0f);  // column 1, row 0
  ASSERT_EQ(router->cursorCell(), 1);

  // With no shift the cursor cell's label sits at the cell's screen corner.
  router->drawGrid(0.0f, 0.0f);

  // The label's background: black at 150 near the cell's top-left corner (48, 390).
  bool background = false;
  // Positions are matched within 4 pixels, so the exact padding around the label does not matter.
  for (const auto& rect : system.drawsOf(kz8test::DrawKind::Rect)) {
    if (rect.colour.r == 0 && rect.colour.a == 150 && std::abs(rect.positions[0] - 48.0f) < 4.0f &&
        std::abs(rect.positions[1] - 390.0f) < 4.0f)
      background = true;
  }
  EXPECT_TRUE(background);
  // "1 0": three glyphs, two of them visible, drawn in white.
  auto glyphs = system.drawsOf(kz8test::DrawKind::Quad);
  ASSERT_GE(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].params.r, 255);

  // Teardown runs in the reverse order of setup.
  FontManager::unloadAll();
  system.uninstall();
  DataManager::shutdown();
}

}  // namespace
