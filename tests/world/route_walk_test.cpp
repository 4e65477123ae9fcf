// Route walking with the real router on a flat scale line: how waypoints
// become walk cycles (uncorrected, or corrected to a box's entry or exit
// edge, the end segment and its end record), the walk machine's phases step by
// step, exact walks, targets on blocked cells, the cells of other characters
// during the search, and the ends of walks that cannot be walked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mega_fixtures.h"
#include "world/location.h"
#include "world/mega.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

// The band: rows of 24 from y 400, 10 rows, 20 columns of 96; cell (c, r) has
// its centre at (96 c + 48, 412 + 24 r).
constexpr float TOP = 400.0f;
constexpr int ROWS = 10;

float centreX(int column) { return 96.0f * static_cast<float>(column) + 48.0f; }
float centreY(int row) { return TOP + 24.0f * static_cast<float>(row) + 12.0f; }

// Whether the feet stand in the box a walk to cell (column, row) ends in.
::testing::AssertionResult inBox(const Mega& mega, int column, int row) {
  const float epsilon = 1e-3f;
  if (std::fabs(mega.m_feet.x - centreX(column)) <= 48.0f + epsilon &&
      std::fabs(mega.m_feet.y - centreY(row)) <= 12.0f + epsilon)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "feet at " << mega.m_feet.x << "," << mega.m_feet.y << " outside cell "
                                       << column << "," << row;
}

// "<phase> <frame> <direction> <entry> <frame shown> <x> <y>" of a route action.
std::string walkState(const Mega& mega, const GameObjectAction& action) {
  char line[160];
  snprintf(line, sizeof(line), "%d %d %s %.2f %.2f", action.ints[ROUTE_INT_PHASE], action.ints[ROUTE_INT_FRAME],
           shownFrame(mega).c_str(), mega.m_feet.x, mega.m_feet.y);
  return line;
}

std::string recordText(const RouteStep& r) {
  char line[80];
  snprintf(line, sizeof(line), "%d %d %.4f %.4f", r.direction, r.first, r.dx, r.dy);
  return line;
}

std::vector<std::string> records(const Mega& mega) {
  std::vector<std::string> out;
  for (const RouteStep& r : mega.m_route) out.push_back(recordText(r));
  return out;
}

// A world with "hero" (the test set, speed 20: 120 units a cycle across, 30
// down) in its plain stand on the band.
class RouteWalk : public ::testing::Test {
 protected:
  void start(float x, float y, const char* dir, const std::vector<std::pair<std::string, std::string>>& more = {}) {
    addMegaSet(world, "hero", heroSet());
    world.addDefinition("hero", walkerDefinition("hero", static_cast<int>(x), static_cast<int>(y), dir));
    std::vector<std::string> objects = {"hero"};
    for (const auto& [name, definition] : more) {
      world.addDefinition(name, definition);
      objects.push_back(name);
    }
    world.startWithObjects(objects);
    setUpWalkBand(TOP, ROWS, 1920);
    hero().m_standVariant = STAND_VARIANT_STAND;
    hero().resumeWalkingMode();
  }
  Mega& hero() { return world.object("hero"); }
  Router& router() { return g_location->m_router; }

  // The route from the hero's feet, built as the route action builds it.
  void build(float x, float y, const char* direction = nullptr, bool exact = false) {
    ASSERT_TRUE(router().findRoute(hero().m_feet.x, hero().m_feet.y, x, y));
    hero().buildRoute(router(), static_cast<int>(x), static_cast<int>(y), direction, exact);
  }

  // Queues a route and steps past the start action and the stand pose; then
  // one line of walk state per step until the route action ends.
  Trace walk(float x, float y, const char* direction = nullptr, bool exact = false, int limit = 200) {
    hero().queueRouteTo(WorldPoint{x, y}, direction, exact);
    for (int i = 0; i < 20 && !hero().isCurrentAction(ACTION_ROUTE); ++i) world.step();
    Trace trace;
    for (int i = 0; i < limit && hero().isCurrentAction(ACTION_ROUTE); ++i) {
      GameObjectAction& action = hero().currentAction();
      world.step();
      trace.push_back(walkState(hero(), action));
    }
    return trace;
  }

