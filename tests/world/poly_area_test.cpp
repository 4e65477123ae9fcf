/*
 * Tests PolyArea, a polygon read from locations/<location>/<name>.xml in mounted archive data, and
 * WalkAreas, a location's list of such polygons. Point tests run in screen pixels through the
 * screen transform, under an even-odd rule that puts left and top edges inside and right and
 * bottom edges outside. Loading keeps only <node> elements and repeats the first point to close
 * the ring. Editing picks a vertex closer than 20 screen pixels (Manhattan distance), then moves,
 * inserts or deletes it, and print writes the file format back. When a list of areas is picked,
 * overlapping live areas toggle each other.
 */
#include "world/poly_area.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/hash.h"
#include "world/walk_areas.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

// Builds file text in the layout print writes: the declaration, a <polygon> root and one
// four-space indented <node> per point, so printed output and test files can be compared.
std::string polygonFile(const Points& points) {
  std::string text = "<?xml version=\"1.0\" ?>\n<polygon>\n";
  for (const auto& [x, y] : points)
    text += "    <node x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" />\n";
  return text + "</polygon>\n";
}

// A polygon loaded through the archives, as the location loads walk areas.
PolyArea loadPolygon(const Points& points) {
  // load("test", "shape") reads locations/test/shape.xml from the mounted data; a failed load
  // shows up through the expectation and the area is still returned.
  ArchiveData data;
  data.add("locations/test/shape.xml", polygonFile(points));
  data.mount();
  PolyArea area;
  EXPECT_TRUE(area.load("test", "shape", true));
  return area;
}

// Truncates each float point to int; the list includes the closing copy of the first point, so a
// file with n nodes gives n + 1 points.
Points pointsOf(const PolyArea& area) {
  Points points;
  for (int i = 0; i < area.count(); ++i)
    points.emplace_back(static_cast<int>(area.point(i).x), static_cast<int>(area.point(i).y));
  return points;
}

// ---------------------------------------------------------------------------
// Point test
// ---------------------------------------------------------------------------

struct HitCase {
  const char* name;
  Points polygon;
  std::vector<std::pair<std::pair<int, int>, bool>> points;  // point -> inside
};

// The square shows the half-open rule the other cases build on: a pixel on an edge shared by two
// axis-aligned squares belongs only to the right or lower one.
const HitCase HIT_CASES[] = {
    {"Square",
     {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
     {
         {{5, 5}, true},
         {{15, 5}, false},
         {{-1, 5}, false},
         {{0, 5}, true},    // left edge: inside
         {{10, 5}, false},  // right edge: outside
         {{5, 0}, true},    // top edge: inside
         {{5, 10}, false},  // bottom edge: outside
         {{0, 0}, true},    // vertices: only the top-left one is inside
         {{10, 0}, false},
         {{10, 10}, false},
         {{0, 10}, false},
     }},
    // An L: the notch at the bottom left is outside; points level with the
    // horizontal edges count as the rows just below them do.
    {"ConcaveWithHorizontalEdges",
     {{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, 10}, {0, 10}},
     {
         {{5, 5}, true},
         {{15, 15}, true},
         {{5, 15}, false},  // in the notch
         {{15, 10}, true},  // level with the notch's top edge, right of it
         {{5, 10}, false},  // on that edge: a bottom edge of the upper part
         {{9, 10}, false},
         {{15, 19}, true},
         {{15, 20}, false},
     }},
    // Only the edge back to the first point lies left of (2, 2): it must count.
    {"EdgeBackToTheFirstPointCounts",
     {{0, 0}, {10, 0}, {0, 10}},
     {
         {{2, 2}, true},
         {{6, 6}, false},
         {{4, 4}, true},
     }},
    // Edges are compared on doubled coordinates with integer divisions: a
    // slanted edge splits the pixels of a row exactly.
    {"SlantedEdge",
     {{0, 0}, {9, 0}, {0, 9}},
     {
         {{4, 4}, true},  // 2x = 8 against the edge's crossing at 9 (doubled)
         {{5, 4}, false},
         {{0, 8}, true},
         {{1, 8}, false},
     }},
};

// Gives gtest the case name when it prints a parameter, instead of the struct's bytes.
void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class PolyAreaHits : public ::testing::TestWithParam<HitCase> {};

TEST_P(PolyAreaHits, EvenOddRuleOnScreenPixels) {
  const HitCase& c = GetParam();
  PolyArea area = loadPolygon(c.polygon);
  for (const auto& [point, inside] : c.points) {
    // contains returns the answer and also leaves it for inside() to read, so both are checked for
    // every point.
    EXPECT_EQ(area.contains(point.first, point.second), inside) << point.first << ", " << point.second;
    EXPECT_EQ(area.inside(), inside);
  }
}

// Each case name becomes the suffix of its test name, so the names must stay unique and be valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(PolyArea, PolyAreaHits, ::testing::ValuesIn(HIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolyArea, PointsAreTestedInScreenPixels) {
  // World (0, 0)-(30, 30) is screen (100, 50)-(120, 70).
  ScopedScreenTransform transform(2.0f / 3.0f, 2.0f / 3.0f, 100.0f, 50.0f);
  PolyArea area = loadPolygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
  // Points passed to contains are screen points: (110, 60) is world (15, 15) and lies inside,
  // while screen (15, 15) is left of and above the area.
  EXPECT_TRUE(area.contains(110, 60));
  // Truncation lands on the top-left corner, which the half-open rule counts as inside.
  EXPECT_TRUE(area.contains(100.9f, 50.9f));  // truncated to (100, 50)
  EXPECT_FALSE(area.contains(15, 15));        // the world point itself
  EXPECT_FALSE(area.contains(121, 60));
}

