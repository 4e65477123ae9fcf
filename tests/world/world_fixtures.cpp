/*
 * Helpers behind the walk-grid tests: a scoped screen transform, a staging archive mounted as the
 * data folder, grids built from ASCII pictures, and checks that turn a router's waypoints back
 * into cells and walk them. Cells are 96 by 24 world units throughout. routeOf and walkRoute map
 * each waypoint to a cell by dividing its position by those sizes.
 */
#include "world_fixtures.h"

#include <cstring>
#include <ostream>

#include "core/data_manager.h"
#include "core/folders.h"
#include "system/screen_scale.h"

namespace kz8test {

namespace {

// Grid step per direction number, in the order of DIRECTION_NAMES. North lowers the row, so
// direction 1 ("ne") moves the column by +1 and the row by -1.
const int COLUMN_STEP[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int ROW_STEP[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

}  // namespace

ScopedScreenTransform::ScopedScreenTransform(float scaleX, float scaleY, float offsetX, float offsetY) {
  g_screenScaleX = scaleX;
  g_screenScaleY = scaleY;
  g_screenOffsetX = offsetX;
  g_screenOffsetY = offsetY;
}

// Puts back the identity transform, not the values that were in place before construction.
ScopedScreenTransform::~ScopedScreenTransform() {
  g_screenScaleX = 1.0f;
  g_screenScaleY = 1.0f;
  g_screenOffsetX = 0.0f;
  g_screenOffsetY = 0.0f;
}

ArchiveData::ArchiveData() = default;

ArchiveData::~ArchiveData() {
  // DataManager is shut down and the data folder reset to "./" in the body, which runs before
  // m_dir is destroyed.
  DataManager::shutdown();
  setDataFolder("./");
}

void ArchiveData::add(const std::string& path, const std::string& text) {
  // Files go under stage/ and reach the archive only when mount packs that folder.
  kz8test::writeFile(m_dir.file("stage/" + path), text);
}

void ArchiveData::mount() {
  kz8test::packArchive(m_dir.file("general.kz8a"), m_dir.file("stage"));
  setDataFolder(m_dir.path());
  DataManager::init();
}

GridPicture makeGrid(const std::vector<std::string>& rows, float top) {
  GridPicture picture;
  picture.router = std::make_unique<Router>();
  Router& router = *picture.router;
  router.reset();
  // The column count comes from the first row's length; rows.at(0) throws when the picture has no
  // rows.
  router.init(top, static_cast<int>(rows.size()), rows.at(0).size() * ROUTER_CELL_WIDTH);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      switch (rows[r][c]) {
        // 'S' and 'G' only record positions, so those cells stay free; a second 'S' or 'G'
        // replaces the first.
        case '#': router.block(c, r); break;
        case 'S': picture.start = {c, r}; break;
        case 'G': picture.goal = {c, r}; break;
        default: break;
      }
    }
  }
  return picture;
}

std::pair<float, float> cellCentre(const Router& router, Cell cell) {
  // For example, cell (2, 1) with the band top at 0 gives (240, 36).
  return {cell.column * 96.0f + 48.0f, router.topY() + cell.row * 24.0f + 12.0f};
}

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
  return out << "(" << cell.column << ", " << cell.row << ")";
}

bool Step::operator==(const Step& other) const {
  // Directions are compared by text with strcmp, so equal names held in different strings still
  // match.
  return cell == other.cell && strcmp(direction, other.direction) == 0 && run == other.run;
}

std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << step.cell << " " << step.direction << " x" << step.run;
}

std::vector<Step> routeOf(const Router& router) {
  std::vector<Step> steps;
  for (int i = 0; i < router.routeLength(); ++i) {
    RouterWaypoint waypoint = router.giveWaypoint(i);
    // Integer division maps the waypoint back to its cell; the next check requires the waypoint to
    // be exactly at that cell's centre.
    Cell cell{static_cast<int>(waypoint.x) / 96, static_cast<int>(waypoint.y - router.topY()) / 24};
    EXPECT_EQ(std::make_pair(waypoint.x, waypoint.y), cellCentre(router, cell)) << "waypoint " << i;
    EXPECT_TRUE(waypoint.direction >= 0 && waypoint.direction < 8) << "waypoint " << i;
    // The & 7 keeps the index inside DIRECTION_NAMES even when the range check above has failed.
    steps.push_back({cell, DIRECTION_NAMES[waypoint.direction & 7], router.runLength(i)});
  }
  return steps;
}

CellSet blockedCells(const Router& router) {
  CellSet cells;
  for (int r = 0; r < router.rows(); ++r)
    for (int c = 0; c < router.columns(); ++c)
      if (router.isBlocked(c, r)) cells.insert({c, r});
  return cells;
}

int walkRoute(const Router& router, Cell start, Cell goal) {
  Cell at = start;
  int steps = 0;
  for (int i = 0; i < router.routeLength(); ++i) {
    RouterWaypoint waypoint = router.giveWaypoint(i);
    // Each run steps runLength(i) cells in the waypoint's direction and checks every cell it
    // enters.
    for (int k = 0; k < router.runLength(i); ++k) {
      at.column += COLUMN_STEP[waypoint.direction];
      at.row += ROW_STEP[waypoint.direction];
      ++steps;
      EXPECT_TRUE(at.column >= 0 && at.column < router.columns() && at.row >= 0 && at.row < router.rows())
          << "step " << steps << " leaves the grid";
      EXPECT_FALSE(router.isBlocked(at.column, at.row)) << "step " << steps << " enters a blocked cell";
    }
    // A run must end on its waypoint's cell.
    Cell end{static_cast<int>(waypoint.x) / 96, static_cast<int>(waypoint.y - router.topY()) / 24};
    EXPECT_EQ(at, end) << "waypoint " << i << " is not where its run ends";
  }
  EXPECT_EQ(at, goal) << "the route does not end on the goal";
  return steps;
}

}  // namespace kz8test
