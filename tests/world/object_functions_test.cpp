// The script functions for objects and characters, run from assembled scene
// and logic scripts in a small location: what each call queues (kinds, ints,
// strings, with the poses a walking character puts first), whether it stops
// its script, the immediate forms, the random choices, the own-object forms in
// a scene, the interface seams, and the message of every function that cannot
// find the object it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/random.h"
#include "engine/game.h"
#include "mega_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "support/fake_world_events.h"
#include "world/location.h"
#include "world/object_functions.h"
#include "world/pushed_megas.h"

using namespace kz8test;

namespace {

// The tests' globals, and those the scene manager counts in.
const char* const GLOBALS =
    "<globals><global name=\"after\" value=\"0\"/><global name=\"result\" value=\"0\"/>"
    "<global name=\"inits\" value=\"0\"/><global name=\"which\" value=\"0\"/>"
    "<global name=\"scene_count\" value=\"0\"/><global name=\"tamsel_idle_counter\" value=\"0\"/>"
    "<global name=\"zarin_idle_counter\" value=\"0\"/></globals>";

// The location: the player "tamsel" at (300, 500) and "pim" at (600, 500),
// walking characters facing "s"; "box", a plain object with its hotspot at
// (50, 60) and the hotspot polygon "lid"; two walk points and two scale lines.
const char* const DESCRIPTION =
    "<active-player-name>tamsel</active-player-name>\n"
    "<object>tamsel</object><object>pim</object><object>box</object>\n"
    "<walk-position name=\"door\" x=\"800\" y=\"520\" dir=\"ne\"/>\n"
    "<walk-position name=\"corner\" x=\"100\" y=\"480\" dir=\"w\"/>\n"
    "<scaling id=\"far\" y1=\"100\" y2=\"900\" s1=\"0.5\" s2=\"1\"/>\n"
    "<scaling id=\"near\" y1=\"100\" y2=\"900\" s1=\"0.8\" s2=\"1.2\"/>\n";

// Assembled by the data tool with shape problems as warnings only: some calls
// below give parameters that the assembler's forms leave out on purpose.
void setLocationScript(ObjectWorld& world, const std::string& kasm) {
  // Assembles the kasm in a scratch folder of its own and copies the three outputs into the world
  // under "locations/test/" with their names unchanged; the folder is removed at return, after its
  // files have been read into the world. Like every add call, it must come before world.start.
  TempDir out;
  writeFile(out.file("script.kasm"), kasm);
  CommandResult result = runTool({"script", "-Wno-sig", "-o", out.path(), out.file("script.kasm")});
  // An ASSERT in a void helper only leaves this helper: the failure is recorded with the tool's
  // output, no file is added, and the caller goes on unless it checks for a fatal failure.
  ASSERT_EQ(result.status, 0) << result.output;
  for (const char* file : {"compiled.kessa", "compiled.kessa.funct", "compiled.kessa.funct.xml"})
    world.add(std::string("locations/") + LOCATION + "/" + file, readFile(out.file(file)));
}

// A logic script runs its body once, then rests.
std::string logicScript(const std::string& name, const std::string& body) {
  // The rest label carries the script's name, so that two logic scripts assembled in one source
  // (as "wander" and "still" below) get different labels. For logicScript("case", "    call die")
  // the text is ".script \"case\"", ".logic", the body, "rest_case:", "quit" and "goto
  // @rest_case", one per line.
  return ".script \"" + name + "\"\n.logic\n" + body + "\nrest_" + name + ":\n    quit\n    goto @rest_" + name +
         "\n";
}

// A scene script is its body followed by "end", with no loop, so a scene runs its calls once.
std::string sceneScript(const std::string& name, const std::string& body) {
  return ".script \"" + name + "\"\n.scene\n" + body + "\n    end\n";
}

// The hash is cast to int32_t before printing so that the text matches a hash carried as an int
// argument, which describe prints signed; a hash at or above 2^31 therefore prints as a negative
// number here too.
std::string hashOf(const char* name) { return std::to_string(static_cast<int32_t>(kz8_hash(name))); }

// One queue entry as "kind [ints] {strings}".
std::string describe(const GameObjectAction& action) {
  // The kind always comes first; the bracketed ints and the braced strings appear only when there
  // are any. A die gives "16", a pause of 15 gives "4 [15]", and play_timed_animation with 80,
  // "wave" and "hall" gives "25 [80] {wave,hall}".
  std::string text = std::to_string(action.kind);
  if (action.m_num_ints > 0) {
    text += " [";
    // The separator goes before every int but the first, so 800, 520 and 1 print as "[800,520,1]"
    // with no trailing comma.
    for (int i = 0; i < action.m_num_ints; ++i) text += (i ? "," : "") + std::to_string(action.ints[i]);
    text += "]";
  }
  if (action.numStrings > 0) {
    text += " {";
    // Strings are joined the same way as the ints and are not quoted, so "{wave,hall}" cannot tell
    // a string that holds a comma from two strings.
    for (int i = 0; i < action.numStrings; ++i) text += (i ? "," : "") + action.strings[i];
    text += "}";
  }
  return text;
}

// What was queued behind the object's resting entry.
std::vector<std::string> queued(const GameObject& object) {
  std::vector<std::string> entries;
  // Reading starts at index 1, so the entry each object rests on never shows in an expectation. An
  // object nothing was queued on gives an empty vector, whether its count is 0 or 1.
  for (uint32_t i = 1; i < object.m_actionCount; ++i) entries.push_back(describe(object.m_actions[i]));
  return entries;
}

// Each test gets a fresh ObjectWorld as a member, so no location, queue or global carries from one
// test to the next; only the process-wide function table is shared, and SetUp and TearDown handle
// it.
class ObjectFunctions : public ::testing::Test {
 protected:
  // The scene manager and the pushed characters are the world's.
  void SetUp() override {
    // Both families are installed before the test calls start, so every name used in the assembled
    // scripts below has a handler by the time a script first runs.
    kz8_install_scene_functions();
    kz8_install_object_functions();
  }

