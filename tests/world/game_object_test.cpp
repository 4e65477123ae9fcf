// Game objects: definitions read element by element, hotspot types and
// polygons, the hit test, refreshing the hotspot, the speech colour, automatic
// anchors and the location script's audio pseudo-objects.
#include "world/game_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/random.h"
#include "object_fixtures.h"
#include "script/global_vars.h"
#include "world/location.h"
#include "world/mega.h"
#include "world_fixtures.h"

using namespace kz8test;
using kz8test::ScopedScreenTransform;

namespace {

// Builds one hotspot-poly element naming a polygon file, ending in a newline so that calls can be
// concatenated. The live attribute is written only when it is non-empty, so an empty argument
// leaves the reader's default. For example, squarePoly("p3", "no") gives <hotspot-poly name="p3"
// live="no"/>.
std::string squarePoly(const std::string& name, const std::string& live = "") {
  return "<hotspot-poly name=\"" + name + "\"" + (live.empty() ? "" : " live=\"" + live + "\"") + "/>\n";
}

// ---------------------------------------------------------------------------
// One rich definition
// ---------------------------------------------------------------------------

const char* const RICH_SCRIPT = R"(
.script "pim-init"
    inc $inits
    end
.script "pim-logic"
    inc $ticks
    restart
.script "pim-click"
    end
)";

// Holds one of each element the tests check, plus a comment and an element no reader knows. The
// load is expected to pass over both without failing. The setglobal comes before the scripts, so
// "flag" is already 4 when the rest is read.
const char* const RICH_DEFINITION = R"(
<!-- a comment is skipped -->
<speech-font-colour r="10" g="20" b="30"/>
<setglobal global="flag" value="4"/>
<live>yes</live>
<y-sort>300</y-sort>
<exit>yes</exit>
<lift-drop-shadow>yes</lift-drop-shadow>
<init-script>pim-init</init-script>
<logic-script>pim-logic</logic-script>
<click-script>pim-click</click-script>
<look-script>pim-look</look-script>
<carry-script>pim-carry</carry-script>
<lift-drop-script>pim-drop</lift-drop-script>
<hotspot x="40" y="50" type="talk"/>
<position-offset x="-7" y="9"/>
<graphic name="door" frame="3"/>
<custom-text-label>statue</custom-text-label>
<speech-box x="11" y="12" tail="right"/>
<flags colour="0.25" shadow="0.5"/>
<an-element-nobody-knows/>
)";

TEST(GameObjectDefinition, EveryElementOfARichDefinitionTakesEffect) {
  // The arguments are x scale, y scale, x offset and y offset, as the speech test below shows.
  // Here y-sort 300 is stored in screen units: 300 * 0.5 + 20 = 170.
  ScopedScreenTransform transform(1.0f, 0.5f, 0.0f, 20.0f);
  ObjectWorld world;
  // The location script has to be in place before startWithObjects. The init, logic and click
  // scripts named by the definition are looked up in it while the definition is read.
  world.setLocationScript(RICH_SCRIPT);
  world.addAnimation("door", buildStream("door", plainFrames(8)));
  world.addDefinition("pim", RICH_DEFINITION);
  world.startWithObjects({"pim"});
  Mega& pim = world.object("pim");

  EXPECT_EQ(pim.m_name, "pim");
  EXPECT_EQ(pim.m_nameHash, kz8_hash("pim"));
  // The key is built from the location name "test" and the custom-text-label text, not from the
  // object's own name. Compare the bare object, whose key ends in its name.
  EXPECT_EQ(pim.m_labelKey, "object_name_test_statue");
  EXPECT_EQ(pim.m_speechColour.r, 10);
  EXPECT_EQ(pim.m_speechColour.g, 20);
  EXPECT_EQ(pim.m_speechColour.b, 30);
  // The definition gives only r, g and b, and alpha comes out fully opaque.
  EXPECT_EQ(pim.m_speechColour.a, 255);
  EXPECT_EQ(world.global("flag"), 4);
  EXPECT_TRUE(pim.m_live);
  EXPECT_TRUE(pim.m_hasYSort);
  EXPECT_FLOAT_EQ(pim.m_ySort, 300 * 0.5f + 20.0f);
  EXPECT_TRUE(pim.m_exit);
  EXPECT_TRUE(pim.m_liftDropShadow);
  EXPECT_EQ(world.global("inits"), 1);  // the init script ran at once
  EXPECT_EQ(pim.m_initScript.name, "pim-init");
  EXPECT_EQ(pim.m_logicScript.name, "pim-logic");
  // A logic script makes the first queued action a logic-script action. Without one, the first
  // action is ACTION_START, as the bare object shows.
  EXPECT_EQ(pim.m_actions[0].kind, ACTION_LOGIC_SCRIPT);
  EXPECT_FALSE(pim.m_clickScript.isEmpty());
  EXPECT_EQ(pim.m_clickScriptName, "pim-click");
  // Scripts the location lacks: no error, an empty context, the name kept for
  // the interface's fallbacks.
  EXPECT_TRUE(pim.m_lookScript.isEmpty());
  EXPECT_EQ(pim.m_lookScriptName, "pim-look");
  EXPECT_EQ(pim.m_carryScriptName, "pim-carry");
  EXPECT_EQ(pim.m_liftDropScriptName, "pim-drop");
  EXPECT_EQ(pim.m_hotspot.x, 40);
  EXPECT_EQ(pim.m_hotspot.y, 50);
  // "talk" is type 11 in TYPE_CASES below, and it does not turn the exit off that the exit element
  // set.
  EXPECT_EQ(pim.m_hotspotType, 11);
  EXPECT_TRUE(pim.m_hotspotLive);
  EXPECT_EQ(pim.m_positionOffset.x, -7);
  EXPECT_EQ(pim.m_positionOffset.y, 9);
  EXPECT_TRUE(pim.m_hasGraphic);
  EXPECT_EQ(pim.m_animName, "door");
  // The path is location/<location>/animation/<graphic name>. A location attribute replaces the
  // location part, as the graphic test shows.
  EXPECT_EQ(pim.m_animPath, "location/test/animation/door");
  EXPECT_EQ(pim.m_frame, 3);
  EXPECT_TRUE(pim.m_speechBoxSet);
  EXPECT_EQ(pim.m_speechBox.x, 11);
  EXPECT_EQ(pim.m_speechBox.y, 12);
  // tail="right" gives 2, while an object without a speech-box element keeps tail 1.
  EXPECT_EQ(pim.m_speechTail, 2);
  EXPECT_FLOAT_EQ(pim.m_lighting.colour, 0.25f);
  EXPECT_FLOAT_EQ(pim.m_lighting.shadow, 0.5f);
  // The flags element here gives only colour and shadow, so rimScale keeps its default of 1.
  EXPECT_FLOAT_EQ(pim.m_lighting.rimScale, 1.0f);

  // The logic script runs from the first step on.
  world.step(3);
  // The logic script increments once per step and then restarts, so three steps give exactly 3.
  EXPECT_EQ(world.global("ticks"), 3);
}

