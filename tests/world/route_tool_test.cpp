// kz8-data route / grid / polygon, run as the developer runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "world/poly_area.h"
#include "world/router.h"
#include "world/walk_grid.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

// The demo hall's grid in the source tree, shared by the tool run and the engine run.
std::string demoGrid() { return sourcePath("demo/locations/scene_01_gallery_interior/grid.xml"); }

// The expected text comes from the engine's own Router, given the same band as the tool (top 760,
// 12 rows, 40 columns of 96, so a width of 3840) and the same endpoints: a count line, then x, y,
// direction name and run length for each waypoint.
TEST(RouteTool, PrintsTheEngineRouteAcrossTheDemoHall) {
  // The hall: band from y 760, 12 rows, 40 columns. From the archive door to
  // the roof ladder, past the bench, the plinth, the bust and the desk.
  kz8test::CommandResult result = kz8test::runTool(
      {"route", "--top", "760", "--rows", "12", "--columns", "40", demoGrid(), "330", "880", "3600", "860"});
  ASSERT_EQ(result.status, 0) << result.output;

  std::string grid = kz8test::readFile(demoGrid());
  auto router = std::make_unique<Router>();
  router->reset();
  router->init(760, 12, 40 * 96.0f);
  kz8_parse_grid(*router, grid.data(), grid.size(), "grid.xml");
  // Checks that the grid really parsed, since an empty grid would also let both sides agree.
  EXPECT_TRUE(router->isBlocked(9, 0)) << "the demo grid blocks the bench";
  ASSERT_TRUE(router->findRoute(330, 880, 3600, 860));

  std::ostringstream expected;
  expected << router->routeLength() << " waypoints (x y direction steps)\n";
  for (int i = 0; i < router->routeLength(); ++i) {
    RouterWaypoint waypoint = router->giveWaypoint(i);
    expected << waypoint.x << " " << waypoint.y << " " << DIRECTION_NAMES[waypoint.direction] << " "
             << router->runLength(i) << "\n";
  }
  EXPECT_EQ(result.output, expected.str());
  walkRoute(*router, {3, 5}, {37, 4});
}

// A route the search cannot find still exits with status 0, printing "no route".
TEST(RouteTool, SaysWhenThereIsNoRoute) {
  kz8test::TempDir dir;
  // Column 1 of a 3 x 2 grid blocked top to bottom.
  kz8test::writeFile(dir.file("grid.xml"), "<grid><block x=\"1\" y=\"0\"/><block x=\"1\" y=\"1\"/></grid>");
  kz8test::CommandResult result =
      kz8test::runTool({"route", "--rows", "2", "--columns", "3", dir.file("grid.xml"), "10", "10", "250", "10"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "no route\n");

  // Both points fall in one column: the route is a single waypoint at the centre of cell (0, 1),
  // 48 and 36, with a run of 1.
  result = kz8test::runTool({"route", "--rows", "2", "--columns", "3", dir.file("grid.xml"), "10", "10", "20", "30"});
  EXPECT_EQ(result.output, "1 waypoint (x y direction steps)\n48 36 s 1\n");
}

// Each line must fail with status 1: too few coordinates, a coordinate that is no number, zero
// rows, a grid too large, an option the route command rejects, a missing file, a grid cell with no
// row, a reversed range, a polygon of two nodes, and a node with no y.
TEST(RouteTool, RejectsBadArguments) {
  kz8test::TempDir dir;
  kz8test::writeFile(dir.file("grid.xml"), "<grid/>");
  const std::vector<std::vector<std::string>> bad = {
      {"route", dir.file("grid.xml"), "1", "2", "3"},
      {"route", dir.file("grid.xml"), "1", "2", "3", "x"},
      {"route", "--rows", "0", dir.file("grid.xml"), "1", "2", "3", "4"},
      {"route", "--rows", "100", "--columns", "100", dir.file("grid.xml"), "1", "2", "3", "4"},
      {"route", "--speed", "3", dir.file("grid.xml"), "1", "2", "3", "4"},
      {"route", dir.file("missing.xml"), "1", "2", "3", "4"},
      {"grid", dir.file("out.xml"), "3"},
      {"grid", dir.file("out.xml"), "5-3,1"},
      {"polygon", dir.file("out.xml"), "1,1", "2,2"},
      {"polygon", dir.file("out.xml"), "1,1", "2,2", "3"},
      // Cells no grid of the engine holds: 2048 x 1, 101 x 21 together, and
      // a column at the end of the int range.
      {"grid", dir.file("out.xml"), "2047,0"},
      {"grid", dir.file("out.xml"), "0-100,0", "0,20"},
      {"grid", dir.file("out.xml"), "2147483647,0"},
  };
  for (const auto& args : bad) {
    kz8test::CommandResult result = kz8test::runTool(args);
    // The command and its last argument identify the failing case in the message.
    EXPECT_EQ(result.status, 1) << args[0] << " " << args[args.size() - 1] << ": " << result.output;
  }
  // Negative coordinates are numbers, not options.
  EXPECT_EQ(kz8test::runTool({"route", dir.file("grid.xml"), "-50", "-1", "500", "30"}).status, 0);
  // The widest grid the engine holds: 2047 columns in one row.
  EXPECT_EQ(kz8test::runTool({"grid", dir.file("out.xml"), "2046,0"}).status, 0);
}

TEST(RouteTool, GridFilesItWritesReadBackInTheEngine) {
  kz8test::TempDir dir;
  // The ranges overlap at (10, 1), yet the grid should hold eight cells.
  kz8test::CommandResult result = kz8test::runTool({"grid", dir.file("grid.xml"), "9-11,0-1", "34,9-10", "10,1"});
  ASSERT_EQ(result.status, 0) << result.output;

  std::string text = kz8test::readFile(dir.file("grid.xml"));
  auto router = std::make_unique<Router>();
  router->reset();
  router->init(760, 12, 40 * 96.0f);
  kz8_parse_grid(*router, text.data(), text.size(), "grid.xml");
  // Scanning all 40 by 12 cells means any extra blocked cell breaks the comparison too.
  std::set<std::pair<int, int>> blocked;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 40; ++c)
      if (router->isBlocked(c, r)) blocked.insert({c, r});
  EXPECT_EQ(blocked, (std::set<std::pair<int, int>>{{9, 0}, {10, 0}, {11, 0}, {9, 1}, {10, 1}, {11, 1}, {34, 9},
                                                    {34, 10}}));
}

