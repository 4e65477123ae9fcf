// Polygon areas: loading, default shapes, the integer even-odd point test,
// vertex editing and the developer tools' drawing.
#include "world/poly_area.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/truncate.h"
#include "core/xml.h"
#include "system/screen_scale.h"
#include "world/poly_area_xml.h"

namespace {

int toScreenX(float x) { return kz8_trunc_to_int(x * g_screenScaleX + g_screenOffsetX); }
int toScreenY(float y) { return kz8_trunc_to_int(y * g_screenScaleY + g_screenOffsetY); }
float toWorldX(float x) { return (x - g_screenOffsetX) / g_screenScaleX; }
float toWorldY(float y) { return (y - g_screenOffsetY) / g_screenScaleY; }

// Whether the edge crosses the ray from (px, py) towards smaller x. Doubled
// coordinates put the ray on the half-pixel line 2py + 1, so no vertex lies on
// it and a horizontal edge never crosses. File coordinates may be as large as
// an int holds: doubled, their differences need 33 bits and a product of two
// of them more than 64, hence the 128-bit product.
bool edgeCrossing(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t px, int64_t py) {
  int64_t Y1 = 2 * y1;
  int64_t Y2 = 2 * y2;
  int64_t L = 2 * py + 1;
  if ((Y1 < L) == (Y2 < L)) return false;
  int64_t X1 = 2 * x1;
  int64_t X2 = 2 * x2;
  if (X1 > X2) {
    std::swap(X1, X2);
    std::swap(Y1, Y2);
  }
  using Wide = __int128;
  Wide X = Y1 < Y2 ? X1 + Wide(L - Y1) * (X2 - X1) / (Y2 - Y1) : X2 + Wide(X2 - X1) * (L - Y2) / (Y2 - Y1);
  return Wide(2 * px) >= X;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading and default shapes
// ---------------------------------------------------------------------------

bool PolyArea::load(const std::string& location, const std::string& name, bool live) {
  m_name = name;
  m_nameHash = kz8_hash(name.c_str());

  std::string path = "locations/" + location + "/" + name + ".xml";
  size_t size = 0;
  FileBuffer buffer(DataManager::loadFile(path.c_str(), &size));
  if (!buffer) return false;

  KZ8::XMLDocument doc;
  doc.Parse(std::string(buffer.get(), size).c_str());
  if (doc.Error())
    kz8_fatal(kz8_format("Polygon file %s: %s (line %d)", path.c_str(), doc.ErrorDesc(), doc.ErrorRow()));

  m_count = 0;
  if (const KZ8::XMLElement* polygon = doc.FirstChildElement(POLY_FILE_ROOT)) {
    for (const KZ8::XMLNode* node = polygon->FirstChild(); node; node = node->NextSibling()) {
      KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
      const KZ8::XMLElement* element = node->ToElement();
      if (!element || element->ValueStr() != POLY_FILE_NODE) continue;
      // The closing copy of point 0 needs the last slot.
      if (m_count >= MAX_POLY_NODES)
        kz8_fatal(kz8_format("Polygon file %s holds more than %d nodes", path.c_str(), MAX_POLY_NODES));
      int x = 0;
      int y = 0;
      if (element->QueryIntAttribute("x", &x) != TIXML_SUCCESS ||
          element->QueryIntAttribute("y", &y) != TIXML_SUCCESS)
        kz8_fatal(kz8_format("Polygon file %s: a <node> without integer x and y (line %d)", path.c_str(),
                             element->Row()));
      m_points[m_count].x = static_cast<float>(x);
      m_points[m_count].y = static_cast<float>(y);
      ++m_count;
    }
  }
  m_points[m_count++] = m_points[0];

  if (m_count <= 2) return false;
  m_live = live;
  return true;
}

void PolyArea::setDefaultTriangle() {
  static const float SCREEN_TRIANGLE[3][2] = {{100, 300}, {150, 250}, {150, 350}};
  for (int i = 0; i < 3; ++i) {
    m_points[i].x = toWorldX(SCREEN_TRIANGLE[i][0]);
    m_points[i].y = toWorldY(SCREEN_TRIANGLE[i][1]);
  }
  m_points[3] = m_points[0];
  m_count = 4;
  m_live = true;
}

void PolyArea::setDefaultAt(float worldX, float worldY) {
  float sx = worldX * g_screenScaleX + g_screenOffsetX;
  float sy = worldY * g_screenScaleY + g_screenOffsetY;
  m_points[0] = {worldX, worldY};
  m_points[1] = {toWorldX(sx + 40), toWorldY(sy - 20)};
  m_points[2] = {toWorldX(sx + 40), toWorldY(sy + 20)};
  m_points[3] = m_points[0];
  m_count = 4;
  m_live = true;
}

PolyPoint PolyArea::point(int i) const {
  KZ8_CHECK(i >= 0 && i < m_count);
  return m_points[i];
}

// ---------------------------------------------------------------------------
// Point test
// ---------------------------------------------------------------------------

bool PolyArea::contains(float x, float y) {
  bool result = false;
  // A polygon never loaded has no last point to close the ring with.
  if (m_count > 0) {
    int px = kz8_trunc_to_int(x);
    int py = kz8_trunc_to_int(y);
    int sx[MAX_POLY_POINTS];
    int sy[MAX_POLY_POINTS];
    for (int i = 0; i < m_count; ++i) {
      sx[i] = toScreenX(m_points[i].x);
      sy[i] = toScreenY(m_points[i].y);
    }
    for (int i = 0; i + 1 < m_count; ++i)
      if (edgeCrossing(sx[i], sy[i], sx[i + 1], sy[i + 1], px, py)) result = !result;
    int last = m_count - 1;
    if (edgeCrossing(sx[last], sy[last], sx[0], sy[0], px, py)) result = !result;
  }
  m_inside = result;
  return result;
}

bool kz8_pick_poly_area(PolyArea* areas, int count, float x, float y, bool liveOnly, int* selected) {
  bool answer = false;
  for (int i = 0; i < count; ++i) {
    if (liveOnly && !areas[i].live()) continue;
    if (!areas[i].contains(x, y)) continue;
    if (!answer) *selected = i;
    answer = !answer;
  }
  return answer;
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

bool PolyArea::pickVertex(float x, float y) {
  m_vertexPicked = false;
  if (m_count < 2) return false;
  for (int i = 0; i <= m_count - 2; ++i) {
    float sx = m_points[i].x * g_screenScaleX + g_screenOffsetX;
    float sy = m_points[i].y * g_screenScaleY + g_screenOffsetY;
    if (fabsf(x - sx) + fabsf(y - sy) < POLY_PICK_DISTANCE) {
      m_vertexPicked = true;
      m_pickedIndex = i;
      m_pickOffsetX = x - sx;
      m_pickOffsetY = y - sy;
      return true;
    }
  }
  return false;
}

// The editing operations act on the picked vertex only: the editor calls them
// while one is picked, and without one the picked index may be stale.
void PolyArea::moveVertex(float x, float y) {
  if (!m_vertexPicked) return;
  m_points[m_pickedIndex].x = toWorldX(x - m_pickOffsetX);
  m_points[m_pickedIndex].y = toWorldY(y - m_pickOffsetY);
  if (m_pickedIndex == 0) m_points[m_count - 1] = m_points[0];
}

void PolyArea::insertVertex() {
  if (!m_vertexPicked || m_count > MAX_POLY_POINTS - 1) return;
  for (int i = m_count - 1; i > m_pickedIndex; --i) m_points[i + 1] = m_points[i];
  ++m_count;
  ++m_pickedIndex;
}

void PolyArea::deleteVertex() {
  // A triangle and its closing point stay.
  if (!m_vertexPicked || m_count < 5) return;
  for (int i = m_pickedIndex; i < m_count - 1; ++i) m_points[i] = m_points[i + 1];
  --m_count;
  m_vertexPicked = false;
  m_points[m_count - 1] = m_points[0];
}

// ---------------------------------------------------------------------------
// The developer tools' view
// ---------------------------------------------------------------------------

namespace {

constexpr float VERTEX_MARK = 2.0f;         // half the side of a vertex's square, screen pixels
constexpr float PICKED_VERTEX_MARK = 4.0f;

}  // namespace

void PolyArea::debugDraw(float scrollX, float scrollY, Colour colour) const {
  if (!g_system || m_count < 2) return;
  auto screen = [&](int i) {
    return PolyPoint{m_points[i].x * g_screenScaleX + g_screenOffsetX + scrollX,
                     m_points[i].y * g_screenScaleY + g_screenOffsetY + scrollY};
  };
  for (int i = 0; i + 1 < m_count; ++i) {
    const PolyPoint a = screen(i), b = screen(i + 1);
    g_system->drawLine(a.x, a.y, b.x, b.y, colour);
    const float mark = m_vertexPicked && i == m_pickedIndex ? PICKED_VERTEX_MARK : VERTEX_MARK;
    g_system->fillRect(a.x - mark, a.y - mark, a.x + mark + 1.0f, a.y + mark + 1.0f, colour);
  }
}

void PolyArea::print() const {
  std::vector<PolyFileNode> nodes;
  for (int i = 0; i < m_count - 1; ++i)
    nodes.push_back({kz8_trunc_to_int(m_points[i].x), kz8_trunc_to_int(m_points[i].y)});
  fputs(kz8_polygon_file_text(nodes).c_str(), stdout);
  fflush(stdout);
}
