// Drawing a location. On the headless System: the draw list (its order, depth
// keys, casters, lit colours, the dragged object and its ghost), the layers'
// parallax shifts and projections, the rim light's passes, the overlays and
// the speech placement, and the render target's renewal with the display. On a
// real window (Xvfb, Mesa), probe pixels: two layers scrolled with parallax, a
// zoom about the centre, the shadow map darkening an object, a drop shadow
// under the light mask with the alpha channel back at 0, and a rim light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "location_fixtures.h"
#include "script/global_vars.h"
#include "system/texture.h"
#include "support/fake_world_events.h"
#include "world/location.h"
#include "world/location_render.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// "box": two frames of a page animation, both 20 wide with their bottoms at
// y 430 and 440 (x offset 100). "dot": one 10 x 10 frame at the origin.
constexpr float BOX_BOTTOM_0 = 430.0f;
// The frames added in SetUp place frame 0, 30 high, at y 400, so its bottom is 430. Frame 1, 60
// high, is at y 380, so its bottom is 440.
constexpr float BOX_BOTTOM_1 = 440.0f;

// A packed animation of one frame (a 4 x 4 dot at the origin) whose anchor
// points give two foot segments at the given screen points.
std::string anchoredStream(TempDir& dir, const std::string& anchors) {
  // The picture is 4 x 4 with 64 bytes of 255. The anim tool packs it and the description into a
  // stream file, and the file's bytes are returned for a test to mount as a graphic.
  const std::string png = dir.file("dot.png");
  writeFile(png, makePng(4, 4, 4, std::vector<uint8_t>(64, 255)));
  const std::string description = dir.file("dot.xml");
  writeFile(description, "<stream version=\"4\" flags=\"0x10\"><entry><main name=\"dot\">"
                         "<frame image=\"dot.png\" origin=\"0,0\" anchors=\"" + anchors + "\"/>"
                         "</main></entry></stream>");
  CommandResult result = runTool({"anim", "stream", description, dir.file("dot.stream")});
  // EXPECT is used instead of ASSERT because gtest's ASSERT macros only compile in functions
  // returning void; a failed tool still fails the test.
  EXPECT_EQ(result.status, 0) << result.output;
  return readFile(dir.file("dot.stream"));
}

// What a test reads from one item.
struct Seen {
  // Holds the resource name without its path, the item kind and the sort key. == and << let
  // vectors of these be compared with EXPECT_EQ and printed on failure.
  std::string resource;
  int kind;
  float key;
  bool operator==(const Seen& o) const { return resource == o.resource && kind == o.kind && key == o.key; }
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.resource << ", " << s.kind << ", " << s.key << "}";
}

std::vector<Seen> seen(const Location& location) {
  std::vector<Seen> out;
  for (const RenderItem* item : location.renderList()) {
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole name is kept.
    std::string resource = item->resource.substr(item->resource.rfind('/') + 1);
    out.push_back({resource, item->kind, item->sortKey});
  }
  return out;
}

// Returns the object's nth item in list order, counting only that object's items, or null if it
// has fewer. The lifted-object test uses 0 for the ghost and 1 for the lifted copy.
const RenderItem* itemOf(const Location& location, const GameObject* object, int nth = 0) {
  for (const RenderItem* item : location.renderList())
    if (item->object == object && nth-- == 0) return item;
  return nullptr;
}

std::vector<int> rgba(Colour c) { return {c.r, c.g, c.b, c.a}; }

// ---------------------------------------------------------------------------
// The draw list and its drawing, headless
// ---------------------------------------------------------------------------

class RenderTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    addGlobals("flag");
    addGlobalsScript(NOOP);
    // The room's layers differ in width (back 1920, far 1600, front 2240, small 1000), so each
    // gets its own parallax shift in the scroll test. Front is half transparent.
    addPicture("location/room/back", 1920, 720, Colour{10, 10, 10, 255});
    addPicture("location/room/far", 1600, 720, Colour{20, 20, 20, 255});
    addPicture("location/room/front", 2240, 720, Colour{30, 30, 30, 128});
    addPicture("location/room/small", 1000, 720, Colour{40, 40, 40, 255});
    addPicture("location/room/lightmask", 64, 36, Colour{255, 255, 255, 255});
    addPicture("location/room/animation/box", 40, 60, Colour{200, 200, 200, 255});
    addFrameList("location/room/animation/box", {{0, 0, 20, 30, 100, 400}, {20, 0, 20, 60, 100, 380}});
    addPicture("location/room/animation/dot", 10, 10, Colour{200, 200, 200, 255});
    addPicture("fx/foot_shadow_default", 4, 4, Colour{255, 255, 255, 255});
  }

  // The location "room" with these elements after its first background.
  void addRoom(const std::string& elements) { addLocation("room", "<background>back</background>" + elements, NOOP); }

  // Starts the game, enters the room and renders one frame at time 0, so both the draw list and
  // the recorded draws are ready to inspect.
  Location& drawRoom() {
    startGame();
    Location& room = enter("room");
    room.render(0.0f);
    return room;
  }

  // A null target selects draws on the screen; the rim tests also pass the location's render
  // target.
  std::vector<DrawCall> quadsOn(const Target* target) {
    std::vector<DrawCall> out;
    for (const DrawCall& call : system().draws())
      if (call.kind == DrawKind::Quad && call.target == target) out.push_back(call);
    return out;
  }
};

