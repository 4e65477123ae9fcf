// The opcodes that ask the world, run in a fixture location with assembled
// scripts and the world's own answers: the waits on objects and the camera,
// the position, area and map-zone tests, the music, the speech-history tests,
// script locals in every calling context, and the prefix of a script error
// about a missing object.
#include <gtest/gtest.h>

#include <string>

#include "audio/audio_manager.h"
#include "audio/music_player.h"
#include "engine/game.h"
#include "scene_fixtures.h"
#include "support/fake_world_events.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "world/action_kind.h"
#include "world/camera.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/location_functions.h"
#include "world/mega.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

// Game music that plays from play() until stop().
class StubMusic : public MusicPlayer {
 public:
  bool init() override { return true; }
  bool play(const char*, float, bool, float) override { return m_playing = true; }
  bool stop(float) override { return !(m_playing = false); }
  bool update(float) override { return true; }
  void setVolume(float) override {}
  void setMasterVolume(float) override {}
  bool isPlaying() override { return m_playing; }
  void pause() override {}
  void resume() override {}

 private:
  bool m_playing = false;
};

const char* const YARD_LOGIC = R"(
.script "tamsel-logic"
.logic
    end
.script "box-logic"
.logic
    if_local "k" 7 else @other
    set $c = 1
    end
other:
    set $c = 2
    end
.script "pim-waits"
.logic
    wait_for "ghost"
    end
)";

// A plain object "pim", "box" with a logic script, the player "tamsel", a
// walk area "pond" covering (100, 100) to (200, 200), and a map zone of 5 x 3
// cells with none taken.
class WorldOpcodes : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    kz8_install_location_functions();
  }

  void makeWorld(const std::string& scenes, const std::string& globalScenes = "",
                 const std::string& pimElements = "") {
    addGlobals("look_count click_count");
    addGlobalsScript(".script \"noop\"\n.logic\n    end\n" + globalScenes);
    addLocation("yard",
                "<active-player-name>tamsel</active-player-name><poly-walk-area name=\"pond\"/>"
                "<map-zone x=\"100\" y=\"100\" size=\"40\" width=\"5\" height=\"3\"/>"
                "<object>tamsel</object><object>pim</object><object>box</object>",
                std::string(YARD_LOGIC) + scenes);
    writeFile(m_data.file("stage/locations/yard/pond.xml"),
              "<polygon><node x=\"100\" y=\"100\"/><node x=\"200\" y=\"100\"/><node x=\"200\" y=\"200\"/>"
              "<node x=\"100\" y=\"200\"/></polygon>");
    addObject("yard", "tamsel", "<logic-script>tamsel-logic</logic-script>");
    addObject("yard", "pim", pimElements);
    addObject("yard", "box");
    mount();
    startGame();
    enter("yard");
  }

  Mega& mega(const char* name) { return static_cast<Mega&>(object(name)); }
  // The object runs a logic script of the location from now on, as a
  // definition's "logic-script" makes it.
  void runLogic(const char* name, const char* script) {
    GameObject& o = object(name);
    o.m_logicScript = g_location->scriptEngine()->getScript(script);
    ASSERT_FALSE(o.m_logicScript.isEmpty()) << script;
    o.currentAction().kind = ACTION_LOGIC_SCRIPT;
  }
  Camera& camera() { return g_location->m_camera; }
};

// $a counts the runs that reached the wait, $b those that passed it.
std::string waitScene(const std::string& name, const std::string& before, const std::string& wait) {
  return ".script \"" + name + "\"\n.scene\n" + before + "    inc $a\n    " + wait + "\n    inc $b\n    end\n";
}

TEST_F(WorldOpcodes, WaitsRunAgainEachStepUntilTheirConditionHolds) {
  makeWorld(waitScene("for-pim", "", "wait_for \"pim\"") + waitScene("for-scroll", "", "wait_camera_scroll") +
            waitScene("for-any-camera", "", "wait_camera") +
            waitScene("for-look", "    call camera_look_at 1500 800 \"LINEAR\" 1000\n", "wait_camera"));
  GameObject& pim = object("pim");
  camera().setRange(2560.0f, 1440.0f);

  // An object busy for a few steps before it rests on a hold.
  pim.pushAction(ACTION_PAUSE);
  pim.addIntArg(5);
  pim.pushAction(ACTION_HOLD);
  start("for-pim");
  step(3);
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 0);
  step(5);
  EXPECT_TRUE(pim.isHolding());
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);

  // The camera follows pim to the far right of the background.
  setGlobal("a", 0);
  setGlobal("b", 0);
  pim.m_hotspot = WorldPoint{2200.0f, 400.0f};
  camera().follow(&pim);
  camera().update(0.0f, 0, 0, 1.0f);
  start("for-scroll");
  start("for-any-camera");  // a scroll keeps wait_camera waiting too
  step(3);
  EXPECT_EQ(global("a"), 2);
  EXPECT_EQ(global("b"), 0);
  int frames = 0;
  for (; camera().isMoving() && frames < 3000; ++frames) camera().update(LOGIC_STEP_SECONDS, 0, 0, 1.0f);
  ASSERT_FALSE(camera().isMoving());
  ASSERT_GT(frames, 1);
  EXPECT_EQ(global("b"), 0);
  step();
  EXPECT_EQ(global("a"), 2);
  EXPECT_EQ(global("b"), 2);

  // A look-at easing over a second, called by the scene itself.
  setGlobal("a", 0);
  setGlobal("b", 0);
  start("for-look");
  step(2);
  EXPECT_TRUE(camera().isBusy());
  camera().update(0.5f, 0, 0, 1.0f);
  step();
  EXPECT_EQ(global("b"), 0);
  camera().update(0.6f, 0, 0, 1.0f);
  step();
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
}

