// The in-game interface's decisions as plain functions of their inputs: which
// pointer sprite the current state shows, which hotspot the pointer hovers and
// which rings it sees, and which script names a click asks for. The UI gathers
// the inputs from the world and acts on the answers; tests check the rules by
// table. Main thread only (the pointer rule may end the process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui.h"

// --- Pointer ---------------------------------------------------------------------

// How the cursor's alpha moves this frame besides its rise while input is on.
enum PointerAlphaStep : int32_t {
  POINTER_ALPHA_KEEP = 0,
  POINTER_ALPHA_RISE = 1,  // + 8 (the lift-drag pointer)
  POINTER_ALPHA_SINK = 2,  // - 8 while above 64 (input off or a fade)
};

struct PointerState {
  int32_t mode = UI_MODE_PLAY;
  bool inputOn = true;
  bool fading = false;             // a screen fade is running
  bool hovered = false;            // an object is hovered
  int32_t hoveredType = 0;
  bool hoveredIsClicked = false;   // the hovered object is the clicked one
  bool itemUnderPointer = false;   // modes 13, 15: an inventory item under the pointer
  bool systemMenuTouching = false;
  bool inventoryTouching = false;  // the carried inventory's touching flag
};

struct PointerChoice {
  const char* sprite = "pointer";  // "ui/<sprite>"
  bool centred = false;            // else the top-left is at the pointer
  bool animated = false;           // else frame 0
  int32_t alphaStep = POINTER_ALPHA_KEEP;
  // A touched inventory or system-menu entry shows its label (its issue draws it).
  int32_t touchedLabel = 0;  // 0 none, 1 carried inventory, 2 system menu
};

// The sprite by hovered hotspot type (1..17); fatal "illegal interact type in
// renderUI" for any other type.
PointerChoice kz8_ui_pointer_for_type(int32_t type);
PointerChoice kz8_ui_pointer(const PointerState& state);

// --- Hover -----------------------------------------------------------------------

// An object that may be hovered this frame (the ones the hover skips are left
// out by the caller).
struct HoverCandidate {
  int32_t object = 0;
  float x = 0.0f;  // hotspot point in screen pixels, without the scroll
  float y = 0.0f;
  bool hasPolygons = false;  // hovered by its polygons only
  bool polygonHit = false;   // the test point lies in one of its live polygons
  bool secret = false;       // hotspot type 16
};

struct HoverResult {
  int32_t best = NO_OBJECT;
  int32_t ringCount = 0;
  HotspotRing rings[MAX_HOTSPOT_RINGS];
};

// The hover test at point (px, py) (pointer less scroll, screen pixels): the
// nearest hotspot point within 40 pixels or the last polygon hit wins; every
// candidate inside the ring range gets a ring, the winner's ring is near. At
// 32 rings the candidates stop.
void kz8_ui_hover(const HoverCandidate* candidates, int count, float px, float py, float ringRange, HoverResult* out);

// The telescope view hovers only hotspots inside the central circle (the
// formula mixes pixel and scale units as the game always has).
bool kz8_ui_in_telescope_circle(float logicalWidth, float logicalHeight, float scrollX, float scrollY, float hx,
                                float hy, float screenScaleX, float screenOffsetX);

// --- Script lookups of a click ----------------------------------------------------

struct ScriptLookup {
  bool bound = false;  // the object's own script of the verb's kind, else a name in the location script
  std::string name;
};

struct LookupChain {
  std::vector<ScriptLookup> steps;  // in order; the first found wins
  std::string fallback;             // in the globals script, when none is found
};

// P the player, O the clicked object, S the object's script name of the verb
// (click, look, carry or lift-drop script), I the held item, L the lifted object.
LookupChain kz8_ui_lookup_chain(int32_t verb, const std::string& player, const std::string& object,
                                const std::string& scriptName, const std::string& item, const std::string& lifted);

// The fallbacks of the globals script that the player's lookup chains end in,
// one per chain: a player character is a name for which the globals script
// holds them all (an interaction of any other player stops the engine).
std::vector<std::string> kz8_ui_player_fallbacks(const std::string& player);