  ObjectWorld world;
};

}  // namespace

// ---------------------------------------------------------------------------
// Building routes
// ---------------------------------------------------------------------------

// East along row 3 to the box of cell (3, 3), then south-east round the
// blocked cell (3, 4): the box spans x 288 to 384 for the eastward walk.
TEST_F(RouteWalk, MiddleSegmentsEndInTheirBoxUncorrectedOrAtTheEdgeThatOvershootsLess) {
  start(0, centreY(3), "e");
  router().block(3, 4);
  struct Case {
    float x;  // start
    std::vector<std::string> middle;  // the records after the start record
    const char* why;
  };
  const Case cases[] = {
      // 200 + 120 = 320 lies in the box: one cycle as it is, turning south-east.
      {200, {"3 1 0.0000 0.0000"}, "a cycle ends inside"},
      // 167 + 120 stops 1 short of the entry (288); 407 would pass the exit (384)
      // by 23: 23 x 217 x 2 + 23 x 23 is much more than four times the shortfall.
      {167, {"3 1 0.1667 0.0000"}, "back to the entry"},
      // 150 + 240 = 390 passes the exit by 6 only: two cycles pulled back to 384.
      {150, {"2 1 -0.5000 0.0000", "3 0 -0.5000 0.0000"}, "on to the exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    hero().m_feet = WorldPoint{c.x, centreY(3)};
    build(centreX(4), centreY(4));
    ASSERT_EQ(router().routeLength(), 2);
    std::vector<std::string> got = records(hero());
    ASSERT_GE(got.size(), c.middle.size() + 2);
    EXPECT_EQ(got.front(), "2 1 0.0000 0.0000");  // the start record
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 1 + c.middle.size()), c.middle);
  }
}