// $d := 1 when the test holds, 2 when it jumps.
std::string testScene(const std::string& name, const std::string& test) {
  return ".script \"" + name + "\"\n.scene\n    set $d = 0\n    " + test +
         " else @no\n    set $d = 1\n    end\nno:\n    set $d = 2\n    end\n";
}

TEST_F(WorldOpcodes, PositionAndAreaTestsAskTheObjectsWhereTheyStand) {
  struct Case {
    const char* test;
    WorldPoint hotspot;  // pim's position while it is a plain object
    bool walking;        // pim in walking mode, standing at feet
    WorldPoint feet;
    WorldPoint target;   // pim's route target
    bool holds;
  };
  const Case cases[] = {
      // Strictly inside the box, and fractions near its edges.
      {"if_within \"pim\" 10 10 20 20", {15, 15}, false, {}, {}, true},
      {"if_within \"pim\" 10 10 20 20", {10.5f, 19.5f}, false, {}, {}, true},
      {"if_within \"pim\" 10 10 20 20", {10, 15}, false, {}, {}, false},
      {"if_within \"pim\" 10 10 20 20", {20, 15}, false, {}, {}, false},
      {"if_within \"pim\" 10 10 20 20", {15, 10}, false, {}, {}, false},
      {"if_within \"pim\" 10 10 20 20", {15, 20}, false, {}, {}, false},
      // A walking character stands on its feet, not its hotspot.
      {"if_within \"pim\" 10 10 20 20", {15, 15}, true, {50, 50}, {}, false},
      {"if_within \"pim\" 10 10 20 20", {50, 50}, true, {15, 15}, {}, true},
      {"if_within_poly \"pim\" \"pond\"", {150, 150}, false, {}, {}, true},
      {"if_within_poly \"pim\" \"pond\"", {250, 150}, false, {}, {}, false},
      {"if_within_poly \"pim\" \"lake\"", {150, 150}, false, {}, {}, false},
      {"if_route_target_within_poly \"pim\" \"pond\"", {0, 0}, true, {0, 0}, {150, 150}, true},
      {"if_route_target_within_poly \"pim\" \"pond\"", {150, 150}, true, {150, 150}, {0, 0}, false},
      {"if_mega \"pim\"", {}, true, {}, {}, true},
      {"if_mega \"pim\"", {}, false, {}, {}, false},
      {"if_mega \"ghost\"", {}, false, {}, {}, false},
      {"if_location \"yard\"", {}, false, {}, {}, true},
      {"if_location \"Yard\"", {}, false, {}, {}, false},
      // Column 1, row 2 is taken.
      {"if_map_cell 1 2", {}, false, {}, {}, true},
      {"if_map_cell 2 1", {}, false, {}, {}, false},
      {"if_map_cell 0 0", {}, false, {}, {}, false},
      {"if_map_cell 1 7", {}, false, {}, {}, false},  // outside the zone
      {"if_music_playing", {}, false, {}, {}, false},  // no audio manager, no music
  };
  std::string kasm;
  for (size_t i = 0; i < std::size(cases); ++i) kasm += testScene("t" + std::to_string(i), cases[i].test);
  makeWorld(kasm);
  Mega& pim = mega("pim");
  g_location->m_mapZone.cells[1 + 2 * 5] = pim.m_nameHash;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.test);
    pim.m_hotspot = c.hotspot;
    pim.m_walking = c.walking;
    pim.m_feet = c.feet;
    pim.m_walkTarget = c.target;
    const std::string name = "t" + std::to_string(i);
    start(name.c_str());
    step();
    EXPECT_EQ(global("d"), c.holds ? 1 : 2);
  }
}

