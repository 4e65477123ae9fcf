// Polygon areas: named closed polygons in world units, used as the hotspot
// shapes of objects and as the walk areas of a location. They load from small
// XML files of the location's folder, answer point tests with an even-odd rule
// in integer screen pixels, and are edited vertex by vertex in the developer
// tools, which draw them and print them back as XML. Plain records; main
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "system/system.h"

// --- Limits and file format ----------------------------------------------------

constexpr int MAX_POLY_POINTS = 64;  // the closing copy of point 0 included
constexpr int MAX_POLY_NODES = MAX_POLY_POINTS - 1;
constexpr float POLY_PICK_DISTANCE = 20.0f;  // Manhattan, screen pixels

// Polygon file ("locations/<location>/<name>.xml"): root "polygon" holding "node"
// elements with the integer attributes "x" and "y" (world units), in order.
constexpr const char* POLY_FILE_ROOT = "polygon";
constexpr const char* POLY_FILE_NODE = "node";

struct PolyPoint {
  float x = 0.0f;
  float y = 0.0f;
};

class PolyArea {
 public:
  // Reads "locations/<location>/<name>.xml". False when the file is missing
  // (the points stay as they were) or holds fewer than two nodes; the name and
  // its hash are kept either way.
  bool load(const std::string& location, const std::string& name, bool live);
  // The stand-ins for a missing file, both live.
  void setDefaultTriangle();
  void setDefaultAt(float worldX, float worldY);

  // Even-odd test of a point in screen pixels; remembered as inside().
  bool contains(float x, float y);

  // Editing, in screen pixels.
  bool pickVertex(float x, float y);
  void releaseVertex() { m_vertexPicked = false; }
  void moveVertex(float x, float y);
  void insertVertex();
  void deleteVertex();
  // The polygon as a polygon file, on standard output.
  void print() const;
  // The developer tools' view: the outline in screen pixels moved by the
  // view's scroll, with a square on each vertex (a larger one on the picked
  // vertex).
  void debugDraw(float scrollX, float scrollY, Colour colour) const;

  const std::string& name() const { return m_name; }
  uint32_t nameHash() const { return m_nameHash; }
  bool live() const { return m_live; }
  void setLive(bool live) { m_live = live; }
  int count() const { return m_count; }  // used points, the closing one included
  PolyPoint point(int i) const;
  bool vertexPicked() const { return m_vertexPicked; }
  int pickedIndex() const { return m_pickedIndex; }
  bool inside() const { return m_inside; }

 private:
  PolyPoint m_points[MAX_POLY_POINTS];  // world units; point count - 1 repeats point 0
  bool m_live = false;                  // takes part in object hotspot hit tests
  int m_count = 0;
  uint32_t m_nameHash = 0;              // kz8_hash of the name
  std::string m_name;
  bool m_vertexPicked = false;
  int m_pickedIndex = 0;
  float m_pickOffsetX = 0.0f;           // pointer minus vertex at the pick, screen pixels
  float m_pickOffsetY = 0.0f;
  bool m_inside = false;                // result of the last contains
};

// The even-odd rule across a list of areas, as the walk areas and the hotspot
// polygons of an object are picked: each containing area flips the answer, and
// an area that turns it to true becomes *selected. liveOnly skips areas that
// are not live.
bool kz8_pick_poly_area(PolyArea* areas, int count, float x, float y, bool liveOnly, int* selected);