TEST(RouteTool, PolygonFilesItWritesLoadBackInTheEngine) {
  kz8test::TempDir dir;
  ArchiveData data;
  std::string out = dir.file("walk_carpet.xml");
  kz8test::CommandResult result =
      kz8test::runTool({"polygon", out, "1150,820", "2450,820", "2520,1000", "-30,1000"});
  ASSERT_EQ(result.status, 0) << result.output;
  data.add("locations/hall/walk_carpet.xml", kz8test::readFile(out));
  data.mount();

  PolyArea area;
  ASSERT_TRUE(area.load("hall", "walk_carpet", true));
  // Four nodes load as five points, because the ring repeats its first point at the end.
  ASSERT_EQ(area.count(), 5);
  const int expected[5][2] = {{1150, 820}, {2450, 820}, {2520, 1000}, {-30, 1000}, {1150, 820}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(area.point(i).x, expected[i][0]) << i;
    EXPECT_EQ(area.point(i).y, expected[i][1]) << i;
  }
}

// ---------------------------------------------------------------------------
// The editor and the tool write the same files
// ---------------------------------------------------------------------------

struct GridWriteCase {
  const char* name;
  // Handed to the tool as they stand, ranges included.
  std::vector<std::string> toolCells;  // the tool's arguments
  // The cells both files must read back as.
  CellSet cells;                       // the same cells, blocked in the editor
};

// The editor's cells are listed once each, while the tool's arguments may overlap or come
// unsorted.
const GridWriteCase GRID_WRITE_CASES[] = {
    {"NothingBlocked", {}, {}},
    // Out of order, overlapping: the file lists each cell once, row by row.
    {"RangesInAnyOrder",
     {"34,9-10", "9-11,0-1", "10,1"},
     {{9, 0}, {10, 0}, {11, 0}, {9, 1}, {10, 1}, {11, 1}, {34, 9}, {34, 10}}},
    {"CornersOfTheDemoHall", {"39,11", "0,11", "39,0", "0,0"}, {{0, 0}, {39, 0}, {0, 11}, {39, 11}}},
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const GridWriteCase& c, std::ostream* out) { *out << c.name; }

class GridWrites : public ::testing::TestWithParam<GridWriteCase> {};

