// The cuneform puzzle (g_minigame_cuneform): the player matches tiles, each a
// picture named after a word, to word captions; a line at the top of the
// screen joins the chosen captions with fixed connecting texts into a
// sentence. All tiles placed, each answer tile in its slot, sets the script
// global "cuneform_solved".
//
// The puzzle's words, groups, captions, connecting texts and solution are one
// constant table here (CUNEFORM_TILES, CUNEFORM_CAPTIONS): the game's data
// supplies the pictures "location/<current location>/animation/cune_<word>"
// and the texts the table names. The object lives for the whole process;
// init_cuneform rebuilds it and a location change deactivates it. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/system.h"

class Font;
class TiXmlNode;

constexpr int MAX_CUNEFORM_TILES = 20;
constexpr int MAX_CUNEFORM_SLOTS = 18;
constexpr int CUNEFORM_NO_SLOT = -1;
constexpr const char* CUNEFORM_SOLVED_GLOBAL = "cuneform_solved";
constexpr const char* CUNEFORM_PLACEHOLDER = "cune_placeholder";
constexpr const char* CUNEFORM_PICTURE_PREFIX = "cune_";

// One tile of the built-in table.
struct CuneformTileData {
  const char* word;        // the picture is CUNEFORM_PICTURE_PREFIX + word
  int group;               // tiles of one word share a group and are placed together
  bool answer;             // one tile per group carries the solution
  const char* connecting;  // text key written before it in the sentence; null none
  int solution;            // the answer tile's slot; CUNEFORM_NO_SLOT otherwise
};

extern const CuneformTileData CUNEFORM_TILES[MAX_CUNEFORM_TILES];
extern const char* const CUNEFORM_CAPTIONS[MAX_CUNEFORM_SLOTS];  // text keys in slot order

struct CuneformTile {
  std::string name;  // the word
  float x = 0.0f;    // top-left, screen pixels
  float y = 0.0f;
  float r = 0.0f;    // half the tile size
  bool placed = false;
  int32_t slot = CUNEFORM_NO_SLOT;
  int32_t group = 0;
};

struct CuneformSlot {
  std::string caption;  // the caption's text
  float x = 0.0f;       // screen pixels
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

struct CuneformPlacement {
  int32_t tile = 0;
  int32_t slot = 0;
};

// The picture path of a tile's word in a location.
std::string kz8_cuneform_picture(const char* location, const char* word);

class MinigameCuneform {
 public:
  // Rebuilds the tiles and slots in the current location and makes the puzzle
  // active (UI mode 25). Fatal, naming the path, when a tile picture is missing.
  void setup();
  // The same with the tile size and font given (tests, the data tool).
  void build(int tileSize, Font& font, float width);
  void click(float x, float y);
  void render();
  // Writes one text of the sentence line at the pen and moves the pen on.
  void writeFlowText(Font& font, const char* text, float width, Colour colour);
  bool solved() const;

  // --- Saved games ---
  // Appends one "cuneform" element per placed tile, then "cuneform-selected"
  // while a tile is selected.
  void save(TiXmlNode* body) const;
  // "cuneform": queued for the next setup (an index out of range is ignored).
  void restorePlacement(int32_t tile, int32_t slot);
  // "cuneform-selected": selects at once (an index out of range is ignored).
  void restoreSelected(int32_t tile);
  // Drops the waiting placements and the selection (a restore replaces the game).
  void forget() {
    m_pending.clear();
    m_tileSelected = false;
    m_selectedTile = 0;
  }

  bool isActive() const { return m_active; }
  void deactivate() { m_active = false; }
  int32_t tileSize() const { return m_tileSize; }
  const std::vector<CuneformTile>& tiles() const { return m_tiles; }
  const std::vector<CuneformSlot>& slots() const { return m_slots; }
  const std::vector<CuneformPlacement>& pendingPlacements() const { return m_pending; }
  bool tileSelected() const { return m_tileSelected; }
  int32_t selectedTile() const { return m_selectedTile; }
  float penX() const { return m_penX; }
  float penY() const { return m_penY; }

 private:
  void autosave() const;
  void placeGroup(int32_t group, int32_t slot);

  bool m_active = false;
  int32_t m_tileSize = 0;
  std::vector<CuneformTile> m_tiles;
  std::vector<CuneformSlot> m_slots;
  std::vector<CuneformPlacement> m_pending;
  bool m_tileSelected = false;
  int32_t m_selectedTile = 0;
  float m_penX = 0.0f;
  float m_penY = 0.0f;
};

extern MinigameCuneform* g_minigame_cuneform;