  void TearDown() override {
    // The table ends at its first row without a handler. Clearing the effect under every name
    // keeps an effect set by one test out of the next test of this process.
    for (int row = 0; g_scriptFunctions[row].handler; row++)
      kz8_set_script_effect(g_scriptFunctions[row].name, nullptr);
  }

  // The location with `scripts` as its script; `owner` (when given) runs the
  // logic script `ownerLogic`.
  void start(const std::string& scripts, const std::string& owner = "", const std::string& ownerLogic = "",
             const std::string& boxMore = "") {
    // Only the object whose name equals owner gets a <logic-script> element. With the default
    // owner "", no object matches, so no object has a logic script and only scenes run calls.
    auto logic = [&](const char* name) {
      return owner == name ? "<logic-script>" + ownerLogic + "</logic-script>\n" : std::string();
    };
    // The globals file, the script, the mega set, the definitions and the polygon all have to be
    // in place before world.start packs the data.
    world.add("globals/globals.xml", GLOBALS);
    setLocationScript(world, scripts);
    // The two walking characters share the one set "hero" and differ only in their start point and
    // in whether they get the logic script.
    addMegaSet(world, "hero", heroSet());
    world.addDefinition("tamsel", walkerDefinition("hero", 300, 500, "s", logic("tamsel")));
    world.addDefinition("pim", walkerDefinition("hero", 600, 500, "s", logic("pim")));
    // A 100 x 100 square at the origin. The box names it as its only hotspot polygon, so it is the
    // box's m_hotspotPolys[0] in the hotspot test.
    world.addPolygon("lid", {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // boxMore is appended after the box's other elements; the restart test uses it to give the box
    // an init script.
    world.addDefinition("box", "<hotspot x=\"50\" y=\"60\"/>\n<hotspot-poly name=\"lid\"/>\n" + logic("box") + boxMore);
    world.start(DESCRIPTION);
  }

  // A scene of the location script started as the interface starts one, and
  // one logic step.
  void runScene(const char* name) {
    // The scene is looked up by name in the location's script engine, and a failed add stops the
    // helper with that name. The step that follows is what every expectation after runScene reads:
    // the queues and globals as they stand after one logic step.
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false)) << name;
    world.step();
  }

  Mega& object(const char* name) { return world.object(name); }
  int global(const char* name) { return world.global(name); }

