#include "world/router.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world_fixtures.h"

using namespace kz8test;

namespace {

struct RouteCase {
  const char* name;
  std::vector<std::string> grid;
  std::vector<Step> expected;  // empty: no route
};

// Hand-traced through both passes; see each case's note.
const RouteCase ROUTE_CASES[] = {
    // A straight line merges into one cell with the whole run.
    {"StraightEast", {"S...G"}, {{{4, 0}, "e", 4}}},
    {"StraightNorth", {"G", ".", ".", "S"}, {{{0, 0}, "n", 3}}},
    {"Diagonal", {"S....", ".....", "..G.."}, {{{2, 2}, "se", 2}}},
    // Down a one-cell corridor, cutting the corner diagonally: every turn is
    // 45 degrees, so the restricted pass finds it.
    {"LShapedCorridor", {"S##", ".##", ".##", "..G"}, {{{0, 2}, "s", 2}, {{1, 3}, "se", 1}, {{2, 3}, "e", 1}}},
    // The goal sits behind one blocked cell. The restricted pass cannot turn
    // round it and fails; the free pass turns 90 degrees. Both ways round cost
    // the same: the east side wins because its node entered the open list first.
    {"EqualCostTieGoesToTheFirstListedNode", {".S.", ".#.", ".G."}, {{{2, 1}, "se", 1}, {{1, 2}, "sw", 1}}},
    // ...and with the east side closed the same search goes west.
    {"EqualCostMirrorWhenTheFirstIsBlocked", {".S.", ".##", ".G."}, {{{0, 1}, "sw", 1}, {{1, 2}, "se", 1}}},
    // The restricted pass is preferred when it gets through, even at a higher
    // cost: the free pass would go south-west, then south-east twice (cost 42,
    // a 90-degree turn); this route turns 45 degrees at a time and costs 48.
    {"RestrictedPassWinsOverACheaperSharpTurn",
     {"#S#", ".##", "...", "..G"},
     {{{0, 1}, "sw", 1}, {{0, 2}, "s", 1}, {{1, 3}, "se", 1}, {{2, 3}, "e", 1}}},
    // Turns cost 7 on top of their step in the restricted pass, so of two ways
    // past the blocked cells the one with fewer turns wins: this route costs
    // 94 (2 turns); south-east, east, north-east, east, east would cost 79
    // without the penalty but 100 with it. The goal's parent is replaced on the
    // way: reached first from (4, 0), then more cheaply from (4, 1).
    {"TurnPenaltyPrefersFewerTurns",
     {"S#...G", "...#..", "......"},
     {{{2, 2}, "se", 2}, {{3, 2}, "e", 1}, {{5, 0}, "ne", 2}}},
    // The goal is reached first from (0, 1) turning south (17 + 7), then at
    // the same cost from (1, 1) turning south-west (21 + 7): an equal cost
    // keeps the first parent.
    {"EqualCostReachKeepsTheFirstParent", {".S", "..", "G."}, {{{0, 1}, "sw", 1}, {{0, 2}, "s", 1}}},
    // Only a zigzag with 90-degree turns gets through, so the free pass runs;
    // it adds no turn cost, and north-east (listed first) ties with south-east.
    {"FreePassHasNoTurnPenalty",
     {"S#.#", "#.#G", "...#"},
     {{{1, 1}, "se", 1}, {{2, 0}, "ne", 1}, {{3, 1}, "se", 1}}},
    // A corridor that doubles back: only the free pass gets through.
    {"DoublingBackFallsBackToTheFreePass",
     {"S..", "##.", "G.."},
     {{{1, 0}, "e", 1}, {{2, 1}, "se", 1}, {{1, 2}, "sw", 1}, {{0, 2}, "w", 1}}},
    {"WalledOffGoal", {"S.#..", "..#G.", "..#.."}, {}},
    // Blocked edge cells: a search that stepped west off column 0 into the row
    // above (index - 1) would find a way here.
    {"EdgesDoNotWrapAround", {"####G", "S####"}, {}},
    {"EdgesDoNotWrapAroundEast", {"####S", "G####"}, {}},
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class RouterCases : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouterCases, FindsTheExpectedWaypoints) {
  const RouteCase& c = GetParam();
  GridPicture picture = makeGrid(c.grid, 760.0f);
  auto [x1, y1] = cellCentre(*picture.router, picture.start);
  auto [x2, y2] = cellCentre(*picture.router, picture.goal);

  bool found = picture.router->findRoute(x1, y1, x2, y2);

  EXPECT_EQ(found, !c.expected.empty());
  EXPECT_EQ(routeOf(*picture.router), c.expected);
  if (found) walkRoute(*picture.router, picture.start, picture.goal);
}

INSTANTIATE_TEST_SUITE_P(Router, RouterCases, ::testing::ValuesIn(ROUTE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Router, RoutesLongerThanSixtyThreeCellsFitTheRouteTable) {
  // A serpentine over the demo hall's grid size: five walls with their gaps at
  // alternate ends, about 200 steps.
  std::vector<std::string> rows(12, std::string(40, '.'));
  for (int wall = 1; wall <= 9; wall += 2) {
    rows[wall] = std::string(40, '#');
    rows[wall][(wall / 2) % 2 == 0 ? 39 : 0] = '.';
  }
  rows[0][0] = 'S';
  rows[10][0] = 'G';
  GridPicture picture = makeGrid(rows, 760.0f);
  auto [x1, y1] = cellCentre(*picture.router, picture.start);
  auto [x2, y2] = cellCentre(*picture.router, picture.goal);

  ASSERT_TRUE(picture.router->findRoute(x1, y1, x2, y2));
  EXPECT_GT(picture.router->routeLength(), 10);
  EXPECT_GT(walkRoute(*picture.router, picture.start, picture.goal), 63);
}

TEST(Router, SameCellGivesNoRoute) {
  GridPicture picture = makeGrid({"...", "..."});
  picture.router->findRoute(10, 10, 300, 40);
  ASSERT_GT(picture.router->routeLength(), 0);
  // Two different points of one cell: no route, and the old one is gone.
  EXPECT_FALSE(picture.router->findRoute(100, 1, 191, 23));
  EXPECT_EQ(picture.router->routeLength(), 0);
}

TEST(Router, PointsOutsideTheBandAreClampedIntoTheGrid) {
  GridPicture picture = makeGrid({"...", "...", "..."}, 760.0f);
  ASSERT_TRUE(picture.router->findRoute(-500, -500, 10000, 10000));
  EXPECT_EQ(routeOf(*picture.router), (std::vector<Step>{{{2, 2}, "se", 2}}));
  // Far beyond the int range too.
  ASSERT_TRUE(picture.router->findRoute(-1e30f, 1e30f, 1e30f, -1e30f));
  EXPECT_EQ(routeOf(*picture.router), (std::vector<Step>{{{2, 0}, "ne", 2}}));
}

TEST(Router, WaypointsAreCellCentresBelowTheBandTop) {
  GridPicture picture = makeGrid({"S....", "....G"}, 760.0f);
  ASSERT_TRUE(picture.router->findRoute(10, 765, 470, 790));
  RouterWaypoint last = picture.router->giveWaypoint(picture.router->routeLength() - 1);
  EXPECT_FLOAT_EQ(last.x, 4 * 96 + 48);
  EXPECT_FLOAT_EQ(last.y, 760 + 24 + 12);
}

TEST(Router, ColumnsCoverTheBackgroundInWorldUnits) {
  struct Case {
    float backgroundWidth;
    float scale;
    int columns;
  } cases[] = {
      {1920, 1.0f, 20}, {1921, 1.0f, 21}, {95, 1.0f, 1}, {96, 1.0f, 1},
      // The demo hall: 2560 render pixels at 1280 x 720 are 3840 world units.
      {2560, 720.0f / 1080.0f, 40},
  };
  for (const Case& c : cases) {
    ScopedScreenTransform transform(c.scale, c.scale);
    Router router;
    router.reset();
    router.init(760, 12, c.backgroundWidth);
    EXPECT_EQ(router.columns(), c.columns) << c.backgroundWidth << " at scale " << c.scale;
    EXPECT_EQ(router.rows(), 12);
  }
}

TEST(Router, BandTopOnScreenFollowsTheTransform) {
  ScopedScreenTransform transform(0.5f, 0.5f, 0.0f, 30.0f);
  Router router;
  router.reset();
  router.init(760, 12, 960);
  EXPECT_FLOAT_EQ(router.topY(), 760.0f);
  EXPECT_FLOAT_EQ(router.topScreen(), 760.0f * 0.5f + 30.0f);
  EXPECT_EQ(router.columns(), 20);
}

TEST(Router, ClampYAndContainsYUseTheBand) {
  GridPicture picture = makeGrid(std::vector<std::string>(12, "..."), 760.0f);  // band 760 .. 1048
  const Router& router = *picture.router;
  EXPECT_FLOAT_EQ(router.clampY(700), 760);
  EXPECT_FLOAT_EQ(router.clampY(900.5f), 900.5f);
  EXPECT_FLOAT_EQ(router.clampY(2000), 1048);
  EXPECT_FALSE(router.containsY(759.9f));
  EXPECT_TRUE(router.containsY(760));
  EXPECT_TRUE(router.containsY(1048));
  EXPECT_FALSE(router.containsY(1048.5f));
}

TEST(Router, BlockedFlagsUnderWorldPoints) {
  GridPicture picture = makeGrid({"#..", "...", "..#"}, 760.0f);
  Router& router = *picture.router;
  struct Case {
    float x, y;
    bool blocked;
  } cases[] = {
      {10, 770, true},
      {95.9f, 783.9f, true},
      {96, 770, false},
      {200, 820, true},   // column 2, row 2
      // Truncation toward zero: a point less than a cell left of or above
      // the grid still reads column or row 0.
      {-50, 770, true},
      {10, 750, true},
      {-100, 770, false},  // column -1: off the grid
      {10, 735, false},    // row -1
      {300, 770, false},   // column 3 of 3
      {10, 832, false},    // row 3 of 3
  };
  for (const Case& c : cases) EXPECT_EQ(router.isBlockedAt(c.x, c.y), c.blocked) << c.x << ", " << c.y;

  router.setBlockedAt(150, 800, true);
  EXPECT_TRUE(router.isBlocked(1, 1));
  router.setBlockedAt(10, 770, false);
  EXPECT_FALSE(router.isBlocked(0, 0));
}

TEST(Router, CellsOutsideTheGridAreIgnored) {
  GridPicture picture = makeGrid({"...", "..."});
  Router& router = *picture.router;
  // Each would land on a real cell of the table if only the index were used.
  router.block(3, 0);   // (0, 1)
  router.block(-1, 1);  // (2, 0)
  router.block(0, 2);   // past the grid
  router.block(0, -1);
  router.setBlockedAt(300, 5, true);   // column 3, row 0
  router.setBlockedAt(10, 50, true);   // row 2
  router.setBlockedAt(-200, 5, true);  // column -2
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(router.isBlocked(c, r)) << c << ", " << r;

  router.block(2, 1);
  router.unblock(-1, 2);  // index 5 = (2, 1) by the table alone
  router.unblock(5, 0);
  EXPECT_TRUE(router.isBlocked(2, 1));
  EXPECT_FALSE(router.isBlocked(5, 0));
  EXPECT_FALSE(router.isBlockedAt(-1000, 5));
}

TEST(Router, NothingChangesBeforeInit) {
  Router router;
  router.reset();
  router.block(0, 0);
  router.setBlockedAt(10, 10, true);
  EXPECT_FALSE(router.isBlockedAt(10, 10));
  router.init(0, 2, 192);
  EXPECT_FALSE(router.isBlocked(0, 0));
}

TEST(Router, ResetClearsTheGrid) {
  GridPicture picture = makeGrid({"#.", ".G"});
  Router& router = *picture.router;
  router.pickCell(10, 10);
  router.reset();
  EXPECT_FALSE(router.loaded());
  EXPECT_EQ(router.cursorCell(), -1);
  EXPECT_EQ(router.routeLength(), 0);
  router.init(0, 2, 192);
  EXPECT_FALSE(router.isBlocked(0, 0));
}

TEST(RouterDeathTest, SearchBeforeInitIsFatal) {
  Router router;
  router.reset();
  EXPECT_EXIT(router.findRoute(0, 0, 500, 0), ::testing::ExitedWithCode(1),
              "<Router::findRoute> not init from location xml");
}

TEST(RouterDeathTest, BackgroundWithoutWidthIsFatal) {
  Router router;
  router.reset();
  EXPECT_EXIT(router.init(760, 12, 0), ::testing::ExitedWithCode(1),
              "Attempting to load grid for a background with width == 0!");
}

TEST(RouterDeathTest, GridOfTooManyCellsFailsItsAssertion) {
  Router router;
  router.reset();
  router.init(0, 102, 1920);  // 20 x 102 = 2040 cells
  EXPECT_EQ(router.columns() * router.rows(), 2040);
  EXPECT_EXIT(router.init(0, 103, 1920), ::testing::ExitedWithCode(1), "\\(m_sizeX\\*m_sizeY\\) < MAX_ROUTER_NODES");
  // A row count that would wrap the product round to a small number.
  EXPECT_EXIT(router.init(0, 1 << 30, 1920), ::testing::ExitedWithCode(1), "MAX_ROUTER_NODES");
}

// ---------------------------------------------------------------------------
// Segment clipping
// ---------------------------------------------------------------------------

// Column 1, row 0 of a band from y 760.
constexpr RouterRect CLIP_CELL = {96, 760, 192, 784};

struct ClipCase {
  const char* name;
  RouterPoint from;
  RouterPoint to;
  bool kept;
  RouterPoint keptFrom;  // when kept
  RouterPoint keptTo;
};

const ClipCase CLIP_CASES[] = {
    {"Inside", {100, 770}, {180, 780}, true, {100, 770}, {180, 780}},
    {"LeavesThroughOneEdge", {120, 770}, {240, 770}, true, {120, 770}, {192, 770}},
    {"EntersThroughOneEdge", {0, 772}, {144, 772}, true, {96, 772}, {144, 772}},
    // Both ends move, and each is measured from the original start.
    {"CrossesLeftAndRight", {48, 766}, {240, 778}, true, {96, 769}, {192, 775}},
    {"CrossesTopAndBottom", {150, 700}, {160, 800}, true, {156, 760}, {158.4f, 784}},
    // Parallel to a pair of edges: outside one of them rejects at once...
    {"ParallelAboveTheCell", {0, 750}, {300, 750}, false, {}, {}},
    {"ParallelLeftOfTheCell", {50, 700}, {50, 800}, false, {}, {}},
    // ...inside both leaves that coordinate alone.
    {"ParallelThroughTheCell", {0, 770}, {300, 770}, true, {96, 770}, {192, 770}},
    {"ParallelDownTheCell", {150, 700}, {150, 800}, true, {150, 760}, {150, 784}},
    {"AlongAnEdge", {0, 760}, {300, 760}, true, {96, 760}, {192, 760}},
    // Slanted past the top-left corner: it crosses the lines of both edges,
    // but not inside the cell.
    {"PassesBesideACorner", {0, 790}, {100, 700}, false, {}, {}},
    {"TouchesACorner", {72, 784}, {120, 736}, true, {96, 760}, {96, 760}},
    {"EndsOnAnEdge", {150, 700}, {150, 760}, true, {150, 760}, {150, 760}},
    {"StopsShortOfTheCell", {0, 770}, {90, 770}, false, {}, {}},
    {"ZeroLengthInside", {150, 770}, {150, 770}, true, {150, 770}, {150, 770}},
    {"ZeroLengthOnAnEdge", {96, 770}, {96, 770}, true, {96, 770}, {96, 770}},
    {"ZeroLengthOutside", {50, 770}, {50, 770}, false, {}, {}},
    // The route walking's look-ahead: a million units along the heading.
    {"MillionUnitsOutOfTheBottom", {120, 770}, {120 + 0.6e6f, 770 + 0.8e6f}, true, {120, 770}, {130.5f, 784}},
    {"MillionUnitsOutOfTheTop", {120, 770}, {120 - 0.8e6f, 770 - 0.6e6f}, true, {120, 770}, {120 - 40.0f / 3, 760}},
    {"MillionUnitsFromOutside", {0, 772}, {1e6f, 772}, true, {96, 772}, {192, 772}},
    {"MillionUnitsAwayFromTheCell", {0, 772}, {-1e6f, 772}, false, {}, {}},
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class RouterClipCases : public ::testing::TestWithParam<ClipCase> {};

TEST_P(RouterClipCases, KeepsThePartInsideTheCell) {
  const ClipCase& c = GetParam();
  RouterPoint p0 = c.from;
  RouterPoint p1 = c.to;

  bool kept = clipSegmentToRect(CLIP_CELL, p0, p1);

  ASSERT_EQ(kept, c.kept);
  // A rejected segment is left as it was.
  RouterPoint want0 = c.kept ? c.keptFrom : c.from;
  RouterPoint want1 = c.kept ? c.keptTo : c.to;
  EXPECT_NEAR(p0.x, want0.x, 1e-3);
  EXPECT_NEAR(p0.y, want0.y, 1e-3);
  EXPECT_NEAR(p1.x, want1.x, 1e-3);
  EXPECT_NEAR(p1.y, want1.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Router, RouterClipCases, ::testing::ValuesIn(CLIP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Grid editor
// ---------------------------------------------------------------------------

TEST(RouterEditor, PickCellNamesTheCellUnderThePointer) {
  ScopedScreenTransform transform(0.5f, 0.5f);  // cells of 48 x 12 screen pixels
  Router router;
  router.reset();
  router.init(100, 4, 480);  // 10 columns, 4 rows; top at screen y 50, bottom at 98
  struct Case {
    float x, y;
    int cell;
  } cases[] = {
      {0, 50, 0},
      {47.9f, 61.9f, 0},
      {48, 62, 10 + 1},
      {479, 97.9f, 3 * 10 + 9},
      {10, 49.9f, -1},   // above the band
      {10, 98.1f, -1},   // below it
      {10, 98, -1},      // on the bottom edge: row 4 does not exist
      {-1, 60, -1},      // left of the grid
      {-30, 60, -1},
      {480, 60, -1},     // right of it: column 10 of 10
      {1000, 60, -1},
  };
  for (const Case& c : cases) {
    router.pickCell(c.x, c.y);
    EXPECT_EQ(router.cursorCell(), c.cell) << c.x << ", " << c.y;
  }
}

TEST(RouterEditor, PaintsAndClearsThePickedCell) {
  Router router;
  router.reset();
  router.init(0, 3, 288);
  router.pickCell(100, 30);  // column 1, row 1
  router.setPickedCellBlocked(true);
  EXPECT_TRUE(router.isBlocked(1, 1));
  router.setPickedCellBlocked(false);
  EXPECT_FALSE(router.isBlocked(1, 1));

  router.pickCell(100, 500);  // off the grid: painting changes nothing
  router.setPickedCellBlocked(true);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(router.isBlocked(c, r));
}

}  // namespace