TEST_F(RenderTest, TheListHoldsLayersTheLightMaskAndObjectsInDepthOrder) {
  addObject("room", "a", "<graphic name=\"box\"/>");
  addObject("room", "b", "<graphic name=\"box\"/><y-sort>200</y-sort>");
  addObject("room", "c", "<graphic name=\"dot\"/><y-sort>430</y-sort>");  // a's key: after a, its slot is later
  addObject("room", "hidden", "<graphic name=\"box\"/><live>no</live>");
  addObject("room", "bare");
  addObject("room", "off", "<graphic name=\"dot\"/>");
  addObject("room", "labelled",
            "<graphic name=\"dot\"/><y-sort>-100</y-sort><custom-text-label>tablet</custom-text-label>"
                                "<auto-hotspot x=\"0\" y=\"0\" labeled=\"yes\"/>");
  // "labelled" is listed first but sorts by its key, -100. hidden (not live), bare (no graphic)
  // and off (not rendered) are expected to give no item.
  addRoom("<object>labelled</object><background>far</background><foreground>front</foreground>"
          "<lightcast x=\"100\" y=\"100\"/>"
          "<object>a</object><object>b</object><object>c</object><object>hidden</object><object>bare</object>"
          "<object>off</object>");
  mount();
  startGame();
  Location& room = enter("room");
  room.findObject("off")->m_rendered = false;
  room.buildRenderList();

  const float u = RENDER_LAYER_SORT_UNIT;
  // far, the second background, sorts deepest at -2 units, then back at -1. The light mask comes
  // just after back, then objects by y-sort or frame bottom: b at 200, a at 430, c at 430 after a.
  // front comes last at +1 unit.
  EXPECT_EQ(seen(room), (std::vector<Seen>{{"far", RENDER_LAYER, -2 * u},
                                           {"back", RENDER_LAYER, -u},
                                           {"lightmask", RENDER_LIGHT_MASK, 0.001f - u},
                                           {"dot", RENDER_OBJECT, -100},
                                           {"box", RENDER_OBJECT, 200},
                                           {"box", RENDER_OBJECT, BOX_BOTTOM_0},
                                           {"dot", RENDER_OBJECT, 430},
                                           {"front", RENDER_LAYER, u}}));
  const std::vector<RenderItem*>& list = room.renderList();
  EXPECT_EQ(list[0]->layer, 1);
  EXPECT_EQ(list[1]->layer, 0);
  EXPECT_EQ(list[7]->layer, 2) << "foreground layers follow the background count";
  EXPECT_EQ(list[4]->object, room.findObject("b"));
  EXPECT_EQ(list[5]->object, room.findObject("a"));
  EXPECT_EQ(list[1]->resource, "location/room/back");
  EXPECT_EQ(list[5]->resource, "location/room/animation/box");
  // The expected key joins "object_name_", the location name and the label text.
  EXPECT_TRUE(list[3]->labelShown);
  EXPECT_EQ(list[3]->labelKey, "object_name_room_tablet");
  EXPECT_FALSE(list[4]->labelShown);
  EXPECT_EQ(room.currentObjectIndex(), static_cast<int32_t>(room.objectCount())) << "the slots were walked";

  // Without a lit light there is no light-mask item.
  room.m_lights[0].m_on = false;
  room.buildRenderList();
  // The eight items less the light mask.
  EXPECT_EQ(room.renderList().size(), 7u);
  for (const RenderItem* item : room.renderList()) EXPECT_NE(item->kind, RENDER_LIGHT_MASK);
}

TEST_F(RenderTest, AFrameBottomKeyFollowsTheFrameAndAFixedYSortDoesNot) {
  addObject("room", "a", "<graphic name=\"box\"/>");
  addObject("room", "b", "<graphic name=\"box\"/><y-sort>200</y-sort>");
  addRoom("<object>a</object><object>b</object>");
  mount();
  startGame();
  // Scale 0.5 separates screen pixels from world units: sort keys stay in pixels, while ground
  // points are doubled into world units.
  ScopedScreenTransform transform(0.5f, 0.5f);
  Location& room = enter("room");
  GameObject* a = room.findObject("a");
  GameObject* b = room.findObject("b");

  for (int frame : {0, 1}) {
    SCOPED_TRACE(frame);
    a->m_frame = b->m_frame = frame;
    room.buildRenderList();
    const float bottom = frame == 0 ? BOX_BOTTOM_0 : BOX_BOTTOM_1;
    const RenderItem* itemA = itemOf(room, a);
    EXPECT_EQ(itemA->sortKey, bottom) << "screen pixels";
    EXPECT_EQ(itemA->frame, frame);
    // The ground point: the frame's bottom centre, in world units.
    EXPECT_EQ(itemA->anchorX, (100 + 10) / 0.5f);
    EXPECT_EQ(itemA->anchorY, bottom / 0.5f);
    EXPECT_EQ(itemOf(room, b)->sortKey, 100.0f) << "200 world units are 100 screen pixels";
  }
}

// Keys sort ascending, with ties kept in insertion order. For example, {3, 1, 3, 1, 2} gives b
// then d (key 1), then e (2), then a then c (3): "bdeac". Negative keys sort the same way.
TEST_F(RenderTest, EqualKeysKeepTheOrderTheyWereAddedIn) {
  const std::vector<std::pair<std::vector<float>, std::string>> cases = {
      {{3, 1, 3, 1, 2}, "bdeac"},
      {{5, 4, 3, 2, 1}, "edcba"},
      {{1, 1, 1, 1, 1}, "abcde"},
      {{0, -1, 0, -1, -2}, "ebdac"},
      {{2}, "a"},
  };
  for (const auto& [keys, order] : cases) {
    std::vector<RenderItem> items(keys.size());
    std::vector<RenderItem*> list;
    for (size_t i = 0; i < keys.size(); ++i) {
      items[i].sortKey = keys[i];
      items[i].resource = std::string(1, static_cast<char>('a' + i));
      list.push_back(&items[i]);
    }
    kz8_sort_render_items(list.data(), static_cast<int>(list.size()));
    std::string got;
    for (const RenderItem* item : list) got += item->resource;
    EXPECT_EQ(got, order);
  }
}

TEST_F(RenderTest, TintGradingAndBodyShadeAreIntegerArithmetic) {
  struct Tint {
    float shadow;
    int brightness, shade, want;
  };
  // For 0.5, 55, 20: the darkness 255 - 55 = 200 at half shadow is 100; 100 / 255 x (255 - 20) =
  // 92.2, and 255 - 92 = 163. Shadow 2.0 at brightness 0 would drop below 0 and comes out as 0.
  for (const Tint& c : std::vector<Tint>{{1.0f, 0, 0, 0},
                                         {0.5f, 55, 20, 163},
                                         {0.6f, 255, 0, 255},
                                         {1.0f, 128, 255, 255},
                                         {0.75f, 100, 60, 167},
                                         {2.0f, 0, 0, 0}}) {  // past full shadow stays a byte
    EXPECT_EQ(kz8_shadow_tint(c.shadow, c.brightness, c.shade), c.want)
        << c.shadow << " " << c.brightness << " " << c.shade;
  }
  struct Grade {
    int tint;
    float amount;
    int grade, want;
  };
  // 255 - 0.3 x (255 - 215) = 243, and 200 x 243 / 255 = 190.59 truncates to 190. Grade 0 at full
  // amount gives 0.
  for (const Grade& c : std::vector<Grade>{{255, 0.3f, 205, 240},
                                           {200, 0.3f, 215, 190},  // 190.59: integer division
                                           {200, 1.0f, 0, 0},
                                           {100, 0.5f, 215, 92}}) {
    EXPECT_EQ(kz8_grade_channel(c.tint, c.amount, c.grade), c.want) << c.tint << " " << c.amount << " " << c.grade;
  }
  struct Shade {
    int channel;
    float h;
    int alpha, shade, want;
  };
  // 0.5 x (1 - 178/255) x (255 - 10) = 36.98, which truncates to 36, and 255 x (255 - 36) / 255 =
  // 219. h of 0 leaves the channel at 200, and alpha 0 at h 1 darkens it fully, to 0.
  for (const Shade& c : std::vector<Shade>{{255, 0.5f, 178, 10, 219},
                                           {200, 1.0f, 178, 40, 149},
                                           {200, 0.0f, 178, 40, 200},
                                           {90, 1.0f, 0, 0, 0}}) {
    EXPECT_EQ(kz8_body_shade_channel(c.channel, c.h, c.alpha, c.shade), c.want) << c.channel << " " << c.h;
  }
}