  // The world is built before SetUp and destroyed after TearDown, so it outlives the scripts that
  // run in it and is torn down only after the effects are cleared.
  ObjectWorld world;
};

// ---------------------------------------------------------------------------
// What a call queues
// ---------------------------------------------------------------------------

struct QueueCase {
  // True runs the call from the scene "case" through runScene; false makes "case" the logic script
  // of object and runs one world step.
  bool scene;
  std::string call;  // the call line, without "call"
  const char* object;  // the object looked at; a logic call runs in its logic script
  // The entries expected behind the resting entry, in describe's format and in queue order; empty
  // means the call queued nothing.
  std::vector<std::string> queue;
  bool stops;  // the call ends its script's run for this step
};

// Lets gtest show a failing case as "scene: <call>" or "logic: <call>" instead of a byte dump of
// the struct.
void PrintTo(const QueueCase& c, std::ostream* os) { *os << (c.scene ? "scene: " : "logic: ") << c.call; }

// Names for QueueCase::scene that keep the table below readable.
const bool SCENE = true, LOGIC = false;

// The pose a walking character takes before it walks, turns or plays a body
// animation backwards.
const char* const STAND = "48 [1]";

// Each case runs one call. Walk points and start points come from DESCRIPTION: route_to "pim"
// "door" walks to 800,520 and turns to "ne", and the short teleport forms take "s" and y 500 from
// pim's start. Kinds 37, 38 and 40 carry a name's hash as computed by hashOf; 38 and 40 also carry
// the walk point's name.
std::vector<QueueCase> queueCases() {
  // The last group runs walking kinds on the box: each queues nothing and lets its script go on,
  // even where the same call on a character stops the script.
  return {
      // Body animations: the pose the animation starts from, then the animation.
      {SCENE, "generic_mega_anim \"pim\" \"crouch_pickup\"", "pim",
       {"48 [1]", "45 {stand_to_crouch}", "45 {pickup_crouched}", "45 {crouch_to_stand}"}, false},
      {SCENE, "generic_mega_anim \"pim\" \"crouch_interact\"", "pim",
       {"48 [1]", "45 {stand_to_crouch}", "45 {interact_crouched}", "45 {crouch_to_stand}"}, false},
      {SCENE, "generic_mega_anim \"pim\" \"idle_x\"", "pim", {"48 [0]", "45 {idle_x}"}, false},
      {SCENE, "generic_mega_anim \"pim\" \"stand_b_shrug\"", "pim", {"48 [2]", "45 {stand_b_shrug}"}, false},
      {SCENE, "generic_mega_anim \"pim\" \"stand_c_nod\"", "pim", {"48 [3]", "45 {stand_c_nod}"}, false},
      {SCENE, "generic_mega_anim \"pim\" \"blink\"", "pim", {"45 {blink}"}, false},
      {LOGIC, "generic_mega_anim \"wave\"", "tamsel", {"48 [1]", "45 {wave}"}, false},
      {SCENE, "reverse_generic_mega_anim \"pim\" \"sit\"", "pim", {STAND, "46 {sit}"}, false},
      // Walks end facing the walk point's direction.
      {SCENE, "route_to \"pim\" \"door\"", "pim", {STAND, "35 [800,520,1] {ne}", STAND, "36 {ne}"}, false},
      {LOGIC, "route_to \"corner\"", "tamsel", {STAND, "35 [100,480,1] {w}", STAND, "36 {w}"}, true},
      // Standing.
      {SCENE, "reset_mega_to_stand \"pim\" \"w\"", "pim", {"49 {w}", "47 [1]"}, true},
      {SCENE, "reset_mega_to_stand \"pim\"", "pim", {"47 [1]"}, true},
      {SCENE, "mega_set_pose \"pim\" \"stand_b\"", "pim", {"48 {stand_b}"}, false},
      {LOGIC, "mega_set_pose \"idle\"", "tamsel", {"48 {idle}"}, true},
      {SCENE, "mega_to_nearest_nice_pose \"pim\"", "pim", {STAND, "42"}, false},
      {LOGIC, "mega_to_nearest_nice_pose", "tamsel", {STAND, "42"}, true},
      {LOGIC, "mega_to_nearest_nice_pose \"pim\"", "pim", {STAND, "42"}, false},
      // Pauses: a timed pause of nothing in a logic script is no pause at all.
      {LOGIC, "time_pause 0", "tamsel", {}, false},
      {LOGIC, "time_pause 500", "tamsel", {"6 [500]"}, true},
      {SCENE, "time_pause \"pim\" 0", "pim", {"6 [0]"}, false},
      {SCENE, "pause \"box\" 15", "box", {"4 [15]"}, false},
      {LOGIC, "pause 15", "box", {"4 [15]"}, true},
      {SCENE, "scene_wait \"box\"", "box", {"3"}, false},
      // Plain animations: only play_animation stops a logic script.
      {LOGIC, "play_animation \"wave\"", "box", {"14 {wave}"}, true},
      {SCENE, "play_animation \"box\" \"wave\" \"hall\"", "box", {"14 {wave,hall}"}, false},
      {LOGIC, "loop \"wave\"", "box", {"5 {wave}"}, false},
      {SCENE, "loop \"box\" \"wave\"", "box", {"5 {wave}"}, false},
      {LOGIC, "play_reverse_animation \"wave\"", "box", {"15 {wave}"}, false},
      {SCENE, "play_reverse_animation \"box\" \"wave\" \"hall\"", "box", {"15 {wave,hall}"}, false},
      {SCENE, "first_frame \"box\" \"wave\"", "box", {"19 {wave}"}, false},
      {LOGIC, "play_timed_animation \"wave\" 80", "box", {"25 [80] {wave}"}, false},
      {SCENE, "play_timed_animation \"box\" \"wave\" 80 \"hall\"", "box", {"25 [80] {wave,hall}"}, false},
      {SCENE, "change_y_sort \"box\" 300 4", "box", {"24 [300,4]"}, false},
      {LOGIC, "change_y_sort 300", "box", {"24 [300]"}, true},
      // Hiding and ending; rendering_off takes any count and reads only the object.
      {SCENE, "die \"box\"", "box", {"16"}, false},
      {LOGIC, "die", "box", {"16"}, false},
      {SCENE, "rendering_off \"box\"", "box", {"17"}, false},
      {SCENE, "rendering_off \"box\" 2 3 4 5", "box", {"17"}, false},
      {LOGIC, "rendering_on", "box", {"18"}, false},
      {SCENE, "rendering_on \"box\" 2 3 4 5", "box", {"18"}, false},
      {LOGIC, "restart_object", "box", {"26"}, true},
      {LOGIC, "restart_object_logic", "box", {"26"}, true},
      // The player's walking flag; with a parameter nothing.
      {SCENE, "player_walking_off", "tamsel", {"43"}, false},
      {SCENE, "player_walking_on", "tamsel", {"44"}, false},
      {LOGIC, "player_walking_off 1 2 3 4 5", "tamsel", {}, false},
      // Turns.
      {SCENE, "mega_face_direction \"pim\" \"w\"", "pim", {STAND, "36 {w}"}, true},
      {LOGIC, "mega_face_direction \"nw\"", "tamsel", {STAND, "36 {nw}"}, true},
      {SCENE, "mega_face_object_hotspot \"pim\" \"box\"", "pim", {STAND, "37 [" + hashOf("box") + "]"}, false},
      {LOGIC, "mega_face_object_hotspot \"pim\"", "tamsel", {STAND, "37 [" + hashOf("pim") + "]"}, true},
      {SCENE, "mega_face_point \"pim\" \"door\"", "pim", {"38 [" + hashOf("door") + "] {door}"}, true},
      {SCENE, "mega_face_coord 640 400", "tamsel", {"39 [640,400]"}, true},
      {SCENE, "mega_face_coord \"pim\" 10 20", "pim", {"39 [10,20]"}, true},
      // Placing.
      {SCENE, "teleport \"pim\" 100 200 \"w\"", "pim", {"41 [100,200] {w}"}, true},
      {LOGIC, "teleport 100 200 \"w\"", "tamsel", {"41 [100,200] {w}"}, true},
      // A scene form without the direction or the height keeps the character's.
      {SCENE, "teleport \"pim\" 100 200", "pim", {"41 [100,200] {s}"}, true},
      {SCENE, "teleport \"pim\" 100", "pim", {"41 [100,500] {s}"}, true},
      {SCENE, "mega_teleport_point \"pim\" \"door\"", "pim", {"40 [" + hashOf("door") + "] {door}"}, true},
      {SCENE, "scaling_off \"pim\"", "pim", {"51"}, false},
      {LOGIC, "scaling_on", "tamsel", {"52"}, true},
      // An object that is not a walking character ignores the walking kinds.
      {SCENE, "teleport \"box\" 100 200 \"w\"", "box", {}, false},
      {SCENE, "mega_teleport_point \"box\" \"door\"", "box", {}, false},
      {SCENE, "mega_face_coord \"box\" 10 20", "box", {}, false},
      {SCENE, "mega_face_object_hotspot \"box\" \"pim\"", "box", {}, false},
      {LOGIC, "mega_face_object_hotspot \"pim\"", "box", {}, false},
      {LOGIC, "mega_face_direction \"w\"", "box", {}, false},
      {LOGIC, "mega_face_point \"door\"", "box", {}, false},
      {LOGIC, "mega_face_random_direction", "box", {}, false},
      {LOGIC, "mega_teleport_point \"door\"", "box", {}, false},
      {LOGIC, "teleport 100 200 \"w\"", "box", {}, false},
  };
}

// Each parameter gets its own fixture instance, so every case starts a fresh world with the box,
// tamsel and pim at their start points.
class QueuedByACall : public ObjectFunctions, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueuedByACall, HasItsKindsArgumentsAndResult) {
  const QueueCase& c = GetParam();
  // $after starts at 0 in GLOBALS and is set only if the script is still running after the call,
  // so after == 0 shows that the call ended the script's run for this step.
  std::string body = "    call " + c.call + "\n    set $after = 1";
  // For a scene case, c.object only says whose queue is read: the scene runs in no object's logic,
  // and no object gets a logic script.
  if (c.scene) {
    start(sceneScript("case", body));
    runScene("case");
  } else {
    // The logic case makes c.object the owner of "case", so the call's no-name forms act on that
    // object.
    start(logicScript("case", body), c.object, "case");
    world.step();
  }
  EXPECT_EQ(queued(object(c.object)), c.queue);
  EXPECT_EQ(global("after"), c.stops ? 0 : 1);
}

