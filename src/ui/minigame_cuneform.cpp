// The cuneform puzzle: its table, set-up, clicks, drawing and saved state (see
// minigame_cuneform.h).
#include "ui/minigame_cuneform.h"

#include <cmath>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/text_table.h"
#include "core/xml.h"
#include "graphics/animation.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "menus/game_services.h"
#include "script/global_vars.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/location.h"

MinigameCuneform* g_minigame_cuneform = nullptr;

// The tablet of "The Lantern Star of Velmo": read in tile order, the answer
// tiles and their connecting texts make the sentence.
const CuneformTileData CUNEFORM_TILES[MAX_CUNEFORM_TILES] = {
    {"when", 0, true, nullptr, 3},
    {"gull", 1, true, "cune_conn_the", 11},
    {"wing", 2, true, "cune_conn_spreads", 7},
    {"lamp", 3, true, "cune_conn_over", 5},
    {"sea", 4, true, "cune_conn_of", 0},
    {"lantern", 5, true, "cune_conn_comma_the", 15},
    {"star", 6, true, nullptr, 8},
    {"return", 7, true, "cune_conn_will", 13},
    {"star", 6, false, nullptr, CUNEFORM_NO_SLOT},
    {"star", 6, false, nullptr, CUNEFORM_NO_SLOT},
    {"look", 8, true, "cune_conn_so", 17},
    {"sky", 9, true, "cune_conn_to_the", 14},
    {"above", 10, true, nullptr, 1},
    {"lamp", 3, false, nullptr, CUNEFORM_NO_SLOT},
    {"left", 11, true, "cune_conn_the_lamp", 10},
    {"gull", 1, false, nullptr, CUNEFORM_NO_SLOT},
    {"first", 12, true, "cune_conn_of_the_gull", 16},
    {"hour", 13, true, nullptr, 9},
    {"night", 14, true, "cune_conn_of_night", 4},
    {"star", 6, false, nullptr, CUNEFORM_NO_SLOT},
};

// Three of them (fish, below, moon) answer nothing.
const char* const CUNEFORM_CAPTIONS[MAX_CUNEFORM_SLOTS] = {
    "cune_cap_sea",  "cune_cap_above", "cune_cap_fish", "cune_cap_when",   "cune_cap_night",   "cune_cap_lamp",
    "cune_cap_below", "cune_cap_wing", "cune_cap_star", "cune_cap_hour",   "cune_cap_left",    "cune_cap_gull",
    "cune_cap_moon", "cune_cap_return", "cune_cap_sky", "cune_cap_lantern", "cune_cap_first", "cune_cap_look",
};

namespace {

constexpr int TILES_PER_ROW = 10;
constexpr float TILE_LEFT = 3.0f;      // in tile sizes
constexpr float TILE_TOP = 3.0f;
constexpr float CAPTION_TOP = 6.0f;
constexpr float FLOW_LIMIT = 0.9f;     // of the logical width
constexpr Colour SELECTED_SQUARE = {255, 255, 128, 255};
constexpr Colour PLACED_SQUARE = {255, 255, 128, 64};
constexpr Colour CAPTION = {0, 0, 0, 255};
constexpr Colour CONNECTING = {128, 128, 128, 255};

bool validTile(int32_t tile) { return tile >= 0 && tile < MAX_CUNEFORM_TILES; }
bool validSlot(int32_t slot) { return slot >= 0 && slot < MAX_CUNEFORM_SLOTS; }

const char* locationName() { return g_location ? g_location->name().c_str() : ""; }

Animation* tilePicture(const std::string& path) {
  return g_resourceCaches ? g_resourceCaches->getAnimation(path.c_str(), 0) : nullptr;
}

}  // namespace

