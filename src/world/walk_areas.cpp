// A location's walk areas and the walk-area editor's selection.
#include "world/walk_areas.h"

#include "core/log.h"
#include "system/screen_scale.h"

void WalkAreas::add(const std::string& location, const std::string& name) {
  PolyArea area;
  // The area is appended even when its file fails to load, so indices keep matching the order in
  // which the description lists the areas.
  if (!area.load(location, name, true)) area.setDefaultTriangle();
  m_walkArea.push_back(area);
}

void WalkAreas::clear() {
  m_walkArea.clear();
  // Resetting the selection keeps a later add from inheriting an old index that would then name a
  // different area.
  m_selected = -1;
}

PolyArea& WalkAreas::area(int i) {
  KZ8_CHECK(i >= 0 && i < count());
  return m_walkArea[i];
}

int WalkAreas::find(const std::string& name) const {
  // With duplicate names, the earliest area wins.
  for (int i = 0; i < count(); ++i)
    if (m_walkArea[i].name() == name) return i;
  return -1;
}

bool WalkAreas::isPointInWalkArea(float worldX, float worldY, const std::string& name) {
  int i = find(name);
  return i >= 0 && isPointInWalkAreaIndex(worldX, worldY, static_cast<size_t>(i));
}

bool WalkAreas::isPointInWalkAreaIndex(float worldX, float worldY, size_t num) {
  KZ8_CHECK(num < m_walkArea.size());
  // World to screen is scale, then offset. For example, with scale 2 and offset 10, world x 5
  // becomes 20.
  return m_walkArea[num].contains(worldX * g_screenScaleX + g_screenOffsetX,
                                  worldY * g_screenScaleY + g_screenOffsetY);
}

bool WalkAreas::pick(float x, float y) {
  // m_selected is handed to the picker by address.
  return kz8_pick_poly_area(m_walkArea.data(), count(), x, y, false, &m_selected);
}

bool WalkAreas::pickVertex(float x, float y) {
  // Areas are tried in description order and the first hit wins. The selection is left untouched
  // when nothing is hit.
  for (int i = 0; i < count(); ++i) {
    if (m_walkArea[i].pickVertex(x, y)) {
      m_selected = i;
      return true;
    }
  }
  return false;
}

PolyArea* WalkAreas::selectedArea() {
  // A -1 or out-of-range selection yields null, which turns the vertex edits below into no-ops.
  return m_selected >= 0 && m_selected < count() ? &m_walkArea[m_selected] : nullptr;
}

void WalkAreas::releaseVertex() {
  if (PolyArea* area = selectedArea()) area->releaseVertex();
}

void WalkAreas::moveVertex(float x, float y) {
  if (PolyArea* area = selectedArea()) area->moveVertex(x, y);
}

void WalkAreas::insertVertex() {
  if (PolyArea* area = selectedArea()) area->insertVertex();
}

void WalkAreas::deleteVertex() {
  if (PolyArea* area = selectedArea()) area->deleteVertex();
}

void WalkAreas::print() const {
  if (m_selected >= 0 && m_selected < count()) m_walkArea[m_selected].print();
}

void WalkAreas::draw(float scrollX, float scrollY, Colour colour, Colour underPointer) const {
  for (const PolyArea& area : m_walkArea) area.debugDraw(scrollX, scrollY, area.inside() ? underPointer : colour);
}