TEST(PolyArea, HugeFileCoordinatesDoNotOverflowTheTest) {
  // Spans of 4,000,000,000 exceed the range of a 32-bit int; (100, -100) lies on the inner side of
  // the diagonal from (-2e9, -2e9) to (2e9, 2e9) and (-100, 100) on the outer.
  PolyArea area = loadPolygon({{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}});
  EXPECT_TRUE(area.contains(100, -100));
  EXPECT_FALSE(area.contains(-100, 100));
}

TEST(PolyArea, AnEmptyPolygonContainsNothing) {
  // A default area has no points and is not live, and contains answers false with zero points.
  PolyArea area;
  EXPECT_FALSE(area.contains(0, 0));
  EXPECT_FALSE(area.live());
  EXPECT_EQ(area.count(), 0);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST(PolyArea, LoadReadsNodesInOrderAndClosesTheRing) {
  ArchiveData data;
  // The comments and the <anchor> element between nodes are skipped; only <node> elements become
  // points, in file order.
  data.add("locations/hall/walk_hall.xml",
           "<?xml version=\"1.0\" ?>\n<!-- the hall -->\n<polygon>\n"
           "  <node x=\"40\" y=\"1070\"/>\n  <!-- west end -->\n  <anchor x=\"1\" y=\"2\"/>\n"
           "  <node x=\"40\" y=\"800\"/>\n  <node x=\"3800\" y=\"800\"/>\n</polygon>\n");
  data.mount();

  PolyArea area;
  ASSERT_TRUE(area.load("hall", "walk_hall", true));
  // Three nodes give four points: the first one is repeated at the end to close the ring.
  EXPECT_EQ(pointsOf(area), (Points{{40, 1070}, {40, 800}, {3800, 800}, {40, 1070}}));
  EXPECT_TRUE(area.live());
  EXPECT_EQ(area.name(), "walk_hall");
  EXPECT_EQ(area.nameHash(), kz8_hash("walk_hall"));

  PolyArea notLive;
  // The third argument sets the live flag; load still succeeds when it is false.
  ASSERT_TRUE(notLive.load("hall", "walk_hall", false));
  EXPECT_FALSE(notLive.live());
}

TEST(PolyArea, LoadFailsForMissingFilesAndTooFewNodes) {
  ArchiveData data;
  // Files for one node, for two nodes, and for a root that is not <polygon>.
  data.add("locations/l/one.xml", polygonFile({{5, 5}}));
  data.add("locations/l/two.xml", polygonFile({{5, 5}, {9, 9}}));
  data.add("locations/l/none.xml", "<shape><node x=\"1\" y=\"1\"/></shape>");
  data.mount();

  PolyArea area;
  // Known points, so the test can see that a failed load keeps them.
  area.setDefaultTriangle();
  Points before = pointsOf(area);
  EXPECT_FALSE(area.load("l", "missing", true));
  EXPECT_EQ(pointsOf(area), before);  // a missing file leaves the points alone
  EXPECT_EQ(area.name(), "missing");  // but takes the name
  EXPECT_EQ(area.nameHash(), kz8_hash("missing"));

  PolyArea one;
  // One node is too few: the load fails and leaves the area not live, while two nodes are enough
  // and give three points with the closing copy.
  EXPECT_FALSE(one.load("l", "one", true));
  EXPECT_FALSE(one.live());
  PolyArea none;
  // A file whose root is not <polygon> fails even though it holds a node.
  EXPECT_FALSE(none.load("l", "none", true));
  PolyArea two;
  EXPECT_TRUE(two.load("l", "two", true));
  EXPECT_EQ(two.count(), 3);
}

TEST(PolyArea, SixtyThreeNodesLoad) {
  Points points;
  // MAX_POLY_NODES nodes is the largest file that loads, and the closing copy makes
  // MAX_POLY_POINTS points.
  for (int i = 0; i < MAX_POLY_NODES; ++i) points.push_back({i, i * i});
  PolyArea area = loadPolygon(points);
  EXPECT_EQ(area.count(), MAX_POLY_POINTS);
}

// Each bad file makes load exit with code 1 and a message naming the file or the parse error: one
// node too many, a node without y, stray text inside the root, and an unclosed node.
TEST(PolyAreaDeathTest, BadFilesAreFatalAndNameTheFile) {
  Points sixtyFour;
  for (int i = 0; i < MAX_POLY_NODES + 1; ++i) sixtyFour.push_back({i, 0});
  ArchiveData data;
  data.add("locations/l/big.xml", polygonFile(sixtyFour));
  data.add("locations/l/noy.xml", "<polygon><node x=\"1\"/></polygon>");
  data.add("locations/l/text.xml", "<polygon>stray text<node x=\"1\" y=\"1\"/></polygon>");
  data.add("locations/l/broken.xml", "<polygon><node x=\"1\" y=\"1\"></polygon>");
  data.mount();
  // EXPECT_EXIT runs each load in a child process, so one area serves all four cases.
  PolyArea area;
  EXPECT_EXIT(area.load("l", "big", true), ::testing::ExitedWithCode(1),
              "locations/l/big.xml holds more than 63 nodes");
  EXPECT_EXIT(area.load("l", "noy", true), ::testing::ExitedWithCode(1), "locations/l/noy.xml: a <node> without");
  EXPECT_EXIT(area.load("l", "text", true), ::testing::ExitedWithCode(1), "TINYXML_ELEMENT");
  EXPECT_EXIT(area.load("l", "broken", true), ::testing::ExitedWithCode(1), "Polygon file locations/l/broken.xml");
}

// Compares within 1e-3 because the default shapes are screen sizes divided by the float scale.
void expectLiveShape(const PolyArea& area, const std::vector<std::pair<float, float>>& expected) {
  ASSERT_EQ(area.count(), static_cast<int>(expected.size()));
  EXPECT_TRUE(area.live());
  for (int i = 0; i < area.count(); ++i) {
    EXPECT_NEAR(area.point(i).x, expected[i].first, 1e-3) << i;
    EXPECT_NEAR(area.point(i).y, expected[i].second, 1e-3) << i;
  }
}

TEST(PolyArea, DefaultShapesAreScreenShapesInWorldUnits) {
  ScopedScreenTransform transform(2.0f / 3.0f, 2.0f / 3.0f);
  PolyArea triangle;
  triangle.setDefaultTriangle();
  // At scale 2/3 these world points are screen (100, 300), (150, 250) and (150, 350), so screen
  // (130, 300) lies inside.
  expectLiveShape(triangle, {{150, 450}, {225, 375}, {225, 525}, {150, 450}});
  EXPECT_TRUE(triangle.contains(130, 300));

  PolyArea at;
  // The given point is the first vertex; the other two lie 40 pixels right of it and 20 pixels
  // above and below.
  at.setDefaultAt(600, 900);  // 40 and 20 screen pixels are 60 and 30 world units
  expectLiveShape(at, {{600, 900}, {660, 870}, {660, 930}, {600, 900}});
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

TEST(PolyAreaEditing, PicksTheFirstVertexCloserThanTwentyPixels) {
  PolyArea area = loadPolygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  // The distance is |210 - 200| + |109 - 100| = 19, which is under 20; a failed pick also clears
  // the previous one.
  EXPECT_TRUE(area.pickVertex(210, 109));  // Manhattan 19 from (200, 100)
  EXPECT_EQ(area.pickedIndex(), 1);
  EXPECT_FALSE(area.pickVertex(210, 110));  // 20: too far
  EXPECT_FALSE(area.vertexPicked());
  // (100, 100) matches vertex 0 and its closing copy at distance 0; the first match wins.
  EXPECT_TRUE(area.pickVertex(100, 100));   // vertex 0, not its closing copy
  EXPECT_EQ(area.pickedIndex(), 0);

  PolyArea empty;
  EXPECT_FALSE(empty.pickVertex(0, 0));
}

TEST(PolyAreaEditing, MovingVertexZeroMovesTheClosingPoint) {
  ScopedScreenTransform transform(0.5f, 0.5f, 10.0f, 20.0f);
  PolyArea area = loadPolygon({{100, 100}, {200, 100}, {200, 200}});  // vertex 0 on screen: (60, 70)
  ASSERT_TRUE(area.pickVertex(65, 73));  // picked 5, 3 pixels off the vertex
  // The 5, 3 pick offset is kept: (85, 103) minus it is screen (80, 100), which is world ((80 -
  // 10) / 0.5, (100 - 20) / 0.5) = (140, 160), and the closing point moves with vertex 0.
  area.moveVertex(85, 103);              // the vertex goes to (80, 100) on screen
  EXPECT_EQ(pointsOf(area), (Points{{140, 160}, {200, 100}, {200, 200}, {140, 160}}));

  // Vertex 1 at world (200, 100) is screen (110, 70); moving 10 pixels right adds 20 world units.
  ASSERT_TRUE(area.pickVertex(110, 70));
  area.moveVertex(120, 70);
  EXPECT_EQ(pointsOf(area), (Points{{140, 160}, {220, 100}, {200, 200}, {140, 160}}));

  area.releaseVertex();
  area.moveVertex(500, 500);  // nothing picked: nothing moves
  EXPECT_EQ(pointsOf(area), (Points{{140, 160}, {220, 100}, {200, 200}, {140, 160}}));
}

TEST(PolyAreaEditing, InsertDuplicatesTheNextPointUpToSixtyFour) {
  PolyArea area = loadPolygon({{0, 0}, {100, 0}, {100, 100}});
  ASSERT_TRUE(area.pickVertex(100, 0));
  // The new point copies the point after the picked vertex, (100, 100), is placed after it and
  // becomes the picked vertex, index 2.
  area.insertVertex();
  EXPECT_EQ(pointsOf(area), (Points{{0, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 0}}));
  EXPECT_EQ(area.pickedIndex(), 2);

  // After the last vertex, the new point duplicates the closing one.
  ASSERT_TRUE(area.pickVertex(100, 100));
  // Two copies of (100, 100) now sit at indexes 2 and 3; picking takes the first.
  ASSERT_EQ(area.pickedIndex(), 2);
  while (area.count() < MAX_POLY_POINTS) area.insertVertex();
  Points full = pointsOf(area);
  // At MAX_POLY_POINTS another insert changes nothing, and the ring stays closed.
  area.insertVertex();
  EXPECT_EQ(pointsOf(area), full);
  EXPECT_EQ(area.count(), MAX_POLY_POINTS);
  EXPECT_EQ(full.back(), full.front());
}

TEST(PolyAreaEditing, DeleteKeepsATriangle) {
  PolyArea area = loadPolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  ASSERT_TRUE(area.pickVertex(0, 0));
  // Removing vertex 0 makes (100, 0) the first point and its copy the new closing point, and
  // clears the pick.
  area.deleteVertex();
  EXPECT_EQ(pointsOf(area), (Points{{100, 0}, {100, 100}, {0, 100}, {100, 0}}));
  EXPECT_FALSE(area.vertexPicked());

  ASSERT_TRUE(area.pickVertex(100, 100));
  area.deleteVertex();  // a triangle and its closing point stay
  EXPECT_EQ(area.count(), 4);
  EXPECT_EQ(pointsOf(area), (Points{{100, 0}, {100, 100}, {0, 100}, {100, 0}}));
}

TEST(PolyAreaEditing, PrintedPolygonLoadsBackToTheSamePoints) {
  ScopedScreenTransform transform(2.0f / 3.0f, 2.0f / 3.0f);
  PolyArea area = loadPolygon({{1150, 820}, {2450, 820}, {2520, 1000}, {1080, 1000}});
  // Picks vertex 1 at its screen position, world times 2/3; the move to screen (1700.4, 600.2)
  // puts it at about world (2550.6, 900.3).
  ASSERT_TRUE(area.pickVertex(2450 * 2.0f / 3.0f, 820 * 2.0f / 3.0f));
  area.moveVertex(1700.4f, 600.2f);  // a vertex between whole world units
  PolyPoint moved = area.point(1);

  ::testing::internal::CaptureStdout();
  area.print();
  std::string printed = ::testing::internal::GetCapturedStdout();
  // rfind at 0 checks that the printed text begins with the same header and node layout that
  // polygonFile writes.
  EXPECT_EQ(printed.rfind("<?xml version=\"1.0\" ?>\n<polygon>\n    <node x=\"1150\" y=\"820\" />\n", 0), 0u)
      << printed;

  ArchiveData data;
  data.add("locations/hall/walk_carpet.xml", printed);
  data.mount();
  PolyArea back;
  ASSERT_TRUE(back.load("hall", "walk_carpet", true));
  // The moved vertex comes back as its coordinates truncated toward zero, the other points
  // exactly.
  EXPECT_EQ(pointsOf(back), (Points{{1150, 820},
                                    {static_cast<int>(moved.x), static_cast<int>(moved.y)},
                                    {2520, 1000},
                                    {1080, 1000},
                                    {1150, 820}}));
}

// ---------------------------------------------------------------------------
// A location's walk areas
// ---------------------------------------------------------------------------

class WalkAreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // left and same are the same square, so a point in one is in both; right lies 100 units to the
    // right of them.
    m_data.add("locations/hall/left.xml", polygonFile({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    m_data.add("locations/hall/same.xml", polygonFile({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    m_data.add("locations/hall/right.xml", polygonFile({{200, 0}, {300, 0}, {300, 100}, {200, 100}}));
    m_data.mount();
  }
  ArchiveData m_data;
};

TEST_F(WalkAreasTest, MissingFilesGetTheDefaultTriangle) {
  WalkAreas areas;
  areas.add("hall", "left");
  // A name with no file still adds an area: the default triangle, three points plus the closing
  // copy, live and found by its name.
  areas.add("hall", "nowhere");
  ASSERT_EQ(areas.count(), 2);
  EXPECT_EQ(areas.area(1).name(), "nowhere");
  EXPECT_EQ(areas.area(1).count(), 4);
  EXPECT_TRUE(areas.area(1).live());
  EXPECT_EQ(areas.find("nowhere"), 1);
  EXPECT_EQ(areas.find("elsewhere"), -1);
}

TEST_F(WalkAreasTest, PointTestsByNameAndIndexUseWorldPoints) {
  ScopedScreenTransform transform(0.5f, 0.5f);
  WalkAreas areas;
  areas.add("hall", "left");
  areas.add("hall", "right");
  // Points here are world points: at scale 0.5, (50, 50) and (250, 50) fall in the screen squares
  // of left and right.
  EXPECT_TRUE(areas.isPointInWalkArea(50, 50, "left"));
  EXPECT_FALSE(areas.isPointInWalkArea(250, 50, "left"));
  EXPECT_TRUE(areas.isPointInWalkArea(250, 50, "right"));
  // An unknown name answers false, while an index past the end ends the program with the failed
  // check's text.
  EXPECT_FALSE(areas.isPointInWalkArea(50, 50, "unknown"));
  EXPECT_TRUE(areas.isPointInWalkAreaIndex(250, 50, 1));
  EXPECT_FALSE(areas.isPointInWalkAreaIndex(250, 50, 0));
  EXPECT_EXIT(areas.isPointInWalkAreaIndex(0, 0, 2), ::testing::ExitedWithCode(1), "num < m_walkArea.size\\(\\)");
}

TEST_F(WalkAreasTest, OverlappingAreasCancelEachOther) {
  WalkAreas areas;
  areas.add("hall", "left");
  areas.add("hall", "same");
  // Each live area containing the point toggles the result; two overlaps give false, and selected
  // still names area 0, the last area that turned the result on.
  EXPECT_FALSE(areas.pick(50, 50));  // inside both
  EXPECT_EQ(areas.selected(), 0);
  EXPECT_FALSE(areas.pick(250, 50));

  areas.add("hall", "right");
  areas.add("hall", "left");
  // Areas 0, 1 and 3 contain (50, 50), giving on, off, on, so area 3 is selected; only area 2
  // contains (250, 50).
  EXPECT_TRUE(areas.pick(50, 50));  // inside three: the third turns it back on
  EXPECT_EQ(areas.selected(), 3);
  EXPECT_TRUE(areas.pick(250, 50));
  EXPECT_EQ(areas.selected(), 2);
}

TEST(PolyArea, PickingAListSkipsAreasThatAreNotLive) {
  PolyArea areas[3];
  for (PolyArea& area : areas) area.setDefaultAt(0, 0);  // three identical triangles
  areas[1].setLive(false);
  int selected = -1;
  // With the fifth argument false, all three triangles toggle and area 2 is last to turn the
  // result on; with it true, area 1 is skipped, leaving 0 on and then 2 off.
  EXPECT_TRUE(kz8_pick_poly_area(areas, 3, 20, 0, false, &selected));
  EXPECT_EQ(selected, 2);
  EXPECT_FALSE(kz8_pick_poly_area(areas, 3, 20, 0, true, &selected));
  EXPECT_EQ(selected, 0);
  areas[0].setLive(false);
  EXPECT_TRUE(kz8_pick_poly_area(areas, 3, 20, 0, true, &selected));
  EXPECT_EQ(selected, 2);
}

TEST_F(WalkAreasTest, EditingActsOnTheAreaWithThePickedVertex) {
  WalkAreas areas;
  areas.add("hall", "left");
  areas.add("hall", "right");
  // (150, 50) lies between the squares, far from every vertex.
  EXPECT_FALSE(areas.pickVertex(150, 50));
  ASSERT_TRUE(areas.pickVertex(300, 100));
  EXPECT_EQ(areas.selected(), 1);
  // Only the area owning the picked vertex, index 1, changes; its closing point stays (200, 0).
  areas.moveVertex(310, 120);
  EXPECT_EQ(pointsOf(areas.area(1)), (Points{{200, 0}, {300, 0}, {310, 120}, {200, 100}, {200, 0}}));
  areas.insertVertex();
  EXPECT_EQ(areas.area(1).count(), 6);
  // Deleting removes the picked vertex, taking the count back from six to five.
  areas.deleteVertex();
  EXPECT_EQ(areas.area(1).count(), 5);
  EXPECT_EQ(pointsOf(areas.area(0)), (Points{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));

  ::testing::internal::CaptureStdout();
  areas.print();
  // The printed output holds area 1's nodes, with the moved vertex among them.
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("<node x=\"310\" y=\"120\" />"), std::string::npos);
}

TEST(WalkAreas, EditingWithoutASelectionDoesNothing) {
  WalkAreas areas;
  // With no area and no pick, each editing call returns without effect, print writes nothing and
  // selected stays -1.
  areas.moveVertex(1, 1);
  areas.insertVertex();
  areas.deleteVertex();
  areas.releaseVertex();
  ::testing::internal::CaptureStdout();
  areas.print();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(areas.selected(), -1);
}

}  // namespace