TEST_F(RenderTest, ObjectsAreTintedByTheShadowMapAndGradedByTheLocationColour) {
  // One fully dark texel over the whole background, at half strength: the
  // brightness is 127 everywhere.
  addShadowMap("location/room/shadowmap", 1, 1, {255});
  // Only "shaded" has the shadow flag and samples the map; "shaded" and "graded" both grade by the
  // location colour at 0.5.
  addObject("room", "shaded", "<graphic name=\"dot\"/><flags shadow=\"1\" colour=\"0.5\"/>");
  addObject("room", "graded", "<graphic name=\"dot\"/><flags colour=\"0.5\"/>");
  addObject("room", "plain", "<graphic name=\"dot\"/>");
  addRoom("<shadowmap shadeR=\"20\" shadeG=\"24\" shadeB=\"60\" shadeA=\"0.5\"/><colour r=\"205\" g=\"215\" b=\"255\"/>"
          "<object>shaded</object><object>graded</object><object>plain</object>");
  mount();
  Location& room = drawRoom();

  const RenderItem* shaded = itemOf(room, room.findObject("shaded"));
  EXPECT_EQ(shaded->brightness, 127);
  // Tint 255 - trunc(128/255 x (255 - shade)): 138, 140, 158; graded by
  // trunc(255 - 0.5 x (255 - colour)) / 255 in integers.
  EXPECT_EQ(rgba(shaded->colour), (std::vector<int>{124, 129, 158, 255}));
  // Shaded red is 138 x 230 / 255 = 124.5, truncated to 124, and green is 140 x 235 / 255 = 129.
  // The graded object alone has the grade factors themselves: 230, 235 and 255.
  EXPECT_EQ(rgba(itemOf(room, room.findObject("graded"))->colour), (std::vector<int>{230, 235, 255, 255}));
  EXPECT_EQ(itemOf(room, room.findObject("graded"))->brightness, 255) << "no lighting settings: no sample";
  EXPECT_EQ(rgba(itemOf(room, room.findObject("plain"))->colour), (std::vector<int>{255, 255, 255, 255}));

  // Drawn in those colours (no light: no body shade).
  std::vector<DrawCall> quads = quadsOn(nullptr);
  ASSERT_EQ(quads.size(), 4u) << "the background and three objects";
  // quads[1] is "shaded", the first object, because all three dots share one key and keep their
  // listed order.
  EXPECT_EQ((std::vector<int>{quads[1].params.r, quads[1].params.g, quads[1].params.b}),
            (std::vector<int>{124, 129, 158}));
}

TEST_F(RenderTest, TheLightReachingAnObjectShadesItsBody) {
  // Four texels span the background, and the two on the right are fully dark, so "right", placed
  // at x 1200 of 1920, stands in the dark.
  addShadowMap("location/room/shadowmap", 4, 1, {0, 0, 255, 255});
  addPicture("location/room/animation/right", 10, 10, Colour{200, 200, 200, 255});
  addFrameList("location/room/animation/right", {{0, 0, 10, 10, 1200, 300}});
  addObject("room", "shaded", "<graphic name=\"dot\"/><flags light=\"1\" lightRim=\"0\"/>");
  addObject("room", "dark", "<graphic name=\"right\"/><flags light=\"1\" lightRim=\"0\" colour=\"0.5\"/>");
  addObject("room", "unlit", "<graphic name=\"dot\"/>");
  // Full strength everywhere; the map is dark on the right half.
  addRoom("<colour r=\"0\" g=\"0\" b=\"0\"/><shadowmap shadeA=\"1\"/>"
          "<lightcast x=\"1\" y=\"2\" bodyShadeR=\"55\" bodyShadeG=\"5\" bodyShadeB=\"255\"/>"
          "<object>shaded</object><object>dark</object><object>unlit</object>");
  mount();
  Location& room = drawRoom();

  std::vector<DrawCall> quads = quadsOn(nullptr);
  ASSERT_EQ(quads.size(), 4u);
  // h = 1 in full brightness: f = 1 - 178/255; 255 - trunc(f x (255 - shade)).
  EXPECT_EQ((std::vector<int>{quads[1].params.r, quads[1].params.g, quads[1].params.b}),
            (std::vector<int>{195, 180, 255}));
  EXPECT_EQ(itemOf(room, room.findObject("dark"))->brightness, 0);
  // Colour 0 at 0.5 gives trunc(255 - 0.5 x 255) = 127, and 255 x 127 / 255 = 127. "dark" is drawn
  // last because its frame's bottom, 310, is below the dots' bottom of 10.
  EXPECT_EQ(quads[3].params.r, 127) << "darker than the falloff: graded, no body shade";
  EXPECT_EQ(quads[2].params.r, 255) << "no light setting: no body shade";
}

