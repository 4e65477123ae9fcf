// The interface's pointer, hover and lookup rules (see ui_rules.h).
#include "ui/ui_rules.h"

#include <cmath>

#include "core/log.h"

namespace {

// Valid hotspot types run from 1 to 17, one for each entry of TYPE_SPRITES, which is indexed by
// type - 1.
constexpr int32_t FIRST_HOTSPOT_TYPE = 1;
constexpr int32_t LAST_HOTSPOT_TYPE = 17;

// Sprites of hotspot types 1..17 (16, the secret hotspot, shows the plain pointer).
const char* const TYPE_SPRITES[] = {
    "hand_w",    "hand_e",  "hand_n", "hand_nw", "hand_ne", "hand_s",           "hand_sw", "hand_se", "hand_down",
    "hand_up",   "mouth",   "cogs",   "magnifying_glass",   "pickup", "eye",    "pointer", "grab",
};

// Default-constructed. Callers add only alphaStep or touchedLabel on top of it.
PointerChoice plainPointer() { return PointerChoice(); }

// The sprite is placed by its frame's middle, and its frame follows the cursor frame counter.
PointerChoice centred(const char* sprite, bool animated) {
  PointerChoice choice;
  choice.sprite = sprite;
  choice.centred = true;
  choice.animated = animated;
  return choice;
}

// Unlike isLabelFreeMode, this leaves out the system menu and the item modes. kz8_ui_pointer
// handles those earlier.
bool isInventoryMode(int32_t mode) {
  return mode == UI_MODE_INVENTORY_OPENING || mode == UI_MODE_INVENTORY || mode == UI_MODE_INVENTORY_RELEASE ||
         mode == UI_MODE_SPEECH_MENU;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pointer
// ---------------------------------------------------------------------------

PointerChoice kz8_ui_pointer_for_type(int32_t type) {
  // Any type outside 1 to 17, such as 0 or 18, is fatal. kz8_ui_pointer asks only after it has
  // checked that something is hovered. Type 3 gives TYPE_SPRITES[2], "hand_n", centred and
  // animated.
  if (type < FIRST_HOTSPOT_TYPE || type > LAST_HOTSPOT_TYPE) kz8_fatal("illegal interact type in renderUI");
  if (type == HOTSPOT_TYPE_SECRET) return plainPointer();  // a secret hotspot gives nothing away
  return centred(TYPE_SPRITES[type - 1], true);
}

PointerChoice kz8_ui_pointer(const PointerState& s) {
  // Lift modes are checked first, so their pointer shows and brightens even with input off or
  // during a fade.
  if (s.mode == UI_MODE_LIFT_DRAG || s.mode == UI_MODE_LIFT_RELEASE) {
    // Over another object the drop will do something.
    PointerChoice choice = s.hovered && !s.hoveredIsClicked ? centred("cogs", true) : centred("grab", false);
    // In lift modes the pointer is over the hovered target itself, or over empty space if nothing
    // is hovered.
    choice.alphaStep = POINTER_ALPHA_RISE;
    return choice;
  }
  // Whatever the other modes would show, no input or a screen fade gives a sinking plain pointer.
  if (!s.inputOn || s.fading) {
    PointerChoice choice = plainPointer();
    choice.alphaStep = POINTER_ALPHA_SINK;
    return choice;
  }
  if (s.mode == UI_MODE_CAMERA_DRAG) {
    // The camera-drag choice is uncentred and unanimated, so it is drawn by its drawing position.
    PointerChoice choice;
    choice.sprite = "grab";
    return choice;
  }
  if (s.mode == UI_MODE_ITEM_PICKED || s.mode == UI_MODE_ITEM_HELD) {
    if (!s.itemUnderPointer) return plainPointer();
    PointerChoice choice = centred("cogs", true);
    choice.touchedLabel = 1;
    return choice;
  }
  if (s.mode == UI_MODE_SYSTEM_MENU) {
    if (!s.systemMenuTouching) return plainPointer();
    PointerChoice choice = centred("cross", false);
    choice.touchedLabel = 2;
    return choice;
  }
  if (isInventoryMode(s.mode)) {
    if (!s.inventoryTouching) return plainPointer();
    PointerChoice choice = centred("cross", false);
    choice.touchedLabel = 1;
    return choice;
  }
  // Every remaining mode, such as play, changes the pointer only over a hovered object.
  if (!s.hovered) return plainPointer();
  if (s.mode == UI_MODE_ITEM_CARRIED) {
    if (s.hoveredType == HOTSPOT_TYPE_SECRET) return plainPointer();
    // A carried item shows the mouth on talk hotspots and cogs elsewhere. A secret hotspot still
    // shows nothing.
    return centred(s.hoveredType == HOTSPOT_TYPE_TALK ? "mouth" : "cogs", true);
  }
  return kz8_ui_pointer_for_type(s.hoveredType);
}

// ---------------------------------------------------------------------------
// Hover
// ---------------------------------------------------------------------------

void kz8_ui_hover(const HoverCandidate* candidates, int count, float px, float py, float ringRange, HoverResult* out) {
  out->ringCount = 0;
  out->best = NO_OBJECT;
  // A point can become the best only with a squared distance below this value, and below
  // UI_HOVER_DISTANCE_SQ.
  float bestDistance = 100000.0f;
  int bestRing = 0;
  float rangeSq = ringRange * ringRange;
  for (int i = 0; i < count; ++i) {
    const HoverCandidate& c = candidates[i];
    HotspotRing ring;
    ring.x = c.x;
    ring.y = c.y;
    ring.object = c.object;
    ring.secret = c.secret;
    ring.near = false;
    if (c.hasPolygons) {
      // A polygon candidate that misses gives no ring at all, however near its point is.
      if (!c.polygonHit) continue;
      // A later polygon hit replaces an earlier one, nearer points included.
      ring.phase = 1;
      out->best = c.object;
      // Setting zero means no later point can replace this hit, since d2 < 0 never holds.
      bestDistance = 0.0f;
      bestRing = out->ringCount;
    } else {
      float dx = px - c.x, dy = py - c.y;
      float d2 = dx * dx + dy * dy;
      // The point itself answers too. The skip of distance 0 that the game
      // once had left a dead pixel at the middle of every point hotspot,
      // where a player aims and, when the view's scroll is a whole pixel,
      // lands exactly: the click walked the player instead.
      if (d2 >= rangeSq) continue;
      // Since d2 < rangeSq, the phase lies in 0 to 254. With range 100 and distance 50, 127.5
      // truncates to 127.
      ring.phase = static_cast<int32_t>(std::sqrt(d2) * 255.0f / ringRange);
      if (d2 < bestDistance && d2 < UI_HOVER_DISTANCE_SQ) {
        out->best = c.object;
        bestDistance = d2;
        bestRing = out->ringCount;
      }
    }
    // bestRing records the slot this ring takes. Once MAX_HOTSPOT_RINGS are filled, later
    // candidates are ignored even if they are hits.
    out->rings[out->ringCount++] = ring;
    if (out->ringCount == MAX_HOTSPOT_RINGS) break;
  }
  // The guard leaves an empty result untouched, because bestRing 0 would name a slot that was
  // never written.
  if (bestDistance < UI_NEAR_RING_DISTANCE_SQ && out->ringCount > 0) out->rings[bestRing].near = true;
}

bool kz8_ui_in_telescope_circle(float logicalWidth, float logicalHeight, float scrollX, float scrollY, float hx,
                                float hy, float screenScaleX, float screenOffsetX) {
  float dx = logicalWidth / 2 - scrollX - hx;
  float dy = logicalHeight / 2 - scrollY - hy;
  // The hotspot's squared distance from the screen centre, with scroll removed, is compared
  // inclusively. With a 640×480 screen, no scroll and a hotspot at (320, 240), the distance is 0,
  // which is inside.
  return dx * dx + dy * dy <= UI_TELESCOPE_RADIUS_SQ * screenScaleX + screenOffsetX;
}

// ---------------------------------------------------------------------------
// Lookup chains
// ---------------------------------------------------------------------------

LookupChain kz8_ui_lookup_chain(int32_t verb, const std::string& player, const std::string& object,
                                const std::string& scriptName, const std::string& item, const std::string& lifted) {
  // Named steps are looked up in order in the location's script, and the bound step comes last.
  // For action with player "p1", object "door" and script "door_click", the steps are
  // "action-p1-door", "door_click-p1" and then the bound step, with fallback
  // "default-interact-script-missing-p1".
  LookupChain chain;
  auto name = [&chain](const std::string& text) { chain.steps.push_back({false, text}); };
  // P starts with a hyphen, so every name joins the player to the part before it.
  const std::string P = "-" + player;
  switch (verb) {
    case UI_VERB_ACTION:
    case UI_VERB_LOOK:
      name((verb == UI_VERB_ACTION ? "action" : "look") + P + "-" + object);
      name(scriptName + P);
      chain.fallback = "default-interact-script-missing" + P;
      break;
    case UI_VERB_CARRY:
      // Carry goes from most to least specific: object and item, the object alone, the object's
      // script with the item, then the script alone.
      name("carry" + P + "-" + object + "-" + item);
      name("carry" + P + "-" + object);
      name(scriptName + P + "-" + item);
      name(scriptName + P);
      chain.fallback = "default-carry-fail" + P;
      break;
    case UI_VERB_LIFT:
      // The lift-drop script is the target's: the object the lifted one lands on.
      name("lift" + P + "-" + object + "-" + lifted);
      name(scriptName + P + "-" + lifted);
      name(scriptName + P);
      chain.fallback = "default-lift-fail" + P;
      break;
    default:
      kz8_fatal(kz8_format("UI::interact: illegal verb %d", verb));
  }
  // Every verb ends with the bound step, which interact answers with the clicked object's own
  // bound script for that verb.
  chain.steps.push_back({true, std::string()});
  return chain;
}

// Look shares action's fallback, so three names cover all four verbs. For "p1" they are
// "default-interact-script-missing-p1", "default-carry-fail-p1" and "default-lift-fail-p1". The
// empty object and item do not affect the fallbacks.
std::vector<std::string> kz8_ui_player_fallbacks(const std::string& player) {
  std::vector<std::string> names;
  for (int32_t verb : {UI_VERB_ACTION, UI_VERB_CARRY, UI_VERB_LIFT})
    names.push_back(kz8_ui_lookup_chain(verb, player, "", "", "", "").fallback);
  return names;
}
