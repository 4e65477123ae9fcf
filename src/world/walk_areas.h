// A location's walk areas: the polygons in which characters may walk, in the
// order the description lists them, with the selection of the developer tool's
// walk-area editor. Footstep areas and scripts refer to them by name or index.
// Owned by the location; main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "world/poly_area.h"

class WalkAreas {
 public:
  // "poly-walk-area": the polygon file of that name in the location's folder,
  // made live; the default triangle when the file is missing or too short.
  void add(const std::string& location, const std::string& name);
  void clear();
  int count() const { return static_cast<int>(m_walkArea.size()); }
  PolyArea& area(int i);
  int find(const std::string& name) const;  // index of the first area so named, -1 none

  // World points, tested in screen pixels.
  bool isPointInWalkArea(float worldX, float worldY, const std::string& name);
  bool isPointInWalkAreaIndex(float worldX, float worldY, size_t num);

  // Walk-area editor, screen pixels. pick follows the even-odd rule across the
  // areas: overlapping areas cancel each other.
  bool pick(float x, float y);
  bool pickVertex(float x, float y);
  int selected() const { return m_selected; }  // -1 none
  void releaseVertex();
  void moveVertex(float x, float y);
  void insertVertex();
  void deleteVertex();
  void print() const;
  // Every area as PolyArea::debugDraw draws it; the one under the pointer at
  // the last pick in the second colour.
  void draw(float scrollX, float scrollY, Colour colour, Colour underPointer) const;

 private:
  PolyArea* selectedArea();

  std::vector<PolyArea> m_walkArea;  // in description order
  int m_selected = -1;
};