TEST_F(RenderTest, TheSeventeenthCasterCastsNoDropShadow) {
  TempDir streams;
  // Each object's one foot segment runs from (50, 600) to (70, 600).
  addFile(m_graphics + "location/room/animation/feet.stream", anchoredStream(streams, "50,600 70,600 0,0 0,0"));
  std::string objects;
  // Seventeen objects have the light flag, one more than MAX_DROP_SHADOW_CASTERS, so o16 is
  // expected to be left out.
  for (int i = 0; i < 17; ++i) {
    const std::string name = "o" + std::to_string(i);
    addObject("room", name, "<graphic name=\"feet\"/><flags light=\"1\"/>");
    objects += "<object>" + name + "</object>";
  }
  // "flat" comes first in the room but has a foot length of 0, and the casters are expected to be
  // o0 onward.
  addObject("room", "flat", "<graphic name=\"feet\"/><flags light=\"1\" feetLength=\"0\"/>");
  addRoom("<lightcast x=\"60\" y=\"0\"/><scaling y1=\"0\" y2=\"1000\" s1=\"0.5\" s2=\"1.5\"/><object>flat</object>" +
          objects);
  mount();
  Location& room = drawRoom();

  ASSERT_EQ(room.casterCount(), MAX_DROP_SHADOW_CASTERS);
  for (int i = 0; i < MAX_DROP_SHADOW_CASTERS; ++i) {
    EXPECT_EQ(room.caster(i).item->object, room.findObject(("o" + std::to_string(i)).c_str())) << i;
    // A plain object's caster value: its scale line at its ground point (y 4).
    EXPECT_NEAR(room.caster(i).value, 0.5f + 4.0f / 1000.0f, 1e-6) << i;
  }
  // Each caster's segment is drawn in three passes of four triangles.
  int triangles = 0;
  // Only calls of exactly 48 triangles are counted, three per caster.
  for (const DrawCall& call : system().drawsOf(DrawKind::Triangles)) triangles += call.triangles.size() == 48;
  EXPECT_EQ(triangles, 3 * MAX_DROP_SHADOW_CASTERS);
  EXPECT_FALSE(system().colourMask()[3]) << "alpha writes off after the shadows";
  // After the shadows, blending is back to alpha.
  EXPECT_EQ(system().blendMode(), BLEND_ALPHA);

  // A light switched off: no light mask, no casters.
  room.m_lights[0].m_on = false;
  room.buildRenderList();
  EXPECT_EQ(room.casterCount(), 0);
}

TEST_F(RenderTest, ALiftedObjectFollowsThePointerAndItsGhostWhereItWouldLand) {
  addGlobals("flag held_original");
  addObject("room", "still", "<graphic name=\"dot\"/><position-offset x=\"5\" y=\"6\"/>");
  addObject("room", "held", "<graphic name=\"dot\"/><position-offset x=\"5\" y=\"6\"/>"
                            "<lift-drop-shadow>yes</lift-drop-shadow>");
  addRoom("<foreground>front</foreground><object>still</object><object>held</object>");
  addLocation("zones", "<background>back</background><object>held</object><lift-snap>72</lift-snap>"
                       "<lift-zone x=\"0\" y=\"0\" size=\"72\" width=\"720\" height=\"72\"/>"
                       "<map-zone x=\"0\" y=\"0\" size=\"50\" width=\"5\" height=\"3\"/>",
              NOOP);
  addObject("zones", "held", "<graphic name=\"dot\"/><position-offset x=\"5\" y=\"6\"/>"
                             "<hotspot x=\"100\" y=\"30\"/><lift-drop-shadow>yes</lift-drop-shadow>");
  addPicture("location/zones/back", 1920, 720, Colour{10, 10, 10, 255});
  addPicture("location/zones/animation/dot", 10, 10, Colour{200, 200, 200, 255});
  mount();
  // In "zones" every object is lifted, gripped where the pointer was at (50,
  // 30) in the view scrolled to -100; elsewhere slot 1.
  struct Lift : FakeWorldEvents {
    float pointerY = 30.0f;
    // Outside "zones" only slot 1 is lifted; returning false leaves any other slot unlifted. In
    // the drag the expected positions read 300, 200 as the pointer, 20, 10 as the grip, and 288,
    // 192 as where the ghost lands.
    bool liftDrag(int slot, LiftDrag* drag) override {
      if (g_location->name() == "zones") {
        *drag = LiftDrag{200, pointerY, 150, 30, 0, 0};
        return true;
      }
      if (slot != 1) return false;
      *drag = LiftDrag{300, 200, 20, 10, 288, 192};
      return true;
    }
  };
  startGame();
  Lift events;
  Location& room = enter("room");
  // With the scroll at -100, the lifted copy is placed at pointer 300 + 100 - grip 20 + offset 5 =
  // 385.
  room.m_camera.m_x.jumpTo(-100.0f);
  room.buildRenderList();

  const RenderItem* still = itemOf(room, room.findObject("still"));
  EXPECT_EQ(still->x, 5.0f);
  EXPECT_EQ(still->y, 6.0f);
  // Key 10 is the dot frame's bottom.
  EXPECT_EQ(still->sortKey, 10.0f);
  // The ghost sorts before the lifted object.
  const RenderItem* held = itemOf(room, room.findObject("held"), 1);
  // The pointer less the scroll and the grip, plus the offset.
  EXPECT_EQ(held->x, 300 + 100 - 20 + 5);
  EXPECT_EQ(held->y, 200 - 10 + 6);
  EXPECT_EQ(held->sortKey, RENDER_LIFTED_SORT_KEY);
  const RenderItem* ghost = itemOf(room, room.findObject("held"), 0);
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->x, 288 + 5);
  EXPECT_EQ(ghost->y, 192 + 6);
  EXPECT_EQ(ghost->sortKey, RENDER_GHOST_SORT_KEY);
  // The ghost is drawn dark and half transparent.
  EXPECT_EQ(rgba(ghost->colour), (std::vector<int>{64, 64, 64, 128}));
  EXPECT_EQ(ghost->kind, RENDER_OBJECT);
  EXPECT_EQ(ghost->resource, held->resource);
  EXPECT_EQ(seen(room).back().key, RENDER_LIFTED_SORT_KEY) << "in front of the foreground";
  EXPECT_EQ(seen(room)[seen(room).size() - 2].key, RENDER_GHOST_SORT_KEY);

  // With lift zones the ghost stands in the column a zone drop would slide the
  // object into, counted from its starting column (1), whatever the view's
  // scroll: the hotspot (100, 30) dragged 150 right is in column 3 of 72.
  Location& zones = enter("zones");
  // The hotspot x of 100 dragged 150 reaches 250, and 250 / 72 = 3.47 gives column 3. That is two
  // columns on from column 1, so the ghost is at 2 x 72 = 144.
  g_globalVars->setGVar("held_original", 1);
  zones.m_camera.m_x.jumpTo(-100.0f);
  zones.buildRenderList();
  const RenderItem* zoneGhost = itemOf(zones, zones.findObject("held"), 0);
  ASSERT_NE(zoneGhost, nullptr);
  EXPECT_EQ(zoneGhost->x, 72 * 2);
  EXPECT_EQ(zoneGhost->y, 0);
  // Dragged off the track a drop leaves it where it is.
  events.pointerY = 200.0f;
  zones.buildRenderList();
  zoneGhost = itemOf(zones, zones.findObject("held"), 0);
  ASSERT_NE(zoneGhost, nullptr);
  EXPECT_EQ(zoneGhost->x, 5);
  EXPECT_EQ(zoneGhost->y, 6);
}