TEST_F(WorldOpcodes, LookingTwiceMakesIfLookedLeaveTwoInResult) {
  makeWorld(testScene("looked", "if_looked \"pim\"") + testScene("box-looked", "if_looked \"box\""));
  const char* const key = "look-tamsel-pim-yard";
  for (int looks = 0; looks <= 2; ++looks) {
    SCOPED_TRACE(looks);
    if (looks > 0) {
      // As the interface counts a look: pending until the scene takes input away.
      g_speechHistory->queueCount(key, "look_count");
      g_speechHistory->commitPending();
    }
    start("looked");
    step();
    EXPECT_EQ(global("d"), looks > 0 ? 1 : 2);
    EXPECT_EQ(global("result"), looks);
  }
  EXPECT_EQ(g_speechHistory->count(key), 1);
  EXPECT_EQ(global("look_count"), 1);
  // Another object's looks are its own.
  start("box-looked");
  step();
  EXPECT_EQ(global("d"), 2);
  EXPECT_EQ(global("result"), 0);
}

// The interface names the lifted and the secondary object by their slots in
// the location; a lifted object counts only while its drag or release is under
// way.
TEST_F(WorldOpcodes, LiftedAndSecondaryObjectsAreTheInterfacesSlotsByName) {
  makeWorld(testScene("lifted", "if_lifted_object \"pim\"") + testScene("secondary", "if_secondary_object \"pim\""));
  auto slotOf = [](const char* name) {
    for (uint32_t i = 0; i < g_location->objectCount(); ++i)
      if (g_location->slot(static_cast<int>(i)).m_name == name) return static_cast<int32_t>(i);
    return NO_OBJECT;
  };
  const int32_t pim = slotOf("pim");
  const int32_t box = slotOf("box");
  struct Case {
    const char* scene;
    int32_t lifted, secondary;
    bool dragging, holds;
  };
  const Case cases[] = {
      {"lifted", pim, NO_OBJECT, true, true},
      {"lifted", pim, NO_OBJECT, false, false},  // dropped: no drag under way
      {"lifted", box, pim, true, false},
      {"lifted", NO_OBJECT, NO_OBJECT, true, false},
      {"secondary", NO_OBJECT, pim, false, true},
      {"secondary", pim, box, true, false},
  };
  FakeWorldEvents events;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scene << " " << c.lifted << " " << c.secondary << " " << c.dragging);
    events.ui.exists = true;
    events.ui.liftedObject = c.lifted;
    events.ui.secondaryObject = c.secondary;
    events.ui.liftDragging = c.dragging;
    start(c.scene);
    step();
    EXPECT_EQ(global("d"), c.holds ? 1 : 2);
  }
}

TEST_F(WorldOpcodes, SpeechHistoryTestsAskTheCountsOfThePlayerHere) {
  struct Case {
    const char* test;
    const char* counted;  // the key the history holds, or null
    bool holds;
  };
  // Keys: kind-player-object-location for one object, kind-player-a-b for a pair.
  const Case cases[] = {
      {"if_actioned \"pim\"", "action-tamsel-pim-yard", true},
      {"if_actioned \"pim\"", "look-tamsel-pim-yard", false},
      {"if_actioned \"pim\"", "action-tamsel-pim-shed", false},
      {"if_looked_with \"a\" \"b\"", "look-tamsel-a-b", true},
      {"if_looked_with \"a\" \"b\"", "action-tamsel-a-b", false},
      {"if_actioned_with \"a\" \"b\"", "action-tamsel-a-b", true},
      {"if_actioned_with \"a\" \"b\"", "look-tamsel-a-b", false},
      {"if_interacted \"pim\"", "look-tamsel-pim-yard", true},
      {"if_interacted \"pim\"", "action-tamsel-pim-yard", true},
      {"if_interacted \"pim\"", nullptr, false},
      {"if_interacted_with \"a\" \"b\"", "action-tamsel-a-b", true},
      {"if_interacted_with \"a\" \"b\"", "look-tamsel-b-a", false},  // the pair in order
  };
  std::string kasm;
  for (size_t i = 0; i < std::size(cases); ++i) kasm += testScene("t" + std::to_string(i), cases[i].test);
  makeWorld(kasm);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.test) + " with " + (c.counted ? c.counted : "nothing"));
    *g_speechHistory = SpeechHistory();
    if (c.counted) g_speechHistory->set(c.counted, 0);
    const std::string name = "t" + std::to_string(i);
    start(name.c_str());
    step();
    EXPECT_EQ(global("d"), c.holds ? 1 : 2);
  }
}

