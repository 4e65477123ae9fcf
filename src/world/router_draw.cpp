// The grid editor's overlay: cell lines and blocked cells through the platform's
// line and rectangle drawing. The caller sets the layer-0 projection around it.
#include "system/screen_transform.h"
#include "system/system.h"
#include "world/router.h"

namespace {

constexpr Colour GRID_LINE_COLOUR = {0, 255, 0, 255};
constexpr Colour BLOCKED_CELL_COLOUR = {255, 0, 0, 128};

}  // namespace

void Router::drawGrid(float scrollX, float scrollY) const {
  float cellWidth = ROUTER_CELL_WIDTH * g_screenScaleX;
  float cellHeight = ROUTER_CELL_HEIGHT * g_screenScaleY;
  float left = scrollX;
  float top = m_topScreen + scrollY;
  float right = left + m_sizeX * cellWidth;
  float bottom = top + m_sizeY * cellHeight;

  for (int column = 0; column < m_sizeX; ++column) {
    float x = left + column * cellWidth;
    g_system->drawLine(x, top, x, bottom, GRID_LINE_COLOUR);
  }
  for (int row = 0; row < m_sizeY; ++row) {
    float y = top + row * cellHeight;
    g_system->drawLine(left, y, right, y, GRID_LINE_COLOUR);
  }

  // The cursor cell's label ("column row" in the debug font, white on
  // (0, 0, 0, 150)) belongs here; it waits for the bitmap fonts.

  for (int row = 0; row < m_sizeY; ++row) {
    for (int column = 0; column < m_sizeX; ++column) {
      if (!m_blocked[nodeIndex(column, row)]) continue;
      float x = left + column * cellWidth;
      float y = top + row * cellHeight;
      g_system->fillRect(x, y, x + cellWidth, y + cellHeight, BLOCKED_CELL_COLOUR);
    }
  }
}