TEST(GameObjectDefinition, ADefinitionWithoutElementsIsALiveResetObject) {
  // An empty definition still yields a complete object: the reset values below are what every
  // definition starts from.
  ObjectWorld world;
  world.addDefinition("bare", "");
  world.startWithObjects({"bare"});
  Mega& bare = world.object("bare");
  EXPECT_TRUE(bare.m_live);
  EXPECT_EQ(bare.m_labelKey, "object_name_test_bare");
  EXPECT_EQ(bare.m_hotspotType, HOTSPOT_TYPE_COGS);
  EXPECT_EQ(bare.m_speechTail, 1);
  EXPECT_TRUE(bare.m_rendered);
  EXPECT_EQ(bare.m_actions[0].kind, ACTION_START);
  EXPECT_EQ(bare.m_actionCount, 1u);
  EXPECT_EQ(bare.m_eventIndex, -1);
  // With no logic script, the script name is the literal "None", not an empty string.
  EXPECT_EQ(bare.m_logicScript.name, "None");
}

// "flags": attributes taken in a fixed order, each able to override what an
// earlier one set.
struct FlagsCase {
  // The text pasted inside <flags .../>, paired with the lighting the object must end up with.
  const char* attributes;
  ObjectLighting expected;
};

// Sets each ObjectLighting field by name, in the argument order, so a case row reads left to right
// without depending on the struct's member order.
ObjectLighting lighting(float colour, float shadow, float sx, float sy, float light, float rim, float rimScale,
                        float feetWidth, float feetLength, float feetOffset) {
  ObjectLighting l;
  l.colour = colour;
  l.shadow = shadow;
  l.shadowSampleOffsetX = sx;
  l.shadowSampleOffsetY = sy;
  l.light = light;
  l.lightRim = rim;
  l.rimScale = rimScale;
  l.feetWidth = feetWidth;
  l.feetLength = feetLength;
  l.feetOffset = feetOffset;
  return l;
}

TEST(GameObjectDefinition, FlagsTakeTheirAttributesInOrderWithTheirSideEffects) {
  // Each row isolates one rule. light=0.75 copies 0.75 into lightRim and sets both feet sizes to
  // 1. A later lightRim, rimScale or feetWidth replaces those values. feetLength alone sets
  // feetWidth to 1.
  const FlagsCase cases[] = {
      {"", lighting(0, 0, 0, 0, 0, 0, 1, 0, 0, 0)},
      {"colour=\"0.5\" shadow=\"0.25\" shadowSampleOffsetX=\"2\" shadowSampleOffsetY=\"-3\"",
       lighting(0.5f, 0.25f, 2, -3, 0, 0, 1, 0, 0, 0)},
      // light also sets the rim and both feet sizes...
      {"light=\"0.75\"", lighting(0, 0, 0, 0, 0.75f, 0.75f, 1, 1, 1, 0)},
      // ...which later attributes override.
      {"light=\"0.75\" lightRim=\"0.1\" rimScale=\"3\"", lighting(0, 0, 0, 0, 0.75f, 0.1f, 3, 1, 1, 0)},
      {"light=\"0.75\" feetWidth=\"4\"", lighting(0, 0, 0, 0, 0.75f, 0.75f, 1, 4, 1, 0)},
      // feetLength resets the width unless the width is given too.
      {"feetLength=\"3\"", lighting(0, 0, 0, 0, 0, 0, 1, 1, 3, 0)},
      {"feetWidth=\"2\" feetLength=\"3\"", lighting(0, 0, 0, 0, 0, 0, 1, 2, 3, 0)},
      // feetOffset is stored in screen units.
      {"feetOffset=\"10\"", lighting(0, 0, 0, 0, 0, 0, 1, 0, 0, 5)},
  };
  // Only the y scale matters here: feetOffset 10 is multiplied by 0.5 and stored as 5.
  ScopedScreenTransform transform(1.0f, 0.5f);
  ObjectWorld world;
  std::vector<std::string> names;
  // Every case becomes its own object f0, f1 and so on, so all rows load in one world start, and
  // objects are later found by index through names.
  for (size_t i = 0; i < std::size(cases); ++i) {
    names.push_back("f" + std::to_string(i));
    world.addDefinition(names.back(), std::string("<flags ") + cases[i].attributes + "/>");
  }
  world.startWithObjects(names);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Failures then show the attribute text of the failing row.
    SCOPED_TRACE(cases[i].attributes);
    const ObjectLighting& got = world.object(names[i]).m_lighting;
    const ObjectLighting& want = cases[i].expected;
    EXPECT_FLOAT_EQ(got.colour, want.colour);
    EXPECT_FLOAT_EQ(got.shadow, want.shadow);
    EXPECT_FLOAT_EQ(got.shadowSampleOffsetX, want.shadowSampleOffsetX);
    EXPECT_FLOAT_EQ(got.shadowSampleOffsetY, want.shadowSampleOffsetY);
    EXPECT_FLOAT_EQ(got.light, want.light);
    EXPECT_FLOAT_EQ(got.lightRim, want.lightRim);
    EXPECT_FLOAT_EQ(got.rimScale, want.rimScale);
    EXPECT_FLOAT_EQ(got.feetWidth, want.feetWidth);
    EXPECT_FLOAT_EQ(got.feetLength, want.feetLength);
    EXPECT_FLOAT_EQ(got.feetOffset, want.feetOffset);
  }
}

