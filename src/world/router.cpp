// The walk-grid router: grid set-up, blocked cells, the two-pass A* search, the
// route merge, segment clipping and the grid editor's picking and saving.
// Drawing is in router_draw.cpp; the grid file's text in walk_grid_xml.cpp.
#include "world/router.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/truncate.h"
#include "system/screen_scale.h"
#include "world/walk_grid_xml.h"

namespace {

// Step of each direction 0 (n) .. 7 (nw), clockwise.
constexpr int DIRECTION_COLUMN_STEP[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int DIRECTION_ROW_STEP[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

constexpr int COST_STRAIGHT = 10;
constexpr int COST_DIAGONAL = 14;
// In the restricted pass, the 45-degree neighbours of the current direction
// carry these costs, and every change of direction adds TURN_PENALTY on top.
constexpr int COST_TURN_FROM_STRAIGHT = 21;
constexpr int COST_TURN_FROM_DIAGONAL = 17;
constexpr int TURN_PENALTY = 7;
constexpr int OPEN_SCAN_BOUND = 999999999;

int clampInt(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and blocked cells
// ---------------------------------------------------------------------------

void Router::reset() {
  m_loaded = false;
  m_sizeX = 0;
  m_sizeY = 0;
  m_routeLen = 0;
  memset(m_blocked, 0, sizeof(m_blocked));
  m_cursorCell = -1;
}

void Router::init(float topY, int rows, float backgroundWidth) {
  if (backgroundWidth == 0.0f) kz8_fatal("Attempting to load grid for a background with width == 0!");
  KZ8_CHECK(rows >= 0 && backgroundWidth > 0.0f);
  m_loaded = true;
  m_sizeY = rows;
  m_topScreen = topY * g_screenScaleY + g_screenOffsetY;
  m_topWorld = topY;

  float width = backgroundWidth / g_screenScaleX;
  float wholeColumns = width / ROUTER_CELL_WIDTH;
  m_sizeX = kz8_trunc_to_int(wholeColumns);
  if (static_cast<float>(m_sizeX) * ROUTER_CELL_WIDTH != width && m_sizeX < INT_MAX) ++m_sizeX;

  // Measured in 64 bits so that a huge row count from a file cannot wrap past it.
  if (!(static_cast<int64_t>(m_sizeX) * m_sizeY < MAX_ROUTER_NODES))
    kz8_check_failed("(m_sizeX*m_sizeY) < MAX_ROUTER_NODES", __FILE__, __LINE__);
}

bool Router::insideGrid(int column, int row) const {
  return column >= 0 && column < m_sizeX && row >= 0 && row < m_sizeY;
}

void Router::block(int column, int row) {
  if (insideGrid(column, row)) m_blocked[nodeIndex(column, row)] = 1;
}

void Router::unblock(int column, int row) {
  if (insideGrid(column, row)) m_blocked[nodeIndex(column, row)] = 0;
}

bool Router::isBlocked(int column, int row) const {
  return insideGrid(column, row) && m_blocked[nodeIndex(column, row)];
}

float Router::clampY(float y) const {
  float bottom = m_topWorld + m_sizeY * ROUTER_CELL_HEIGHT;
  if (y < m_topWorld) return m_topWorld;
  if (y > bottom) return bottom;
  return y;
}

bool Router::containsY(float y) const {
  return m_topWorld <= y && y <= m_topWorld + m_sizeY * ROUTER_CELL_HEIGHT;
}

// A world point's cell: the truncated coordinate divided as an integer, so a
// point just left of or above the grid (within one cell) still lands in
// column or row 0.
int Router::columnOf(float x) const { return kz8_trunc_to_int(x) / 96; }
int Router::rowOf(float y) const { return kz8_trunc_to_int(y - m_topWorld) / 24; }

bool Router::isBlockedAt(float x, float y) const { return isBlocked(columnOf(x), rowOf(y)); }

void Router::setBlockedAt(float x, float y, bool blocked) {
  int column = columnOf(x);
  int row = rowOf(y);
  if (insideGrid(column, row)) m_blocked[nodeIndex(column, row)] = blocked ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Route search
// ---------------------------------------------------------------------------

bool Router::findRoute(float x1, float y1, float x2, float y2) {
  if (!m_loaded) kz8_fatal("<Router::findRoute> not init from location xml");
  m_routeLen = 0;
  if (m_sizeX <= 0 || m_sizeY <= 0) return false;

  m_startX = clampInt(columnOf(x1), 0, m_sizeX - 1);
  m_startY = clampInt(rowOf(y1), 0, m_sizeY - 1);
  m_goalX = clampInt(columnOf(x2), 0, m_sizeX - 1);
  m_goalY = clampInt(rowOf(y2), 0, m_sizeY - 1);
  if (m_startX == m_goalX && m_startY == m_goalY) return false;

  for (int row = 0; row < m_sizeY; ++row) {
    for (int column = 0; column < m_sizeX; ++column) {
      RouterNode& node = m_nodes[nodeIndex(column, row)];
      node.g = 0;
      node.h = (abs(row - m_goalY) + abs(column - m_goalX)) * 10;
      node.f = node.h;
      node.column = column;
      node.row = row;
    }
  }

  m_restrictedTurning = true;
  if (search()) return true;
  m_restrictedTurning = false;
  return search();
}

bool Router::search() {
  m_routeLen = 0;
  m_openCount = 0;
  memset(m_closed, 0, sizeof(m_closed));

  int start = nodeIndex(m_startX, m_startY);
  int goal = nodeIndex(m_goalX, m_goalY);
  m_nodes[start].parent = -1;
  m_nodes[start].direction = ROUTER_NO_DIRECTION;
  m_open[m_openCount++] = start;

  for (;;) {
    // The earliest-listed of the cheapest open nodes.
    int best = -1;
    int bestF = OPEN_SCAN_BOUND;
    for (int i = 0; i < m_openCount; ++i) {
      if (m_nodes[m_open[i]].f < bestF) {
        bestF = m_nodes[m_open[i]].f;
        best = m_open[i];
      }
    }
    if (best < 0) return false;

    m_current = best;
    removeFromOpen(best);
    m_closed[best] = 1;
    if (best == goal) {
      buildRoute();
      return true;
    }

    const RouterNode& current = m_nodes[best];
    int c = current.column;
    int r = current.row;
    int d = current.direction;
    if (!m_restrictedTurning || d == ROUTER_NO_DIRECTION) {
      for (int dir = 0; dir < 8; ++dir) {
        tryNeighbour(c + DIRECTION_COLUMN_STEP[dir], r + DIRECTION_ROW_STEP[dir],
                     (dir & 1) ? COST_DIAGONAL : COST_STRAIGHT, dir);
      }
    } else {
      // Straight on, then 45 degrees counter-clockwise, then clockwise.
      bool diagonal = (d & 1) != 0;
      int left = (d + 7) & 7;
      int right = (d + 1) & 7;
      int turnCost = diagonal ? COST_TURN_FROM_DIAGONAL : COST_TURN_FROM_STRAIGHT;
      tryNeighbour(c + DIRECTION_COLUMN_STEP[d], r + DIRECTION_ROW_STEP[d],
                   diagonal ? COST_DIAGONAL : COST_STRAIGHT, d);
      tryNeighbour(c + DIRECTION_COLUMN_STEP[left], r + DIRECTION_ROW_STEP[left], turnCost, left);
      tryNeighbour(c + DIRECTION_COLUMN_STEP[right], r + DIRECTION_ROW_STEP[right], turnCost, right);
    }

    if (m_openCount == 0) {
      m_current = -1;
      return false;
    }
  }
}

void Router::tryNeighbour(int column, int row, int cost, int direction) {
  if (!insideGrid(column, row)) return;
  int n = nodeIndex(column, row);
  if (m_blocked[n] || m_closed[n]) return;

  const RouterNode& current = m_nodes[m_current];
  if (m_restrictedTurning && current.direction < ROUTER_NO_DIRECTION && current.direction != direction)
    cost += TURN_PENALTY;
  int g = current.g + cost;

  RouterNode& node = m_nodes[n];
  if (findInOpen(n) >= 0) {
    if (g >= node.g) return;
  } else {
    KZ8_CHECK(m_openCount < MAX_ROUTER_OPEN);
    m_open[m_openCount++] = n;
  }
  node.parent = m_current;
  node.g = g;
  node.f = g + node.h;
  node.direction = direction;
}

int Router::findInOpen(int node) const {
  for (int i = 0; i < m_openCount; ++i)
    if (m_open[i] == node) return i;
  return -1;
}

void Router::removeFromOpen(int node) {
  int at = findInOpen(node);
  if (at < 0) kz8_fatal(kz8_format("Router::removeFromOpen says %d not in open list", node));
  memmove(&m_open[at], &m_open[at + 1], sizeof(int) * (m_openCount - at - 1));
  --m_openCount;
}

void Router::buildRoute() {
  int start = nodeIndex(m_startX, m_startY);
  m_scratchLen = 0;
  for (int n = nodeIndex(m_goalX, m_goalY); n != start; n = m_nodes[n].parent) {
    // Parents only ever point at closed nodes, so the chain ends at the start
    // within the grid's node count.
    KZ8_CHECK(n >= 0 && m_scratchLen < MAX_ROUTER_ROUTE_LEN);
    m_scratch[m_scratchLen++] = n;
  }

  // Walking order, with every straight run merged into its last cell.
  m_routeLen = 0;
  for (int i = m_scratchLen - 1; i >= 0; --i) {
    int n = m_scratch[i];
    if (m_routeLen > 0 && m_nodes[n].direction == m_nodes[m_route[m_routeLen - 1]].direction) {
      m_route[m_routeLen - 1] = n;
      ++m_runLengths[m_routeLen - 1];
    } else {
      m_route[m_routeLen] = n;
      m_runLengths[m_routeLen] = 1;
      ++m_routeLen;
    }
  }
}

RouterWaypoint Router::giveWaypoint(int i) const {
  KZ8_CHECK(i >= 0 && i < m_routeLen);
  const RouterNode& node = m_nodes[m_route[i]];
  RouterWaypoint waypoint;
  waypoint.x = node.column * ROUTER_CELL_WIDTH + ROUTER_CELL_WIDTH / 2;
  waypoint.y = m_topWorld + node.row * ROUTER_CELL_HEIGHT + ROUTER_CELL_HEIGHT / 2;
  waypoint.direction = node.direction;
  return waypoint;
}

int Router::runLength(int i) const {
  KZ8_CHECK(i >= 0 && i < m_routeLen);
  return m_runLengths[i];
}

// ---------------------------------------------------------------------------
// Segment clipping
// ---------------------------------------------------------------------------

bool clipSegmentToRect(const RouterRect& rect, RouterPoint& p0, RouterPoint& p1) {
  double x0 = p0.x;
  double y0 = p0.y;
  double dx = static_cast<double>(p1.x) - x0;
  double dy = static_cast<double>(p1.y) - y0;
  // One pair per edge: left, right, top, bottom. The segment is x0 + t dx for
  // t in [t0, t1]; each edge whose inside the segment enters raises t0, each
  // it leaves lowers t1.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - rect.left, rect.right - x0, y0 - rect.top, rect.bottom - y0};
  double t0 = 0.0;
  double t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      // Parallel to the edge (or no segment at all): wholly outside it or
      // never crossing it. -dx of a zero dx is -0.0, which this also catches.
      if (q[i] < 0.0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  // Both ends from the original p0.
  p1 = {static_cast<float>(x0 + t1 * dx), static_cast<float>(y0 + t1 * dy)};
  p0 = {static_cast<float>(x0 + t0 * dx), static_cast<float>(y0 + t0 * dy)};
  return true;
}

// ---------------------------------------------------------------------------
// Grid editor
// ---------------------------------------------------------------------------

void Router::pickCell(float x, float y) {
  m_cursorCell = -1;
  float cellWidth = ROUTER_CELL_WIDTH * g_screenScaleX;
  float cellHeight = ROUTER_CELL_HEIGHT * g_screenScaleY;
  if (y < m_topScreen || y > m_topScreen + m_sizeY * cellHeight) return;
  // A pointer beside the grid, or on its bottom edge, would name a cell of
  // another row or one past the table.
  if (x < 0.0f) return;
  int row = kz8_trunc_to_int((y - m_topScreen) / cellHeight);
  int column = kz8_trunc_to_int(x / cellWidth);
  if (!insideGrid(column, row)) return;
  m_cursorCell = row * m_sizeX + column;
}

void Router::setPickedCellBlocked(bool blocked) {
  if (m_cursorCell >= 0) m_blocked[m_cursorCell] = blocked ? 1 : 0;
}

void Router::saveGrid(const char* path) const {
  WalkGridCells cells;
  cells.columns = m_sizeX;
  cells.rows = m_sizeY;
  cells.blocked.assign(m_blocked, m_blocked + m_sizeX * m_sizeY);
  std::string text = kz8_grid_file_text(cells);

  FILE* file = fopen(path, "wb");
  bool written = file && fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file && fclose(file) != 0) written = false;
  if (!written) kz8_log(kz8_format("Router::saveGrid could not write %s", path));
  fputs(text.c_str(), stdout);
  fflush(stdout);
}