// One test per table row, printed through PrintTo above.
INSTANTIATE_TEST_SUITE_P(Calls, QueuedByACall, ::testing::ValuesIn(queueCases()));

TEST_F(ObjectFunctions, ATimedPauseEndsOnTheGameClockOrADrawBetweenItsTwoTimes) {
  start(sceneScript("fixed", "    call time_pause \"pim\" 500") +
        sceneScript("ranged", "    call time_pause \"box\" 100 900"));
  // After 30 steps the game clock reads 1000 ms, so pim's pause of 500 queues its end as the
  // absolute time 1000 + 500 = 1500.
  world.step(30);  // one second on the game clock
  runScene("fixed");
  EXPECT_EQ(queued(object("pim")), std::vector<std::string>{"6 [1500]"});

  // For each seed, the state is seeded and copied, and the copy makes the same draw the call
  // makes. The expectation holds only if the call sees the game time read just before runScene and
  // if its draw is the first one from the seeded state.
  for (int32_t seed : {1, 7, 99}) {
    kz8_rand_seed(&g_randomState, seed);
    RandomState copy = g_randomState;
    uint32_t now = kz8_game_time_ms();
    // Clears the entry queued by the previous seed, so each round compares exactly one pause.
    object("box").resetActions();
    runScene("ranged");
    std::string expected = "6 [" + std::to_string(now + kz8_rand_int(&copy, 100, 900)) + "]";
    EXPECT_EQ(queued(object("box")), std::vector<std::string>{expected}) << seed;
  }
}

// The assembled call gives minimum 900 and maximum 100. The death test runs it in a child process
// that must exit with code 1 and name the script and the function.
TEST_F(ObjectFunctions, ATimedPauseWhoseRangeRunsBackwardsIsAScriptError) {
  start(sceneScript("backwards", "    call time_pause \"box\" 900 100"));
  EXPECT_EXIT(runScene("backwards"), ::testing::ExitedWithCode(1),
              rx("in SCRIPT [backwards] #time_pause maximum 100 is below its minimum 900"));
}

// ---------------------------------------------------------------------------
// The own object in a scene
// ---------------------------------------------------------------------------

TEST_F(ObjectFunctions, TheOwnObjectFormsInASceneDoNothingAndLetTheSceneGoOn) {
  // die, rendering_off, rendering_on and mega_route_random are given no object, and the scene has
  // no object of its own. Each result is stored in a global that starts at 0, and the pause on the
  // box at the end shows that the scene did not stop at them.
  start(sceneScript("own",
                    "    set $result = call die\n"
                    "    set $after = call rendering_off\n"
                    "    set $inits = call rendering_on\n"
                    "    set $which = call mega_route_random \"door\" 0 3 0 2\n"
                    "    call pause \"box\" 1"));
  runScene("own");
  for (const char* name : {"tamsel", "pim"}) EXPECT_TRUE(queued(object(name)).empty()) << name;
  // Only the last call queued anything: the scene ran on to it.
  EXPECT_EQ(queued(object("box")), std::vector<std::string>{"4 [1]"});
  for (const char* name : {"result", "after", "inits", "which"}) EXPECT_EQ(global(name), 0) << name;
}

// ---------------------------------------------------------------------------
// Random choices
// ---------------------------------------------------------------------------