// The picture's animation name is CUNEFORM_PICTURE_PREFIX plus the word, so "gull" becomes
// "cune_gull", and the location supplies the rest of the path.
std::string kz8_cuneform_picture(const char* location, const char* word) {
  return DataManager::locationAnimationPath(location, (std::string(CUNEFORM_PICTURE_PREFIX) + word).c_str());
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void MinigameCuneform::setup() {
  // Every picture must exist: render draws them all each frame.
  int tileSize = -1;
  // Each of the 20 table entries is looked up, repeated words included, so "star" is checked four
  // times.
  for (const CuneformTileData& data : CUNEFORM_TILES) {
    std::string path = kz8_cuneform_picture(locationName(), data.word);
    Animation* picture = tilePicture(path);
    if (!picture) kz8_fatal(kz8_format("Cuneform tile picture '%s' is missing", path.c_str()));
    // Only the first picture found sets the size: the width of its current frame, or 0 if it has
    // no frames. Every tile is laid out at that one size.
    if (tileSize < 0) tileSize = picture->frameCount() > 0 ? picture->frameWidth(picture->currentFrame()) : 0;
  }
  Font* font = SizePicker::puzzleFont();
  if (!font) kz8_fatal("Cuneform puzzle: no puzzle font");
  // With no system the width is 0. Then, for s > 0, every caption overflows the limit, so each
  // gets its own row and the first already sits at 7s.
  build(tileSize, *font, g_system ? static_cast<float>(g_system->logicalWidth()) : 0.0f);
}

void MinigameCuneform::build(int tileSize, Font& font, float width) {
  // The puzzle is marked active before the interface check, so it becomes active even when g_ui is
  // absent.
  m_active = true;
  // No interface yet when a first location's init scripts open the puzzle.
  if (g_ui) g_ui->enterPuzzleMode(UI_MODE_CUNEFORM);
  // Tiles are rebuilt from defaults, so every earlier placement is lost here. Restored ones come
  // back only through m_pending, which is applied below.
  m_tiles.clear();
  m_slots.clear();
  m_tileSize = tileSize;
  const float s = static_cast<float>(tileSize);

  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    CuneformTile tile;
    tile.name = CUNEFORM_TILES[i].word;
    // Tile i sits in column i % 10 and row i / 10. For tile 13 with s = 32 that is column 3, row
    // 1, so its top-left is (6*32, 4*32) = (192, 128).
    tile.x = (TILE_LEFT + i % TILES_PER_ROW) * s;
    tile.y = (TILE_TOP + i / TILES_PER_ROW) * s;
    // Clicks measure distance to the centre (x + r, y + r), and render fills the 2r square from
    // (x, y).
    tile.r = 0.5f * s;
    tile.group = CUNEFORM_TILES[i].group;
    m_tiles.push_back(tile);
  }

  // The captions flow from (s, 6s), a caption row one s below the last.
  const float height = static_cast<float>(font.glyphBottom('L'));
  float x = s, y = CAPTION_TOP * s;
  for (const char* key : CUNEFORM_CAPTIONS) {
    CuneformSlot slot;
    slot.caption = TextTable::get(key);
    slot.width = static_cast<float>(font.textWidth(slot.caption.c_str()));
    // Worked example: width 800 gives a limit of 720. With s = 32, a caption 40 wide at x = 700
    // reaches 740, so it moves to x = 32 on the next row, 32 lower.
    if (x + slot.width > FLOW_LIMIT * width) {
      x = s;
      y += s;
    }
    slot.x = x;
    slot.y = y;
    slot.height = height;
    m_slots.push_back(slot);
    x += slot.width + s;
  }

  // Placements are applied per tile, exactly as save wrote them. Their indices were range-checked
  // when queued, and build always creates 20 tiles. Clearing the queue makes them apply once only.
  for (const CuneformPlacement& placement : m_pending) {
    m_tiles[placement.tile].placed = true;
    m_tiles[placement.tile].slot = placement.slot;
  }
  m_pending.clear();
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

void MinigameCuneform::click(float x, float y) {
  // 1. The nearest tile within reach becomes the selection. The game is saved
  // on every click, so that a click on a slot saves before and after it places.
  float best = PUZZLE_CLICK_DISTANCE_SQ;
  // The nearest tile centre within squared distance 1600 wins. For a centre at (208, 144) and a
  // click at (230, 160), d = 484 + 256 = 740, which is in reach. If no tile is in reach, the old
  // selection stays.
  for (size_t i = 0; i < m_tiles.size(); ++i) {
    const CuneformTile& tile = m_tiles[i];
    float dx = tile.x + tile.r - x, dy = tile.y + tile.r - y;
    float d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      m_tileSelected = true;
      m_selectedTile = static_cast<int32_t>(i);
    }
  }
  autosave();

  // 2. A slot takes the selected tile's whole group.
  if (m_tileSelected && validTile(m_selectedTile) && m_selectedTile < static_cast<int32_t>(m_tiles.size())) {
    // The bounds are strict, so a click exactly on a caption's edge misses it. The first slot
    // containing the point wins. Placing does not clear the selection, so another slot click moves
    // the same group again.
    for (size_t i = 0; i < m_slots.size(); ++i) {
      const CuneformSlot& slot = m_slots[i];
      if (x <= slot.x || x >= slot.x + slot.width || y <= slot.y || y >= slot.y + slot.height) continue;
      // The whole group moves together. "star" is group 6, with tiles 6, 8, 9 and 19, so one click
      // on slot 8 places all four. A slot may hold several groups.
      placeGroup(m_tiles[m_selectedTile].group, static_cast<int32_t>(i));
      autosave();
      break;
    }
  }

  // 3.
  if (solved() && g_globalVars) g_globalVars->setGVar(CUNEFORM_SOLVED_GLOBAL, 1);
}

// Placement is only ever set, never cleared, so a group can be moved but never taken back.
void MinigameCuneform::placeGroup(int32_t group, int32_t slot) {
  for (CuneformTile& tile : m_tiles) {
    if (tile.group != group) continue;
    tile.placed = true;
    tile.slot = slot;
  }
}

// Decoy tiles must also be placed, but their slot is not checked. Because they share a group with
// an answer tile, placing that tile places them too. For example, gull tiles 1 and 15 are solved
// once slot 11 takes group 1.
bool MinigameCuneform::solved() const {
  if (m_tiles.size() != MAX_CUNEFORM_TILES) return false;
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    const CuneformTile& tile = m_tiles[i];
    if (!tile.placed) return false;
    if (CUNEFORM_TILES[i].answer && tile.slot != CUNEFORM_TILES[i].solution) return false;
  }
  return true;
}

