// Routing across the demo hall: the router's two-pass search over the hall's
// walk grid (40 x 12 cells, its furniture blocked, from the demo's own grid
// file) and the turning of the found waypoints into walk cycles for a walking
// character on the hall's floor scale line, from the west end of the hall to
// its east end. Also the route building alone, and the walk that follows it,
// one logic step per call. Needs no data archive, window or graphics caches:
// the character's set tables are filled as Tamsel's packs give them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "world/location.h"
#include "world/mega.h"
#include "world/router.h"
#include "world/walk_grid.h"

namespace {

// The hall: 3840 world units wide, the band from y 760 with 12 rows.
constexpr float HALL_WIDTH = 3840.0f;
constexpr float BAND_TOP = 760.0f;
constexpr int BAND_ROWS = 12;
const char* const HALL_GRID = "demo/locations/scene_01_gallery_interior/grid.xml";

// From the archive door to the east arch, round the bench, the case, the
// bust and the desk.
constexpr float START_X = 330.0f, START_Y = 1030.0f;
constexpr float TARGET_X = 3720.0f, TARGET_Y = 790.0f;

// Tamsel's frame counts: the turn sequences stored one short.
void fillTamselTables(MegaSet& set) {
  const int frames[NUM_NAMED_SEQUENCES] = {12, 12, 12, 12, 6, 6, 6, 2, 2, 4, 3, 3, 6, 6, 6, 6, 6, 6, 6, 6, 4, 4};
  set.name = "mega/tamsel";
  set.perDirection = true;
  set.walkSpeed = WALK_SPEED_TAMSEL;
  for (int id = 0; id < NUM_NAMED_SEQUENCES; ++id)
    for (int d = 0; d < NUM_DIRS; ++d) {
      set.sequences[id].frames[d] = static_cast<uint16_t>(frames[id]);
      set.sequences[id].entry[d] = static_cast<uint16_t>(id);
    }
}

struct Hall {
  bool ready = false;
  std::string error;
  Mega* walker = nullptr;

  Hall() {
    std::filesystem::path grid = std::filesystem::path(KZ8_SOURCE_DIR) / HALL_GRID;
    std::ifstream in(grid, std::ios::binary);
    if (!in) {
      error = "no hall grid at " + grid.string();
      return;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();

    g_location = new Location();
    g_location->m_router.init(BAND_TOP, BAND_ROWS, HALL_WIDTH);
    kz8_parse_grid(g_location->m_router, text.data(), text.size(), grid.string().c_str());
    LocationScale& floor = g_location->m_scales[0];
    floor.y1 = 760.0f;
    floor.y2 = 1060.0f;
    floor.s1 = 0.62f;
    floor.s2 = 1.0f;
    floor.id = "floor";
    g_location->m_scaleCount = 1;
    g_location->fitScales();

    walker = &g_location->slot(0);
    walker->m_name = "tamsel";
    fillTamselTables(walker->m_megaSet);
    walker->m_walking = true;
    walker->m_live = true;
    ready = true;
  }

  bool route() {
    walker->m_feet = WorldPoint{START_X, START_Y};
    Router& router = g_location->m_router;
    if (!router.findRoute(START_X, START_Y, TARGET_X, TARGET_Y)) return false;
    walker->buildRoute(router, static_cast<int>(TARGET_X), static_cast<int>(TARGET_Y), nullptr, false);
    return true;
  }
};

Hall& hall() {
  static Hall s_hall;
  return s_hall;
}

void BM_RouteAcrossTheHall(benchmark::State& state) {
  Hall& h = hall();
  if (!h.ready) {
    state.SkipWithError(h.error.c_str());
    return;
  }
  for (auto _ : state) {
    bool found = h.route();
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(h.walker->m_route.data());
  }
  state.counters["waypoints"] = g_location->m_router.routeLength();
  state.counters["records"] = static_cast<double>(h.walker->m_route.size());
}
BENCHMARK(BM_RouteAcrossTheHall);

void BM_BuildRouteOnly(benchmark::State& state) {
  Hall& h = hall();
  if (!h.ready || !h.route()) {
    state.SkipWithError(h.ready ? "no route across the hall" : h.error.c_str());
    return;
  }
  for (auto _ : state) {
    h.walker->buildRoute(g_location->m_router, static_cast<int>(TARGET_X), static_cast<int>(TARGET_Y), nullptr, false);
    benchmark::DoNotOptimize(h.walker->m_route.data());
  }
}
BENCHMARK(BM_BuildRouteOnly);

// The walk along the route, one call per logic step, restarted at its end.
void BM_WalkStep(benchmark::State& state) {
  Hall& h = hall();
  if (!h.ready || !h.route()) {
    state.SkipWithError(h.ready ? "no route across the hall" : h.error.c_str());
    return;
  }
  GameObjectAction action;
  action.kind = ACTION_ROUTE;
  auto restart = [&] {
    h.walker->m_feet = WorldPoint{START_X, START_Y};
    h.walker->m_direction = 2;
    h.walker->m_routeIndex = 0;
    for (int i = 3; i < MAX_ACTION_INTS; ++i) action.ints[i] = 0;
  };
  restart();
  int64_t steps = 0;
  for (auto _ : state) {
    if (!h.walker->stepWalk(action)) restart();
    ++steps;
  }
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_WalkStep);

}  // namespace

BENCHMARK_MAIN();
