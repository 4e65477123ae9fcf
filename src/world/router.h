// The walk-grid router: a coarse grid of 96 x 24 world-unit cells laid over the
// walkable band of a location, some of them blocked, and an A* search over its
// 8-connected cells that prefers routes without sharp turns. A found route is
// merged into straight runs whose end cells the route walking follows one
// waypoint at a time. The grid editor of the developer tools picks, paints,
// draws and saves cells.
//
// One Router is a member of the location (reset by its constructor, set up by
// its "router" element). Fixed tables only; main thread only.
#pragma once

#include <cstdint>

// --- Limits and geometry -------------------------------------------------------

constexpr int MAX_ROUTER_NODES = 2048;      // columns x rows stays below this
constexpr int MAX_ROUTER_OPEN = 3072;       // open-list room (a node is listed once at most)
// A route visits each cell once at most, so the route tables hold as many
// entries as the grid has nodes: any route the search can find fits.
constexpr int MAX_ROUTER_ROUTE_LEN = MAX_ROUTER_NODES;

constexpr float ROUTER_CELL_WIDTH = 96.0f;   // world units
constexpr float ROUTER_CELL_HEIGHT = 24.0f;  // world units
constexpr int ROUTER_NO_DIRECTION = 8;       // arrival direction of the start node

// The grid file ("grid.xml"): root "grid", one child per blocked cell with the
// integer attributes "x" (column) and "y" (row). Any child element name blocks;
// the editor writes "block".
constexpr const char* GRID_FILE_ROOT = "grid";
constexpr const char* GRID_FILE_BLOCK = "block";
constexpr const char* GRID_FILE_DEFAULT_NAME = "grid.xml";

// --- Types -------------------------------------------------------------------

struct RouterNode {
  int f = 0;          // g + h
  int g = 0;          // cost from the start
  int h = 0;          // heuristic: Manhattan distance to the goal x 10
  int parent = -1;    // node index, -1 for the start
  int column = 0;
  int row = 0;
  int direction = ROUTER_NO_DIRECTION;  // arrival direction 0 (n) .. 7 (nw), clockwise; 8 none
  int spare = 0;
};

// A world point and an axis-aligned world rectangle (y grows downwards), for
// clipping the route walking's look-ahead segments to a cell.
struct RouterPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct RouterRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// One merged route cell as the route walking wants it.
struct RouterWaypoint {
  float x = 0.0f;      // the cell's centre, world units
  float y = 0.0f;
  int direction = 0;   // arrival direction 0..7
};

// Liang-Barsky clipping: trims the segment p0-p1 to its part inside rect, the
// edges included, and returns true; returns false, leaving both points alone,
// when no part of it is inside. Route walking clips segments that run a million
// units along the walker's heading, so the parameters are worked out in double.
bool clipSegmentToRect(const RouterRect& rect, RouterPoint& p0, RouterPoint& p1);

class Router {
 public:
  // Not loaded, no route, nothing blocked, no cursor cell (the location's constructor).
  void reset();
  // The "router" element: the band starts at world y topY and holds `rows` rows;
  // the columns cover the location's background (backgroundWidth in render
  // pixels, as the background layer's image measures it).
  void init(float topY, int rows, float backgroundWidth);

  // Cells outside the grid (and every cell before init) are ignored.
  void block(int column, int row);
  void unblock(int column, int row);
  bool isBlocked(int column, int row) const;

  // A route between two world points, left in the route table; false (and no
  // route) for one cell, or when neither pass reaches the goal.
  bool findRoute(float x1, float y1, float x2, float y2);
  int routeLength() const { return m_routeLen; }
  RouterWaypoint giveWaypoint(int i) const;
  int runLength(int i) const;  // grid steps merged into route cell i

  float clampY(float y) const;
  bool containsY(float y) const;
  // The blocked flag of the cell under a world point; a point whose cell lies
  // outside the grid reads as not blocked and cannot be changed.
  bool isBlockedAt(float x, float y) const;
  void setBlockedAt(float x, float y, bool blocked);

  // Grid editor. pickCell takes the pointer in screen pixels after the camera's
  // zoom has been undone and its scroll positions subtracted; a point off the
  // grid clears the cursor cell.
  void pickCell(float x, float y);
  int cursorCell() const { return m_cursorCell; }  // row x columns + column, -1 none
  void setPickedCellBlocked(bool blocked);
  // Writes the blocked cells as a grid file to path (the editor saves "grid.xml"
  // in the working directory) and prints the document on standard output.
  void saveGrid(const char* path = GRID_FILE_DEFAULT_NAME) const;
  // Green cell lines and red blocked cells through g_system, shifted by the
  // camera's scroll positions; the caller sets the layer-0 projection around it.
  void drawGrid(float scrollX, float scrollY) const;
  void renderDebug() {}

  bool loaded() const { return m_loaded; }
  int columns() const { return m_sizeX; }
  int rows() const { return m_sizeY; }
  float topY() const { return m_topWorld; }
  float topScreen() const { return m_topScreen; }

 private:
  void drawCursorLabel(float left, float top, float cellWidth, float cellHeight) const;
  int nodeIndex(int column, int row) const { return row * m_sizeX + column; }
  bool insideGrid(int column, int row) const;
  int columnOf(float x) const;
  int rowOf(float y) const;
  bool search();
  void tryNeighbour(int column, int row, int cost, int direction);
  void removeFromOpen(int node);
  int findInOpen(int node) const;
  void buildRoute();

  bool m_loaded = false;
  bool m_restrictedTurning = false;  // the first search pass
  float m_topScreen = 0.0f;          // band top, screen pixels
  float m_topWorld = 0.0f;           // band top, world units
  int m_sizeX = 0;                   // columns
  int m_sizeY = 0;                   // rows
  int m_startX = 0;
  int m_startY = 0;
  int m_goalX = 0;
  int m_goalY = 0;
  RouterNode m_nodes[MAX_ROUTER_NODES];
  int m_open[MAX_ROUTER_OPEN] = {};  // node indexes in insertion order
  int m_openCount = 0;
  uint8_t m_closed[MAX_ROUTER_NODES] = {};
  uint8_t m_blocked[MAX_ROUTER_NODES] = {};  // the walk grid itself
  int m_current = -1;
  int m_cursorCell = -1;
  int m_routeLen = 0;
  int m_route[MAX_ROUTER_ROUTE_LEN] = {};        // merged route cells, walking order
  int m_scratchLen = 0;
  int m_scratch[MAX_ROUTER_ROUTE_LEN] = {};      // goal back to the cell after the start
  int m_runLengths[MAX_ROUTER_ROUTE_LEN] = {};
};