TEST_P(GridWrites, EditorAndToolWriteTheSameBytesAndBothReadBack) {
  const GridWriteCase& c = GetParam();
  kz8test::TempDir dir;

  // The editor's save, over the demo hall's grid size.
  auto editor = std::make_unique<Router>();
  editor->reset();
  editor->init(760, 12, 40 * 96.0f);
  for (const auto& [column, row] : c.cells) editor->block(column, row);
  ::testing::internal::CaptureStdout();
  editor->saveGrid(dir.file("editor.xml").c_str());
  std::string printed = ::testing::internal::GetCapturedStdout();
  std::string saved = kz8test::readFile(dir.file("editor.xml"));
  EXPECT_EQ(printed, saved);

  std::vector<std::string> args = {"grid", dir.file("tool.xml")};
  args.insert(args.end(), c.toolCells.begin(), c.toolCells.end());
  kz8test::CommandResult result = kz8test::runTool(args);
  ASSERT_EQ(result.status, 0) << result.output;
  std::string written = kz8test::readFile(dir.file("tool.xml"));

  // The tool and the editor must produce identical bytes, not only the same cells.
  EXPECT_EQ(written, saved);
  // Both files are parsed into a fresh router over the same band and must give back exactly the
  // case's cells.
  for (const std::string* text : {&saved, &written}) {
    auto back = std::make_unique<Router>();
    back->reset();
    back->init(760, 12, 40 * 96.0f);
    kz8_parse_grid(*back, text->data(), text->size(), "grid.xml");
    EXPECT_EQ(blockedCells(*back), c.cells) << *text;
  }
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(RouteTool, GridWrites, ::testing::ValuesIn(GRID_WRITE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// MAX_POLY_NODES nodes, x rising by 10 and y alternating between 500 and 0, starting at 500.
Points maximalPolygon() {
  Points points;
  for (int i = 0; i < MAX_POLY_NODES; ++i) points.emplace_back(i * 10, i % 2 ? 0 : 500);
  return points;
}

struct PolygonWriteCase {
  const char* name;
  Points points;
};

const PolygonWriteCase POLYGON_WRITE_CASES[] = {
    {"Carpet", {{1150, 820}, {2450, 820}, {2520, 1000}, {-30, 1000}}},
    {"HugeCoordinates", {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}}},
    {"AsManyNodesAsAFileHolds", maximalPolygon()},
};

void PrintTo(const PolygonWriteCase& c, std::ostream* out) { *out << c.name; }

class PolygonWrites : public ::testing::TestWithParam<PolygonWriteCase> {};

TEST_P(PolygonWrites, EditorAndToolWriteTheSameBytesAndBothLoadBack) {
  const PolygonWriteCase& c = GetParam();
  kz8test::TempDir dir;

  std::vector<std::string> args = {"polygon", dir.file("tool.xml")};
  // The exact bytes the tool must write: a declaration line, then one indented node line per
  // point.
  std::string expected = "<?xml version=\"1.0\" ?>\n<polygon>\n";
  for (const auto& [x, y] : c.points) {
    args.push_back(std::to_string(x) + "," + std::to_string(y));
    expected += "    <node x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" />\n";
  }
  expected += "</polygon>\n";
  kz8test::CommandResult result = kz8test::runTool(args);
  ASSERT_EQ(result.status, 0) << result.output;
  std::string written = kz8test::readFile(dir.file("tool.xml"));
  EXPECT_EQ(written, expected);

  // The editor prints the polygon it loaded from the tool's file.
  ArchiveData data;
  data.add("locations/hall/tool.xml", written);
  data.mount();
  PolyArea loaded;
  // The editor's print of this area must match the tool's file byte for byte.
  ASSERT_TRUE(loaded.load("hall", "tool", true));
  ::testing::internal::CaptureStdout();
  loaded.print();
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, written);

  data.add("locations/hall/editor.xml", printed);
  data.mount();
  PolyArea back;
  ASSERT_TRUE(back.load("hall", "editor", true));
  // One point more than the case gives, for the repeated first point.
  ASSERT_EQ(back.count(), static_cast<int>(c.points.size()) + 1);
  for (int i = 0; i < back.count(); ++i) {
    // When i equals the number of points, the modulo wraps it back to point 0, the point that
    // closes the ring.
    const auto& [x, y] = c.points[i % c.points.size()];  // the ring closes on the first point
    EXPECT_EQ(back.point(i).x, static_cast<float>(x)) << i;
    EXPECT_EQ(back.point(i).y, static_cast<float>(y)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(RouteTool, PolygonWrites, ::testing::ValuesIn(POLYGON_WRITE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each command's help must exit 0 and contain its usage line.
TEST(RouteTool, EachCommandExplainsItself) {
  for (const char* command : {"route", "grid", "polygon"}) {
    kz8test::CommandResult result = kz8test::runTool({command, "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find(std::string("usage: kz8-data ") + command), std::string::npos) << command;
  }
}

}  // namespace