TEST_F(RenderTest, LayersScrollInProportionToTheirSize) {
  addRoom("<background>far</background><background>small</background><foreground>front</foreground>"
          "<camera lockX=\"right\"/>");
  mount();
  Location& room = drawRoom();
  // lockX right puts the scroll at 1280 - 1920 = -640.
  ASSERT_EQ(room.m_camera.m_x.position, -640.0f);

  std::vector<float> x;
  for (const DrawCall& quad : quadsOn(nullptr)) x.push_back(quad.positions[0]);
  // Deepest first: small, far, back, front. A layer as wide as the background
  // moves with the scroll, others by their excess over the screen, a layer
  // narrower than the screen the other way.
  EXPECT_EQ(x, (std::vector<float>{(1000 - 1280) * -640.0f / 640, (1600 - 1280) * -640.0f / 640, -640,
                                   (2240 - 1280) * -640.0f / 640}));
}

TEST_F(RenderTest, EachZoomedLayerIsDrawnUnderItsOwnProjection) {
  // In the middle of the screen, where the zoomed view still shows it.
  addPicture("location/room/animation/mid", 10, 10, Colour{200, 200, 200, 255});
  addFrameList("location/room/animation/mid", {{0, 0, 10, 10, 600, 300}});
  addObject("room", "a", "<graphic name=\"mid\"/>");
  addObject("room", "high", "<graphic name=\"mid\"/><y-sort>6000</y-sort>");  // in front of the foreground
  addRoom("<background>far</background><foreground>front</foreground><camera zoom=\"1\" parallax=\"1\"/>"
          "<object>a</object><object>high</object>");
  mount();
  struct Interface : FakeWorldEvents {
    bool fullScreen = false;
    void drawInterface() override {
      // Records whether the interface hook ran under the whole-screen projection, 0 to 1280 by 720
      // to 0.
      const OrthoRect& o = g_system->ortho();
      fullScreen = o.left == 0 && o.right == 1280 && o.bottom == 720 && o.top == 0;
    }
  };
  startGame();
  Interface events;
  Location& room = enter("room");
  room.render(0.0f);

  auto viewOf = [](const DrawCall& call) {
    return std::vector<float>{call.ortho.left, call.ortho.right, call.ortho.bottom, call.ortho.top};
  };
  std::vector<DrawCall> quads = quadsOn(nullptr);
  ASSERT_EQ(quads.size(), 5u);
  // The inset is taken from each side: 1280 x 0.25 = 320 and 720 x 0.25 = 180 give 320 to 960 by
  // 180 to 540. 0.2 gives 256 to 1024 by 144 to 576, and 0.3125 gives 400 to 880 by 225 to 495.
  EXPECT_EQ(viewOf(quads[0]), (std::vector<float>{256, 1024, 576, 144})) << "background 1: inset 0.2";
  EXPECT_EQ(viewOf(quads[1]), (std::vector<float>{320, 960, 540, 180})) << "background 0: inset 0.25";
  EXPECT_EQ(viewOf(quads[2]), (std::vector<float>{320, 960, 540, 180})) << "objects under layer 0's";
  EXPECT_EQ(viewOf(quads[3]), (std::vector<float>{400, 880, 495, 225})) << "foreground 0: inset 0.3125";
  EXPECT_EQ(viewOf(quads[4]), (std::vector<float>{320, 960, 540, 180})) << "an object after a foreground";
  EXPECT_TRUE(events.fullScreen) << "the interface draws under the plain projection";
}

TEST_F(RenderTest, TheRimLightDrawsTwiceIntoTheTargetThenAddsTheEdge) {
  addObject("room", "rimmed", "<graphic name=\"box\"/><flags lightRim=\"1\"/>");
  addObject("room", "dull", "<graphic name=\"box\"/>");
  // The light at x 1000 lies to the right of the box at x 100, and the rim colour is (0, 255,
  // 128).
  addRoom("<lightcast x=\"1000\" y=\"400\" bodyRimR=\"0\" bodyRimG=\"255\" bodyRimB=\"128\" bodyRim=\"1\"/>"
          "<object>rimmed</object><object>dull</object>");
  mount();
  Location& room = drawRoom();
  const Target* target = room.m_renderTarget;
  ASSERT_NE(target, nullptr);

  std::vector<DrawCall> intoTarget = quadsOn(target);
  ASSERT_EQ(intoTarget.size(), 2u) << "one object is rimmed";
  EXPECT_EQ((std::vector<int>{intoTarget[0].params.r, intoTarget[0].params.g, intoTarget[0].params.b}),
            (std::vector<int>{0, 255, 128}))
      << "the object in the rim colour";
  EXPECT_EQ((std::vector<int>{intoTarget[1].params.r, intoTarget[1].params.g, intoTarget[1].params.b,
                              intoTarget[1].params.a}),
            (std::vector<int>{0, 0, 0, 255}))
      << "then its black copy";
  // The black copy lies further from the light (on the right), so the right
  // edge stays lit. (A page animation keeps its frame's size at any scale.)
  EXPECT_LT(intoTarget[1].positions[0], intoTarget[0].positions[0]);

  // The target added over the object's box on screen.
  std::vector<DrawCall> screen = quadsOn(nullptr);
  // The add pass is found by its blend mode. It draws the render target at the box frame's place,
  // (100, 400), and occurs once because "dull" has no rim.
  auto added = std::find_if(screen.begin(), screen.end(), [](const DrawCall& c) { return c.blendMode == BLEND_ADD; });
  ASSERT_NE(added, screen.end());
  EXPECT_EQ(added->texture, target);
  EXPECT_EQ(added->positions[0], 100.0f);
  EXPECT_EQ(added->positions[1], 400.0f);
  EXPECT_EQ(added->params.r, 255);
  EXPECT_EQ(std::count_if(screen.begin(), screen.end(), [](const DrawCall& c) { return c.blendMode == BLEND_ADD; }),
            1);
  // Blending is back to alpha once the rim is added.
  EXPECT_EQ(system().blendMode(), BLEND_ALPHA);
}

