// The grid editor's overlay: cell lines, the cursor cell's label and blocked
// cells through the platform's drawing. The caller sets the layer-0 projection
// around it.
#include <cstdio>

#include "graphics/font.h"
#include "graphics/size_picker.h"
#include "system/screen_scale.h"
#include "system/system.h"
#include "world/router.h"

namespace {

// Grid lines are opaque green; blocked cells are red at alpha 128, so the background stays visible
// under them.
constexpr Colour GRID_LINE_COLOUR = {0, 255, 0, 255};
constexpr Colour BLOCKED_CELL_COLOUR = {255, 0, 0, 128};
constexpr Colour LABEL_TEXT_COLOUR = {255, 255, 255, 255};
constexpr Colour LABEL_BACKGROUND_COLOUR = {0, 0, 0, 150};

}  // namespace

// "column row" of the cursor cell at its top-left corner.
void Router::drawCursorLabel(float left, float top, float cellWidth, float cellHeight) const {
  // A grid with no columns (before init) would make the modulo and division below divide by zero.
  if (m_cursorCell < 0 || m_sizeX <= 0) return;
  Font* font = SizePicker::debugFont();
  if (!font) return;
  // The cursor index is row × columns + column; with 20 columns, cell 45 is column 5, row 2.
  int column = m_cursorCell % m_sizeX;
  int row = m_cursorCell / m_sizeX;
  char label[32];
  snprintf(label, sizeof(label), "%d %d", column, row);
  font->drawTextBox(label, left + column * cellWidth, top + row * cellHeight, LABEL_TEXT_COLOUR,
                    LABEL_BACKGROUND_COLOUR);
}

void Router::drawGrid(float scrollX, float scrollY) const {
  // Cell size in screen pixels: the world cell size times the screen scale of each axis.
  float cellWidth = ROUTER_CELL_WIDTH * g_screenScaleX;
  float cellHeight = ROUTER_CELL_HEIGHT * g_screenScaleY;
  float left = scrollX;
  // The band's top in screen pixels, moved by the vertical scroll position.
  float top = m_topScreen + scrollY;
  float right = left + m_sizeX * cellWidth;
  float bottom = top + m_sizeY * cellHeight;

  // One line at each column's left edge and each row's top edge; the loops stop before the far
  // edges, so the right and bottom borders get no line.
  for (int column = 0; column < m_sizeX; ++column) {
    float x = left + column * cellWidth;
    g_system->drawLine(x, top, x, bottom, GRID_LINE_COLOUR);
  }
  for (int row = 0; row < m_sizeY; ++row) {
    float y = top + row * cellHeight;
    g_system->drawLine(left, y, right, y, GRID_LINE_COLOUR);
  }

  drawCursorLabel(left, top, cellWidth, cellHeight);

  // The red fills come after the label, so a blocked cursor cell's label is tinted by them.
  for (int row = 0; row < m_sizeY; ++row) {
    for (int column = 0; column < m_sizeX; ++column) {
      if (!m_blocked[nodeIndex(column, row)]) continue;
      float x = left + column * cellWidth;
      float y = top + row * cellHeight;
      g_system->fillRect(x, y, x + cellWidth, y + cellHeight, BLOCKED_CELL_COLOUR);
    }
  }
}