TEST_F(ObjectFunctions, ARandomFacingIsDrawnByRandModuloFourAmongFourDirections) {
  // The test redoes the draw itself: srand(seed), one rand() % 4 into order, then srand(seed)
  // again, so the scene's first rand() matches. A draw of 2 expects "36 {se}" as the second entry
  // behind the stand pose. Forty seeds must between them reach all four directions.
  start(sceneScript("face", "    call mega_face_random_direction \"pim\""));
  const char* const order[] = {"n", "ne", "se", "sw"};
  std::set<std::string> seen;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    srand(seed);
    int draw = rand() % 4;
    srand(seed);
    object("pim").resetActions();
    runScene("face");
    std::vector<std::string> entries = queued(object("pim"));
    ASSERT_EQ(entries.size(), 2u) << seed;
    EXPECT_EQ(entries[1], std::string("36 {") + order[draw] + "}") << seed;
    seen.insert(entries[1]);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"36 {n}", "36 {ne}", "36 {se}", "36 {sw}"}));
}

// The column is drawn before the row, each as low + rand() % (high - low), so 1 4 gives columns 1
// to 3 and -2 0 gives rows -2 and -1. The block is 96 wide and 24 tall: column 2 and row -1 land
// at 800 + 192 = 992 and 520 - 24 = 496.
TEST_F(ObjectFunctions, ARandomRouteLandsInTheBlockBesideTheWalkPoint) {
  start(logicScript("wander", "    call mega_route_random \"door\" 1 4 -2 0"), "pim", "wander");
  srand(5);
  int column = 1 + rand() % 3;
  int row = -2 + rand() % 2;
  srand(5);
  world.step();
  std::string target = std::to_string(800 + 96 * column) + "," + std::to_string(520 + 24 * row);
  EXPECT_EQ(queued(object("pim")), (std::vector<std::string>{STAND, "35 [" + target + ",0]"}));
}

// Columns 2 2 leave one column and take no draw, so x is 800 + 96 * 2 = 992 and the first rand()
// goes to the row, 1 + rand() % 3.
TEST_F(ObjectFunctions, ARandomRouteWithAnEmptyRangeStaysOnThatAxis) {
  start(logicScript("wander", "    call mega_route_random \"door\" 2 2 1 4") +
        logicScript("still", "    call mega_route_random \"corner\" 0 0 0 0"));
  srand(11);
  int row = 1 + rand() % 3;  // the only draw: the columns take none
  srand(11);
  // start gave no object a logic script, so the test sets one by hand and turns the resting entry
  // into a logic-script entry, which lets the next world step run "wander" for pim.
  object("pim").m_logicScript = g_location->scriptEngine()->getScript("wander");
  object("pim").m_actions[0].kind = ACTION_LOGIC_SCRIPT;
  world.step();
  EXPECT_EQ(queued(object("pim")),
            (std::vector<std::string>{STAND, "35 [" + std::to_string(800 + 192) + "," + std::to_string(520 + 24 * row) +
                                                 ",0]"}));
  // With no range on either axis the walk point itself, and no draw at all.
  srand(11);
  // The first value after srand(11) is kept, and rand() is compared with it after the step: equal
  // values show that mega_route_random with four zeros drew nothing.
  int first = rand();
  srand(11);
  object("tamsel").m_logicScript = g_location->scriptEngine()->getScript("still");
  object("tamsel").m_actions[0].kind = ACTION_LOGIC_SCRIPT;
  world.step();
  EXPECT_EQ(queued(object("tamsel")), (std::vector<std::string>{STAND, "35 [100,480,0]"}));
  EXPECT_EQ(rand(), first);
}

// ---------------------------------------------------------------------------
// Immediate forms
// ---------------------------------------------------------------------------

TEST_F(ObjectFunctions, HotspotsAndTheirPolygonsSwitchAtOnce) {
  // The scenes pass through the calls' immediate forms: the flags change within the step with
  // nothing queued. add_hotspot is given two extra ints, which the -Wno-sig assembly lets through.
  start(sceneScript("off", "    call remove_hotspot \"box\"\n    call set_hotspot_poly_not_live \"box\" \"lid\"") +
        sceneScript("on", "    call add_hotspot \"box\" 2 3\n    call set_hotspot_poly_live \"box\" \"lid\"") +
        logicScript("own-off", "    call remove_hotspot"));
  Mega& box = object("box");
  ASSERT_TRUE(box.m_hotspotLive);
  ASSERT_TRUE(box.m_hotspotPolys[0].live());
  runScene("off");
  EXPECT_FALSE(box.m_hotspotLive);
  EXPECT_FALSE(box.m_hotspotPolys[0].live());
  EXPECT_TRUE(queued(box).empty());
  runScene("on");
  EXPECT_TRUE(box.m_hotspotLive);
  EXPECT_TRUE(box.m_hotspotPolys[0].live());
  // The logic form acts on the own object.
  box.m_logicScript = g_location->scriptEngine()->getScript("own-off");
  box.m_actions[0].kind = ACTION_LOGIC_SCRIPT;
  world.step();
  EXPECT_FALSE(box.m_hotspotLive);
}

TEST_F(ObjectFunctions, RefreshHotspotReadsThePointAgain) {
  start(sceneScript("refresh", "    call refresh_hotspot \"box\""));
  Mega& box = object("box");
  // The point is overwritten with (1, 2) so that only a fresh read of the definition can bring
  // back (50, 60).
  box.m_hotspot = WorldPoint{1.0f, 2.0f};
  runScene("refresh");
  EXPECT_FLOAT_EQ(box.m_hotspot.x, 50.0f);
  EXPECT_FLOAT_EQ(box.m_hotspot.y, 60.0f);
}