TEST_F(WorldOpcodes, InteractedLeavesTheSumOfBothCountsInResult) {
  makeWorld(testScene("pim", "if_interacted \"pim\"") + testScene("pair", "if_interacted_with \"a\" \"b\""));
  // A key set to n has been counted n + 1 times.
  g_speechHistory->set("action-tamsel-pim-yard", 1);
  g_speechHistory->set("look-tamsel-pim-yard", 4);
  g_speechHistory->set("action-tamsel-a-b", 2);
  start("pim");
  step();
  EXPECT_EQ(global("result"), 7);
  start("pair");
  step();
  EXPECT_EQ(global("d"), 1);
  EXPECT_EQ(global("result"), 3);
}

TEST_F(WorldOpcodes, IfMusicPlayingAsksTheGameMusic) {
  makeWorld(testScene("music", "if_music_playing"));
  StubMusic* music = new StubMusic();
  delete g_audioManager;  // the silent one; this one goes with the others, after the game
  g_audioManager = new AudioManager(nullptr, music, nullptr);
  music->play("audio/music/any.ogg", 1.0f, true, 0.0f);
  start("music");
  step();
  EXPECT_EQ(global("d"), 1);
  music->stop(0.0f);
  start("music");
  step();
  EXPECT_EQ(global("d"), 2);
}

const char* const LOCAL_SCENES = R"(
.script "asker"
.scene
    if_local "k" 3 else @other
    set $a = 1
    call gosub_global_scene "gasker"
    end
other:
    set $a = 2
    end
)";

const char* const LOCAL_GLOBAL_SCENES = R"(
.script "gasker"
.scene
    if_local "k" 5 else @other
    set $b = 1
    end
other:
    set $b = 2
    end
)";

TEST_F(WorldOpcodes, LocalKeysNameTheSceneFrameOrTheOwnObject) {
  makeWorld(LOCAL_SCENES, LOCAL_GLOBAL_SCENES, "");
  // Each context has its own value, so a key built for another context misses.
  g_speechHistory->set("yard-asker-k", 3);
  g_speechHistory->set("glob-gasker-k", 5);
  g_speechHistory->set("yard-box-k", 7);
  runLogic("box", "box-logic");
  start("asker");
  step(3);
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
  EXPECT_EQ(global("c"), 1);
}

TEST_F(WorldOpcodes, AFailingWaitNamesTheSceneOrTheObjectAndItsScript) {
  makeWorld(waitScene("waiter", "", "wait_for \"ghost\""));
  start("waiter");
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1), rx("in SCRIPT [waiter] SCENEWAITFOR can't find object [ghost]\n"));
  scenes().cancelAll();

  runLogic("pim", "pim-waits");
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1),
              rx("in OBJECT [pim], SCRIPT [pim-waits] SCENEWAITFOR can't find object [ghost]\n"));
}

TEST_F(WorldOpcodes, MissingObjectsLogicScriptWaitsAndWeirdTokensAreScriptErrors) {
  struct Case {
    const char* instruction;
    bool scene;  // else pim's logic script
    const char* message;
  };
  const Case cases[] = {
      {"if_within \"ghost\" 1 2 3 4 else @x", false, "OBJECT [pim], SCRIPT [t0] cant find object [ghost] in if_within"},
      {"if_within_poly \"ghost\" \"pond\" else @x", true, "SCRIPT [t1] cant find object [ghost] in if_within_poly"},
      {"if_route_target_within_poly \"ghost\" \"pond\" else @x", true,
       "SCRIPT [t2] cant find object [ghost] in if_route_target_within_poly"},
      {"if_object_in_scene \"ghost\" else @x", false,
       "OBJECT [pim], SCRIPT [t3] cant find object [ghost] in if_object_in_scene"},
      {"wait_for \"box\"", false, "OBJECT [pim], SCRIPT [t4] Using #scene-waits-for[box] in a logic script - scene only"},
      {".word 1", false, "OBJECT [pim], SCRIPT [t5] Process_logic_script() finds weird token [object: pim]"},
      {".word 1", true, "SCRIPT [t6] Process_logic_script() finds weird token [object: None]"},
  };
  std::string kasm;
  for (size_t i = 0; i < std::size(cases); ++i)
    kasm += ".script \"t" + std::to_string(i) + "\"\n" + (cases[i].scene ? ".scene\n" : ".logic\n") + "    " +
            cases[i].instruction + "\nx:\n    end\n";
  makeWorld(kasm);
  const int32_t pimAtRest = object("pim").currentAction().kind;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.instruction);
    const std::string name = "t" + std::to_string(i);
    if (c.scene)
      start(name.c_str());
    else
      runLogic("pim", name.c_str());
    EXPECT_EXIT(step(), ::testing::ExitedWithCode(1), "ERROR: in " + rx(c.message));
    scenes().cancelAll();
    object("pim").currentAction().kind = pimAtRest;
  }
}

}  // namespace
}  // namespace kz8test