TEST(GameObjectDefinition, MatchingContextsAreReadInPlaceAndNestOthersAreSkipped) {
  ObjectWorld world;
  // flag is set to 1 first, so the outer context matches. "other" has not been set yet, and the
  // context testing it for 0 matches, so (5, 6) wins over (50, 60). After the setglobal to 7, both
  // later contexts on other == 7 match, nested or top-level. The flag == 0 context is skipped, so
  // live stays at its default.
  world.addDefinition("box", R"(
<setglobal global="flag" value="1"/>
<context global="flag" value="1">
  <!-- comments inside a context are skipped too -->
  <hotspot x="1" y="2"/>
  <context global="other" value="0"><position-offset x="5" y="6"/></context>
  <context global="other" value="1"><position-offset x="50" y="60"/></context>
  <setglobal global="other" value="7"/>
  <context global="other" value="7"><y-sort>33</y-sort></context>
</context>
<context global="flag" value="0"><live>no</live></context>
<context global="other" value="7"><exit>yes</exit></context>
)");
  world.startWithObjects({"box"});
  Mega& box = world.object("box");
  EXPECT_EQ(box.m_hotspot.x, 1);
  EXPECT_EQ(box.m_hotspot.y, 2);
  EXPECT_EQ(box.m_positionOffset.x, 5);
  EXPECT_EQ(box.m_positionOffset.y, 6);
  EXPECT_FLOAT_EQ(box.m_ySort, 33);  // a global set inside a context counts at once
  EXPECT_TRUE(box.m_live);
  EXPECT_TRUE(box.m_exit);
}

TEST(GameObjectDefinitionDeathTest, ANodeThatIsNoElementOrCommentIsFatal) {
  // Stray text is fatal at the top level and also inside a context. The context here does not
  // match (flag is unset), and it still dies, so the node check comes before the global check.
  const char* bodies[] = {"<live>yes</live> stray text", "<context global=\"flag\" value=\"0\">text</context>"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    // A fresh world is built for each body, since EXPECT_EXIT runs the statement in a child
    // process and each body must start from an untouched load.
    ObjectWorld world;
    world.addDefinition("box", body);
    EXPECT_EXIT(world.startWithObjects({"box"}), ::testing::ExitedWithCode(1),
                rx("node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT"));
  }
}

// ---------------------------------------------------------------------------
// Hotspot types
// ---------------------------------------------------------------------------

struct TypeCase {
  // The type text from the definition, the hotspot type number it must map to, and whether it
  // marks the object as an exit.
  const char* text;
  int type;
  bool exit;
};
// The ten direction texts, 1 to 10, set the exit flag. The seven action texts, 11 to 17, do not.
const TypeCase TYPE_CASES[] = {
    {"w", 1, true},        {"e", 2, true},         {"n", 3, true},        {"nw", 4, true},
    {"ne", 5, true},       {"s", 6, true},         {"sw", 7, true},       {"se", 8, true},
    {"down", 9, true},     {"up", 10, true},       {"talk", 11, false},   {"cogs", 12, false},
    {"lookat", 13, false}, {"pickup", 14, false},  {"examine", 15, false}, {"secret", 16, false},
    {"lift", 17, false},
};

TEST(GameObjectHotspot, TheSeventeenTypeTextsSetTypeAndExitInBothHotspotElements) {
  ObjectWorld world;
  std::vector<std::string> names;
  // Each text is loaded twice, once through hotspot and once through auto-hotspot, under the
  // prefixes "h-" and "a-". This checks that both elements share one mapping.
  for (const TypeCase& c : TYPE_CASES) {
    names.push_back(std::string("h-") + c.text);
    world.addDefinition(names.back(), std::string("<hotspot x=\"1\" y=\"1\" type=\"") + c.text + "\"/>");
    names.push_back(std::string("a-") + c.text);
    world.addDefinition(names.back(), std::string("<auto-hotspot x=\"1\" y=\"1\" type=\"") + c.text + "\"/>");
  }
  world.startWithObjects(names);
  for (const TypeCase& c : TYPE_CASES) {
    for (const char* prefix : {"h-", "a-"}) {
      SCOPED_TRACE(std::string(prefix) + c.text);
      Mega& object = world.object(std::string(prefix) + c.text);
      EXPECT_EQ(object.m_hotspotType, c.type);
      EXPECT_EQ(object.m_exit, c.exit);
    }
  }
}

TEST(GameObjectHotspotDeathTest, AnUnknownTypeTextIsFatal) {
  for (const char* element : {"hotspot", "auto-hotspot"}) {
    SCOPED_TRACE(element);
    ObjectWorld world;
    // "north" is refused even though "n" is valid; only the exact texts in TYPE_CASES are
    // accepted, by either element.
    world.addDefinition("box", std::string("<") + element + " x=\"1\" y=\"1\" type=\"north\"/>");
    EXPECT_EXIT(world.startWithObjects({"box"}), ::testing::ExitedWithCode(1), "ERROR:   illegal type!");
  }
}

TEST(GameObjectHotspot, ExitNoKeepsTheExitOfADirectionType) {
  struct Case {
    const char* body;
    bool exit;
  } cases[] = {
      {"<hotspot x=\"0\" y=\"0\" type=\"w\"/><exit>no</exit>", true},
      {"<exit>no</exit><hotspot x=\"0\" y=\"0\" type=\"up\"/>", true},
      {"<exit>yes</exit><exit>no</exit>", true},
      {"<exit>no</exit>", false},
      {"<hotspot x=\"0\" y=\"0\" type=\"talk\"/>", false},
  };
  ObjectWorld world;
  std::vector<std::string> names;
  for (size_t i = 0; i < std::size(cases); ++i) {
    names.push_back("e" + std::to_string(i));
    world.addDefinition(names.back(), cases[i].body);
  }
  world.startWithObjects(names);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(world.object(names[i]).m_exit, cases[i].exit) << cases[i].body;
}

TEST(GameObjectHotspot, HotspotAndAutoHotspotAttributes) {
  ObjectWorld world;
  // A plain hotspot with live="no" turns the hotspot off but leaves the object's type at the reset
  // value.
  world.addDefinition("plain", "<hotspot x=\"3\" y=\"4\" live=\"no\"/>");
  // An auto-hotspot defaults to live and to following the current frame. Its x and y are kept as
  // an offset, not as the hotspot point.
  world.addDefinition("autofollow", "<auto-hotspot x=\"5\" y=\"6\" labeled=\"yes\"/>");
  // A frame attribute pins the auto-hotspot to that frame, which turns following off. labeled
  // stays false unless it is given.
  world.addDefinition("autofixed", "<auto-hotspot x=\"5\" y=\"6\" live=\"no\" frame=\"2\"/>");
  world.startWithObjects({"plain", "autofollow", "autofixed"});
  Mega& plain = world.object("plain");
  EXPECT_FALSE(plain.m_hotspotLive);
  EXPECT_EQ(plain.m_hotspotType, HOTSPOT_TYPE_COGS);  // no type attribute: unchanged
  EXPECT_FALSE(plain.m_autoHotspot);
  Mega& follow = world.object("autofollow");
  EXPECT_TRUE(follow.m_autoHotspot);
  EXPECT_TRUE(follow.m_hotspotLive);
  EXPECT_TRUE(follow.m_hotspotFollowsFrame);
  EXPECT_TRUE(follow.m_labeled);
  EXPECT_EQ(follow.m_autoHotspotOffset.x, 5);
  EXPECT_EQ(follow.m_autoHotspotOffset.y, 6);
  Mega& fixed = world.object("autofixed");
  EXPECT_FALSE(fixed.m_hotspotLive);
  EXPECT_FALSE(fixed.m_hotspotFollowsFrame);
  EXPECT_EQ(fixed.m_autoHotspotFrame, 2);
  EXPECT_FALSE(fixed.m_labeled);
}

