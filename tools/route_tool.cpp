// kz8-data route / grid / polygon: walk grids and polygon areas. "route" runs
// the engine's router over a grid file; "grid" and "polygon" write the two XML
// formats from cell and point lists through the engine's own writers.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tool.h"
#include "tool_io.h"
#include "world/poly_area.h"
#include "world/poly_area_xml.h"
#include "world/router.h"
#include "world/walk_grid.h"
#include "world/walk_grid_xml.h"

namespace {

// Indexed by a waypoint's direction in runRoute, in clockwise order from "n", so direction 2
// prints "e" and direction 7 prints "nw".
const char* const DIRECTION_NAMES[8] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};

// Accepts only a whole decimal string that fits a 32-bit int other than its lowest value. Trailing
// characters, an empty string or an out-of-range number fail and leave out untouched; strtol still
// skips leading spaces, so " 5" reads as 5.
bool parseInt(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno only on failure, so it is cleared first; a value left from an earlier call
  // would otherwise reject good input.
  errno = 0;
  long value = strtol(text.c_str(), &end, 10);
  if (*end || errno || value < -2147483647L || value > 2147483647L) return false;
  *out = static_cast<int>(value);
  return true;
}

bool parseFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float value = strtof(text.c_str(), &end);
  // value != value is true only for NaN, so "nan" is refused; a number too large for a float sets
  // errno and is refused too.
  if (*end || errno || value != value) return false;
  *out = value;
  return true;
}

// "A" or "A-B" (A <= B), each an integer of at least 0.
bool parseRange(const std::string& text, int* first, int* last) {
  // The search starts at index 1, so a leading minus is never taken as the separator: "-3" reads
  // as one negative number and then fails the >= 0 test.
  size_t dash = text.find('-', 1);
  if (dash == std::string::npos) {
    if (!parseInt(text, first) || *first < 0) return false;
    *last = *first;
    return true;
  }
  // last needs no check of its own, because first >= 0 and first <= last already keep it
  // non-negative. "9-11" gives 9 and 11; "5-3" and "3-" fail.
  return parseInt(text.substr(0, dash), first) && parseInt(text.substr(dash + 1), last) && *first >= 0 &&
         *first <= *last;
}

// ---------------------------------------------------------------------------
// route
// ---------------------------------------------------------------------------

int runRoute(const ToolArgs& args) {
  // The band defaults to top 0, 45 rows and 20 columns, the values the usage text gives.
  float top = 0.0f;
  int rows = 45;
  int columns = 20;
  std::vector<std::string> positional;
  // Options may come before, between or after the positional arguments. Only arguments starting
  // with "--" are taken as options, so a negative coordinate such as "-40" stays positional.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool option = arg == "--top" || arg == "--rows" || arg == "--columns";
    if (!option) {
      if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') return tool_fail("route: unknown option " + arg);
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) return tool_fail("route: " + arg + " needs a value");
    const std::string& value = args[++i];
    // --top reads a float and the other two read ints; if an option is repeated, the last value
    // wins.
    bool ok = arg == "--top" ? parseFloat(value, &top) : parseInt(value, arg == "--rows" ? &rows : &columns);
    if (!ok) return tool_fail("route: bad value '" + value + "' for " + arg);
  }
  if (positional.size() != 5) return tool_fail("route takes GRID.xml X1 Y1 X2 Y2 (see --help)");
  // The product is taken in long before the comparison. The defaults give 45 x 20 = 900 cells.
  if (rows < 1 || columns < 1 || static_cast<long>(rows) * columns >= MAX_ROUTER_NODES)
    return tool_fail("route: the grid needs 1 to " + std::to_string(MAX_ROUTER_NODES - 1) + " cells");
  float point[4];
  for (int i = 0; i < 4; ++i)
    if (!parseFloat(positional[1 + i], &point[i])) return tool_fail("route: bad coordinate '" + positional[1 + i] + "'");

  Bytes file;
  if (!tool_read_file(positional[0], &file)) return tool_fail("route: cannot read " + positional[0]);
  auto router = std::make_unique<Router>();
  router->reset();
  // The width is passed in world units, not columns: at the usage text's 96 units per column, 20
  // columns are 1920 units.
  router->init(top, rows, columns * ROUTER_CELL_WIDTH);
  // The grid is parsed only after init, so its cells are laid against the band set by --top,
  // --rows and --columns.
  kz8_parse_grid(*router, reinterpret_cast<const char*>(file.data()), file.size(), positional[0].c_str());

  // Finding no route is a normal result here: it prints a line and still exits 0.
  if (!router->findRoute(point[0], point[1], point[2], point[3])) {
    printf("no route\n");
    return 0;
  }
  printf("%d waypoint%s (x y direction steps)\n", router->routeLength(), router->routeLength() == 1 ? "" : "s");
  for (int i = 0; i < router->routeLength(); ++i) {
    RouterWaypoint waypoint = router->giveWaypoint(i);
    // runLength(i) is the count of grid steps merged into waypoint i.
    printf("%g %g %s %d\n", waypoint.x, waypoint.y, DIRECTION_NAMES[waypoint.direction], router->runLength(i));
  }
  return 0;
}

// ---------------------------------------------------------------------------
// grid
// ---------------------------------------------------------------------------