TEST_F(RenderTest, TheRimLightsBlackCopyShrinksFromTheObjectsOwnScale) {
  TempDir streams;
  addFile(m_graphics + "location/room/animation/packed.stream", anchoredStream(streams, "0,0 1,0 2,0 3,0"));
  addObject("room", "small", "<graphic name=\"packed\"/><flags lightRim=\"1\"/>");
  addRoom("<lightcast x=\"1000\" y=\"400\"/><object>small</object>");
  mount();
  startGame();
  Location& room = enter("room");
  static_cast<Mega*>(room.findObject("small"))->m_drawScale = 0.5f;  // drawn at half size
  room.render(0.0f);

  std::vector<DrawCall> intoTarget = quadsOn(room.m_renderTarget);
  ASSERT_EQ(intoTarget.size(), 2u);
  // The expected width is the 4-pixel frame x 0.66 x the draw scale 0.5, which is 1.32.
  EXPECT_FLOAT_EQ(intoTarget[0].params.w, 4 * 0.66f * 0.5f);
  EXPECT_LT(intoTarget[1].params.w, intoTarget[0].params.w) << "a black copy larger than the object hides its rim";
}

TEST_F(RenderTest, TheOverlaysFollowTheObjectsInOrder) {
  addObject("room", "a", "<graphic name=\"dot\"/>");
  addRoom("<object>a</object>");
  mount();
  // Each overlay noted with the number of draws before it.
  struct Overlays : FakeWorldEvents {
    // With the tutorial text bottom at 300, the box runs from 10 to 300 - 10 = 290 and from 10 to
    // 1280 - 10 = 1270.
    explicit Overlays(HeadlessSystem& system) : platform(system) { ui.tutorialTextBottom = 300.0f; }
    void drawPuzzles() override { note("puzzles"); }
    void drawInterface() override { note("ui"); }
    void drawSpeechLine(GameObject*, float, float) override { note("speech"); }
    // Each note keeps the number of draws recorded so far, which shows where each hook falls among
    // the draws.
    void note(const char* what) { calls.push_back(std::string(what) + " after " + std::to_string(platform.draws().size())); }
    HeadlessSystem& platform;
    std::vector<std::string> calls;
  };
  startGame().m_tutorialMode = true;
  Overlays events(system());
  Location& room = enter("room");
  room.findObject("a")->m_speaking = true;
  // The black fade started at time 0 adds the fader rect to the frame.
  g_screenEffects->start(FADE_BLACK, 0.0f);
  // Clearing drops the draws made while entering, so the counts start at this frame.
  system().clearRecord();
  room.render(0.0f);

  // Background, object, tutorial box; the puzzles; the interface; the fader; speech.
  const std::vector<DrawCall>& draws = system().draws();
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[2].kind, DrawKind::Rect);
  EXPECT_EQ((std::vector<float>{draws[2].positions[0], draws[2].positions[1], draws[2].positions[2],
                                draws[2].positions[3]}),
            (std::vector<float>{10, 10, 1270, 290}));
  EXPECT_EQ(rgba(draws[2].colour), (std::vector<int>{0, 0, 0, 200}));
  EXPECT_EQ(draws[3].kind, DrawKind::Rect) << "the fader";
  // The puzzles and the interface run after the tutorial box (three draws), and speech runs after
  // the fader (four).
  EXPECT_EQ(events.calls, (std::vector<std::string>{"puzzles after 3", "ui after 3", "speech after 4"}));

  // Outside the tutorial no box.
  g_game->m_tutorialMode = false;
  system().clearRecord();
  room.render(0.0f);
  // Only the fader's rect remains.
  EXPECT_EQ(system().drawsOf(DrawKind::Rect).size(), 1u);
}

TEST_F(RenderTest, SpeechIsPlacedByItsKindAndCanBeSwitchedOff) {
  addObject("room", "speaker", "<graphic name=\"dot\"/><speech-box x=\"500\" y=\"300\"/>");
  addObject("room", "phone", "<graphic name=\"dot\"/><speech-box x=\"500\" y=\"300\"/>");
  addObject("room", "narrator", "<graphic name=\"dot\"/>");
  addObject("room", "away", "<graphic name=\"dot\"/><speech-box x=\"500\" y=\"300\"/>");
  addObject("room", "asleep", "<graphic name=\"dot\"/><live>no</live>");
  addRoom("<object>speaker</object><object>phone</object><object>narrator</object><object>away</object>"
          "<object>asleep</object>");
  mount();
  startGame();
  FakeWorldEvents events;
  std::vector<FakeWorldEvents::Line>& lines = events.lines;
  Location& room = enter("room");
  // Locking on 840 centres that coordinate: 640 - 840 = -200.
  room.m_camera.m_x.setLock(SCROLL_LOCK_COORD, 840.0f);  // scroll -200
  ASSERT_EQ(room.m_camera.scrollX(), -200.0f);
  const std::pair<const char*, int> kinds[] = {
      {"speaker", 1}, {"phone", 3}, {"narrator", 2}, {"away", 5}, {"asleep", 1}};
  for (const auto& [name, kind] : kinds) {
    GameObject* object = room.findObject(name);
    object->m_speaking = true;
    object->m_speechKind = kind;
  }
  // The bias moves the voiceover from (640, 0.85 x 720 = 612) to (647, 604).
  room.findObject("narrator")->m_speechBias = WorldPoint{7, -8};
  room.findObject("away")->m_outOfViewBox = WorldPoint{0, 650};
  room.render(0.0f);

  // "asleep" is not live and gives no line, so only four of the five speakers are placed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].speaker, "speaker");
  // The speaker's box at x 500, with the scroll at -200, is screen x 300.
  EXPECT_EQ(lines[0].x, 300.0f);
  EXPECT_EQ(lines[0].y, 300.0f);
  EXPECT_EQ(lines[1].x, 350.0f) << "phone lines sit 50 pixels further right";
  EXPECT_EQ(lines[2].x, 7 + 640.0f) << "voiceovers at a fixed place on the screen";
  EXPECT_EQ(lines[2].y, -8 + 0.85f * 720);
  EXPECT_EQ(lines[3].x, 300.0f);
  // "away" takes y 650 from its out-of-view box, while its x stays at 300.
  EXPECT_EQ(lines[3].y, 650.0f);

  lines.clear();
  g_configManager->setInt("no_speech_rendering", 1);
  room.render(0.0f);
  EXPECT_TRUE(lines.empty());
}