TEST_F(ObjectFunctions, FirstAndLastFrameShowTheAnimationAtOnceOutsideAScene) {
  // The animation has to be added before start packs the data; buildStream makes "wave5" once per
  // process, and plainFrames(5) gives frames 0 to 4.
  world.addAnimation("wave", buildStream("wave5", plainFrames(5)));
  start(logicScript("first", "    call first_frame \"wave\"") +
        sceneScript("last", "    call last_frame \"box\" \"wave\""));
  Mega& box = object("box");
  box.m_logicScript = g_location->scriptEngine()->getScript("first");
  box.m_actions[0].kind = ACTION_LOGIC_SCRIPT;
  // The logic form shows frame 0 of "wave" at once, with nothing queued. The scene's last_frame
  // then gives frame 4, the last of five frames.
  world.step();
  EXPECT_EQ(box.m_animName, "wave");
  EXPECT_EQ(box.m_frame, 0);
  EXPECT_TRUE(queued(box).empty());
  runScene("last");
  EXPECT_EQ(box.m_frame, 4);
  EXPECT_TRUE(queued(box).empty());
}

TEST_F(ObjectFunctions, ResettingQueuesAndLogicScripts) {
  start(sceneScript("reset-box", "    call reset_action_queue \"box\"") +
        sceneScript("reset-player", "    call reset_action_queue") +
        sceneScript("logic-box", "    call reset_logic_script \"box\"") +
        sceneScript("logic-player", "    call reset_logic_script") +
        sceneScript("restart-logic", "    call restart_object_logic \"box\""));
  for (const char* name : {"box", "tamsel"}) {
    // addIntArg adds its int to the entry just pushed, so each object gets one pause entry with
    // 1000, and each count starts at one.
    object(name).pushAction(ACTION_PAUSE);
    object(name).addIntArg(1000);
  }
  runScene("reset-box");
  EXPECT_TRUE(queued(object("box")).empty());
  EXPECT_EQ(queued(object("tamsel")).size(), 1u);
  // The form without a name acts on tamsel, the active player in DESCRIPTION.
  runScene("reset-player");
  EXPECT_TRUE(queued(object("tamsel")).empty());

  // 40 is any non-zero pc, so a reset shows as a return to 0. The box-only call leaves tamsel's pc
  // at 40.
  object("box").m_logicScript.pc = 40;
  object("tamsel").m_logicScript.pc = 40;
  runScene("logic-box");
  EXPECT_EQ(object("box").m_logicScript.pc, 0);
  EXPECT_EQ(object("tamsel").m_logicScript.pc, 40);
  runScene("logic-player");
  EXPECT_EQ(object("tamsel").m_logicScript.pc, 0);

  object("box").m_logicScript.pc = 40;
  object("box").pushAction(ACTION_PAUSE);
  object("box").addIntArg(1000);
  // restart_object_logic does both resets at once: the pc goes back to 0 and the pushed pause is
  // gone.
  runScene("restart-logic");
  EXPECT_EQ(object("box").m_logicScript.pc, 0);
  EXPECT_TRUE(queued(object("box")).empty());
}

TEST_F(ObjectFunctions, RestartingAnObjectReadsItsDefinitionAgainAndAHoldingSceneKeepsIt) {
  // boxMore gives the box the init script "box-init", which increments $inits; start runs it once,
  // which the ASSERT checks before anything is restarted.
  start(logicScript("box-init", "    inc $inits") +
            sceneScript("restart", "    call restart_object \"box\"\n    set $after = 1") +
            sceneScript("restart-held", "    call scene_wait \"box\"\n    call restart_object \"box\"\n"
                                        "    set $result = 1\n    call scene_time_wait 100000"),
        "", "", "<init-script>box-init</init-script>");
  ASSERT_EQ(global("inits"), 1);
  Mega& box = object("box");
  // Clearing the flag by hand lets the test see the restart read the definition again: only the
  // definition makes the hotspot live.
  box.m_hotspotLive = false;
  runScene("restart");
  EXPECT_EQ(global("inits"), 2);  // the init script ran again, during the call
  EXPECT_TRUE(box.m_hotspotLive);
  EXPECT_EQ(global("after"), 1);
  EXPECT_FALSE(box.isHolding());  // no scene holds it: it rests on its start action

  // scene_wait makes the scene hold the box before the restart. The init script runs a third time,
  // the scene goes on to set $result, and the long scene_time_wait keeps the scene alive so the
  // box is still in it when checked.
  runScene("restart-held");
  EXPECT_EQ(global("inits"), 3);
  EXPECT_EQ(global("result"), 1);
  EXPECT_TRUE(box.isHolding());
  EXPECT_TRUE(g_sceneManager->isObjectInScene("box"));
}

TEST_F(ObjectFunctions, SetMegaScalingZonePicksTheNamedScaleLine) {
  // Scale lines are indexed in DESCRIPTION's order: "far" is 0, pim's index at start, and "near"
  // is 1.
  start(sceneScript("zone", "    call set_mega_scaling_zone \"pim\" \"near\""));
  ASSERT_EQ(object("pim").m_scaleIndex, 0);
  runScene("zone");
  EXPECT_EQ(object("pim").m_scaleIndex, 1);
}

TEST_F(ObjectFunctions, ChangePlayerMovesThePlayerAndTellsTheInterface) {
  start(sceneScript("swap", "    call change_player \"pim\"\n    set $after = 1"));
  // FakeWorldEvents is created before the scene runs, so it counts the playerChanged event that
  // the call raises.
  FakeWorldEvents events;
  runScene("swap");
  EXPECT_EQ(g_game->m_activePlayerName, "pim");
  EXPECT_EQ(g_location->givePlayerObject(), &object("pim"));
  EXPECT_EQ(events.count("playerChanged"), 1);
  EXPECT_EQ(global("after"), 0);  // result 1
}

