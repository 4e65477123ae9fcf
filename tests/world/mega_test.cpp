// Walking characters: mega sets and their tables, the definition elements,
// turning and facing step by step, the walking kinds of the queue, poses
// through their transitions, body animations with their packs and restore
// variants, anchors for drop shadows and the saved feet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "mega_fixtures.h"
#include "world/location.h"
#include "world/mega.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

// Counts steps after leaveStart until the queue rests: 1 if it rests after the first step, -1 if
// it has not rested within `limit` steps.
int stepsUntilResting(ObjectWorld& world, const Mega& mega, int limit = 60) {
  leaveStart(world, mega);
  for (int n = 1; n <= limit; ++n) {
    world.step();
    if (resting(mega)) return n;
  }
  return -1;
}

// Unlike shownFrame, this reads the entry index without a range check.
std::string entryName(const Mega& mega) {
  PackedAnimation* pack = g_resourceCaches->getPackedAnimation(mega.m_animPath.c_str(), 0);
  if (!pack) return "?";
  return pack->stream().entry(mega.m_entry).main().name();
}

// A world with the walking character "hero" (all 22 sequences, one pack per
// direction) at (500, 500) facing "n", in its plain stand.
class MegaTest : public ::testing::Test {
 protected:
  // The packs and the definition must be in the world before startWithObjects builds the objects.
  // The walk band is set up on g_location only after the start.
  void start(const std::string& heroMore = "", const std::vector<std::string>& more = {}) {
    addMegaSet(world, "hero", heroSet());
    world.addDefinition("hero", walkerDefinition("hero", 500, 500, "n", heroMore));
    std::vector<std::string> objects = {"hero"};
    objects.insert(objects.end(), more.begin(), more.end());
    world.startWithObjects(objects);
    setUpWalkBand(300, 20, 1920);
    // Setting the variant and then resuming walking mode makes the hero show stand0. Left as
    // constructed it would show its idle entry, as MegaDefinition sees for walker ("idle5").
    hero().m_standVariant = STAND_VARIANT_STAND;
    hero().resumeWalkingMode();
  }
  Mega& hero() { return world.object("hero"); }

  ObjectWorld world;
};

}  // namespace

// ---------------------------------------------------------------------------
// Mega sets
// ---------------------------------------------------------------------------

// Pim-like: one pack for all directions, several sequences left out.
MegaSetSpec catSet() {
  MegaSetSpec desc;
  // One pack "mega/cat" serves all eight directions. stand_b, stand_c, the walk turns and several
  // transitions are left out, so their entries fall back as the load tests check.
  desc.perDirection = false;
  desc.frames = {{"stand", 8},          {"idle", 12},
                 {"walk_l", 6},         {"walk_r", 6},
                 {"stand_turn_left_to_stand", 2}, {"stand_turn_right_to_stand", 2},
                 {"stand_to_walk", 2},  {"walk_to_stand_l", 3},
                 {"walk_to_stand_r", 3}, {"walk_to_idle_l", 5},
                 {"walk_to_idle_r", 5}};
  return desc;
}

TEST(MegaSetLoad, FillsEveryDirectionFromItsPacks) {
  ObjectWorld world;
  addMegaSet(world, "hero", heroSet());
  addMegaSet(world, "cat", catSet());
  world.start();
  struct Case {
    const char* set;
    bool perDirection;
    const char* pack3;
  };
  // hero's direction 3 has its own pack, hero3, while cat's direction 3 uses the shared pack.
  for (const Case& c : {Case{"hero", true, "mega/hero3"}, Case{"cat", false, "mega/cat"}}) {
    SCOPED_TRACE(c.set);
    MegaSet set;
    set.load(c.set);
    EXPECT_EQ(set.name, std::string("mega/") + c.set);
    EXPECT_EQ(set.perDirection, c.perDirection);
    EXPECT_EQ(set.packName(3), c.pack3);
    // Every entry is the one named "<sequence><d>" in the direction's pack.
    for (int d = 0; d < NUM_DIRS; ++d) {
      PackedAnimation* pack = g_resourceCaches->getPackedAnimation(set.packName(d).c_str(), 0);
      ASSERT_NE(pack, nullptr);
      // Three sequences are checked in each direction: the entry index comes from the set's table,
      // and the name comes from the pack itself.
      for (int id : {SEQ_STAND, SEQ_WALK_L, SEQ_STAND_TURN_RIGHT_TO_STAND}) {
        std::string expected = std::string(kz8_mega_sequence_name(id)) + std::to_string(d);
        EXPECT_EQ(pack->stream().entry(set.entry(id, d)).main().name(), expected);
      }
    }
  }
}

// Packs drawn by the character tool: a per-direction figure and a one-pack
// set, read back with their fallbacks, shortened turns, events and anchors.
TEST(MegaSetLoad, PacksMadeByTheCharacterTool) {
  TempDir dir;
  writeFile(dir.file("sets.recipe"),
            "figure human height=40 supersample=1\n"
            "pack toolhero per-direction version=4 flags=16\n"
            "sequence stand 2\nkey 0\n"
            "sequence walk_l 6\nkey 0 phase=0 stride=1\nkey 6 phase=0.5 stride=1\nevent 3 1\n"
            "sequence stand_turn_left_to_stand 3\nkey 0\nkey 2 yaw=-45\n"
            "sequence stand_turn_right_to_walk 4\nkey 0\nkey 3 yaw=45\n"
            "pack toolcat single version=4\n"
            "sequence stand 4\nkey 0\n"
            "sequence idle 3\nkey 0\nkey 2 breath=1\n");
  // The tool writes a stream per direction for the per-direction pack and one stream for the
  // single pack, all under out/.
  CommandResult made = runTool({"megaset", dir.file("sets.recipe"), dir.file("out")});
  ASSERT_EQ(made.status, 0) << made.output;
  ObjectWorld world;
  // The eight files toolhero0 to toolhero7, plus toolcat, are the ones the recipe's two packs
  // produce.
  for (const std::string pack : {"toolhero0", "toolhero1", "toolhero2", "toolhero3", "toolhero4", "toolhero5",
                                  "toolhero6", "toolhero7", "toolcat"})
    world.add("graphics/1280x720/mega/" + pack + ".stream", readFile(dir.file("out/" + pack + ".stream")));
  world.addDefinition("hero", walkerDefinition("toolhero", 300, 500, "e"));
  world.startWithObjects({"hero"});

  MegaSet hero, cat;
  hero.load("toolhero");
  cat.load("toolcat");
  EXPECT_TRUE(hero.perDirection);
  EXPECT_FALSE(cat.perDirection);
  for (int d = 0; d < NUM_DIRS; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(hero.frames(SEQ_WALK_L, d), 6);
    // The recipe's turns of 3 and 4 frames read one short, 2 and 3; walk_l has 6 frames, is not a
    // turn, and keeps its count.
    EXPECT_EQ(hero.frames(SEQ_STAND_TURN_LEFT_TO_STAND, d), 2);
    EXPECT_EQ(hero.frames(SEQ_STAND_TURN_RIGHT_TO_WALK, d), 3);
    EXPECT_EQ(hero.frames(SEQ_WALK_R, d), 2);  // the stand's
    EXPECT_EQ(hero.entry(SEQ_WALK_R, d), hero.entry(SEQ_STAND, d));
    // cat's idle keeps its drawn 3 frames; its stand_b is absent and takes the stand's 4.
    EXPECT_EQ(cat.frames(SEQ_IDLE, d), 3);
    EXPECT_EQ(cat.frames(SEQ_STAND_B, d), 4);
    PackedAnimation* pack = g_resourceCaches->getPackedAnimation(hero.packName(d).c_str(), 0);
    ASSERT_NE(pack, nullptr);
    // The single `event 3 1` line of walk_l in the recipe.
    EXPECT_EQ(pack->eventCount(hero.entry(SEQ_WALK_L, d)), 1);
  }
  // The figure's frames carry its foot points.
  Mega& walker = world.object("hero");
  EXPECT_EQ(walker.updateAnchors(), 3);
}