TEST_F(RenderTest, TheRenderTargetIsMadeAgainAfterTheDisplayChanges) {
  // Only "room" has a light and starts with a render target; "dark" has neither.
  addRoom("<lightcast x=\"1\" y=\"2\"/>");
  addLocation("dark", "<background>back</background>", NOOP);
  addPicture("location/dark/back", 1920, 720, Colour{10, 10, 10, 255});
  mount();
  startGame();
  Location& room = enter("room");
  ASSERT_NE(room.m_renderTarget, nullptr);
  const Target* old = room.m_renderTarget;
  {
    // While the renewal object lives, the old target is gone; at the end of its scope a new one is
    // made.
    LocationRenderTargetRenewal renewal;
    EXPECT_EQ(room.m_renderTarget, nullptr) << "gone before the context is re-made";
    EXPECT_FALSE(system().isLiveTexture(old));
  }
  ASSERT_NE(room.m_renderTarget, nullptr);
  EXPECT_TRUE(system().isLiveTexture(room.m_renderTarget));

  Location& dark = enter("dark");
  { LocationRenderTargetRenewal renewal; }
  EXPECT_EQ(dark.m_renderTarget, nullptr) << "none made where there was none";
}

// ---------------------------------------------------------------------------
// Probe pixels on a real window
// ---------------------------------------------------------------------------

class RenderPixels : public LocationDrawTest {
 protected:
  void SetUp() override {
    LocationDrawTest::SetUp();
    // Without a real window the base fixture skips, and SetUp stops here.
    if (IsSkipped()) return;
    addGlobals();
    addGlobalsScript(NOOP);
  }

  // Reads the frame back and counts pixels whose fourth byte, alpha, is not 0.
  void expectAlphaZero() {
    std::vector<uint8_t> pixels = frame();
    int nonZero = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) nonZero += pixels[i] != 0;
    EXPECT_EQ(nonZero, 0) << "pixels whose alpha is not 0";
  }
};

TEST_F(RenderPixels, TwoLayersScrollWithParallax) {
  // The main layer, 640 wide, is opaque below y 90: blue left of x 400, yellow
  // from there. The deeper layer, 480 wide: red left of x 200, green from there.
  std::vector<uint8_t> main, far;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 640; ++x)
      main.insert(main.end(), {uint8_t(x < 400 ? 0 : 255), uint8_t(x < 400 ? 0 : 255), uint8_t(x < 400 ? 255 : 0),
                               uint8_t(y < 90 ? 0 : 255)});
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 480; ++x)
      far.insert(far.end(), {uint8_t(x < 200 ? 255 : 0), uint8_t(x < 200 ? 0 : 255), 0, 255});
  addPicture("location/view/main", 640, 180, main);
  addPicture("location/view/far", 480, 180, far);
  // main is background 0 and covers far below y 90. lockX right scrolls the 640-wide main layer to
  // 320 - 640 = -320 on the 320-wide screen. far moves by (480 - 320) x -320 / 320 = -160, so
  // screen 20 shows far x 180.
  addLocation("view", "<background>main</background><background>far</background><camera lockX=\"right\"/>", NOOP);
  mount();
  startGame();
  enter("view");
  drawFrame();

  // Scrolled to -320: the main layer by 320, the deeper one by 160.
  EXPECT_TRUE(near(pixel(60, 150), {0, 0, 255, 0})) << "main x 380";
  EXPECT_TRUE(near(pixel(100, 150), {255, 255, 0, 0})) << "main x 420";
  EXPECT_TRUE(near(pixel(20, 30), {255, 0, 0, 0})) << "far x 180";
  EXPECT_TRUE(near(pixel(60, 30), {0, 255, 0, 0})) << "far x 220";
}

TEST_F(RenderPixels, AZoomMagnifiesAboutTheCentre) {
  // Red left of x 120, green above y 70.
  std::vector<uint8_t> picture;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x)
      picture.insert(picture.end(), {uint8_t(x < 120 ? 255 : 0), uint8_t(y < 70 ? 255 : 0), 100, 255});
  addPicture("location/zoom/main", 320, 180, picture);
  addLocation("zoom", "<background>main</background><camera zoom=\"1\"/>", NOOP);
  // "flat" draws the same picture unzoomed, taking its graphics from "zoom".
  addLocation("flat", "<graphics-location>zoom</graphics-location><background>main</background>", NOOP);
  mount();
  startGame();

  enter("flat");
  drawFrame();
  EXPECT_TRUE(near(pixel(100, 60), {255, 255, 100, 0})) << "unzoomed: the picture as it is";
  EXPECT_TRUE(near(pixel(130, 80), {0, 0, 100, 0}));

  // Zoom 1 doubles the layer about (160, 90): screen (x, y) shows (80 + x / 2, 45 + y / 2).
  enter("zoom");
  drawFrame();
  // (60, 30) shows picture (110, 60), which is left of 120 and above 70, so both red and green.
  EXPECT_TRUE(near(pixel(60, 30), {255, 255, 100, 0})) << "picture (110, 60)";
  EXPECT_TRUE(near(pixel(100, 30), {0, 255, 100, 0})) << "picture (130, 60)";
  EXPECT_TRUE(near(pixel(60, 60), {255, 0, 100, 0})) << "picture (110, 75)";
  EXPECT_TRUE(near(pixel(160, 90), {0, 0, 100, 0})) << "the centre stays";
}