void MinigameCuneform::autosave() const {
  g_gameServices->autosave();
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void MinigameCuneform::render() {
  Font* font = SizePicker::puzzleFont();
  if (!font || !g_system) return;
  const float s = static_cast<float>(m_tileSize);
  const float width = static_cast<float>(g_system->logicalWidth());

  for (size_t i = 0; i < m_tiles.size(); ++i) {
    const CuneformTile& tile = m_tiles[i];
    // A selected tile gets the opaque square, which takes precedence over the faint square of a
    // placed one.
    bool selected = m_tileSelected && m_selectedTile == static_cast<int32_t>(i);
    if (selected || tile.placed)
      g_system->fillRect(tile.x, tile.y, tile.x + 2.0f * tile.r, tile.y + 2.0f * tile.r,
                         selected ? SELECTED_SQUARE : PLACED_SQUARE);
    // The picture is looked up by path on every frame, using the current location.
    Animation* picture = tilePicture(kz8_cuneform_picture(locationName(), tile.name.c_str()));
    if (!picture) continue;  // checked at setup; the cache may have been emptied since
    // The picture is positioned in world coordinates, while squares and text use screen pixels.
    picture->setPosition(kz8_screen_to_world_x(tile.x), kz8_screen_to_world_y(tile.y));
    picture->draw();
  }

  for (const CuneformSlot& slot : m_slots) font->drawText(slot.caption.c_str(), truncf(slot.x), truncf(slot.y), CAPTION);

  // The pen restarts at (s/2, s/2) on every frame. writeFlowText then advances it through the
  // sentence, and the last position stays readable through penX and penY.
  m_penX = 0.5f * s;
  m_penY = 0.5f * s;
  for (size_t i = 0; i < m_tiles.size() && i < MAX_CUNEFORM_TILES; ++i) {
    const CuneformTileData& data = CUNEFORM_TILES[i];
    // Only answer tiles contribute words, in table order. Tile 0 ("when") writes just its caption;
    // tile 1 writes the grey "cune_conn_the" and then its own caption.
    if (!data.answer) continue;
    if (data.connecting) writeFlowText(*font, TextTable::get(data.connecting), width, CONNECTING);
    const CuneformTile& tile = m_tiles[i];
    // An unplaced tile, or one whose slot lies outside the built slots, shows the placeholder text
    // instead.
    const char* text = tile.placed && validSlot(tile.slot) && tile.slot < static_cast<int32_t>(m_slots.size())
                           ? m_slots[tile.slot].caption.c_str()
                           : TextTable::get(CUNEFORM_PLACEHOLDER);
    writeFlowText(*font, text, width, CAPTION);
  }
}

void MinigameCuneform::writeFlowText(Font& font, const char* text, float width, Colour colour) {
  const float s = static_cast<float>(m_tileSize);
  float textWidth = static_cast<float>(font.textWidth(text));
  float advance = static_cast<float>(font.glyphAdvance('M'));
  // Worked example: the limit is 720 for width 800. At pen 650, a text 50 wide plus an advance of
  // 12 reaches 712 and fits. A text 60 wide reaches 722 and wraps to x = s, half a tile lower.
  if (m_penX + textWidth + advance > FLOW_LIMIT * width) {
    m_penX = s;
    m_penY += 0.5f * s;
  }
  font.drawText(text, truncf(m_penX), truncf(m_penY), colour);
  // The advance of 'M' serves as the gap after every text.
  m_penX += textWidth + advance;
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

void MinigameCuneform::save(TiXmlNode* body) const {
  // Tiles that are not placed write nothing, so after a restore they stay unplaced.
  for (size_t i = 0; i < m_tiles.size(); ++i) {
    if (!m_tiles[i].placed) continue;
    TiXmlElement element("cuneform");
    element.SetAttribute("cune", static_cast<int>(i));
    element.SetAttribute("word", m_tiles[i].slot);
    body->InsertEndChild(element);
  }
  // m_selectedTile is only meaningful while m_tileSelected is set, so nothing is written without a
  // selection.
  if (!m_tileSelected) return;
  TiXmlElement selected("cuneform-selected");
  selected.SetAttribute("cune", m_selectedTile);
  body->InsertEndChild(selected);
}

// Saved indices index the tables: one from a damaged or foreign save is dropped.
void MinigameCuneform::restorePlacement(int32_t tile, int32_t slot) {
  // build later indexes m_tiles with the tile index, and the slot index names a caption.
  if (!validTile(tile) || !validSlot(slot)) return;
  m_pending.push_back({tile, slot});
}

// The selection is applied at once, not queued. build leaves the selection alone, so it survives
// the next rebuild.
void MinigameCuneform::restoreSelected(int32_t tile) {
  if (!validTile(tile)) return;
  m_tileSelected = true;
  m_selectedTile = tile;
}