TEST(MegaSetLoad, TurnCountsAreOneShortAndMissingSequencesTakeTheStand) {
  ObjectWorld world;
  addMegaSet(world, "hero", heroSet());
  addMegaSet(world, "cat", catSet());
  MegaSetSpec bare;  // neither the turns nor the stand
  bare.perDirection = false;
  bare.frames = {{"idle", 3}};
  addMegaSet(world, "bare", bare);
  world.start();
  MegaSet hero, cat, none;
  hero.load("hero");
  cat.load("cat");
  none.load("bare");
  struct Case {
    const MegaSet* set;
    int sequence;
    int frames;
    const char* entry;  // the entry's name in direction 5
  };
  // Turn sequences read one short: hero's 3, 4, 5 and 5 frames give 2, 3, 4 and 4, and cat's 2
  // gives 1. walk_to_idle_r is not a turn and keeps its 7.
  const Case cases[] = {
      {&hero, SEQ_STAND_TURN_LEFT_TO_STAND, 2, "stand_turn_left_to_stand5"},
      {&hero, SEQ_STAND_TURN_RIGHT_TO_STAND, 3, "stand_turn_right_to_stand5"},
      {&hero, SEQ_STAND_TURN_LEFT_TO_WALK, 4, "stand_turn_left_to_walk5"},
      {&hero, SEQ_STAND_TURN_RIGHT_TO_WALK, 4, "stand_turn_right_to_walk5"},
      {&hero, SEQ_WALK_TO_IDLE_R, 7, "walk_to_idle_r5"},
      {&cat, SEQ_STAND_TURN_LEFT_TO_STAND, 1, "stand_turn_left_to_stand5"},
      // Left out: the stand's full count, not one short.
      {&cat, SEQ_STAND_TURN_LEFT_TO_WALK, 8, "stand5"},
      {&cat, SEQ_STAND_B, 8, "stand5"},
      {&cat, SEQ_WALK_TURN_RIGHT_R, 8, "stand5"},
      {&none, SEQ_STAND, 0, nullptr},
      {&none, SEQ_WALK_L, 0, nullptr},
      {&none, SEQ_IDLE, 3, "idle5"},
  };
  // bare has no stand to fall back on, so its missing sequences give 0 frames and entry 0, and no
  // entry name is compared for them.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set->name) + " " + kz8_mega_sequence_name(c.sequence));
    EXPECT_EQ(c.set->frames(c.sequence, 5), c.frames);
    PackedAnimation* pack = g_resourceCaches->getPackedAnimation(c.set->packName(5).c_str(), 0);
    if (c.entry)
      EXPECT_EQ(pack->stream().entry(c.set->entry(c.sequence, 5)).main().name(), std::string(c.entry));
    else
      EXPECT_EQ(c.set->entry(c.sequence, 5), 0);
  }
}

TEST(MegaSetLoad, WalkSpeedsByName) {
  ObjectWorld world;
  MegaSetSpec small;
  small.frames = {{"stand", 1}};
  // Every set has only a one-frame stand; the name alone differs.
  for (const char* name : {"tamsel", "zarin", "tamselx"}) addMegaSet(world, name, small);
  world.start();
  struct Case {
    const char* name;
    float speed;
  };
  // tamselx gets 20, the same speed as the hero in the walk-off test, so the speed follows the
  // whole name and not a prefix.
  for (const Case& c : {Case{"tamsel", 20.5f}, Case{"zarin", 19.275f}, Case{"tamselx", 20.0f}}) {
    MegaSet set;
    set.load(c.name);
    EXPECT_FLOAT_EQ(set.walkSpeed, c.speed) << c.name;
  }
}