// ---------------------------------------------------------------------------
// Graphic
// ---------------------------------------------------------------------------

TEST(GameObjectDefinition, GraphicStartsOnItsFrameOrTheLastForMinusOne) {
  // Frame -1 means the last frame: 8 frames give 7 and 1 frame gives 0. An animation that cannot
  // be found leaves frame 0 instead of failing the load. In every case the entry index starts at
  // 0.
  struct Case {
    const char* attributes;
    const char* path;
    int frame;
  } cases[] = {
      {"name=\"door\"", "location/test/animation/door", 0},
      {"name=\"door\" frame=\"5\"", "location/test/animation/door", 5},
      {"name=\"door\" frame=\"-1\"", "location/test/animation/door", 7},
      {"name=\"one\" frame=\"-1\"", "location/test/animation/one", 0},
      // Another location's animation, missing here: frame -1 stays at 0.
      {"name=\"door\" location=\"attic\" frame=\"-1\"", "location/attic/animation/door", 0},
  };
  ObjectWorld world;
  world.addAnimation("door", buildStream("door", plainFrames(8)));
  world.addAnimation("one", buildStream("one", plainFrames(1)));
  std::vector<std::string> names;
  for (size_t i = 0; i < std::size(cases); ++i) {
    names.push_back("g" + std::to_string(i));
    world.addDefinition(names.back(), std::string("<graphic ") + cases[i].attributes + "/>");
  }
  world.startWithObjects(names);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].attributes);
    Mega& object = world.object(names[i]);
    EXPECT_TRUE(object.m_hasGraphic);
    EXPECT_EQ(object.m_animPath, cases[i].path);
    EXPECT_EQ(object.m_frame, cases[i].frame);
    EXPECT_EQ(object.m_entry, 0);
  }
}

TEST(GameObjectDeathTest, SetLastFrameWithoutTheAnimationIsFatal) {
  ObjectWorld world;
  world.addDefinition("ghost", "<graphic name=\"nowhere\"/>");
  world.startWithObjects({"ghost"});
  // Called directly, with no frame -1 in the definition, the lookup of a missing animation is
  // fatal here. This differs from the load path shown above.
  EXPECT_EXIT(world.object("ghost").setLastFrame(), ::testing::ExitedWithCode(1),
              "GameObject::setLastFrame says cant find anim");
}

// ---------------------------------------------------------------------------
// Hotspot polygons
// ---------------------------------------------------------------------------

TEST(GameObjectPolygons, ThirtyOnePolygonsLoadADuplicateIsIgnoredAndAMissingFileIsTheDefault) {
  ObjectWorld world;
  // The hotspot point (300, 200) is what the default polygon for the missing file is built around.
  std::string body = "<hotspot x=\"300\" y=\"200\"/>\n";
  for (int i = 0; i < 30; ++i) {
    world.addPolygon("p" + std::to_string(i), {{0, 0}, {10, 0}, {10, 10}});
    body += squarePoly("p" + std::to_string(i), i == 3 ? "no" : "");
    // The second "p4" is dropped without taking a slot, so p11 still sits at index 11 and
    // "missing" ends up at index 30.
    if (i == 10) body += squarePoly("p4");  // a repeat: ignored, not counted
  }
  body += squarePoly("missing");  // the 31st: no file
  world.addDefinition("many", body);
  world.startWithObjects({"many"});
  Mega& many = world.object("many");
  // Thirty files and one missing name give 31 entries. The missing one still counts, as a 4-point
  // default polygon.
  ASSERT_EQ(many.m_hotspotPolyCount, 31);
  EXPECT_EQ(many.m_hotspotPolys[11].name(), "p11");
  EXPECT_FALSE(many.m_hotspotPolys[3].live());
  EXPECT_TRUE(many.m_hotspotPolys[4].live());
  const PolyArea& missing = many.m_hotspotPolys[30];
  EXPECT_EQ(missing.name(), "missing");
  EXPECT_EQ(missing.nameHash(), kz8_hash("missing"));
  EXPECT_TRUE(missing.live());
  ASSERT_EQ(missing.count(), 4);
  EXPECT_EQ(missing.point(0).x, 300);  // around the hotspot point
  EXPECT_EQ(missing.point(0).y, 200);
  // Point 1 of the default lies 40 units right of the hotspot point: 300 + 40 = 340.
  EXPECT_EQ(missing.point(1).x, 340);
}

TEST(GameObjectPolygonsDeathTest, AThirtySecondPolygonIsFatal) {
  ObjectWorld world;
  std::string body;
  // Thirty-one polygons load in the test above, so the thirty-second is the first to fail the
  // assertion on the count.
  for (int i = 0; i < 32; ++i) body += squarePoly("p" + std::to_string(i));
  world.addDefinition("many", body);
  EXPECT_EXIT(world.startWithObjects({"many"}), ::testing::ExitedWithCode(1),
              rx("m_hotspotPolyCount+1<MAX_HOTSPOT_POLY"));
}

// Three squares: A (0..100), B (50..150), C (25..125) on both axes.
struct OverlapHitCase {
  // Label for SCOPED_TRACE.
  const char* name;
  // Names of polygons switched off for this case; all others are switched on first.
  std::vector<const char*> notLive;
  float x, y;
  bool hit;
  int selected;  // -1: not checked
};