TEST_F(ObjectFunctions, SavedPositionsAreTakenExcludedAndEmptied) {
  start(sceneScript("save", "    call save_mega_positions") +
        sceneScript("exclude", "    call exclude_mega_position \"tamsel\"") +
        sceneScript("pop", "    call pop_mega_positions"));
  // Saving records the location's name and one entry per walking character, two here. Exclude then
  // drops tamsel, and pop empties the list.
  runScene("save");
  EXPECT_EQ(g_pushedMegas->locationName(), LOCATION);
  ASSERT_EQ(g_pushedMegas->entries().size(), 2u);  // the two walking characters, not the box
  runScene("exclude");
  ASSERT_EQ(g_pushedMegas->entries().size(), 1u);
  EXPECT_EQ(g_pushedMegas->entries()[0].mega, "pim");
  runScene("pop");
  EXPECT_TRUE(g_pushedMegas->entries().empty());
}

// ---------------------------------------------------------------------------
// The interface
// ---------------------------------------------------------------------------

TEST_F(ObjectFunctions, ThePointerAndTheClickedObjectComeFromTheInterfaceWhenThereIsOne) {
  // Without a FakeWorldEvents both calls do nothing, so the first two scenes leave tamsel's queue
  // empty.
  start(sceneScript("to-mouse", "    call player_route_to_mouse") +
        sceneScript("face-clicked", "    call player_face_interact_object"));
  // No interface yet: nothing happens.
  runScene("to-mouse");
  runScene("face-clicked");
  EXPECT_TRUE(queued(object("tamsel")).empty());

  FakeWorldEvents events;
  events.ui.exists = true;
  events.ui.pointerWorldX = 700.5f;
  events.ui.pointerWorldY = 610.0f;
  // The pointer's x of 700.5 is queued as 700, so the fraction is dropped. face-clicked queues
  // nothing while no object is clicked, so only the walk shows.
  runScene("to-mouse");
  runScene("face-clicked");  // nothing clicked
  EXPECT_EQ(queued(object("tamsel")), (std::vector<std::string>{STAND, "35 [700,610,0]"}));

  object("tamsel").resetActions();
  // The box's slot is found by name, so the test holds whatever order the location gives its
  // objects; that slot is what the interface reports as clicked.
  for (uint32_t slot = 0; slot < g_location->objectCount(); ++slot)
    if (g_location->slot(static_cast<int>(slot)).m_name == "box") events.ui.clickedObject = static_cast<int32_t>(slot);
  runScene("face-clicked");
  EXPECT_EQ(queued(object("tamsel")), (std::vector<std::string>{STAND, "37 [" + hashOf("box") + "]"}));
}

// ---------------------------------------------------------------------------
// Objects that cannot be found
// ---------------------------------------------------------------------------

struct Missing {
  // True runs the call as the scene "miss-i"; false runs it from the box's logic script when
  // $which selects it.
  bool scene;
  const char* call;
  std::string message;
};