TEST(MegaSetLoad, StepsEachWayAndTheTurnRule) {
  struct Case {
    int from, to, clockwise, counterClockwise;
    bool turnsClockwise;
  };
  // The clockwise count is (to - from + 8) mod 8: 7 to 1 is 2 clockwise and 6 the other way. Equal
  // counts, as in a half turn, choose clockwise; no turn at all is not clockwise.
  const Case cases[] = {
      {0, 4, 4, 4, true},   // a half turn goes clockwise
      {4, 0, 4, 4, true},   {0, 1, 1, 7, true},  {1, 0, 7, 1, false}, {7, 1, 2, 6, true},
      {2, 7, 5, 3, false},  {6, 2, 4, 4, true},  {3, 3, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    EXPECT_EQ(MegaSet::stepsClockwise(c.from, c.to), c.clockwise);
    EXPECT_EQ(MegaSet::stepsCounterClockwise(c.from, c.to), c.counterClockwise);
    EXPECT_EQ(MegaSet::turnsClockwise(c.from, c.to), c.turnsClockwise);
  }
  // Both 8 and -1 trip the range assertion.
  EXPECT_DEATH(MegaSet::stepsClockwise(8, 0), rx("from < NUM_DIRS && to < NUM_DIRS"));
  EXPECT_DEATH(MegaSet::stepsCounterClockwise(0, -1), rx("from < NUM_DIRS && to < NUM_DIRS"));
  MegaSet set;
  // A sequence id equal to NUM_ANIMS trips the id assertion in frames.
  EXPECT_DEATH(set.frames(NUM_ANIMS, 0), rx("ID < NUM_ANIMS"));
}

TEST(MegaSetLoadDeath, MissingPacksAndShortTurnsAreFatal) {
  ObjectWorld world;
  MegaSetSpec gap = heroSet();
  // Direction 5's pack is never built, so loading "gappy" dies on mega/gappy5.
  gap.missingDirection = 5;
  addMegaSet(world, "gappy", gap);
  MegaSetSpec shortTurn = heroSet();
  // A one-frame turn, shortened by one, leaves no frames; the load refuses it and names direction
  // 0's entry.
  shortTurn.frames["stand_turn_right_to_walk"] = 1;
  addMegaSet(world, "stubby", shortTurn);
  world.start();
  MegaSet set;
  EXPECT_DEATH(set.load("gappy"), rx("megaset (set 'gappy': no pack mega/gappy5)"));
  // "nobody" has no pack at all, and the message names the one-pack path.
  EXPECT_DEATH(set.load("nobody"), rx("megaset (set 'nobody': no pack mega/nobody)"));
  EXPECT_DEATH(set.load("stubby"), rx("(frames + adjust) > 0 (mega/stubby0: stand_turn_right_to_walk0)"));
}

// ---------------------------------------------------------------------------
// Definition elements and placement
// ---------------------------------------------------------------------------

TEST(MegaDefinition, TheFourElementsBeforeTheObjectsOwn) {
  ObjectWorld world;
  addMegaSet(world, "hero", heroSet());
  // "early" lists its feet before its megaset and adds a hotspot offset of 400 for the check
  // below.
  world.addDefinition("early", "<feet x=\"10\" y=\"20\" dir=\"e\"/>\n<megaset>hero</megaset>\n"
                               "<mega-hotspot-offset>400</mega-hotspot-offset>");
  world.addDefinition("walker", walkerDefinition("hero", 300, 700, "sw", "<flags shadow=\"0.5\"/>"));
  world.startWithObjects({"early", "walker"});

  Mega& early = world.object("early");
  // Feet before the set are ignored: no position, direction 0's pack.
  EXPECT_EQ(early.m_feet.x, 0.0f);
  EXPECT_EQ(early.m_direction, 0);
  // With its feet ignored, early uses direction 0 and so pack hero0.
  EXPECT_EQ(early.m_animPath, "mega/hero0");
  EXPECT_TRUE(early.m_walking);
  EXPECT_TRUE(early.m_hasGraphic);
  early.m_feet = WorldPoint{100, 800};
  early.m_scale = 0.5f;
  EXPECT_EQ(early.giveHotspot()->y, 600.0f);  // 800 - 400 x 0.5
  EXPECT_EQ(early.giveHotspot()->x, 100.0f);

  Mega& walker = world.object("walker");
  EXPECT_EQ(walker.m_feet.x, 300.0f);
  EXPECT_EQ(walker.m_feet.y, 700.0f);
  // sw is direction 5, so its pack is hero5.
  EXPECT_EQ(walker.m_direction, 5);
  EXPECT_EQ(walker.m_animPath, "mega/hero5");
  EXPECT_EQ(entryName(walker), "idle5");  // variant 0 from construction
  // The set turns the lighting on; the object's own flags come after.
  EXPECT_EQ(walker.m_lighting.light, 1.0f);
  EXPECT_EQ(walker.m_lighting.feetLength, 1.0f);
  EXPECT_EQ(walker.m_lighting.shadow, 0.5f);
  // While walking, the position is the feet; posed, it becomes the hotspot, as
  // PosedModeAndTheFocusPoint checks.
  EXPECT_EQ(walker.givePosition(), &walker.m_feet);
}

TEST(MegaDefinition, ScaleLinesByName) {
  ObjectWorld world;
  addMegaSet(world, "hero", heroSet());
  world.addDefinition("walker", walkerDefinition("hero", 300, 700, "sw", "<scale id=\"cat\"/>"));
  // The lines come before the objects that name them.
  world.start("<scaling y1=\"0\" y2=\"1000\" s1=\"0.5\" s2=\"1.5\" id=\"floor\"/>\n"
              "<scaling y1=\"0\" y2=\"1000\" s1=\"0.2\" s2=\"0.4\" id=\"cat\"/>\n<object>walker</object>");
  Mega& walker = world.object("walker");
  // "cat" is the second scaling line in the location, so its index is 1.
  EXPECT_EQ(walker.m_scaleIndex, 1);
  // Halfway from y1 0 to y2 1000, the range 0.2 to 0.4 gives 0.3; the floor line's 0.5 to 1.5
  // gives 1.0 at the same height.
  EXPECT_FLOAT_EQ(walker.scaleAt(500.0f), 0.3f);
  walker.setScalingZone("floor");
  EXPECT_EQ(walker.m_scaleIndex, 0);
  EXPECT_FLOAT_EQ(walker.scaleAt(500.0f), 1.0f);
  EXPECT_DEATH(walker.setScalingZone("roof"), rx("cant find scale indexed with name [roof]"));
}

TEST(MegaDefinitionDeath, BadFeetDirectionsAndScales) {
  ObjectWorld world;
  addMegaSet(world, "hero", heroSet());
  world.addDefinition("nodir", "<megaset>hero</megaset><feet x=\"1\" y=\"2\"/>");
  world.addDefinition("north", "<megaset>hero</megaset><feet x=\"1\" y=\"2\" dir=\"north\"/>");
  world.addDefinition("noscale", "<megaset>hero</megaset><scale/>");
  world.start();
  // Each bad definition is built into slot 0 inside the death test's own child process.
  EXPECT_DEATH(world.setUpSlot(0, "nodir"), rx("direction missing from feet element!"));
  EXPECT_DEATH(world.setUpSlot(0, "north"), rx("Unknown mega direction 'north'"));
  EXPECT_DEATH(world.setUpSlot(0, "noscale"), rx("object noscale: <scale> without \"id\""));
}

TEST_F(MegaTest, PosedModeAndTheFocusPoint) {
  world.addAnimation("sleep", buildStream("sleep", plainFrames(3)));
  start();
  Mega& h = hero();
  h.m_scale = 1.0f;
  // At scale 1 the focus point sits 600 units above the feet.
  WorldPoint focus = *h.giveFocusPoint();
  EXPECT_EQ(focus.y, 500.0f - 600.0f);
  // A plain animation switches the hero to posed mode but keeps the stand variant for when walking
  // resumes.
  h.setAnimation("sleep", nullptr, false);
  EXPECT_TRUE(h.m_posed);
  EXPECT_FALSE(h.m_walking);
  EXPECT_EQ(h.m_standVariant, STAND_VARIANT_STAND);
  EXPECT_EQ(h.givePosition(), &h.m_hotspot);
  // Posed, the focus stays where it was last derived, wherever the feet go.
  h.m_feet = WorldPoint{900, 900};
  EXPECT_EQ(h.giveFocusPoint()->x, 500.0f);
  EXPECT_EQ(h.giveFocusPoint()->y, -100.0f);
  // Resuming walking derives the focus from the feet again.
  h.resumeWalkingMode();
  EXPECT_EQ(h.giveFocusPoint()->x, 900.0f);
}

TEST_F(MegaTest, PlacementFromSavesTheEditorAndPushedPositions) {
  start();
  Mega& h = hero();
  // se is direction 3; placing the hero shows that direction's stand.
  h.setPositionAndDirection(123, 456, "se");
  EXPECT_EQ(h.m_feet.x, 123.0f);
  EXPECT_EQ(h.m_direction, 3);
  EXPECT_EQ(entryName(h), "stand3");
  // A pushed position takes a direction index, here 6 (w), and switches to pack hero6.
  h.placeAtPushedPosition(WorldPoint{10, 20}, 6, true);
  EXPECT_EQ(h.m_animPath, "mega/hero6");
  EXPECT_TRUE(h.m_hotspotLive);
  {
    // Screen = world × 0.5 + (10, 0), so the mouse at (60, 100) maps back to world (100, 200).
    ScopedScreenTransform transform(0.5f, 0.5f, 10.0f, 0.0f);
    h.placeAtMouse(60, 100);
    EXPECT_EQ(h.m_feet.x, 100.0f);
    EXPECT_EQ(h.m_feet.y, 200.0f);
    h.placeAtMouse(0, 0);  // ignored
    EXPECT_EQ(h.m_feet.x, 100.0f);
  }
}

TEST_F(MegaTest, SavedFeetOfEveryLiveWalkingCharacter) {
  // Neither "prop", which is not a walking character, nor "ghost", which is marked not live, is
  // saved.
  world.addDefinition("prop", "<hotspot x=\"5\" y=\"5\"/>");
  world.addDefinition("ghost", walkerDefinition("hero", 1, 1, "w", "<live>no</live>"));
  start("", {"prop", "ghost"});
  hero().m_feet = WorldPoint{-12.7f, 99.9f};
  hero().m_direction = 7;
  KZ8::XMLElement root("root");
  g_location->saveFeet(&root);
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  root.Accept(&printer);
  // Coordinates are saved as integers truncated toward zero (-12.7 to -12, 99.9 to 99), and
  // direction 7 is saved by its name.
  EXPECT_EQ(std::string(printer.CStr()), "<root><feet object=\"hero\" x=\"-12\" y=\"99\" dir=\"nw\" /></root>");
}

// ---------------------------------------------------------------------------
// Turning
// ---------------------------------------------------------------------------

TEST_F(MegaTest, NorthToSouthTurnsClockwiseThroughEachDirection) {
  start();
  // n to s is four steps either way, so the half turn goes clockwise through ne, e and se.
  hero().queueTurnToDirection("s");
  const Trace expected = {
      "n stand0 0",  // the stand pose queued before the turn: already standing
      "n stand_turn_right_to_stand0 0",
      "n stand_turn_right_to_stand0 1",
      "n stand_turn_right_to_stand0 2",
      "ne stand1 0",
      "ne stand_turn_right_to_stand0 3",  // the frame the shortened count leaves out
      "e stand2 0",
      "e stand_turn_right_to_stand1 3",
      "se stand3 0",
      "se stand_turn_right_to_stand2 3",
      "s stand4 0",
  };
  // That makes eleven steps. First comes the stand pose, then the first turn's three frames (four
  // shortened by one), then one stand and one turn frame for each of ne, e and se, and finally s's
  // stand.
  EXPECT_EQ(traceSteps(world, hero(), 11), expected);
  EXPECT_TRUE(resting(hero()));
}

TEST_F(MegaTest, ThreeStepTurnPlaysTheWholeFirstSequenceThenTwoStepsEach) {
  start();
  hero().setPositionAndDirection(500, 500, "s");
  hero().queueTurnToDirection("ne");  // counter-clockwise: five steps clockwise
  leaveStart(world, hero());
  // Consumes the stand pose, so the trace starts at the turn.
  world.step();  // the stand pose
  const Trace expected = {
      "s stand_turn_left_to_stand4 0", "s stand_turn_left_to_stand4 1",
      "se stand3 0",                   "se stand_turn_left_to_stand4 2",
      "e stand2 0",                    "e stand_turn_left_to_stand3 2",
      "ne stand1 0",
  };
  // The first left turn shows two frames (three shortened by one); se, e and ne then each show
  // their stand, with one turn frame between them.
  EXPECT_EQ(traceSteps(world, hero(), 7), expected);
  EXPECT_TRUE(resting(hero()));
}

TEST_F(MegaTest, FacingPointsAndObjects) {
  world.addDefinition("other", walkerDefinition("hero", 0, 0, "n"));
  world.addDefinition("lamp", "<hotspot x=\"0\" y=\"0\"/>");
  start("", {"other", "lamp"});
  struct Case {
    int kind;  // 39 a point (threshold 50), 37 an object (threshold 20)
    const char* target;  // for 37: which object
    int x, y;
    const char* faces;
  };
  // The hero stands at (500, 500). A point 40 across, (540, 300), still faces n, while 60 across
  // turns ne; 49 down, (700, 549), faces e, while 60 down faces se. An object switches at 20
  // instead: 15 across faces n, 30 across faces ne.
  const Case cases[] = {
      {ACTION_FACE_COORD, nullptr, 540, 300, "n"},  {ACTION_FACE_COORD, nullptr, 560, 300, "ne"},
      {ACTION_FACE_COORD, nullptr, 440, 300, "nw"}, {ACTION_FACE_COORD, nullptr, 460, 700, "s"},
      {ACTION_FACE_COORD, nullptr, 560, 700, "se"}, {ACTION_FACE_COORD, nullptr, 400, 800, "sw"},
      {ACTION_FACE_COORD, nullptr, 700, 549, "e"},  {ACTION_FACE_COORD, nullptr, 700, 560, "se"},
      {ACTION_FACE_COORD, nullptr, 700, 440, "ne"}, {ACTION_FACE_COORD, nullptr, 300, 460, "w"},
      {ACTION_FACE_COORD, nullptr, 300, 550, "sw"}, {ACTION_FACE_COORD, nullptr, 300, 400, "nw"},
      {ACTION_FACE_COORD, nullptr, 500, 500, "e"},  // its own position
      {ACTION_TURN_TO_OBJECT, "other", 515, 300, "n"},
      {ACTION_TURN_TO_OBJECT, "other", 530, 300, "ne"},
      {ACTION_TURN_TO_OBJECT, "other", 700, 519, "e"},
      {ACTION_TURN_TO_OBJECT, "other", 700, 525, "se"},
      {ACTION_TURN_TO_OBJECT, "lamp", 485, 800, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.faces) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    int expected = Mega::directionFromName(c.faces);
    // From the opposite direction, the longest turn.
    hero().setPositionAndDirection(500, 500, kz8_mega_direction_name((expected + 4) % 8));
    if (c.kind == ACTION_FACE_COORD) {
      queue(hero(), ACTION_FACE_COORD, {c.x, c.y});
    } else {
      Mega& target = world.object(c.target);
      // Feet and hotspot are both moved, so the target lands at the point whichever of the two the
      // object reports.
      target.m_feet = target.m_hotspot = WorldPoint{static_cast<float>(c.x), static_cast<float>(c.y)};
      hero().queueTurnToObject(target.m_nameHash);
    }
    ASSERT_GT(stepsUntilResting(world, hero()), 0);
    EXPECT_EQ(hero().m_direction, expected);
    EXPECT_EQ(entryName(hero()), "stand" + std::to_string(expected));
  }
  // A walk point, by its name hash, with the point's threshold.
  g_location->m_walkPoints.push_back(Waypoint{540, 300, static_cast<int32_t>(kz8_hash("wp_up")), "e", "wp_up"});
  hero().setPositionAndDirection(500, 500, "s");
  queue(hero(), ACTION_FACE_WALK_POINT, {static_cast<int>(kz8_hash("wp_up"))}, {"wp_up"});
  ASSERT_GT(stepsUntilResting(world, hero()), 0);
  EXPECT_EQ(hero().m_direction, 0);
}

TEST_F(MegaTest, NearestNicePoseFacesTheViewer) {
  start();
  // From n, ne and e the hero ends on se; from w and nw it ends on sw; s, se and sw stay. The
  // steps are the stand pose, the first turn's shortened frames (3 right, 2 left), a stand and a
  // turn frame per later direction, and the last stand. For example e to se is 1 + 3 + 1 = 5, and
  // nw to sw is 1 + 2 + 1 + 2 = 6.
  const struct {
    const char* from;
    const char* to;
    int steps;  // until the queue rests (the stand pose first), after the start action
  } cases[] = {{"n", "se", 9}, {"ne", "se", 7}, {"e", "se", 5}, {"se", "se", 2}, {"s", "s", 2},
               {"sw", "sw", 2}, {"w", "sw", 4},  {"nw", "sw", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    hero().setPositionAndDirection(500, 500, c.from);
    hero().pushAction(ACTION_NEAREST_NICE_POSE);
    EXPECT_EQ(stepsUntilResting(world, hero()), c.steps);
    EXPECT_STREQ(kz8_mega_direction_name(hero().m_direction), c.to);
  }
}

TEST_F(MegaTest, PosedCharacterTurnsOnlyBackInItsStand) {
  world.addAnimation("sleep", buildStream("sleep", plainFrames(3)));
  start();
  Mega& h = hero();
  h.setAnimation("sleep", nullptr, false);
  // A turn to a point resumes walking by itself; posed, the character's
  // position is its hotspot.
  h.m_hotspot = WorldPoint{100, 100};
  queue(h, ACTION_FACE_COORD, {900, 500});
  ASSERT_GT(stepsUntilResting(world, h), 0);
  // From the hotspot (100, 100), the point (900, 500) lies right and down, so the hero ends facing
  // se, direction 3.
  EXPECT_EQ(h.m_direction, 3);
  EXPECT_TRUE(h.m_walking);

  // A turn to a direction wants the stand first.
  h.setAnimation("sleep", nullptr, false);
  // Queued ahead of the turn, the reset brings the hero back to its stand so the turn can run; it
  // ends facing w, direction 6.
  queue(h, ACTION_RESET_TO_STAND, {STAND_VARIANT_STAND});
  h.queueTurnToDirection("w");
  ASSERT_GT(stepsUntilResting(world, h), 0);
  EXPECT_EQ(h.m_direction, 6);

  h.setAnimation("sleep", nullptr, false);
  h.queueTurnToDirection("n");
  // Without that reset the turn dies within three steps.
  EXPECT_DEATH(world.step(3), rx("doActionTurnToDirection object hero not scaled!?"));
}

// ---------------------------------------------------------------------------
// The other walking kinds
// ---------------------------------------------------------------------------

TEST_F(MegaTest, KindsThatEndAtOnceLetTheNextPlainKindStepTheSameStep) {
  start();
  Mega& h = hero();
  g_location->m_walkPoints.push_back(Waypoint{700, 650, static_cast<int32_t>(kz8_hash("wp_door")), "sw", "wp_door"});

  // The teleport takes its point as ints and its facing as a string.
  queue(h, ACTION_TELEPORT, {40, 60}, {"e"});
  queue(h, ACTION_PAUSE, {0});
  leaveStart(world, h);
  world.step();
  EXPECT_TRUE(resting(h));  // the pause ran in the teleport's step
  EXPECT_EQ(h.m_feet.x, 40.0f);
  EXPECT_EQ(h.m_feet.y, 60.0f);
  // e is direction 2, shown in its stand.
  EXPECT_EQ(entryName(h), "stand2");

  queue(h, ACTION_TELEPORT_TO_WALK_POINT, {static_cast<int>(kz8_hash("wp_door"))}, {"wp_door"});
  queue(h, ACTION_PLAYER_WALKING_OFF);
  leaveStart(world, h);
  world.step();
  // wp_door's position, with its sw facing as direction 5.
  EXPECT_EQ(h.m_feet.x, 700.0f);
  EXPECT_EQ(h.m_direction, 5);
  EXPECT_TRUE(g_location->m_playerMayWalk);  // a walking kind: the next step
  world.step();
  EXPECT_FALSE(g_location->m_playerMayWalk);
  EXPECT_TRUE(resting(h));

  queue(h, ACTION_SET_DIRECTION, {}, {"w"});
  leaveStart(world, h);
  world.step();
  // Facing w switches to pack hero6 and keeps the stand entry.
  EXPECT_EQ(h.m_animPath, "mega/hero6");
  EXPECT_EQ(entryName(h), "stand6");  // the same entry of the new pack

  queue(h, ACTION_RESET_TO_STAND, {STAND_VARIANT_STAND_C});
  queue(h, ACTION_SCALING_OFF);
  queue(h, ACTION_SCALING_ON);
  queue(h, ACTION_PLAYER_WALKING_ON);
  leaveStart(world, h);
  world.step();
  EXPECT_EQ(entryName(h), "stand_c6");
  EXPECT_TRUE(h.isCurrentAction(ACTION_SCALING_ON));  // "scaling_off" went with the reset
  world.step();
  // After the reset step, scaling_on and player_walking_on each take a step of their own.
  EXPECT_TRUE(h.isCurrentAction(ACTION_PLAYER_WALKING_ON));
  world.step();
  EXPECT_TRUE(g_location->m_playerMayWalk);
}

TEST_F(MegaTest, BetweenScalingOffAndOnTheDrawingKeepsTheScale) {
  start();
  Mega& h = hero();
  setUpWalkBand(300, 20, 1920, 0.75f);
  // A flat line at 0.75 gives 0.75 wherever the feet are.
  EXPECT_EQ(h.applyScaleLine(), 0.75f);
  queue(h, ACTION_SCALING_OFF);
  leaveStart(world, h);
  world.step();
  EXPECT_TRUE(resting(h));
  h.m_scale = 0.3f;
  h.m_drawScale = 0.4f;
  // With scaling off the line is not applied: the hand-set scale comes back and the draw scale is
  // left as set.
  EXPECT_EQ(h.applyScaleLine(), 0.3f);
  EXPECT_EQ(h.m_drawScale, 0.4f);
  queue(h, ACTION_SCALING_ON);
  leaveStart(world, h);
  world.step();
  EXPECT_EQ(h.applyScaleLine(), 0.75f);
  // With scaling back on, both return to the line's 0.75.
  EXPECT_EQ(h.m_drawScale, 0.75f);
}

TEST_F(MegaTest, StandShowsTheStandBodyAndStepsOnWhileMoreIsQueued) {
  start();
  Mega& h = hero();
  h.m_standVariant = STAND_VARIANT_STAND_B;
  // Even with the path pointing elsewhere, the stand action shows stand_b0 from the hero's own
  // pack.
  h.m_animPath = "elsewhere";
  h.pushAction(ACTION_STAND);
  world.step(3);
  EXPECT_TRUE(h.isCurrentAction(ACTION_STAND));  // alone, it stays
  EXPECT_EQ(entryName(h), "stand_b0");
  h.pushAction(ACTION_PAUSE);
  // The int argument attaches to the pause pushed just before it.
  h.addIntArg(5);
  world.step();
  EXPECT_TRUE(h.isCurrentAction(ACTION_PAUSE));
}

TEST_F(MegaTest, WalkOffWalksOneRecordAndStops) {
  start();
  Mega& h = hero();
  h.setPositionAndDirection(500, 500, "e");
  queue(h, ACTION_WALK_OFF, {2});
  leaveStart(world, h);
  world.step();
  // The first step records a pending walk-off in direction 2 (e).
  EXPECT_TRUE(h.m_walkOffPending);
  EXPECT_EQ(h.m_walkOffDir, 2);
  ASSERT_GT(stepsUntilResting(world, h), 0);
  EXPECT_FALSE(h.m_walkOffPending);
  EXPECT_EQ(h.m_walkOffDir, DIRECTION_NONE);
  // The stop's three moving frames at half of the speed 20.
  EXPECT_FLOAT_EQ(h.m_feet.x, 530.0f);
  // The walk ends on direction 2's idle after the stop.
  EXPECT_EQ(entryName(h), "idle2");
}

// ---------------------------------------------------------------------------
// Poses
// ---------------------------------------------------------------------------

TEST_F(MegaTest, StandBToStandCGoesThroughTheStandLeavingOutEveryThirdFrameBackwards) {
  start();
  Mega& h = hero();
  h.m_standVariant = STAND_VARIANT_STAND_B;
  h.resumeWalkingMode();
  queue(h, ACTION_POSE, {}, {"stand_c"});
  // The trace plays stand_to_stand_b backwards from 6 to 0, then all six frames of
  // stand_to_stand_c forwards.
  const Trace expected = {
      "n stand_to_stand_b0 6", "n stand_to_stand_b0 5", "n stand_to_stand_b0 4",
      "n stand_to_stand_b0 2",  // 3 left out
      "n stand_to_stand_b0 1", "n stand_to_stand_b0 0",
      "n stand0 0",             // stand reached; on to stand_c on the next step
      "n stand_to_stand_c0 0", "n stand_to_stand_c0 1", "n stand_to_stand_c0 2",
      "n stand_to_stand_c0 3", "n stand_to_stand_c0 4", "n stand_to_stand_c0 5",
      "n stand_c0 0",
  };
  EXPECT_EQ(traceSteps(world, h, 14), expected);
  EXPECT_TRUE(resting(h));
  EXPECT_EQ(h.m_standVariant, STAND_VARIANT_STAND_C);
}

TEST_F(MegaTest, PoseTargetsAndTransitions) {
  start();
  struct Case {
    int from;
    std::vector<int> ints;
    std::vector<std::string> strings;
    int to;
    Trace trace;  // what shows, step by step, until the queue rests
  };
  // Towards idle, idle_to_stand plays backwards; from idle it plays forwards; stand_c to stand
  // plays stand_to_stand_c backwards with frame 2 left out. With no string, the int chooses the
  // pose; with a string other than a pose name, the variant stays.
  const Case cases[] = {
      {STAND_VARIANT_IDLE, {}, {"stand"}, STAND_VARIANT_STAND,
       {"n idle_to_stand0 0", "n idle_to_stand0 1", "n idle_to_stand0 2", "n idle_to_stand0 3",
        "n idle_to_stand0 4", "n stand0 0"}},
      {STAND_VARIANT_STAND, {STAND_VARIANT_IDLE}, {}, STAND_VARIANT_IDLE,
       {"n idle_to_stand0 4", "n idle_to_stand0 3", "n idle_to_stand0 2", "n idle_to_stand0 1",
        "n idle_to_stand0 0", "n idle0 0"}},
      {STAND_VARIANT_STAND_C, {}, {"stand"}, STAND_VARIANT_STAND,
       {"n stand_to_stand_c0 5", "n stand_to_stand_c0 4", "n stand_to_stand_c0 3", "n stand_to_stand_c0 1",
        "n stand_to_stand_c0 0", "n stand0 0"}},
      // Another text keeps the variant: the action ends at once.
      {STAND_VARIANT_STAND_B, {STAND_VARIANT_IDLE}, {"sitting"}, STAND_VARIANT_STAND_B, {"n stand_b0 0"}},
      {STAND_VARIANT_IDLE, {STAND_VARIANT_IDLE}, {}, STAND_VARIANT_IDLE, {"n idle0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    // Resuming walking mode shows the starting variant before the pose is queued.
    hero().m_standVariant = c.from;
    hero().resumeWalkingMode();
    queue(hero(), ACTION_POSE, c.ints, c.strings);
    EXPECT_EQ(traceSteps(world, hero(), static_cast<int>(c.trace.size())), c.trace);
    EXPECT_TRUE(resting(hero()));
    EXPECT_EQ(hero().m_standVariant, c.to);
  }
}

// ---------------------------------------------------------------------------
// Body animations
// ---------------------------------------------------------------------------

namespace {

// Entries are named with the direction appended: try_door with d = 0 is "try_door0".
std::vector<PackEntry> perDirection(const std::vector<std::pair<std::string, int>>& names, int d) {
  std::vector<PackEntry> entries;
  for (const auto& [name, frames] : names) entries.push_back({name + std::to_string(d), frames});
  return entries;
}

// One pack holding every direction, with direction 0's entries first.
std::vector<PackEntry> allDirections(const std::vector<std::pair<std::string, int>>& names) {
  std::vector<PackEntry> entries;
  for (int d = 0; d < NUM_DIRS; ++d) {
    std::vector<PackEntry> some = perDirection(names, d);
    entries.insert(entries.end(), some.begin(), some.end());
  }
  return entries;
}

}  // namespace

class BodyAnimation : public MegaTest {
 protected:
  // The crouch animations are eight packs, hero_crouch0 to hero_crouch7; each other animation is
  // one pack for all directions. All are added before start builds the world.
  void SetUp() override {
    for (int d = 0; d < NUM_DIRS; ++d)
      addMegaPack(world, "hero_crouch" + std::to_string(d),
                  perDirection({{"stand_to_crouch", 3}, {"crouch_to_stand", 4}}, d));
    addMegaPack(world, "hero_phone", allDirections({{"takes_phone", 3}, {"replaces_phone", 3}}));
    addMegaPack(world, "hero_match", allDirections({{"strike_match", 4}, {"hold_match_finish", 2}}));
    addMegaPack(world, "hero_try_door", allDirections({{"try_door", 5}}));
    addMegaPack(world, "hero_idle_scratch", allDirections({{"idle_scratch", 2}}));
    addMegaPack(world, "hero_stand_b_shrug", allDirections({{"stand_b_shrug", 2}}));
    addMegaPack(world, "hero_wave", allDirections({{"wave", 3}}));
    addMegaPack(world, "hero_idle_blink", allDirections({{"idle_blink", 4}}));
    addMegaPack(world, "hero_stand_b_blink", allDirections({{"stand_b_blink", 4}}));
    addMegaPack(world, "hero_step_backwards", allDirections({{"step_backwards", 6}}));
    start();
  }
};

TEST_F(BodyAnimation, NamesGivePackWordRestoreVariantPackAndEntry) {
  struct Case {
    const char* name;
    int kind;
    int variant;
    const char* dir;
    const char* pack;  // null: the action ends at once
    const char* entry;
    int restore;
    const char* endsOn;  // the entry shown when the queue rests
  };
  // stand_to_crouch, takes_phone and strike_match end on their own entry. The _to_stand names,
  // hold_match_finish, try_door and wave return to the stand. idle_scratch and stand_b_shrug
  // return to their own variant.
  const Case cases[] = {
      {"crouch_to_stand", ACTION_GENERIC_ANIMATION, 1, "se", "mega/hero_crouch3", "crouch_to_stand3", 1, "stand3"},
      {"stand_to_crouch", ACTION_GENERIC_ANIMATION, 1, "se", "mega/hero_crouch3", "stand_to_crouch3", 5,
       "stand_to_crouch3"},
      {"replaces_phone", ACTION_GENERIC_ANIMATION, 2, "w", "mega/hero_phone", "replaces_phone6", 1, "stand6"},
      {"takes_phone", ACTION_GENERIC_ANIMATION, 1, "w", "mega/hero_phone", "takes_phone6", 5, "takes_phone6"},
      {"hold_match_finish", ACTION_GENERIC_ANIMATION, 1, "s", "mega/hero_match", "hold_match_finish4", 1, "stand4"},
      {"strike_match", ACTION_GENERIC_ANIMATION, 1, "s", "mega/hero_match", "strike_match4", 5, "strike_match4"},
      {"try_door", ACTION_GENERIC_ANIMATION, 3, "n", "mega/hero_try_door", "try_door0", 1, "stand0"},
      {"idle_scratch", ACTION_GENERIC_ANIMATION, 1, "e", "mega/hero_idle_scratch", "idle_scratch2", 0, "idle2"},
      {"stand_b_shrug", ACTION_GENERIC_ANIMATION, 1, "e", "mega/hero_stand_b_shrug", "stand_b_shrug2", 2,
       "stand_b2"},
      {"wave", ACTION_GENERIC_ANIMATION, 0, "e", "mega/hero_wave", "wave2", 1, "stand2"},
      // Backwards: no variant is restored, whatever the name.
      {"idle_scratch", ACTION_REVERSE_GENERIC_ANIMATION, 1, "e", "mega/hero_idle_scratch", "idle_scratch2", 5,
       "idle_scratch2"},
      {"crouch_to_stand", ACTION_REVERSE_GENERIC_ANIMATION, 1, "ne", "mega/hero_crouch1", "crouch_to_stand1", 5,
       "crouch_to_stand1"},
      // "blink" by the variant, and only facing the viewer's side.
      {"blink", ACTION_GENERIC_ANIMATION, 0, "sw", "mega/hero_idle_blink", "idle_blink5", 0, "idle5"},
      {"blink", ACTION_GENERIC_ANIMATION, 2, "e", "mega/hero_stand_b_blink", "stand_b_blink2", 2, "stand_b2"},
      {"blink", ACTION_GENERIC_ANIMATION, 1, "s", nullptr, nullptr, 1, "stand4"},
      {"blink", ACTION_GENERIC_ANIMATION, 0, "ne", nullptr, nullptr, 1, "idle1"},
      {"blink", ACTION_GENERIC_ANIMATION, 3, "s", nullptr, nullptr, 3, "stand_c4"},  // no stand_c pack
      {"nothing_here", ACTION_GENERIC_ANIMATION, 1, "s", nullptr, nullptr, 1, "stand4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == ACTION_GENERIC_ANIMATION ? " forward " : " backward ") + c.dir);
    Mega& h = hero();
    h.m_standVariant = c.variant;
    h.setPositionAndDirection(500, 500, c.dir);
    // Every case starts from the same restore value, so the value checked below is the one the
    // animation's name set.
    h.m_restoreVariant = RESTORE_VARIANT_KEEP;
    queue(h, c.kind, {}, {c.name});
    leaveStart(world, h);
    if (c.kind == ACTION_REVERSE_GENERIC_ANIMATION) world.step();  // the stand pose before it
    world.step();
    if (c.pack) {
      EXPECT_EQ(h.m_animPath, c.pack);
      EXPECT_EQ(entryName(h), c.entry);
      EXPECT_EQ(h.m_restoreVariant, c.restore);
      // A chosen animation keeps the queue busy; with no pack, the action ends in the same step.
      EXPECT_FALSE(resting(h));
    } else {
      EXPECT_TRUE(resting(h));
    }
    ASSERT_GE(stepsUntilResting(world, h), 0);
    EXPECT_EQ(entryName(h), c.endsOn);
  }
}

TEST_F(BodyAnimation, ForwardsAndBackwardsFrameByFrame) {
  Mega& h = hero();
  queue(h, ACTION_GENERIC_ANIMATION, {}, {"try_door"});
  // Five frames, then the stand that try_door restores.
  const Trace forward = {"n try_door0 0", "n try_door0 1", "n try_door0 2", "n try_door0 3", "n try_door0 4",
                         "n stand0 0"};
  EXPECT_EQ(traceSteps(world, h, 6), forward);
  EXPECT_TRUE(resting(h));
  queue(h, ACTION_REVERSE_GENERIC_ANIMATION, {}, {"try_door"});
  // Backwards, the last frame shows one more step and nothing restores the stand afterwards.
  const Trace backward = {"n stand0 0",  // the stand pose
                          "n try_door0 4", "n try_door0 3", "n try_door0 2", "n try_door0 1", "n try_door0 0",
                          "n try_door0 0"};
  EXPECT_EQ(traceSteps(world, h, 7), backward);
  EXPECT_TRUE(resting(h));
}

TEST_F(BodyAnimation, StepBackwardsMovesTheFeetByThePerspectiveFactor) {
  Mega& h = hero();
  // A scale of 2 doubles each frame's move.
  setUpWalkBand(300, 20, 1920, 2.0f);
  h.setPositionAndDirection(500, 600, "n");
  queue(h, ACTION_GENERIC_ANIMATION, {}, {"step_backwards"});
  leaveStart(world, h);
  world.step();
  EXPECT_EQ(h.m_feet.y, 600.0f);  // the first frame shows in place
  ASSERT_GT(stepsUntilResting(world, h), 0);
  // Five later frames of (0, -0.25 x -11) at factor 2.
  EXPECT_FLOAT_EQ(h.m_feet.y, 627.5f);
  EXPECT_FLOAT_EQ(h.m_feet.x, 500.0f);
  // Backwards the same way back.
  queue(h, ACTION_REVERSE_GENERIC_ANIMATION, {}, {"step_backwards"});
  ASSERT_GT(stepsUntilResting(world, h), 0);
  // Playing backwards undoes the same five moves.
  EXPECT_FLOAT_EQ(h.m_feet.y, 600.0f);

  h.setPositionAndDirection(500, 600, "w");
  queue(h, ACTION_GENERIC_ANIMATION, {}, {"step_backwards"});
  ASSERT_GT(stepsUntilResting(world, h), 0);
  EXPECT_FLOAT_EQ(h.m_feet.x, 610.0f);  // 5 x 11 x 2 to the right
}

// ---------------------------------------------------------------------------
// Drawing support
// ---------------------------------------------------------------------------

TEST(MegaDrawing, AnchorsScaleSpeechAnchorAndSortKey) {
  ObjectWorld world;
  MegaSetSpec anchored = heroSet();
  anchored.anchors = true;
  addMegaSet(world, "hero", anchored);
  addMegaPack(world, "plain", {{"plain", 2}});
  world.addDefinition("hero", walkerDefinition("hero", 100, 200, "n"));
  world.startWithObjects({"hero"});
  // Screen = world × 0.5 + (8, 4), so the feet at (100, 200) show at (58, 104).
  ScopedScreenTransform transform(0.5f, 0.5f, 8.0f, 4.0f);
  LocationScale& line = g_location->m_scales[0];
  line.slope = 0.01f;
  // At feet y 200 the line gives 0.01 × 200 − 0.5 = 1.5.
  line.intercept = -0.5f;
  Mega& h = world.object("hero");

  EXPECT_FLOAT_EQ(h.applyScaleLine(), 1.5f);
  EXPECT_FLOAT_EQ(h.m_scale, 1.5f);
  EXPECT_FLOAT_EQ(h.m_drawScale, 1.5f);
  // The sort key is the feet's screen y: 200 × 0.5 + 4.
  EXPECT_FLOAT_EQ(h.sortKey(), 104.0f);

  h.placeSpeechAnchor(100.0f);
  EXPECT_FLOAT_EQ(h.m_speechBox.x, 100.0f);
  // 150 is the height argument 100 at scale 1.5; the screen y is then taken back to world by the
  // transform.
  EXPECT_FLOAT_EQ(h.m_speechBox.y, (104.0f - 150.0f - 4.0f) / 0.5f);
  h.m_scale = -1.0f;  // only the anchor takes 0.0125 for it
  h.placeSpeechAnchor(100.0f);
  EXPECT_FLOAT_EQ(h.m_speechBox.y, (104.0f - 1.25f - 4.0f) / 0.5f);

  // No anchors have been computed yet.
  EXPECT_EQ(h.m_anchorMask, 0);
  h.m_drawScale = 2.0f;
  h.m_frame = 3;
  EXPECT_EQ(h.updateAnchors(), 3);
  // (-10, 3) (10, 3) (-20, 3) (20, 3) doubled, from the feet at (58, 104) on screen.
  EXPECT_FLOAT_EQ(h.m_anchors[0].x, 38.0f);
  // (-10, 3) doubled is (-20, 6), which from (58, 104) lands at (38, 110); (20, 3) doubled puts
  // anchor 3 at x 98.
  EXPECT_FLOAT_EQ(h.m_anchors[0].y, 110.0f);
  EXPECT_FLOAT_EQ(h.m_anchors[3].x, 98.0f);
  // A frame without anchors keeps the last ones.
  h.m_animPath = "mega/plain";
  h.m_entry = 0;
  h.m_frame = 1;
  EXPECT_EQ(h.updateAnchors(), 3);
  EXPECT_FLOAT_EQ(h.m_anchors[0].x, 38.0f);
}