TEST(GameObjectPolygons, OverlappingLivePolygonsHitByTheEvenOddRule) {
  // The even-odd rule counts the live polygons that contain the point. (110, 110) lies in B and C,
  // which is two, so it misses. (60, 60) lies in all three, which is odd, so it hits. Switching
  // off C leaves two, so it misses, and switching off A and B leaves one, so it hits. In these
  // cases the selected index is the highest-numbered live polygon that contains the point.
  const OverlapHitCase cases[] = {
      {"inside one", {}, 10, 10, true, 0},
      {"inside two", {}, 110, 110, false, -1},
      {"inside three", {}, 60, 60, true, 2},          // hit on the third
      {"outside all", {}, 500, 500, false, -1},
      {"two of three live", {"C"}, 60, 60, false, -1},
      {"one of three live", {"A", "B"}, 60, 60, true, 2},
      {"only B where B and C", {"C"}, 110, 110, true, 1},
  };
  ObjectWorld world;
  world.addPolygon("A", {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  world.addPolygon("B", {{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  world.addPolygon("C", {{25, 25}, {125, 25}, {125, 125}, {25, 125}});
  world.addDefinition("shape", squarePoly("A") + squarePoly("B") + squarePoly("C"));
  world.startWithObjects({"shape"});
  Mega& shape = world.object("shape");
  for (const OverlapHitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Liveness persists on the object between cases, so all three are made live again before each
    // case's own switches. Each call returns true because the hash names a loaded polygon.
    for (const char* name : {"A", "B", "C"}) EXPECT_TRUE(shape.setHotspotPolyLive(kz8_hash(name)));
    for (const char* name : c.notLive) EXPECT_TRUE(shape.setHotspotPolyNotLive(kz8_hash(name)));
    // The selection is cleared before each case so that an earlier case's choice cannot pass for
    // this one's.
    shape.m_selectedHotspotPoly = -1;
    EXPECT_EQ(shape.hitHotspotPoly(c.x, c.y), c.hit);
    if (c.selected >= 0) {
      EXPECT_EQ(shape.m_selectedHotspotPoly, c.selected);
    }
  }
  // A hash that names no polygon makes both setters return false and change nothing.
  EXPECT_FALSE(shape.setHotspotPolyLive(kz8_hash("D")));
  EXPECT_FALSE(shape.setHotspotPolyNotLive(kz8_hash("D")));
}

TEST(GameObjectPolygons, TheEditorPicksAnyPolygonAndEditsTheSelectedOne) {
  ObjectWorld world;
  world.addPolygon("A", {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  world.addPolygon("B", {{200, 0}, {300, 0}, {300, 100}, {200, 100}});
  world.addDefinition("shape", squarePoly("A", "no") + squarePoly("B"));
  world.startWithObjects({"shape"});
  Mega& shape = world.object("shape");
  // A is not live, so the hit test misses, while the editor's pick below still finds it.
  EXPECT_FALSE(shape.hitHotspotPoly(50, 50));
  EXPECT_TRUE(shape.pickHotspotPoly(50, 50));  // not live, still picked
  EXPECT_EQ(shape.m_selectedHotspotPoly, 0);
  // (305, 95) lies 5 units from B's vertex (300, 100) on each axis. Picking it selects polygon 1,
  // and vertex 2, together with that pick offset.
  ASSERT_TRUE(shape.pickHotspotPolyVertex(305, 95));
  EXPECT_EQ(shape.m_selectedHotspotPoly, 1);
  // The offset (+5, -5) from the pick is taken off the new point: (405 - 5, 195 + 5) = (400, 200).
  // Polygon A is untouched.
  shape.moveHotspotPolyVertex(405, 195);  // vertex 2 keeps its pick offset
  EXPECT_EQ(shape.m_hotspotPolys[1].point(2).x, 400);
  EXPECT_EQ(shape.m_hotspotPolys[1].point(2).y, 200);
  EXPECT_EQ(shape.m_hotspotPolys[0].point(2).x, 100);
  shape.insertHotspotPolyVertex();
  // The insert works on the selected polygon B, and the test expects 6 points afterwards.
  EXPECT_EQ(shape.m_hotspotPolys[1].count(), 6);
  testing::internal::CaptureStdout();
  shape.printHotspotPoly();
  std::string printed = testing::internal::GetCapturedStdout();
  // The printout goes to stdout, with each vertex as a node element, so the moved vertex must
  // appear with its new coordinates.
  EXPECT_NE(printed.find("<node x=\"400\" y=\"200\""), std::string::npos) << printed;
}

// ---------------------------------------------------------------------------
// Refreshing the hotspot
// ---------------------------------------------------------------------------

struct RefreshCase {
  // Label for SCOPED_TRACE.
  const char* name;
  const char* body;
  // Value written to the global "flag" just before the refresh.
  int flag;
  // Hotspot point the refresh must produce.
  float x, y;
  // Hotspot type the refresh must produce.
  int type;
};

TEST(GameObjectHotspot, RefreshTakesATypedHotspotOfAMatchingContextFirst) {
  // The refresh reads the definition again. A matching context whose first child is a typed
  // hotspot wins over top-level hotspots before or after it. Without a match, the last top-level
  // hotspot wins. A context whose first child is something else is passed over. An untyped context
  // hotspot gives its point and leaves the type as set beforehand, which is cogs (12).
  const RefreshCase cases[] = {
      {"context wins over an earlier top-level one",
       "<hotspot x=\"10\" y=\"10\" type=\"cogs\"/>"
       "<context global=\"flag\" value=\"1\"><hotspot x=\"20\" y=\"20\" type=\"examine\"/></context>"
       "<hotspot x=\"30\" y=\"30\" type=\"talk\"/>",
       1, 20, 20, 15},
      {"no matching context: the last top-level one",
       "<hotspot x=\"10\" y=\"10\" type=\"cogs\"/>"
       "<context global=\"flag\" value=\"1\"><hotspot x=\"20\" y=\"20\" type=\"examine\"/></context>"
       "<hotspot x=\"30\" y=\"30\" type=\"talk\"/>",
       0, 30, 30, 11},
      {"only a context's first child counts",
       "<context global=\"flag\" value=\"1\"><live>yes</live><hotspot x=\"20\" y=\"20\" type=\"up\"/></context>"
       "<hotspot x=\"30\" y=\"30\" type=\"lookat\"/>",
       1, 30, 30, 13},
      {"a context's hotspot without a type goes on",
       "<context global=\"flag\" value=\"1\"><hotspot x=\"20\" y=\"20\"/></context>", 1, 20, 20, 12},
      {"nested contexts stop from any depth",
       "<context global=\"flag\" value=\"1\"><context global=\"other\" value=\"0\">"
       "<hotspot x=\"5\" y=\"6\" type=\"secret\"/></context></context>"
       "<hotspot x=\"30\" y=\"30\" type=\"talk\"/>",
       1, 5, 6, 16},
      {"lift is kept", "<hotspot x=\"1\" y=\"2\" type=\"lift\"/>", 0, 1, 2, 17},
      // The definition reader would refuse the text; the refresh meets it in
      // a context that did not match at load.
      {"an unknown text gives 0",
       "<context global=\"flag\" value=\"1\"><hotspot x=\"1\" y=\"2\" type=\"northwest\"/></context>", 1, 1,
       2, 0},
  };
  ObjectWorld world;
  std::vector<std::string> names;
  for (size_t i = 0; i < std::size(cases); ++i) {
    names.push_back("r" + std::to_string(i));
    world.addDefinition(names.back(), cases[i].body);
  }
  world.startWithObjects(names);  // with flag 0: every context skipped
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The global keeps its value between iterations, so each case sets flag itself before
    // refreshing.
    g_globalVars->setGVar("flag", cases[i].flag);
    Mega& object = world.object(names[i]);
    // The point and type are set to known values first, so the checks see only what the refresh
    // wrote.
    object.m_hotspot = {-1, -1};
    object.m_hotspotType = HOTSPOT_TYPE_COGS;
    object.refreshHotspot();
    EXPECT_EQ(object.m_hotspot.x, cases[i].x);
    EXPECT_EQ(object.m_hotspot.y, cases[i].y);
    EXPECT_EQ(object.m_hotspotType, cases[i].type);
  }
}

TEST(GameObjectHotspotDeathTest, RefreshNeedsTheDefinitionAndItsRoot) {
  ObjectWorld world;
  // The root element is not object-definition, so the load reads nothing and the object keeps its
  // reset state, still live. Only the refresh insists on that root.
  world.add("locations/test/odd.xml", "<something-else/>");  // loads: nothing to read
  world.startWithObjects({"odd"});
  EXPECT_TRUE(world.object("odd").m_live);
  EXPECT_EXIT(world.object("odd").refreshHotspot(), ::testing::ExitedWithCode(1),
              rx("failed to find <object-definition>!"));
  // Slot 5 is given a name that has no definition file, so the refresh fails on reading the file
  // itself.
  Mega& slot = g_location->slot(5);
  slot.m_name = "gone";
  EXPECT_EXIT(slot.refreshHotspot(), ::testing::ExitedWithCode(1), rx("Failed to read [locations/test/gone.xml]"));
}

// ---------------------------------------------------------------------------
// Scripts a definition names
// ---------------------------------------------------------------------------

TEST(GameObjectDefinitionDeathTest, AMissingLogicScriptOrDefinitionIsFatal) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"<logic-script>nope</logic-script>", "object: pim missing logic script nope"},
      {"<global-logic-script>nope</global-logic-script>", "object: pim missing global logic script nope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ObjectWorld world;
    world.addDefinition("pim", c.body);
    EXPECT_EXIT(world.startWithObjects({"pim"}), ::testing::ExitedWithCode(1), rx(c.message));
  }
  ObjectWorld world;
  // An object with no definition file at all fails when the objects are started.
  EXPECT_EXIT(world.startWithObjects({"ghost"}), ::testing::ExitedWithCode(1),
              rx("Failed to read [locations/test/ghost.xml]"));
}

TEST(GameObjectDefinition, AGlobalLogicScriptRunsInTheGlobalsScript) {
  ObjectWorld world;
  // A global logic script is looked up in the globals script, not the location script. Here it
  // increments $gticks once per step.
  world.setGlobalsScript(".script \"glob-logic\"\n    inc $gticks\n    restart\n");
  world.addDefinition("pim", "<global-logic-script>glob-logic</global-logic-script><click-script>nope</click-script>");
  world.startWithObjects({"pim"});
  Mega& pim = world.object("pim");
  // The first action is the global variant, and a missing click script again leaves only its name.
  EXPECT_EQ(pim.m_actions[0].kind, ACTION_GLOBAL_LOGIC_SCRIPT);
  EXPECT_TRUE(pim.m_clickScript.isEmpty());
  EXPECT_EQ(pim.m_clickScriptName, "nope");
  world.step(2);
  // Two steps give two increments, so the script runs once per step from the first step on.
  EXPECT_EQ(world.global("gticks"), 2);
}

// ---------------------------------------------------------------------------
// Map-zone cells
// ---------------------------------------------------------------------------

// The zone of the location: 4 x 3 cells of 50 units from (100, 200).
void setMapZone() {
  // Writes the zone into the current location, so it must run after start() and before setUpSlot
  // reads the definition.
  MapZone& zone = g_location->m_mapZone;
  zone.left = 100;
  zone.top = 200;
  zone.cellSize = 50;
  zone.width = 4;
  zone.height = 3;
}

TEST(GameObjectDefinition, MapPositionOffsetPlacesTheObjectOnItsCell) {
  ObjectWorld world;
  world.addDefinition("tile", "<map-position-offset x=\"2\" y=\"1\"/>");
  world.start();
  setMapZone();
  Mega& tile = world.setUpSlot(0, "tile");
  // Cell (2, 1) becomes an offset of 100 + 2 * 50 = 200 across and 200 + 1 * 50 = 250 down.
  EXPECT_EQ(tile.m_positionOffset.x, 200);
  EXPECT_EQ(tile.m_positionOffset.y, 250);
  // The cell index is x + y * width, here 2 + 1 * 4 = 6, and it is marked with the object's name
  // hash.
  EXPECT_EQ(g_location->m_mapZone.cells[2 + 1 * 4], kz8_hash("tile"));
}

TEST(GameObjectDefinitionDeathTest, AMapCellOutsideTheCellsIsFatalNamingTheObject) {
  // The limit is the 1024-entry cell table, not the 4 by 3 zone. (0, 256) gives 0 + 256 * 4 = 1024
  // and (1024, 0) gives 1024, just past the end. Negative and very large coordinates are refused
  // as well.
  const char* cells[] = {"x=\"-1\" y=\"0\"", "x=\"0\" y=\"-1\"", "x=\"0\" y=\"256\"", "x=\"1024\" y=\"0\"",
                         "x=\"2147483647\" y=\"2147483647\""};
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    ObjectWorld world;
    world.addDefinition("tile", std::string("<map-position-offset ") + cell + "/>");
    world.start();
    setMapZone();
    EXPECT_EXIT(world.setUpSlot(0, "tile"), ::testing::ExitedWithCode(1),
                "object tile: map-position-offset .* lies outside the 1024 map-zone cells");
  }
  // The last of the 1024 cells is still inside.
  ObjectWorld world;
  // (3, 255) gives 3 + 255 * 4 = 1023, the last entry, which is accepted even though y lies far
  // beyond the zone's height of 3.
  world.addDefinition("tile", "<map-position-offset x=\"3\" y=\"255\"/>");
  world.start();
  setMapZone();
  world.setUpSlot(0, "tile");
  EXPECT_EQ(g_location->m_mapZone.cells[1023], kz8_hash("tile"));
}

// ---------------------------------------------------------------------------
// Speech colour
// ---------------------------------------------------------------------------

// The engine's generator written again from its description, to check the
// colours against.
class ReferenceGenerator {
 public:
  // Fills 351 words from the seed by repeating x = x * 29943829 - 1 and storing each result.
  explicit ReferenceGenerator(uint32_t seed) {
    uint32_t x = seed;
    for (uint32_t& word : m_words) {
      x = x * 29943829u - 1u;
      word = x;
    }
  }
  // Returns the next stored word after four shift-and-mask steps. When all 351 words have been
  // used, the whole table is first rebuilt and reading starts again at word 0.
  uint32_t next() {
    uint32_t y;
    if (m_index < 351) {
      y = m_words[m_index++];
    } else {
      for (int i = 0; i < 351; ++i) {
        // Combines the top 13 bits of word i with the low 19 bits of the word after it, wrapping
        // to word 0 at the end.
        uint32_t t = (m_words[i] & 0xFFF80000u) | (m_words[(i + 1) % 351] & 0x0007FFFFu);
        // The new word mixes the word 175 places ahead with t shifted right by one, and folds in
        // the constant when t's lowest bit is set.
        m_words[i] = m_words[(i + 175) % 351] ^ (t >> 1) ^ ((t & 1) ? 0xEABD75F5u : 0u);
      }
      y = m_words[0];
      m_index = 1;
    }
    y ^= y >> 11;
    y ^= (y << 7) & 0x655E5280u;
    y ^= (y << 15) & 0xFFD58000u;
    y ^= y >> 17;
    return y;
  }
  // A channel: the draw's top 23 bits as a fraction, times 125.999, plus 130.
  int channel() {
    // Shifting right by 9 keeps the draw's top 23 bits, and dividing by 2^23 gives a fraction in
    // [0, 1).
    long double s = static_cast<long double>(next() >> 9) / static_cast<long double>(1u << 23);
    // The 0.999 is a float widened to long double, so the engine's rounding of that constant is
    // matched. 130 + 0.9999 * 125.999 is about 255.99, which truncates to 255, so channels stay in
    // 130..255.
    return static_cast<int>(s * (125.0L + static_cast<long double>(0.999f)) + 130.0L);
  }

 private:
  // Generator state, rebuilt as a whole each time m_index reaches 351.
  uint32_t m_words[351];
  // Starting at 351 makes the very first next() rebuild the table from the seeded words.
  int m_index = 351;
};

TEST(GameObjectSpeechColour, ANameGetsTheSameBrightColourInEveryRun) {
  ObjectWorld world;
  std::vector<std::string> names = {"pim", "tamsel", "zarin", "door_archive", "clock", "x"};
  // Sixty more names, spread out by steps of 7919, widen the range of seeds.
  for (int i = 0; i < 60; ++i) names.push_back("object_" + std::to_string(i * 7919));
  for (const std::string& name : names) world.addDefinition(name, "");
  world.start();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Mega& object = world.setUpSlot(0, name);
    // The seed is the hash of the object's name, and the three draws are assigned in the order
    // blue, green, red.
    ReferenceGenerator reference(kz8_hash(name.c_str()));
    int blue = reference.channel();
    int green = reference.channel();
    int red = reference.channel();
    EXPECT_EQ(object.m_speechColour.r, red);
    EXPECT_EQ(object.m_speechColour.g, green);
    EXPECT_EQ(object.m_speechColour.b, blue);
    EXPECT_EQ(object.m_speechColour.a, 255);
    for (int c : {red, green, blue}) {
      EXPECT_GE(c, 130);
      EXPECT_LE(c, 255);
    }
    // The process-wide generator plays no part.
    kz8_rand_int(0, 100);
    Mega& again = world.setUpSlot(1, name);
    // A byte comparison of the whole Colour, alpha included, from a different slot.
    EXPECT_EQ(memcmp(&again.m_speechColour, &object.m_speechColour, sizeof(Colour)), 0);
  }
}

// ---------------------------------------------------------------------------
// Automatic anchors
// ---------------------------------------------------------------------------

TEST(GameObjectAnchors, SpeechBoxAndAutoHotspotFollowTheFrameRectangle) {
  // Frame i of "door": a (10 + i) x 10 rectangle at (i, 2 i).
  ScopedScreenTransform transform(2.0f, 0.5f, 10.0f, 4.0f);
  ObjectWorld world;
  world.addAnimation("door", buildStream("door", plainFrames(8)));
  world.addDefinition("follow", "<graphic name=\"door\" frame=\"3\"/><position-offset x=\"7\" y=\"8\"/>"
                                "<auto-hotspot x=\"100\" y=\"50\"/>");
  world.addDefinition("fixed", "<graphic name=\"door\" frame=\"3\"/><auto-hotspot x=\"0\" y=\"0\" frame=\"5\"/>"
                               "<speech-box x=\"1\" y=\"2\"/>");
  world.addDefinition("still", "<graphic name=\"door\" frame=\"3\"/><hotspot x=\"9\" y=\"9\"/>");
  world.startWithObjects({"follow", "fixed", "still"});

  Mega& follow = world.object("follow");
  // The hotspot follows the current frame. Its point is the frame rectangle's horizontal centre
  // and vertical middle in world units, plus the position offset and the auto-hotspot offset.
  follow.updateAutoAnchors();
  // Frame 3: x 3, y 6, 13 x 10; the width halved as an integer.
  EXPECT_FLOAT_EQ(follow.m_speechBox.x, (3 + 6 - 10.0f) / 2.0f);
  // The speech box sits a tenth of half the height above the top: 6 - 0.05 * 10 = 5.5, and (5.5 -
  // 4) / 0.5 = 3. No offsets are added here.
  EXPECT_FLOAT_EQ(follow.m_speechBox.y, (6 - 0.05f * 10 - 4.0f) / 0.5f);
  // -0.5 + 7 (position offset) + 100 (auto-hotspot offset) = 106.5.
  EXPECT_FLOAT_EQ(follow.m_hotspot.x, (3 + 6 - 10.0f) / 2.0f + 7 + 100);
  // The middle is 6 + 10 / 2 = 11, so (11 - 4) / 0.5 = 14, and 14 + 8 + 50 = 72.
  EXPECT_FLOAT_EQ(follow.m_hotspot.y, (6 + 5 - 4.0f) / 0.5f + 8 + 50);
  follow.m_frame = 6;  // x 6, y 12, 16 x 10
  follow.updateAutoAnchors();
  // Frame 6 gives 6 + 16 / 2 = 14, so (14 - 10) / 2 = 2, and 2 + 107 = 109.
  EXPECT_FLOAT_EQ(follow.m_hotspot.x, (6 + 8 - 10.0f) / 2.0f + 107);
  EXPECT_FLOAT_EQ(follow.m_speechBox.y, (12 - 0.5f - 4.0f) / 0.5f);

  Mega& fixed = world.object("fixed");
  fixed.updateAutoAnchors();
  // The pinned frame 5 is used although the object shows frame 3. Its centre is 5 + 15 / 2 = 12,
  // so (12 - 10) / 2 = 1.
  EXPECT_FLOAT_EQ(fixed.m_hotspot.x, (5 + 7 - 10.0f) / 2.0f);  // frame 5: x 5, 15 wide
  // Frame 5 starts at y 10 and is 10 high, so (10 + 5 - 4) / 0.5 = 22.
  EXPECT_FLOAT_EQ(fixed.m_hotspot.y, (10 + 5 - 4.0f) / 0.5f);
  EXPECT_EQ(fixed.m_speechBox.x, 1);  // set by the definition: kept
  EXPECT_EQ(fixed.m_speechBox.y, 2);

  Mega& still = world.object("still");
  still.updateAutoAnchors();
  EXPECT_EQ(still.m_hotspot.x, 9);  // no automatic hotspot
}

// ---------------------------------------------------------------------------
// Speech placement
// ---------------------------------------------------------------------------

TEST(GameObjectSpeech, SpeechBoxPositionsAndKinds) {
  ScopedScreenTransform transform(2.0f, 0.5f, 10.0f, 4.0f);
  GameObject object;
  object.m_speechBox = {100, 200};
  object.m_speechBias = {5, -10};
  object.m_outOfViewBox = {0, 40};
  // The bias is added before the scale: (100 + 5) * 2 + 10 = 220.
  EXPECT_FLOAT_EQ(object.giveSpeechBoxScreenX(), 105 * 2.0f + 10);
  // (200 - 10) * 0.5 + 4 = 99.
  EXPECT_FLOAT_EQ(object.giveSpeechBoxScreenY(), 190 * 0.5f + 4);
  // The out-of-view box takes no bias: 40 * 0.5 + 4 = 24.
  EXPECT_FLOAT_EQ(object.giveOutOfViewBoxScreenY(), 40 * 0.5f + 4);
  object.m_hotspot = {30, 60};
  // Only the point's y is used. The x is taken from the hotspot, so 999 is ignored and the box
  // becomes (30, 77).
  object.setSpeechBoxFromPoint({999, 77});
  EXPECT_FLOAT_EQ(object.m_speechBox.x, 30);
  EXPECT_FLOAT_EQ(object.m_speechBox.y, 77);
  EXPECT_TRUE(object.m_speechBoxSet);

  // Speech kinds 1..7: voiceover, no box, out of view, phone, sfx announcing.
  const bool expected[8][5] = {{}, {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 1, 0, 0, 0},
                               {0, 1, 1, 0, 0},   {0, 0, 0, 0, 1}, {0, 1, 0, 0, 0}};
  for (int kind = 1; kind <= 7; ++kind) {
    object.m_speechKind = kind;
    bool got[5] = {object.isVoiceover(), object.hasNoSpeechBox(), object.isOutOfView(), object.isPhone(),
                   object.isSfxAnnouncing()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], expected[kind][i]) << "kind " << kind << " test " << i;
  }
}

// ---------------------------------------------------------------------------
// The audio pseudo-objects and saved coordinates
// ---------------------------------------------------------------------------

TEST(GameObjectAudioObjects, AudioInitRunsAtOnceAndMusicPollRunsEachStep) {
  ObjectWorld world;
  world.setLocationScript(".script \"audio-init\"\n    inc $inits\n    end\n"
                          ".script \"music-poll\"\n    inc $ticks\n    restart\n");
  world.start();
  Mega& init = g_location->slot(0);
  // The slot is renamed "audio-init", is not live, and runs the script straight away, so $inits is
  // already 1 without any step.
  init.runAudioInit();
  EXPECT_EQ(init.m_name, "audio-init");
  EXPECT_EQ(init.m_labelKey, "object_name_test_audio-init");
  EXPECT_FALSE(init.m_live);
  EXPECT_EQ(world.global("inits"), 1);

  Mega& poll = g_location->slot(1);
  // The slot is reset before set-up, and then set up as a live object whose first action is the
  // logic script.
  poll.reset();
  poll.setupMusicPoll();
  EXPECT_EQ(poll.m_name, "music-poll");
  EXPECT_EQ(poll.m_nameHash, kz8_hash("music-poll"));
  EXPECT_TRUE(poll.m_live);
  EXPECT_EQ(poll.m_actions[0].kind, ACTION_LOGIC_SCRIPT);
  // Each update runs the restarting script once, so three updates give 3.
  for (int i = 0; i < 3; ++i) poll.update();
  EXPECT_EQ(world.global("ticks"), 3);
}

TEST(GameObjectAudioObjects, AMissingMusicPollScriptIsNoError) {
  ObjectWorld world;
  world.start();
  Mega& poll = g_location->slot(0);
  // Without a music-poll script in the location, the logic script is left empty, and update still
  // leaves the object live.
  poll.setupMusicPoll();
  EXPECT_TRUE(poll.m_logicScript.isEmpty());
  poll.update();
  EXPECT_TRUE(poll.m_live);
}

TEST(GameObjectSave, ExtraCoordInfoTruncatesTowardZero) {
  GameObject object;
  object.m_name = "lever";
  object.m_positionOffset = {12.7f, -3.9f};
  object.m_hotspot = {-0.5f, 6.99f};
  KZ8::XMLElement root("root");
  // Coordinates are written as integers cut toward zero: 12.7 becomes 12, -3.9 becomes -3, -0.5
  // becomes 0 and 6.99 becomes 6.
  object.saveExtraCoordInfo(&root);
  const KZ8::XMLElement* info = root.FirstChildElement("extra-coord-info");
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->Attribute("object"), "lever");
  EXPECT_STREQ(info->Attribute("x"), "12");
  EXPECT_STREQ(info->Attribute("y"), "-3");
  EXPECT_STREQ(info->Attribute("hotspotx"), "0");
  EXPECT_STREQ(info->Attribute("hotspoty"), "6");
  // Exactly one element is added to the root.
  EXPECT_EQ(info->NextSibling(), nullptr);
}

}  // namespace
