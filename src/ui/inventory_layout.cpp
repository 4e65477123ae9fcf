// The inventory's screens: the classic full-width grid along the bottom edge
// (the system menu along the top), and the modern centred panel framed by nine
// paper pieces, as one row or, for speech menus that mix text and item
// subjects, in two parts. Each layout advances the fades, records the slots
// that the hit tests use and draws the backdrop and the icons; the geometry
// runs the same on the headless platform. Also the handset picture and the
// touched entry's label (see inventory.h).
#include <algorithm>
#include <cmath>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/text_table.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "script/global_vars.h"
#include "ui/inventory.h"
#include "ui/inventory_draw.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/game_record.h"

namespace {

// The classic grid always has 20 cells per row, and its cell side is the logical width divided by
// 20, so a width of 1280 gives 64-pixel cells.
constexpr int CLASSIC_COLUMNS = 20;
// Each call moves a fade level by this much, so a panel fading in from 0 reaches 255 after 16
// calls (the last step is clamped).
constexpr int32_t FADE_STEP = 16;
// Dimming stops at or just below this level in the classic layout, and at the next constant's
// level in the modern one.
constexpr int32_t CLASSIC_DIM_FLOOR = 64;
constexpr int32_t MODERN_DIM_FLOOR = 128;
constexpr int32_t GREYED_ALPHA = 64;
// While opening, a greyed entry follows roughly a quarter of the panel's fade level instead of the
// full level.
constexpr float GREYED_OPENING = 0.25098f;
// The classic backdrop's alpha is this fraction of the panel alpha, so at 255 it is about 200.
constexpr float CLASSIC_BACKDROP_ALPHA = 0.788235f;
constexpr float MODERN_BACKDROP_ALPHA = 0.4f;
// In a modern speech menu that mixes text and items, item subjects use cells 0.8 times the text
// cell, so a 100-pixel cell gives 80-pixel item cells.
constexpr float SPEECH_ITEM_CELL = 0.8f;
constexpr const char* FRAME_PIECES = "creased_menu_pieces";

// The frame's pieces.
enum FramePiece { PIECE_BL = 0, PIECE_BR, PIECE_TL, PIECE_TR, PIECE_BOTTOM, PIECE_TOP, PIECE_LEFT, PIECE_RIGHT, PIECE_HEIGHT };

// Without a system both sizes are 0, which makes the classic cell 0 as well.
float logicalWidth() { return g_system ? static_cast<float>(g_system->logicalWidth()) : 0.0f; }
float logicalHeight() { return g_system ? static_cast<float>(g_system->logicalHeight()) : 0.0f; }

// Null when there are no resource caches; drawFrame and modernPanel both treat null as missing
// pieces.
Animation* framePieces() {
  return g_resourceCaches ? g_resourceCaches->getAnimation(DataManager::uiPath(FRAME_PIECES).c_str(), 0) : nullptr;
}

// The modern cell: the width of "missing_icon".
float modernCell() {
  // Every modern cell size comes from this icon, so failing to load it is fatal rather than giving
  // a zero-sized panel.
  Animation* missing =
      g_resourceCaches ? g_resourceCaches->getAnimation(DataManager::iconPath(MISSING_ICON).c_str(), 0) : nullptr;
  if (!missing) kz8_fatal("Check failed: defaultMissingIcon");
  return static_cast<float>(missing->frameWidth(0));
}

// With no UI the mode is UI_MODE_PLAY, so placeEntry's held-mode test fails and no outline is
// drawn.
int32_t uiMode() { return g_ui ? g_ui->m_mode : UI_MODE_PLAY; }
bool hintsAvailable() { return g_ui && g_ui->hintsAvailable(); }
float backButtonHeight() { return g_ui ? static_cast<float>(g_ui->m_backButtonHeight) : 0.0f; }

// A missing piece set measures 0, so modernPanel's bounds shrink to the bare cell area.
int pieceWidth(Animation* pieces, int piece) { return pieces ? pieces->frameWidth(piece) : 0; }
int pieceHeight(Animation* pieces, int piece) { return pieces ? pieces->frameHeight(piece) : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------

void kz8_draw_inventory_icon(Animation* icon, float x, float y, float size, int32_t alpha) {
  // Frame 0 is selected before measuring, so the scale is always taken from frame 0; a
  // 32-pixel-wide frame drawn into a 64-pixel cell gets a scale of 2. Sizes are floored at 1 so a
  // zero-sized frame cannot cause a division by zero.
  icon->setFrame(0);
  int width = std::max(icon->frameWidth(0), 1), height = std::max(icon->frameHeight(0), 1);
  icon->setFrameScale(size / static_cast<float>(width), size / static_cast<float>(height));
  icon->sprite().w = size;
  icon->sprite().h = size;
  icon->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));
  // The alpha is clamped before it is narrowed to 8 bits, so out-of-range values saturate at 0 or
  // 255 instead of wrapping.
  icon->setColour(255, 255, 255, static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
  icon->draw();
  icon->setFrame(0);
}

// Eight yellow copies of the icon, 2 pixels out in every direction, drawn with
// the tint shader (colour from the sprite, alpha from the texture).
void drawHighlightOutline(Animation* icon, float x, float y, float size, int32_t alpha) {
  // The four diagonal and four straight neighbours, each 2 screen pixels away; together the copies
  // form a ring around the icon.
  static const float OFFSETS[8][2] = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {0, -2}, {0, 2}, {-2, 0}, {2, 0}};
  // Shader 1 stays on for all eight copies and is switched back to 0 at the end, so the plain icon
  // a caller draws afterwards is not tinted.
  g_system->setShader(1);
  for (const auto& offset : OFFSETS) {
    icon->setFrame(0);
    int width = std::max(icon->frameWidth(0), 1), height = std::max(icon->frameHeight(0), 1);
    icon->setFrameScale(size / static_cast<float>(width), size / static_cast<float>(height));
    icon->sprite().w = size;
    icon->sprite().h = size;
    icon->setPosition(kz8_screen_to_world_x(x + offset[0]), kz8_screen_to_world_y(y + offset[1]));
    icon->setColour(255, 255, 0, static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    icon->draw();
  }
  icon->setFrame(0);
  g_system->setShader(0);
}

// ---------------------------------------------------------------------------
// Fades and entries, shared by the layouts
// ---------------------------------------------------------------------------

void Inventory::stepPanelFade() {
  // Opening raises the panel alpha toward 255 and closing lowers it toward 0. Any step clears
  // m_settled, so render keeps the state for this frame; for example, 250 becomes 255 and the next
  // call no longer steps.
  if (m_state == INV_OPENING && m_panelAlpha <= 254) {
    m_panelAlpha = std::min(m_panelAlpha + FADE_STEP, 255);
    m_settled = false;
  } else if (m_state == INV_CLOSING && m_panelAlpha != 0) {
    m_panelAlpha = std::max(m_panelAlpha - FADE_STEP, 0);
    m_settled = false;
  }
}

// While dimming, nothing happens until hints are available. The floor is tested before each
// decrement, so the level can end up to 15 below it: from 255 with floor 64 it falls 255, 239, …,
// 63, and the call after that sets the state to idle. With floor 128 it stops at 127.
void Inventory::stepDimFade(int32_t floor) {
  if (m_dimState == DIM_DIMMING) {
    if (!hintsAvailable()) return;
    if (m_dimLevel > floor)
      m_dimLevel -= FADE_STEP;
    else
      m_dimState = DIM_IDLE;
  } else if (m_dimState == DIM_BRIGHTENING) {
    // Brightening clamps at 255 and turns idle one call later.
    if (m_dimLevel <= 254)
      m_dimLevel = std::min(m_dimLevel + FADE_STEP, 255);
    else
      m_dimState = DIM_IDLE;
  }
}

// One entry of the display list at screen (x, y) in a cell of that size:
// its slot, its fade level and its icon (outlined when highlightable and
// touched while an item is held).
void Inventory::placeEntry(int block, int listIndex, float x, float y, float cell, bool highlightable) {
  // m_display maps a list position to an index in the block, and the slot records that block
  // index.
  int index = m_display[listIndex];
  InventoryItem& entry = m_blocks[block][index];
  // Phone entries use the handset picture for the current player. If that yields null, the entry's
  // own icon is used instead.
  Animation* icon = entry.phone ? setPhoneGraphic() : nullptr;
  if (!icon) icon = kz8_inventory_icon(entry.name);
  KZ8_CHECK(icon);
  // The slot is written at m_slotCount but only counted at the end, so an item held on the pointer
  // leaves nothing behind and its slot is overwritten by the next entry.
  InventorySlot& slot = m_slots[m_slotCount];
  slot.x = x;
  slot.y = y;
  slot.width = cell;
  slot.height = cell;
  slot.index = index;
  slot.name = entry.name;
  slot.greyed = entry.greyed;
  slot.connectable = entry.connectable;

  // Only block 0, the carried items, can hold the item that is on the pointer.
  if (m_heldState == HELD_ON_POINTER && block == 0 && index == m_heldIndex) {
    // The held item keeps its cell but has no slot while it is on the pointer.
    m_heldName = entry.name;
    entry.alpha = 0;
    return;
  }
  // Full brightness in the open state needs both the held item and this entry to be connectable.
  bool bothConnectable = m_heldConnectable && entry.connectable;
  // The state decides the entry's alpha. Opening follows the panel. Closing fades each entry from
  // its own current level. Open uses 64 for greyed entries, 255 for a phone in a speech menu, and
  // otherwise 255 for a connectable pair or the current dim level.
  if (m_state == INV_OPENING) {
    entry.alpha = entry.greyed ? static_cast<int32_t>(static_cast<float>(m_panelAlpha) * GREYED_OPENING) : m_panelAlpha;
  } else if (m_state == INV_CLOSING) {
    entry.alpha = std::max(entry.alpha - FADE_STEP, 0);
  } else if (m_state == INV_OPEN) {
    if (entry.greyed)
      entry.alpha = GREYED_ALPHA;
    else if (entry.phone && m_visualType == MENU_SPEECH)
      entry.alpha = 255;
    else
      entry.alpha = bothConnectable ? 255 : m_dimLevel;
  }
  int32_t mode = uiMode();
  bool heldMode = mode == UI_MODE_ITEM_PICKED || mode == 14 || mode == UI_MODE_ITEM_HELD;
  // The outline needs all of these: a highlightable layout, the open state, a held mode, and the
  // pointer touching this entry. It is left out when hints are available and the pair is not
  // connectable. The outlined icon is drawn at 255 whatever its fade level.
  if (highlightable && m_state == INV_OPEN && heldMode && m_touching && m_touchedIndex == index &&
      !(hintsAvailable() && !bothConnectable)) {
    drawHighlightOutline(icon, x, y, cell, 255);
    kz8_draw_inventory_icon(icon, x, y, cell, 255);
  } else {
    kz8_draw_inventory_icon(icon, x, y, cell, entry.alpha);
  }
  ++m_slotCount;
}

// The nine-piece frame round (x0, y0, width, height), one cell per piece; the
// sides run once per row. False when the pieces are missing.
bool Inventory::drawFrame(float x0, float y0, float width, float height, int columns, int rows) {
  // With no pieces nothing is drawn and false is returned; modernPanel already checks for the
  // pieces before calling.
  Animation* pieces = framePieces();
  if (!pieces) return false;
  // Pieces are placed one cell apart, so the top and bottom edges get one piece per column and the
  // sides one per row.
  float cell = m_cellSize;
  auto piece = [&](int frame, float x, float y) {
    pieces->setFrame(frame);
    pieces->setPosition(kz8_screen_to_world_x(x), kz8_screen_to_world_y(y));
    pieces->setColour(255, 255, 255, static_cast<uint8_t>(m_panelAlpha));
    pieces->draw();
  };
  // Edge pieces sit one cell above the area's top and at its bottom edge; side pieces sit one cell
  // left of it and at its right edge.
  for (int i = 0; i < columns; ++i) {
    piece(PIECE_TOP, x0 + static_cast<float>(i) * cell, y0 - cell);
    piece(PIECE_BOTTOM, x0 + static_cast<float>(i) * cell, y0 + height);
  }
  for (int j = 0; j < rows; ++j) {
    piece(PIECE_LEFT, x0 - cell, y0 + static_cast<float>(j) * cell);
    piece(PIECE_RIGHT, x0 + width, y0 + static_cast<float>(j) * cell);
  }
  // The corners fill the diagonal cells left outside the edge runs.
  piece(PIECE_TL, x0 - cell, y0 - cell);
  piece(PIECE_TR, x0 + width, y0 - cell);
  piece(PIECE_BL, x0 - cell, y0 + height);
  piece(PIECE_BR, x0 + width, y0 + height);
  // The frame is reset to 0 so the next caller starts from a known frame.
  pieces->setFrame(0);
  return true;
}

// ---------------------------------------------------------------------------
// Classic layout
// ---------------------------------------------------------------------------

void Inventory::layoutClassic(int block) {
  // With nothing listed the fades are not stepped, so m_settled stays true as render set it, and
  // an opening or closing state finishes in this same frame.
  int n = m_displayCount;
  if (n == 0) return;
  float W = logicalWidth(), H = logicalHeight();
  // The integer division floors the cell, so a width of 1000 gives 50-pixel cells and any leftover
  // width stays empty at the right.
  float cell = static_cast<float>(static_cast<int>(W) / CLASSIC_COLUMNS);
  m_cellSize = cell;
  // A speech menu leaves one empty cell before its first item subject; it
  // takes a place in the rows too, so that a full last row grows the panel.
  bool gap = m_visualType == MENU_SPEECH && m_displayItemCount > 0;
  int cells = n + (gap ? 1 : 0);
  // For example, 19 entries plus the gap make 20 cells and one row, while 20 entries plus the gap
  // make 21 cells and two rows.
  int rows = (cells - 1) / CLASSIC_COLUMNS + 1;
  float height = cell * static_cast<float>(rows);
  // Block 1, the system list, sits along the top edge; every other block sits flush with the
  // bottom, floored to a whole pixel.
  float y0 = block == 1 ? 0.0f : std::floor(H - height);
  m_panel = {0.0f, W, y0, y0 + height};
  stepPanelFade();
  stepDimFade(CLASSIC_DIM_FLOOR);
  g_system->fillRect(0.0f, y0, W, y0 + height,
                     Colour{51, 51, 51, static_cast<uint8_t>(static_cast<float>(m_panelAlpha) * CLASSIC_BACKDROP_ALPHA)});
  // place counts grid cells, including the gap, so it can run ahead of i.
  int place = 0;
  bool gapLeft = gap;
  for (int i = 0; i < n; ++i) {
    // After sorting, the first object entry met is preceded by the empty cell, however many text
    // subjects come before it.
    if (gapLeft && m_blocks[block][m_display[i]].type == INV_TYPE_OBJECT) {
      ++place;
      gapLeft = false;
    }
    // Place 23 falls in column 3 of row 1.
    float x = static_cast<float>(place % CLASSIC_COLUMNS) * cell;
    float y = y0 + static_cast<float>(place / CLASSIC_COLUMNS) * cell;
    placeEntry(block, i, x, y, cell, true);
    ++place;
  }
}

// ---------------------------------------------------------------------------
// Modern layouts
// ---------------------------------------------------------------------------

// The modern panel around a cell area: its bounds with the frame, the panel and
// dimming fades, and (with the frame pieces) the backdrop and the frame.
void Inventory::modernPanel(float x0, float y0, float width, float height, int columns, int rows) {
  // The bounds grow by the left and right piece widths, by the height of PIECE_HEIGHT's frame
  // above, and by the bottom-left corner's height below; with no pieces they match the cell area.
  Animation* pieces = framePieces();
  m_panel = {x0 - static_cast<float>(pieceWidth(pieces, PIECE_LEFT)),
             x0 + width + static_cast<float>(pieceWidth(pieces, PIECE_RIGHT)),
             y0 - static_cast<float>(pieceHeight(pieces, PIECE_HEIGHT)),
             y0 + height + static_cast<float>(pieceHeight(pieces, PIECE_BL))};
  // Without pieces the panel jumps straight to 0 or 255 and m_settled is left alone, so the state
  // settles in the same frame.
  if (pieces) {
    stepPanelFade();
  } else {
    m_panelAlpha = m_state == INV_CLOSING ? 0 : 255;
  }
  stepDimFade(MODERN_DIM_FLOOR);
  if (pieces && g_system) {
    g_system->fillRect(x0, y0, x0 + width, y0 + height,
                       Colour{111, 203, 220, static_cast<uint8_t>(static_cast<float>(m_panelAlpha) * MODERN_BACKDROP_ALPHA)});
    drawFrame(x0, y0, width, height, columns, rows);
  }
}

void Inventory::layoutModernRow(int block) {
  // Only the opening, open and closing states are accepted; render never lays out a closed
  // inventory.
  if (m_state < INV_OPENING || m_state > INV_CLOSING) kz8_fatal("unhandled case");
  float cell = modernCell();
  m_cellSize = cell;
  int n = m_displayCount;
  int perRow = SizePicker::inventoryColumns();
  // An empty list still gets a panel three cells wide. With 8 per row, 5 entries give 5 columns
  // and 12 give 8.
  int columns = std::min(n == 0 ? 3 : n, perRow);
  float width = std::floor(static_cast<float>(columns) * cell);
  // With 8 per row, 12 entries give 2 rows; an empty list gives 1.
  int rows = n == 0 ? 1 : (n - 1) / perRow + 1;
  float height = static_cast<float>(rows) * cell;
  float x0 = std::floor(logicalWidth() * 0.5f - width * 0.5f);
  // The panel sits at the bottom, with half the back button's height left free below it.
  float y0 = std::floor(logicalHeight() - height - 0.5f * backButtonHeight());
  modernPanel(x0, y0, width, height, columns, rows);
  for (int i = 0; i < n; ++i) {
    float x = x0 + static_cast<float>(i % perRow) * cell;
    float y = y0 + static_cast<float>(i / perRow) * cell;
    placeEntry(block, i, x, y, cell, true);
  }
}

void Inventory::layoutModernSpeech(int block) {
  float c = modernCell();
  m_cellSize = c;
  float s = SPEECH_ITEM_CELL * c;
  int T = m_displayTextCount, I = m_displayItemCount;
  int perRow = SizePicker::inventoryColumns();
  int textColumns = T;
  float width = c * static_cast<float>(T);
  // The text row sets the width unless it is no longer than the item row. In that case text
  // columns become the item span in text cells plus one, capped at the row limit. For example,
  // c=100, s=80, T=2 and I=5 give 5 text columns, a width of 500, 6 item columns, one row of each,
  // and a height of 180.
  if (!(c * static_cast<float>(T) > s * static_cast<float>(I))) {
    textColumns = std::min(static_cast<int>(s * static_cast<float>(I) / c) + 1, perRow);
    width = c * static_cast<float>(textColumns);
  }
  int itemColumns = std::max(static_cast<int>(width / s), 1);
  int textRows = (T - 1) / std::max(textColumns, 1) + 1;
  int itemRows = (I - 1) / itemColumns + 1;
  float height = static_cast<float>(itemRows) * s + static_cast<float>(textRows) * c;
  float x0 = std::floor(logicalWidth() * 0.5f - width * 0.5f);
  // The exit flag places the panel one item cell below the top; otherwise it sits one item cell
  // above the bottom edge.
  float y0 = m_exitFlag ? s : std::floor(logicalHeight() - height - s);

  // The frame runs one top piece per text column, since the width is exactly textColumns text
  // cells, and one side piece per row of either kind.
  modernPanel(x0, y0, width, height, textColumns, textRows + itemRows);
  // The back button goes a quarter item cell to the right of the panel, near its bottom.
  if (g_ui && g_ui->m_backButton) {
    g_ui->m_backButton->setPosition(static_cast<int>(x0 + width + 0.25f * s),
                                    static_cast<int>(y0 + height - 0.7f * backButtonHeight()));
  }

  // The chosen subject fades last, once the panel has gone.
  if (m_state == INV_CLOSING && m_panelAlpha == 0 && m_chosenAlpha > 0) {
    // Clearing m_settled keeps the state closing until the chosen subject reaches 0 too.
    m_chosenAlpha = std::max(m_chosenAlpha - FADE_STEP, 0);
    m_settled = false;
  }
  // Item subjects fill the bottom rows, under all the text rows.
  float itemTop = y0 + height - s * static_cast<float>(itemRows);
  int text = 0, item = 0;
  for (int i = 0; i < m_displayCount; ++i) {
    const InventoryItem& entry = m_blocks[block][m_display[i]];
    if (entry.type != INV_TYPE_OBJECT) {
      float x = x0 + static_cast<float>(text % textColumns) * c;
      float y = y0 + static_cast<float>(text / textColumns) * c;
      ++text;
      placeEntry(block, i, x, y, c, false);
    } else {
      // The exit entry always takes the right-most item cell of its row, but it still uses up an
      // item place.
      float x = entry.exit ? x0 + width - s : x0 + static_cast<float>(item % itemColumns) * s;
      float y = itemTop + static_cast<float>(item / itemColumns) * s;
      ++item;
      placeEntry(block, i, x, y, s, false);
    }
    InventoryItem& placed = m_blocks[block][m_display[i]];
    // This is set after the entry is drawn, so the next frame's closing step starts from
    // m_chosenAlpha rather than from the entry's own faded level.
    if (m_state == INV_CLOSING && placed.name == m_touchedName) placed.alpha = m_chosenAlpha;
  }
}

// ---------------------------------------------------------------------------
// Phone handset and labels
// ---------------------------------------------------------------------------

Animation* Inventory::setPhoneGraphic() const {
  static const char* const TAMSEL[] = {"phone_tamsel_apple", "phone_tamsel_android", "phone_zarin_windows"};
  static const char* const ZARIN[] = {"phone_zarin_apple", "phone_zarin_android", "phone_zarin_windows"};
  // The player's name picks both the phone global and the name table.
  bool tamsel = g_gameRecord && g_gameRecord->m_activePlayerName == "tamsel";
  int32_t kind = g_globalVars ? g_globalVars->getGVar(tamsel ? TAMSEL_PHONE_GLOBAL : ZARIN_PHONE_GLOBAL) : 0;
  // The phone kind from the global indexes the name table and must lie between 0 and
  // MAX_PHONE_TYPE; with no globals it is 0.
  if (kind < 0 || kind > MAX_PHONE_TYPE) kz8_fatal("illegal tamsel phone type in Inventory::setPhoneGraphic");
  const char* name = tamsel ? TAMSEL[kind] : ZARIN[kind];
  // Null without resource caches, and placeEntry then falls back to the entry's own icon.
  return g_resourceCaches ? g_resourceCaches->getAnimation(DataManager::iconPath(name).c_str(), 0) : nullptr;
}

std::string kz8_inventory_label(const std::string& name) {
  std::string key = "icon_name_" + name;
  // The label comes from the text table under "icon_name_" plus the name; for "key" the key is
  // "icon_name_key". Without such an entry the raw name is shown.
  return TextTable::has(key.c_str()) ? TextTable::get(key.c_str()) : name;
}

void Inventory::showTouchedLabel(bool above) {
  // m_touchedSlot is only read while touching.
  if (!m_touching || !g_ui) return;
  const InventorySlot& slot = m_slots[m_touchedSlot];
  std::string text;
  float x = 0.0f, y = 0.0f;
  // With an item on the pointer the label pairs the held and touched names and always goes half a
  // cell above the slot. Otherwise "above" chooses half a cell above it or one cell below.
  if (m_heldState == HELD_ON_POINTER) {
    text = kz8_inventory_label(heldItemName()) + " + " + kz8_inventory_label(slot.name);
    x = std::trunc(slot.x) + 0.25f * m_cellSize;
    y = std::trunc(slot.y) - 0.5f * m_cellSize;
  } else {
    text = kz8_inventory_label(slot.name);
    x = slot.x + 0.25f * m_cellSize;
    y = above ? slot.y - 0.5f * m_cellSize : slot.y + m_cellSize;
  }
  g_ui->setLabel(text, std::trunc(x), std::trunc(y), slot.index, false);
}