TEST_F(RenderPixels, TheShadowMapDarkensOnlyObjectsInItsDarkHalf) {
  addPicture("location/lit/main", 320, 180, Colour{100, 100, 100, 255});
  addPicture("location/lit/animation/box", 20, 20, Colour{255, 255, 255, 255});
  addFrameList("location/lit/animation/box", {{0, 0, 20, 20, 40, 100}});
  addFrameList("location/lit/animation/box_right", {{0, 0, 20, 20, 260, 100}});
  addPicture("location/lit/animation/box_right", 20, 20, Colour{255, 255, 255, 255});
  // Four texels over 320 pixels make the map dark from x 160. The left box covers 40 to 60, and
  // the right covers 260 to 280.
  addShadowMap("location/lit/shadowmap", 4, 1, {0, 0, 255, 255});
  addObject("lit", "left", "<graphic name=\"box\"/><flags shadow=\"1\"/>");
  addObject("lit", "right", "<graphic name=\"box_right\"/><flags shadow=\"1\"/>");
  addLocation("lit", "<background>main</background><shadowmap shadeR=\"0\" shadeG=\"0\" shadeB=\"0\" shadeA=\"1\"/>"
                     "<object>left</object><object>right</object>",
              NOOP);
  mount();
  startGame();
  enter("lit");
  drawFrame();

  EXPECT_TRUE(near(pixel(50, 110), {255, 255, 255, 0})) << "standing in the light";
  EXPECT_TRUE(near(pixel(270, 110), {0, 0, 0, 0})) << "standing in the dark";
  EXPECT_TRUE(near(pixel(270, 50), {100, 100, 100, 0})) << "the background is not shaded";
  EXPECT_TRUE(near(pixel(50, 50), {100, 100, 100, 0}));
}

TEST_F(RenderPixels, ADropShadowFallsOnlyWhereTheLightMaskAllowsAndLeavesAlphaAtZero) {
  TempDir streams;
  // Two feet on the background, at (380..420, 120) and (540..580, 120); the
  // view is scrolled 320 to the right, so they stand at 60..100 and 220..260.
  addFile(m_graphics + "location/yard/animation/feet.stream",
          anchoredStream(streams, "380,120 420,120 540,120 580,120"));
  addPicture("location/yard/main", 640, 180, Colour{200, 200, 200, 255});
  // The mask, stretched over the background, lets shadows fall on background
  // x 320 to 480 only.
  std::vector<uint8_t> mask;
  // The 64 texels stretched over 640 pixels are 10 pixels each, so texels 32 to 47 cover 320 to
  // 480.
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 64; ++x) mask.insert(mask.end(), {255, 255, 255, uint8_t(x >= 32 && x < 48 ? 255 : 0)});
  addPicture("location/yard/lightmask", 64, 18, mask);
  addPicture("fx/foot_shadow_default", 4, 4, Colour{255, 255, 255, 255});
  addObject("yard", "walker", "<graphic name=\"feet\"/><flags light=\"1\"/>");
  // A light high above the middle of the view: the shadows fall downwards.
  addLocation("yard", "<background>main</background><camera lockX=\"right\"/>"
                      "<lightcast x=\"480\" y=\"-2000\" feetA=\"0.5\"/><object>walker</object>",
              NOOP);
  mount();
  startGame();
  enter("yard");
  drawFrame();

  // Half the feet colour (black) over the ground where the mask allows.
  EXPECT_TRUE(near(pixel(80, 150), {100, 100, 100, 0}, 3)) << "below the left foot";
  EXPECT_TRUE(near(pixel(240, 150), {200, 200, 200, 0})) << "below the right foot: masked out";
  EXPECT_TRUE(near(pixel(80, 60), {200, 200, 200, 0})) << "above the feet";
  EXPECT_TRUE(near(pixel(5, 150), {200, 200, 200, 0})) << "beside the shadow";
  expectAlphaZero();
}

TEST_F(RenderPixels, TheRimLightLightsTheSideFacingTheLight) {
  addPicture("location/rim/main", 320, 180, Colour{0, 0, 0, 255});
  addPicture("location/rim/animation/box", 40, 80, Colour{128, 128, 128, 255});
  // The box frame, 40 x 80 at (140, 50), covers screen x 140 to 180. The probes at 142, 160 and
  // 178 fall at its left edge, middle and right edge.
  addFrameList("location/rim/animation/box", {{0, 0, 40, 80, 140, 50}});
  addObject("rim", "statue", "<graphic name=\"box\"/><flags lightRim=\"1\"/>");
  const std::string object = "<object>statue</object>";
  const std::string rim = "rimRange=\"240\" bodyRimR=\"0\" bodyRimG=\"255\" bodyRimB=\"0\" bodyRim=\"1\"";
  addLocation("rim", "<background>main</background><lightcast x=\"400\" y=\"90\" " + rim + "/>" + object, NOOP);
  addLocation("rim_left", "<graphics-location>rim</graphics-location><background>main</background>"
                          "<lightcast x=\"-80\" y=\"90\" " + rim + "/>" + object, NOOP);
  addLocation("rim_sun", "<graphics-location>rim</graphics-location><background>main</background>"
                         "<lightcast type=\"directional\" x=\"-1\" y=\"0.2\" " + rim + "/>" + object, NOOP);
  // Each location that uses the "rim" graphics still needs its own statue object.
  addObject("rim_sun", "statue", "<graphic name=\"box\"/><flags lightRim=\"1\"/>");
  addLocation("rim_off", "<graphics-location>rim</graphics-location><background>main</background>"
                         "<lightcast x=\"400\" y=\"90\" switch=\"off\" " + rim + "/>" + object, NOOP);
  addObject("rim_left", "statue", "<graphic name=\"box\"/><flags lightRim=\"1\"/>");
  addObject("rim_off", "statue", "<graphic name=\"box\"/><flags lightRim=\"1\"/>");
  mount();
  startGame();

  const Pixel grey{128, 128, 128, 0};
  // Lit is the grey 128 with the green rim added, which clamps at 255.
  const Pixel lit{128, 255, 128, 0};
  enter("rim");
  drawFrame();
  EXPECT_TRUE(near(pixel(178, 90), lit, 3)) << "the edge facing the light";
  EXPECT_TRUE(near(pixel(142, 90), grey, 3)) << "the far edge";
  EXPECT_TRUE(near(pixel(160, 90), grey, 3)) << "the middle";
  EXPECT_TRUE(near(pixel(190, 90), {0, 0, 0, 0})) << "beside the object";
  expectAlphaZero();

  enter("rim_left");
  drawFrame();
  EXPECT_TRUE(near(pixel(142, 90), lit, 3));
  EXPECT_TRUE(near(pixel(178, 90), grey, 3));

  // A directional light travelling left lights the right edge.
  enter("rim_sun");
  drawFrame();
  EXPECT_TRUE(near(pixel(178, 90), lit, 3));
  EXPECT_TRUE(near(pixel(142, 90), grey, 3));

  enter("rim_off");
  drawFrame();
  EXPECT_TRUE(near(pixel(178, 90), grey, 3)) << "no light, no rim";
}

}  // namespace
}  // namespace kz8test