std::vector<Missing> missingCases() {
  // reset_action_queue names the object and then its hash, so the expected text needs the hash of
  // "ghost".
  const std::string ghostHash = hashOf("ghost");
  return {
      {SCENE, "pause \"ghost\" 1", "can't find object [ghost] in #pause\n"},
      {SCENE, "scene_wait \"ghost\"", "can't find object [ghost] in #scene_wait\n"},
      {SCENE, "loop \"ghost\" \"a\"", "can't find object [ghost] in #loop\n"},
      {SCENE, "set_hotspot_poly_not_live \"ghost\" \"lid\"",
       "#set_poly_mouse_area_not_live can't find object [ghost]\n"},
      {SCENE, "set_hotspot_poly_not_live \"box\" \"hinge\"",
       "#set_poly_mouse_area_not_live couldn't find polyarea [hinge] for object [box]"},
      {SCENE, "set_hotspot_poly_live \"ghost\" \"lid\"", "#set_poly_mouse_area_live can't find object [ghost]\n"},
      {SCENE, "set_hotspot_poly_live \"box\" \"hinge\"",
       "#set_poly_mouse_area_live couldn't find polyarea [hinge] for object [box]"},
      {SCENE, "first_frame \"ghost\" \"a\"", "can't find object [ghost] in #first_frame\n"},
      {SCENE, "time_pause \"ghost\" 5", "can't find object [ghost] in #time_pause\n"},
      {SCENE, "teleport \"ghost\" 1 2 \"n\"", "can't find object [ghost] in #teleport\n"},
      {SCENE, "mega_face_object_hotspot \"ghost\" \"box\"", "#mega_face_object_hotspot cant find object [ghost]"},
      {SCENE, "mega_face_object_hotspot \"pim\" \"ghost\"", "#mega_face_object_hotspot cant find object [ghost]"},
      {LOGIC, "mega_face_object_hotspot \"ghost\"", "#mega_face_object_hotspot cant find object [ghost]"},
      {SCENE, "mega_face_direction \"ghost\" \"n\"", "#mega_face_direction cant find object [ghost]"},
      {SCENE, "reset_action_queue \"ghost\"", "#reset_action_queue [ghost], " + ghostHash},
      {LOGIC, "reset_action_queue \"ghost\"", "#reset_action_queue [ghost], " + ghostHash},
      {SCENE, "route_to \"ghost\" \"door\"", "can't find object [ghost] in #route_to\n"},
      {SCENE, "last_frame \"ghost\" \"a\"", "can't find object [ghost] in #last_frame\n"},
      {SCENE, "play_animation \"ghost\" \"a\"", "can't find object [ghost] in #play_animation\n"},
      {SCENE, "generic_mega_anim \"ghost\" \"a\"", "can't find object [ghost] in #generic_mega_anim\n"},
      {SCENE, "reset_mega_to_stand \"ghost\"", "can't find object [ghost] in #reset_mega_to_stand\n"},
      {SCENE, "die \"ghost\"", "can't find object [ghost] in #die\n"},
      {LOGIC, "die \"ghost\"", "can't find object [ghost] in #die\n"},
      {SCENE, "play_reverse_animation \"ghost\" \"a\"", "can't find object [ghost] in #play_reverse_animation\n"},
      {SCENE, "rendering_off \"ghost\"", "can't find object [ghost] in #rendering_off\n"},
      {SCENE, "rendering_on \"ghost\"", "can't find object [ghost] in #rendering_on\n"},
      {SCENE, "remove_hotspot \"ghost\"", "can't find object [ghost] in #remove_hotspot\n"},
      {LOGIC, "remove_hotspot \"ghost\"", "can't find object [ghost] in #remove_hotspot\n"},
      {SCENE, "add_hotspot \"ghost\"", "can't find object [ghost] in #add_hotspot"},
      {SCENE, "change_y_sort \"ghost\" 1", "can't find object [ghost] in #change_y_sort\n"},
      {SCENE, "play_timed_animation \"ghost\" \"a\" 80", "can't find object [ghost] in #play_timed_animation\n"},
      {SCENE, "restart_object \"ghost\"", "can't find object [ghost] in #restart_object\n"},
      {LOGIC, "restart_object \"ghost\"", "can't find object [ghost] in #restart_object\n"},
      {SCENE, "change_player \"ghost\"", "#change_player says object [ghost] doesn't even exist!"},
      {SCENE, "mega_to_nearest_nice_pose \"ghost\"", "can't find object [ghost] in #mega_to_nearest_nice_pose\n"},
      {SCENE, "reset_logic_script \"ghost\"", "can't find object [ghost] in #reset_logic_script\n"},
      {SCENE, "refresh_hotspot \"ghost\"", "can't find object [ghost] in #refresh_hotspot\n"},
      {SCENE, "mega_set_pose \"ghost\" \"idle\"", "#mega_set_pose cant find object [ghost]"},
      {SCENE, "restart_object_logic \"ghost\"", "can't find object [ghost] in #restart_object_logic\n"},
      {SCENE, "mega_face_point \"ghost\" \"door\"", "can't find object [ghost] in #mega_face_point\n"},
      {SCENE, "mega_teleport_point \"ghost\" \"door\"", "can't find object [ghost] in #mega_teleport_point\n"},
      {SCENE, "scaling_off \"ghost\"", "#scaling_off cant find object [ghost]"},
      {SCENE, "scaling_on \"ghost\"", "#scaling_on cant find object [ghost]"},
      {SCENE, "set_mega_scaling_zone \"ghost\" \"near\"", "can't find object [ghost] in #set_mega_scaling_zone\n"},
      {LOGIC, "set_mega_scaling_zone \"ghost\" \"near\"", "can't find object [ghost] in #set_mega_scaling_zone\n"},
      {SCENE, "mega_face_random_direction \"ghost\"", "#mega_face_random_direction cant find object [ghost]"},
      {SCENE, "reverse_generic_mega_anim \"ghost\" \"a\"", "can't find object [ghost] in #reverse_generic_mega_anim\n"},
      {SCENE, "mega_face_coord \"ghost\" 1 2", "can't find object [ghost] in #mega_face_coord\n"},
  };
}

// The message is the last thing written: a text that ends in a line break
// ends the log line with two.
TEST_F(ObjectFunctions, EveryFunctionThatNamesAMissingObjectSaysWhichAndWhere) {
  std::vector<Missing> cases = missingCases();
  // Scene i is "miss-i"; the box's logic script runs logic case i when $which is i + 1.
  std::string scripts, logic;
  // Each logic case becomes a guarded block: case 12, say, reads "if $which == 13 else @not_12",
  // the call, then the label "not_12". Numbering from 1 lets $which == 0 skip every block.
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string name = "miss-" + std::to_string(i);
    if (cases[i].scene) {
      scripts += sceneScript(name, std::string("    call ") + cases[i].call);
    } else {
      logic += "    if $which == " + std::to_string(i + 1) + " else @not_" + std::to_string(i) + "\n    call " +
               cases[i].call + "\nnot_" + std::to_string(i) + ":\n";
    }
  }
  // Unlike logicScript, this script jumps back to top after quit, so the box checks the blocks on
  // every step. With $which at 0 it reaches none, so runScene's steps run no logic case.
  start(scripts + ".script \"box-logic\"\n.logic\ntop:\n" + logic + "    quit\n    goto @top\n", "box", "box-logic");
  // An earlier test of this process may have left the OpenGL driver's threads.
  forkDeathTestsIfSingleThreaded();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Missing& c = cases[i];
    std::string name = "miss-" + std::to_string(i);
    if (c.scene) {
      // The pattern ends in "$": the message followed by the log line's own break must be the last
      // text the child writes.
      EXPECT_EXIT(runScene(name.c_str()), ::testing::ExitedWithCode(1),
                  "ERROR: " + rx("in SCRIPT [" + name + "] " + c.message + "\n") + "$")
          << c.call;
    } else {
      // The next step of the child reaches case i. The parent never runs that step, so $which is
      // set back to 0 before the next case; otherwise the step inside a later runScene would hit
      // this logic case in the parent itself.
      g_globalVars->setGVar("which", static_cast<int32_t>(i + 1));
      EXPECT_EXIT(world.step(), ::testing::ExitedWithCode(1),
                  "ERROR: " + rx("in OBJECT [box], SCRIPT [box-logic] " + c.message + "\n") + "$")
          << c.call;
      g_globalVars->setGVar("which", 0);
    }
  }
}

}  // namespace