int runGrid(const ToolArgs& args) {
  // args[0] is the output path and every later argument is one cell range. With no ranges, the
  // file describes a 0 x 0 grid.
  if (args.empty()) return tool_fail("grid takes OUT.xml and CELLS (see --help)");
  struct CellRange {
    int c0, c1, r0, r1;
  };
  std::vector<CellRange> ranges;
  // These are 64-bit so that (c1 + 1) x (r1 + 1) cannot overflow before it is compared with the
  // cap, even for values near INT_MAX.
  int64_t columns = 0;  // the smallest grid holding every cell so far
  int64_t rows = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    size_t comma = args[i].find(',');
    CellRange range;
    if (comma == std::string::npos || !parseRange(args[i].substr(0, comma), &range.c0, &range.c1) ||
        !parseRange(args[i].substr(comma + 1), &range.r0, &range.r1))
      return tool_fail("grid: bad cells '" + args[i] + "' (want COLUMNS,ROWS such as 3,4 or 9-11,0-1)");
    // The engine ignores cells outside its grid, and no grid it sets up has
    // as many cells as MAX_ROUTER_NODES: a cell that would need one is a typo.
    columns = std::max(columns, static_cast<int64_t>(range.c1) + 1);
    // "34,9-10" raises columns to at least 35 and rows to at least 11, which is 385 cells.
    rows = std::max(rows, static_cast<int64_t>(range.r1) + 1);
    // The size is checked after each argument, so the message names the argument that made the
    // grid too large.
    if (columns * rows >= MAX_ROUTER_NODES)
      return tool_fail("grid: '" + args[i] + "' reaches past every grid the engine holds (columns x rows below " +
                       std::to_string(MAX_ROUTER_NODES) + ")");
    ranges.push_back(range);
  }
  WalkGridCells grid;
  grid.columns = static_cast<int>(columns);
  grid.rows = static_cast<int>(rows);
  // Every cell starts open, and overlapping ranges just set the same cells again. The row-major
  // index r * columns + c always lands inside the grid, because columns and rows are maxima over
  // every range.
  grid.blocked.assign(static_cast<size_t>(columns * rows), 0);
  for (const CellRange& range : ranges)
    for (int r = range.r0; r <= range.r1; ++r)
      for (int c = range.c0; c <= range.c1; ++c) grid.blocked[static_cast<size_t>(r * columns + c)] = 1;
  std::string text = kz8_grid_file_text(grid);
  if (!tool_write_file(args[0], text.data(), text.size())) return tool_fail("grid: cannot write " + args[0]);
  return 0;
}

// ---------------------------------------------------------------------------
// polygon
// ---------------------------------------------------------------------------

int runPolygon(const ToolArgs& args) {
  if (args.empty()) return tool_fail("polygon takes OUT.xml and POINTS (see --help)");
  // The count leaves out the output path. The usage text puts MAX_POLY_NODES at 63 points.
  int count = static_cast<int>(args.size()) - 1;
  if (count < 3 || count > MAX_POLY_NODES)
    return tool_fail("polygon: a polygon has 3 to " + std::to_string(MAX_POLY_NODES) + " points");
  std::vector<PolyFileNode> nodes;
  for (size_t i = 1; i < args.size(); ++i) {
    size_t comma = args[i].find(',');
    PolyFileNode node;
    // Each coordinate must be a whole number, and negatives are allowed; "1.5,2" fails. Repeated
    // points are passed on as given.
    if (comma == std::string::npos || !parseInt(args[i].substr(0, comma), &node.x) ||
        !parseInt(args[i].substr(comma + 1), &node.y))
      return tool_fail("polygon: bad point '" + args[i] + "' (want X,Y in whole world units)");
    nodes.push_back(node);
  }
  // The points go to the writer in argument order, and the first point is not repeated at the end.
  std::string text = kz8_polygon_file_text(nodes);
  if (!tool_write_file(args[0], text.data(), text.size())) return tool_fail("polygon: cannot write " + args[0]);
  return 0;
}

}  // namespace

KZ8DATA_COMMAND(route, "route", "find a route across a walk grid file",
                "usage: kz8-data route [--top Y] [--rows N] [--columns N] GRID.xml X1 Y1 X2 Y2\n"
                "\n"
                "Runs the engine's router over the blocked cells of GRID.xml (root \"grid\") from\n"
                "world point (X1, Y1) to (X2, Y2) and prints the merged waypoints: each cell\n"
                "centre in world units, its arrival direction (n ne e se s sw w nw) and the\n"
                "number of grid steps merged into it; or \"no route\".\n"
                "\n"
                "The grid's band, as the location's \"router\" element gives it:\n"
                "  --top Y       world y of the first row (default 0)\n"
                "  --rows N      rows of 24 world units (default 45)\n"
                "  --columns N   columns of 96 world units (default 20: 1920 units)\n",
                runRoute);

KZ8DATA_COMMAND(grid, "grid", "write a walk grid file from blocked cells",
                "usage: kz8-data grid OUT.xml CELLS...\n"
                "\n"
                "Writes a walk grid file (root \"grid\", one \"block\" element with \"x\" (column)\n"
                "and \"y\" (row) per blocked cell, row by row). Each CELLS argument is\n"
                "COLUMNS,ROWS where each part is a number or a range A-B: \"34,9-10\" blocks\n"
                "column 34 in rows 9 and 10. The cells must fit one grid the engine can set\n"
                "up: (highest column + 1) x (highest row + 1) below 2048.\n",
                runGrid);

KZ8DATA_COMMAND(polygon, "polygon", "write a polygon area file from points",
                "usage: kz8-data polygon OUT.xml X,Y X,Y X,Y...\n"
                "\n"
                "Writes a polygon file (root \"polygon\", one \"node\" element with \"x\" and \"y\"\n"
                "per point, in order) for a walk area or a hotspot polygon. Points are whole\n"
                "world units; 3 to 63 of them (the engine closes the ring itself).\n",
                runPolygon);
