// The interface's rules without a world: the pointer sprite each state shows,
// the hover choice and its rings, and the script names a click asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "ui/ui_rules.h"

namespace kz8test {
namespace {

// ---------------------------------------------------------------------------
// Pointer
// ---------------------------------------------------------------------------

TEST(UiPointer, EachHotspotTypeHasItsSprite) {
  // Each row pairs a hotspot type with its sprite and says whether the sprite is drawn centred on
  // the pointer.
  struct Row {
    int type;
    const char* sprite;
    bool centred;
  };
  // Types 1 through 17 are each listed once, and 16 is the only one not centred.
  const Row rows[] = {
      {1, "hand_w", true},  {2, "hand_e", true},     {3, "hand_n", true},     {4, "hand_nw", true},
      {5, "hand_ne", true}, {6, "hand_s", true},     {7, "hand_sw", true},    {8, "hand_se", true},
      {9, "hand_down", true}, {10, "hand_up", true}, {11, "mouth", true},     {12, "cogs", true},
      {13, "magnifying_glass", true}, {14, "pickup", true}, {15, "eye", true}, {16, "pointer", false},
      {17, "grab", true},
  };
  // Each row starts from a fresh PointerState. Only hovered and the type are set, and the other
  // fields keep their defaults.
  for (const Row& row : rows) {
    PointerState state;
    state.hovered = true;
    state.hoveredType = row.type;
    PointerChoice choice = kz8_ui_pointer(state);
    EXPECT_STREQ(choice.sprite, row.sprite) << row.type;
    EXPECT_EQ(choice.centred, row.centred) << row.type;
    // The secret hotspot's pointer is the plain one: frame 0, not animated.
    EXPECT_EQ(choice.animated, row.centred) << row.type;
  }
}

// The types tried lie just outside the table's 1 to 17 and at -1. Each runs in a child process
// that must exit with code 1.
TEST(UiPointerDeathTest, ATypeOutsideTheTableIsFatal) {
  for (int type : {0, 18, -1}) {
    PointerState state;
    state.hovered = true;
    state.hoveredType = type;
    EXPECT_EXIT(kz8_ui_pointer(state), testing::ExitedWithCode(1), rx("illegal interact type in renderUI"))
        << type;
  }
}

// The mode, input and fade checks come before the hovered type. The rows show that input off or a
// fade drops a door's hand for the plain pointer with a sinking alpha. While carrying, a person
// shows the mouth, a door shows the cogs and a secret shows the plain pointer. Lift-drag shows the
// grab except over another object.
TEST(UiPointer, TheModeAndInputDecideBeforeTheHoveredType) {
  struct Row {
    const char* what;
    PointerState state;
    const char* sprite;
    bool centred;
    int alphaStep;
  };
  // This builds a state from the four fields most rows vary. Fading and hoveredIsClicked are set
  // on copies below.
  auto state = [](int mode, bool inputOn, bool hovered, int type) {
    PointerState s;
    s.mode = mode;
    s.inputOn = inputOn;
    s.hovered = hovered;
    s.hoveredType = type;
    return s;
  };
  PointerState fading = state(UI_MODE_PLAY, true, true, 3);
  fading.fading = true;
  PointerState overClicked = state(UI_MODE_LIFT_DRAG, true, true, 12);
  overClicked.hoveredIsClicked = true;
  const Row rows[] = {
      {"nothing hovered", state(UI_MODE_PLAY, true, false, 3), "pointer", false, POINTER_ALPHA_KEEP},
      {"a door", state(UI_MODE_PLAY, true, true, 3), "hand_n", true, POINTER_ALPHA_KEEP},
      {"input off over a door", state(UI_MODE_PLAY, false, true, 3), "pointer", false, POINTER_ALPHA_SINK},
      {"a fade over a door", fading, "pointer", false, POINTER_ALPHA_SINK},
      {"camera drag", state(UI_MODE_CAMERA_DRAG, true, true, 3), "grab", false, POINTER_ALPHA_KEEP},
      {"lift-drag over nothing", state(UI_MODE_LIFT_DRAG, true, false, 0), "grab", true, POINTER_ALPHA_RISE},
      {"lift-drag over an object", state(UI_MODE_LIFT_DRAG, true, true, 12), "cogs", true, POINTER_ALPHA_RISE},
      {"lift-drag over the clicked object", overClicked, "grab", true, POINTER_ALPHA_RISE},
      {"after a drop, input off", state(UI_MODE_LIFT_RELEASE, false, true, 12), "cogs", true, POINTER_ALPHA_RISE},
      {"carrying over a person", state(UI_MODE_ITEM_CARRIED, true, true, 11), "mouth", true, POINTER_ALPHA_KEEP},
      {"carrying over a door", state(UI_MODE_ITEM_CARRIED, true, true, 3), "cogs", true, POINTER_ALPHA_KEEP},
      {"carrying over a secret", state(UI_MODE_ITEM_CARRIED, true, true, 16), "pointer", false, POINTER_ALPHA_KEEP},
      {"inventory open", state(UI_MODE_INVENTORY, true, true, 3), "pointer", false, POINTER_ALPHA_KEEP},
      {"system menu open", state(UI_MODE_SYSTEM_MENU, true, true, 3), "pointer", false, POINTER_ALPHA_KEEP},
  };
  for (const Row& row : rows) {
    PointerChoice choice = kz8_ui_pointer(row.state);
    EXPECT_STREQ(choice.sprite, row.sprite) << row.what;
    EXPECT_EQ(choice.centred, row.centred) << row.what;
    EXPECT_EQ(choice.alphaStep, row.alphaStep) << row.what;
  }
}

// ---------------------------------------------------------------------------
// Hover
// ---------------------------------------------------------------------------

constexpr float RANGE = 128.0f;  // 0.1 x 1280

// This builds a point candidate. Only its slot, position and secret flag are set.
HoverCandidate point(int object, float x, float y, bool secret = false) {
  HoverCandidate c;
  c.object = object;
  c.x = x;
  c.y = y;
  c.secret = secret;
  return c;
}

// This builds a polygon candidate whose point, (600, 600), is far past RANGE from both pointers
// used here. From (500, 300) it is about 316 px away, so only polygonHit decides whether it rings
// or wins.
HoverCandidate polygon(int object, bool hit) {
  HoverCandidate c = point(object, 600.0f, 600.0f);
  c.hasPolygons = true;
  c.polygonHit = hit;
  return c;
}

// One case of the hover choice gives its candidates in slot order, the slot expected to win, and
// the rings expected.
struct HoverRow {
  const char* what;
  std::vector<HoverCandidate> candidates;
  int best;
  std::vector<int> ringed;  // objects with a ring, in order
  int nearRing;             // index of the near ring, -1 none
};

// All rows share the pointer (500, 300). Points within 40 px compete by distance, with ties going
// to the earlier slot. Points out to RANGE only ring, and a point exactly RANGE away gets no ring.
// A polygon hit wins over any point before or after it, and a later hit replaces an earlier one.
TEST(UiHover, TheNearestPointWithinFortyPixelsOrTheLastPolygonHitIsHovered) {
  const float px = 500.0f, py = 300.0f;
  const HoverRow rows[] = {
      {"30 and 35 px: the nearer", {point(1, px + 35, py), point(2, px, py + 30)}, 2, {1, 2}, 1},
      {"equal distances: the earlier slot", {point(1, px + 30, py), point(2, px - 30, py)}, 1, {1, 2}, 0},
      {"exactly on the point: that object", {point(1, px, py)}, 1, {1}, 0},
      {"on a point, 10 px from an earlier one: the one under it", {point(1, px + 10, py), point(2, px, py)}, 2, {1, 2}, 1},
      {"41 px: a ring but no hover", {point(1, px + 41, py)}, NO_OBJECT, {1}, -1},
      {"39.9 px is hovered", {point(1, px + 39.9f, py)}, 1, {1}, 0},
      {"beyond the ring range: nothing", {point(1, px + RANGE, py)}, NO_OBJECT, {}, -1},
      {"a polygon beats an earlier nearer point", {point(1, px + 5, py), polygon(2, true)}, 2, {1, 2}, 1},
      {"a polygon missed: no ring", {polygon(1, false), point(2, px + 10, py)}, 2, {2}, 0},
      {"a later polygon hit replaces an earlier one", {polygon(1, true), polygon(2, true)}, 2, {1, 2}, 1},
      {"a point after a polygon hit cannot beat it", {polygon(1, true), point(2, px + 1, py)}, 1, {1, 2}, 0},
  };
  // nearRing is the index in the ring list, not the object. At most one ring may be near.
  for (const HoverRow& row : rows) {
    HoverResult result;
    kz8_ui_hover(row.candidates.data(), static_cast<int>(row.candidates.size()), px, py, RANGE, &result);
    EXPECT_EQ(result.best, row.best) << row.what;
    std::vector<int> ringed;
    int nearRing = -1;
    for (int i = 0; i < result.ringCount; ++i) {
      ringed.push_back(result.rings[i].object);
      if (result.rings[i].near) {
        EXPECT_EQ(nearRing, -1) << row.what << ": one near ring at most";
        nearRing = i;
      }
    }
    EXPECT_EQ(ringed, row.ringed) << row.what;
    EXPECT_EQ(nearRing, row.nearRing) << row.what;
  }
}

// The point ring keeps the candidate's own x (164), not the pointer's, and carries its secret
// flag. The polygon ring gets phase 1 even though its point lies far outside the range.
TEST(UiHover, RingsFadeWithDistanceAndRememberTheHotspot) {
  std::vector<HoverCandidate> candidates = {point(7, 100.0f + 64.0f, 200.0f, true), polygon(8, true)};
  HoverResult result;
  kz8_ui_hover(candidates.data(), 2, 100.0f, 200.0f, RANGE, &result);
  ASSERT_EQ(result.ringCount, 2);
  EXPECT_EQ(result.rings[0].phase, 127);  // trunc(64 x 255 / 128)
  EXPECT_FLOAT_EQ(result.rings[0].x, 164.0f);
  EXPECT_TRUE(result.rings[0].secret);
  EXPECT_EQ(result.rings[1].phase, 1);
  EXPECT_FALSE(result.rings[1].secret);
}

// Object i sits 2 + i px from the pointer, so all 40 lie within RANGE and would ring without the
// cap. Only the first 32 slots ring, and object 0, at 2 px, wins.
TEST(UiHover, FortyCandidatesGiveThirtyTwoRings) {
  std::vector<HoverCandidate> candidates;
  for (int i = 0; i < 40; ++i) candidates.push_back(point(i, 300.0f + 2 + i, 300.0f));
  // A polygon hit after the 32nd ring is never looked at.
  candidates.push_back(polygon(99, true));
  HoverResult result;
  kz8_ui_hover(candidates.data(), static_cast<int>(candidates.size()), 300.0f, 300.0f, RANGE, &result);
  EXPECT_EQ(result.ringCount, MAX_HOTSPOT_RINGS);
  EXPECT_EQ(result.rings[31].object, 31);
  EXPECT_EQ(result.best, 0);
}

TEST(UiHover, TheTelescopeSeesOnlyItsCentralCircle) {
  // 28000 x scale + offset: with the scale 2/3 the circle's radius is about 136.6 px.
  const float scale = 2.0f / 3.0f;
  // Pixels 136 and 137 right of the screen centre (640, 360) fall either side of the 136.6 px
  // radius.
  EXPECT_TRUE(kz8_ui_in_telescope_circle(1280, 720, 0, 0, 640 + 136, 360, scale, 0));
  EXPECT_FALSE(kz8_ui_in_telescope_circle(1280, 720, 0, 0, 640 + 137, 360, scale, 0));
  // The scroll moves the circle over the world: the hotspot point has no scroll.
  EXPECT_TRUE(kz8_ui_in_telescope_circle(1280, 720, -400, 0, 1040, 360, scale, 0));
  EXPECT_FALSE(kz8_ui_in_telescope_circle(1280, 720, -400, 0, 640, 360, scale, 0));
}

// ---------------------------------------------------------------------------
// Lookup chains
// ---------------------------------------------------------------------------

std::vector<std::string> namesOf(const LookupChain& chain) {
  // Bound steps print as "<bound>", so the rows check only their position in the chain.
  std::vector<std::string> names;
  for (const ScriptLookup& step : chain.steps) names.push_back(step.bound ? "<bound>" : step.name);
  return names;
}

// The player is tamsel and the object is door. The carry chains use the fifth argument, key, and
// the lift chains use the sixth, pin. Action and look try their verb with player and object, then
// the click script with the player, then the bound step. Carry tries four names before the bound
// step. Lift has no name without the pin.
TEST(UiLookup, EachVerbAsksForItsNamesInOrder) {
  struct Row {
    int verb;
    std::string scriptName;
    std::vector<std::string> names;
    std::string fallback;
  };
  const Row rows[] = {
      {UI_VERB_ACTION, "touch", {"action-tamsel-door", "touch-tamsel", "<bound>"},
       "default-interact-script-missing-tamsel"},
      {UI_VERB_LOOK, "gaze", {"look-tamsel-door", "gaze-tamsel", "<bound>"}, "default-interact-script-missing-tamsel"},
      // Without a click script the object asks for "-" + P.
      {UI_VERB_ACTION, "", {"action-tamsel-door", "-tamsel", "<bound>"}, "default-interact-script-missing-tamsel"},
      {UI_VERB_CARRY, "give",
       {"carry-tamsel-door-key", "carry-tamsel-door", "give-tamsel-key", "give-tamsel", "<bound>"},
       "default-carry-fail-tamsel"},
      {UI_VERB_LIFT, "snap", {"lift-tamsel-door-pin", "snap-tamsel-pin", "snap-tamsel", "<bound>"},
       "default-lift-fail-tamsel"},
  };
  for (const Row& row : rows) {
    LookupChain chain = kz8_ui_lookup_chain(row.verb, "tamsel", "door", row.scriptName, "key", "pin");
    EXPECT_EQ(namesOf(chain), row.names) << row.verb << " " << row.scriptName;
    EXPECT_EQ(chain.fallback, row.fallback) << row.verb;
  }
}

}  // namespace
}  // namespace kz8test