TEST_F(RouteWalk, EndSegmentsAndTheirEndRecords) {
  start(280, centreY(3), "e");
  struct Case {
    const char* direction;
    bool exact;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      // The stop's three moving frames (30) alone reach the next cell's box.
      {nullptr, false, {"2 1 0.0000 0.0000", "9 1 0.0000 0.0000"}},
      {"e", false, {"2 1 0.0000 0.0000", "9 1 0.0000 0.0000"}},  // ends facing its way: in idle
      {"s", false, {"2 1 0.0000 0.0000", "10 1 0.0000 0.0000"}},
      // Exactly onto 336: the stand stop's two frames (20) and 18 more each.
      {"s", true, {"2 1 0.0000 0.0000", "10 1 18.0000 0.0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction ? c.direction : "none") + (c.exact ? " exact" : ""));
    build(centreX(3), centreY(3), c.direction, c.exact);
    EXPECT_EQ(records(hero()), c.records);
  }
}

// ---------------------------------------------------------------------------
// The walk machine
// ---------------------------------------------------------------------------

// East along row 0 past a block, a south-east step, then south down column 7:
// a start turn of two steps, straight cycles, two turning cycles, the stop.
TEST_F(RouteWalk, GoldenTraceOfAnLShapedRoute) {
  start(150, 412, "n");
  for (int column = 1; column <= 6; ++column)
    for (int row = 1; row < ROWS; ++row) router().block(column, row);
  const Trace expected = {
      "3 0 n stand_turn_right_to_walk0 0 150.00 412.00",  // every other frame of the start turn
      "3 2 n stand_turn_right_to_walk0 2 150.00 412.00",
      "3 3 n stand_turn_right_to_walk0 3 150.00 412.00",
      "5 0 ne walk_l1 0 150.00 412.00",  // a walk frame between the turn's steps
      "3 0 ne stand_turn_right_to_walk0 4 150.00 412.00",  // the frame the turn's count leaves out
      "6 0 e walk_l2 0 170.00 412.00",
      "6 1 e walk_l2 1 190.00 412.00",
      "6 2 e walk_l2 2 210.00 412.00",
      "6 3 e walk_l2 3 230.00 412.00",
      "6 4 e walk_l2 4 250.00 412.00",
      "6 5 e walk_l2 5 270.00 412.00",
      "6 0 e walk_r2 0 290.00 412.00",
      "6 1 e walk_r2 1 310.00 412.00",
      "6 2 e walk_r2 2 330.00 412.00",
      "6 3 e walk_r2 3 350.00 412.00",
      "6 4 e walk_r2 4 370.00 412.00",
      "6 5 e walk_r2 5 390.00 412.00",
      "6 0 e walk_l2 0 410.00 412.00",
      "6 1 e walk_l2 1 430.00 412.00",
      "6 2 e walk_l2 2 450.00 412.00",
      "6 3 e walk_l2 3 470.00 412.00",
      "6 4 e walk_l2 4 490.00 412.00",
      "6 5 e walk_l2 5 510.00 412.00",
      "8 0 e walk_turn_right_r2 0 530.00 412.00",  // the last cycle towards (624, 412) turns
      "8 1 e walk_turn_right_r2 1 550.00 412.00",
      "8 2 e walk_turn_right_r2 2 570.00 412.00",
      "8 3 e walk_turn_right_r2 3 590.00 412.00",
      "8 4 e walk_turn_right_r2 4 610.00 412.00",
      "8 5 e walk_turn_right_r2 5 630.00 412.00",
      "8 0 se walk_turn_right_l3 0 644.14 415.54",  // one cycle to (720, 436), turning again
      "8 1 se walk_turn_right_l3 1 658.28 419.07",
      "8 2 se walk_turn_right_l3 2 672.43 422.61",
      "8 3 se walk_turn_right_l3 3 686.57 426.14",
      "8 4 se walk_turn_right_l3 4 700.71 429.68",
      "8 5 se walk_turn_right_l3 5 714.85 433.22",
      "6 0 s walk_r4 0 714.85 438.25",  // south: a quarter of the speed, pulled onto the box's entry
      "6 1 s walk_r4 1 714.85 443.29",
      "6 2 s walk_r4 2 714.85 448.33",
      "6 3 s walk_r4 3 714.85 453.37",
      "6 4 s walk_r4 4 714.85 458.41",
      "6 5 s walk_r4 5 714.85 463.45",
      "6 0 s walk_l4 0 714.85 468.49",
      "6 1 s walk_l4 1 714.85 473.53",
      "6 2 s walk_l4 2 714.85 478.57",
      "6 3 s walk_l4 3 714.85 483.61",
      "6 4 s walk_l4 4 714.85 488.64",
      "6 5 s walk_l4 5 714.85 493.68",
      "6 0 s walk_r4 0 714.85 498.72",
      "6 1 s walk_r4 1 714.85 503.76",
      "6 2 s walk_r4 2 714.85 508.80",
      "6 3 s walk_r4 3 714.85 513.84",
      "6 4 s walk_r4 4 714.85 518.88",
      "6 5 s walk_r4 5 714.85 523.92",
      "6 0 s walk_l4 0 714.85 528.96",
      "6 1 s walk_l4 1 714.85 533.99",
      "6 2 s walk_l4 2 714.85 539.03",
      "6 3 s walk_l4 3 714.85 544.07",
      "6 4 s walk_l4 4 714.85 549.11",
      "6 5 s walk_l4 5 714.85 554.15",
      "6 0 s walk_r4 0 714.85 559.19",
      "6 1 s walk_r4 1 714.85 564.23",
      "6 2 s walk_r4 2 714.85 569.27",
      "6 3 s walk_r4 3 714.85 574.31",
      "6 4 s walk_r4 4 714.85 579.34",
      "6 5 s walk_r4 5 714.85 584.38",
      "9 0 s walk_to_idle_l4 0 714.85 586.92",  // the stop moves on 7 - 4 frames at half speed
      "9 1 s walk_to_idle_l4 1 714.85 589.46",
      "9 2 s walk_to_idle_l4 2 714.85 592.00",
      "9 3 s walk_to_idle_l4 3 714.85 592.00",  // and stands still on its last four
      "9 4 s walk_to_idle_l4 4 714.85 592.00",
      "9 5 s walk_to_idle_l4 5 714.85 592.00",
      "9 6 s walk_to_idle_l4 6 714.85 592.00",
      "10 0 s idle4 0 714.85 592.00",
      "10 0 s idle4 0 714.85 592.00",  // the walk ends: the action too
  };
  EXPECT_EQ(walk(720, 604), expected);
  EXPECT_TRUE(resting(hero()));
  EXPECT_EQ(hero().m_standVariant, STAND_VARIANT_IDLE);
}

// Every walk cycle restarts the event cursor: the step on frame 3 of each
// cycle fires (the cursor passes its one event and stops).
TEST_F(RouteWalk, StepEventsFireOnEveryCycle) {
  start(150, 412, "n");
  for (int column = 1; column <= 6; ++column)
    for (int row = 1; row < ROWS; ++row) router().block(column, row);
  Mega& h = hero();
  h.queueRouteTo(WorldPoint{720, 604}, nullptr, false);
  int fired = 0;
  for (int i = 0; i < 200 && !resting(h); ++i) {
    bool pending = h.m_eventIndex == 0;
    int frame = h.m_frame;
    world.step();
    if (pending && h.m_eventIndex == -1 && h.m_frame == 3 && frame == 2) ++fired;
  }
  // The L-shaped route: four cycles east, one south-east, five south.
  EXPECT_EQ(fired, 10);
}

// Facing "s", a route leaving north-east: three 45-degree steps counter-
// clockwise. Each further step: the walk frame of the new direction for one
// call, the left-out turn frame of the direction just left, then the step.
TEST_F(RouteWalk, StartTurnOf135Degrees) {
  start(centreX(1), centreY(9), "s");
  Trace trace = walk(centreX(5), centreY(5));
  const Trace expected = {
      "2 0 s stand_turn_left_to_walk4 0 144.00 628.00", "2 2 s stand_turn_left_to_walk4 2 144.00 628.00",
      "2 3 s stand_turn_left_to_walk4 3 144.00 628.00", "4 0 se walk_l3 0 144.00 628.00",
      "2 0 se stand_turn_left_to_walk4 4 144.00 628.00", "4 0 e walk_l2 0 144.00 628.00",
      "2 0 e stand_turn_left_to_walk3 4 144.00 628.00", "6 0 ne walk_l1 0 158.14 624.46",
  };
  ASSERT_GE(trace.size(), expected.size());
  EXPECT_EQ(Trace(trace.begin(), trace.begin() + expected.size()), expected);
}

// The start turn's event lies on a frame it passes over, so its cursor still
// points at that event when a walk frame of another entry (without events)
// shows for one call: the cursor must not read an event that entry lacks.
TEST(RouteWalkEvents, ATurnsPendingEventDoesNotOutliveItsEntry) {
  ObjectWorld world;
  MegaSetSpec shuffler = heroSet();
  shuffler.events.clear();
  shuffler.events["stand_turn_left_to_walk"] = {{1, EVENT_A}};
  addMegaSet(world, "shuffler", shuffler);
  world.addDefinition("hero", walkerDefinition("shuffler", static_cast<int>(centreX(1)), static_cast<int>(centreY(9)), "s"));
  world.startWithObjects({"hero"});
  setUpWalkBand(TOP, ROWS, 1920);
  Mega& hero = world.object("hero");
  hero.queueRouteTo(WorldPoint{centreX(5), centreY(5)}, nullptr, false);
  for (int i = 0; i < 30; ++i) world.step();
  EXPECT_EQ(hero.m_direction, 1);
  EXPECT_TRUE(hero.isCurrentAction(ACTION_ROUTE));
}

// A hand-made route through every kind of record: a start turn of two
// clockwise steps, a cycle, a stop in idle, idle to stand, a stand-to-walk
// start, a stop in stand and the end.
TEST_F(RouteWalk, StartsTurnsAndIdleToStandShowEveryOtherFrame) {
  start(500, 500, "n");
  Mega& h = hero();
  h.m_route = {{2, 1, 0, 0}, {2, 1, 0, 0}, {ROUTE_END_IDLE, 0, 0, 0}, {2, 1, 0, 0}, {ROUTE_END_STAND, 0, 0, 0}};
  h.m_routeIndex = 0;
  GameObjectAction action;
  action.kind = ACTION_ROUTE;
  Trace trace;
  for (int i = 0; i < 60 && h.stepWalk(action); ++i) trace.push_back(walkState(h, action));
  const Trace expected = {
      "3 0 n stand_turn_right_to_walk0 0 500.00 500.00",
      "3 2 n stand_turn_right_to_walk0 2 500.00 500.00",
      "3 3 n stand_turn_right_to_walk0 3 500.00 500.00",
      "5 0 ne walk_l1 0 500.00 500.00",
      "3 0 ne stand_turn_right_to_walk0 4 500.00 500.00",
      "6 0 e walk_l2 0 520.00 500.00",
      "6 1 e walk_l2 1 540.00 500.00",
      "6 2 e walk_l2 2 560.00 500.00",
      "6 3 e walk_l2 3 580.00 500.00",
      "6 4 e walk_l2 4 600.00 500.00",
      "6 5 e walk_l2 5 620.00 500.00",
      "9 0 e walk_to_idle_r2 0 630.00 500.00",
      "9 1 e walk_to_idle_r2 1 640.00 500.00",
      "9 2 e walk_to_idle_r2 2 650.00 500.00",
      "9 3 e walk_to_idle_r2 3 650.00 500.00",
      "9 4 e walk_to_idle_r2 4 650.00 500.00",
      "9 5 e walk_to_idle_r2 5 650.00 500.00",
      "9 6 e walk_to_idle_r2 6 650.00 500.00",
      "10 0 e idle2 0 650.00 500.00",
      "11 0 e idle_to_stand2 0 650.00 500.00",
      "11 2 e idle_to_stand2 2 650.00 500.00",
      "11 4 e idle_to_stand2 4 650.00 500.00",
      "0 0 e stand2 0 650.00 500.00",
      "1 0 e stand_to_walk2 0 650.00 500.00",
      "1 2 e stand_to_walk2 2 650.00 500.00",
      "1 4 e stand_to_walk2 4 650.00 500.00",
      "12 0 e walk_to_stand_l2 0 660.00 500.00",  // the foot starts left again after a stop
      "12 1 e walk_to_stand_l2 1 670.00 500.00",
      "12 2 e walk_to_stand_l2 2 670.00 500.00",
      "12 3 e walk_to_stand_l2 3 670.00 500.00",
      "0 0 e stand2 0 670.00 500.00",
  };
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(h.m_standVariant, STAND_VARIANT_STAND);
}

TEST_F(RouteWalk, ExactWalksArriveAtTheirTarget) {
  start(centreX(1), centreY(0), "e");
  g_location->m_scales[0].intercept = 0.8f;
  router().block(3, 0);
  router().block(3, 1);
  struct Case {
    float x, y;
    const char* direction;
  };
  for (const Case& c : {Case{700.3f, 603.0f, "w"}, Case{155.0f, 410.0f, nullptr}, Case{1201.0f, 520.0f, "ne"}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Trace trace = walk(c.x, c.y, c.direction, true);
    ASSERT_FALSE(trace.empty());
    // The action holds whole coordinates.
    EXPECT_NEAR(hero().m_feet.x, std::trunc(c.x), 1e-3);
    EXPECT_NEAR(hero().m_feet.y, std::trunc(c.y), 1e-3);
  }
}

TEST_F(RouteWalk, BlockedTargetsMoveDownARowAtATime) {
  start(centreX(1), centreY(0), "e");
  struct Case {
    int row;                   // of the target, in column 8
    std::vector<int> blocked;  // rows blocked in column 8
    int arrives;               // the row walked to; -1 no walk
  };
  const Case cases[] = {
      {3, {}, 3}, {3, {3}, 4}, {3, {3, 4}, 5}, {3, {3, 5}, 4}, {8, {8, 9}, -1}, {9, {9}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    router().reset();
    router().init(TOP, ROWS, 1920);
    for (int row : c.blocked) router().block(8, row);
    hero().setPositionAndDirection(centreX(1), centreY(0), "e");
    Trace trace = walk(centreX(8), centreY(c.row));
    if (c.arrives < 0) {
      EXPECT_EQ(trace.size(), 1u);  // the action ends on its first step
      EXPECT_EQ(hero().m_feet.x, centreX(1));
    } else {
      EXPECT_TRUE(inBox(hero(), 8, c.arrives));
    }
    EXPECT_TRUE(resting(hero()));
  }
}

TEST_F(RouteWalk, TargetsOutsideTheBandOrInTheSameCell) {
  start(centreX(4), centreY(2), "e");
  // Above the band: clamped into the first row.
  walk(centreX(9), 100);
  EXPECT_TRUE(inBox(hero(), 9, 0));
  // The same cell: no walk.
  WorldPoint before = hero().m_feet;
  EXPECT_EQ(walk(before.x + 10, before.y + 5).size(), 1u);
  EXPECT_EQ(hero().m_feet.x, before.x);
}

TEST_F(RouteWalk, OtherCharactersBlockTheSearchAndOnlyTheirOwnBlocksAreCleared) {
  start(centreX(1), centreY(2), "e",
        {{"sitter", walkerDefinition("hero", static_cast<int>(centreX(6)), static_cast<int>(centreY(2)), "w")},
         {"statue", walkerDefinition("hero", static_cast<int>(centreX(10)), static_cast<int>(centreY(5)), "w")}});
  router().block(10, 5);  // the statue stands on a cell the grid blocks
  // The sitter's cell is the goal: blocked for the search, so no route.
  EXPECT_EQ(walk(centreX(6), centreY(2)).size(), 1u);
  EXPECT_EQ(hero().m_feet.x, centreX(1));
  // Walking round the sitter.
  walk(centreX(9), centreY(2));
  EXPECT_TRUE(inBox(hero(), 9, 2));
  // After the searches: the walkers' cells are free again, the statue's stays blocked.
  EXPECT_FALSE(router().isBlocked(1, 2));
  EXPECT_FALSE(router().isBlocked(6, 2));
  EXPECT_TRUE(router().isBlocked(10, 5));
}

// ---------------------------------------------------------------------------
// Walks that cannot be walked
// ---------------------------------------------------------------------------

TEST_F(RouteWalk, ScaleLinesReachingZeroEndInTheFatalRatherThanAHang) {
  start(centreX(1), centreY(0), "s");
  struct Case {
    float slope, intercept;
    float x, y;
    const char* segment;
  };
  const Case cases[] = {
      {0.0f, 0.0f, centreX(1), centreY(6), "end segment, flat at 0"},
      {0.0f, 0.0f, centreX(5), centreY(6), "middle segment, flat at 0"},
      // Walking south the factor falls to 0 at y 500, short of the target's box.
      {-0.01f, 5.0f, centreX(1), centreY(8), "end segment, reaching 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    g_location->m_scales[0].slope = c.slope;
    g_location->m_scales[0].intercept = c.intercept;
    ASSERT_TRUE(router().findRoute(hero().m_feet.x, hero().m_feet.y, c.x, c.y));
    EXPECT_DEATH(hero().buildRoute(router(), static_cast<int>(c.x), static_cast<int>(c.y), nullptr, false),
                 rx("Routing infinite loop (hero)"));
  }
}

TEST(RouteWalkDeath, SetsWithoutAWalkCycleAndRoutesWithoutTheirInts) {
  ObjectWorld world;
  MegaSetSpec poses;  // poses only: loads, cannot walk
  poses.perDirection = false;
  poses.frames = {{"idle", 4}, {"idle_to_stand", 3}};
  addMegaSet(world, "poser", poses);
  addMegaSet(world, "hero", heroSet());
  world.addDefinition("poser", walkerDefinition("poser", 150, 412, "e"));
  world.addDefinition("hero", walkerDefinition("hero", 150, 412, "e"));
  world.startWithObjects({"poser", "hero"});
  setUpWalkBand(TOP, ROWS, 1920);
  Mega& poser = world.object("poser");
  ASSERT_TRUE(g_location->m_router.findRoute(150, 412, 700, 500));
  EXPECT_DEATH(poser.buildRoute(g_location->m_router, 700, 500, nullptr, false),
               rx("poser: mega set mega/poser has no walk_l frames for direction 0 and cannot walk"));

  Mega& hero = world.object("hero");
  hero.pushAction(ACTION_ROUTE);
  hero.addIntArg(700);
  hero.addIntArg(500);
  EXPECT_DEATH(world.step(10), rx("a->m_num_ints == 3"));
}
