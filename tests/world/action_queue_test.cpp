// The action queue of objects and their logic step: how long each kind lasts,
// holds and scene holding, the end of the queue, animations with their resting
// frames, animation events, y-sort keys, location changes and the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "object_fixtures.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "world/location.h"
#include "world/mega.h"
#include "support/fake_world_events.h"
#include "world_fixtures.h"

using namespace kz8test;
using kz8test::ScopedScreenTransform;

namespace {

// Beside pim's logic, a scene that gives pim two pauses, then stays.
const char* const PIM_SCRIPT =
    ".script \"pim-logic\"\n    inc $ticks\n    restart\n"
    ".script \"take-pim\"\n.scene\n    call pause \"pim\" 0\n    call pause \"pim\" 0\n"
    "stay:\n    quit\n    goto @stay\n";

// A world with "obj" (no logic script: it rests on the start action) and
// "pim" (a logic script counting its steps in $ticks), and these animations:
// "eight" (8 frames), "ten", "five", "three", "one".
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    world.setLocationScript(PIM_SCRIPT);
    world.addAnimation("eight", buildStream("eight", plainFrames(8)));
    world.addAnimation("ten", buildStream("ten", plainFrames(10)));
    world.addAnimation("five", buildStream("five", plainFrames(5)));
    world.addAnimation("three", buildStream("three", plainFrames(3)));
    world.addAnimation("one", buildStream("one", plainFrames(1)));
    world.addDefinition("obj", "<graphic name=\"eight\"/>");
    world.addDefinition("pim", "<logic-script>pim-logic</logic-script>");
    world.startWithObjects({"obj", "pim"});
  }

  // Steps until the object leaves its current entry (or the queue changes
  // under it); -1 when it is still there after `limit` steps.
  int stepsOn(GameObject& object, int limit = 40) {
    int entry = object.m_currentAction;
    uint32_t count = object.m_actionCount;
    int kind = object.currentAction().kind;
    for (int n = 1; n <= limit; ++n) {
      world.step();
      if (object.m_currentAction != entry || object.m_actionCount != count || object.currentAction().kind != kind)
        return n;
    }
    return -1;
  }

  ObjectWorld world;
};

// ---------------------------------------------------------------------------
// How long each kind lasts
// ---------------------------------------------------------------------------

struct KindCase {
  const char* name;
  int kind;
  std::vector<int> ints;
  std::vector<std::string> strings;
  int steps;  // on the action before the queue moves on; -1 never
};

TEST_F(Queue, EachKindAdvancesOnItsStep) {
  const KindCase cases[] = {
      {"pause 0", ACTION_PAUSE, {0}, {}, 1},
      {"pause 1", ACTION_PAUSE, {1}, {}, 2},
      {"pause 15", ACTION_PAUSE, {15}, {}, 16},
      {"hold", ACTION_HOLD, {}, {}, -1},
      {"input off", ACTION_INPUT_OFF, {}, {}, 1},
      {"play 8 frames", ACTION_PLAY_ANIMATION, {}, {"eight"}, 8},
      {"play 3 frames", ACTION_PLAY_ANIMATION, {}, {"three"}, 3},
      {"play 1 frame", ACTION_PLAY_ANIMATION, {}, {"one"}, 2},
      {"play reverse 8 frames", ACTION_PLAY_REVERSE_ANIMATION, {}, {"eight"}, 8},
      {"play reverse 1 frame", ACTION_PLAY_REVERSE_ANIMATION, {}, {"one"}, 2},
      {"play a missing animation", ACTION_PLAY_ANIMATION, {}, {"nowhere"}, -1},
      {"loop, nothing after it", ACTION_LOOP_ANIMATION, {}, {"three"}, -1},
      {"rendering off", ACTION_RENDERING_OFF, {}, {}, 1},
      {"rendering on", ACTION_RENDERING_ON, {}, {}, 1},
      {"first frame", ACTION_FIRST_FRAME, {}, {"five"}, 1},
      {"play sound", ACTION_PLAY_SFX, {0, 50, 0}, {"bell"}, 1},
      {"stop sound", ACTION_STOP_SFX, {0}, {}, 1},
      {"play music", ACTION_PLAY_MUSIC, {50, 1, 0}, {"tune"}, 1},
      {"stop music", ACTION_STOP_MUSIC, {0}, {}, 1},
      {"change y-sort", ACTION_CHANGE_Y_SORT, {40}, {}, 1},
      {"y-sort key", ACTION_CHANGE_Y_SORT, {40, 2}, {}, 1},
      {"fade to black", ACTION_FADE_TO_BLACK, {}, {}, 1},
      {"wait for fade end, clear", ACTION_WAIT_FOR_FADE_END, {}, {}, 1},
      {"wait for black, clear", ACTION_WAIT_FOR_BLACK, {}, {}, -1},
      // Routes and turns need a walking character: tests/world/route_walk_test.cpp
      // and mega_test.cpp step them.
      {"generic animation without its pack", ACTION_GENERIC_ANIMATION, {}, {"wave"}, 1},
      {"stop camera drag", ACTION_STOP_CAMERA_DRAG, {}, {}, 1},
      {"scaling off", ACTION_SCALING_OFF, {}, {}, 1},
      {"scaling on", ACTION_SCALING_ON, {}, {}, 1},
      {"speak (speech not built)", ACTION_SPEAK, {}, {"key"}, -1},
  };
  Mega& obj = world.object("obj");
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_screenEffects->start(FADE_CLEAR, 0);
    obj.resetActions();
    queue(obj, c.kind, c.ints, c.strings);
    world.step();  // the start action moves on to the new entry
    ASSERT_EQ(obj.m_currentAction, 1);
    EXPECT_EQ(stepsOn(obj), c.steps);
  }
}

TEST_F(Queue, RenderingFirstFrameAndYSortTakeEffect) {
  ScopedScreenTransform transform(1.0f, 0.5f, 0.0f, 10.0f);
  Mega& obj = world.object("obj");
  queue(obj, ACTION_RENDERING_OFF);
  queue(obj, ACTION_FIRST_FRAME, {}, {"five", "attic"});
  queue(obj, ACTION_CHANGE_Y_SORT, {300});
  world.step(2);
  EXPECT_FALSE(obj.m_rendered);
  world.step();
  EXPECT_EQ(obj.m_animPath, "location/attic/animation/five");
  EXPECT_EQ(obj.m_frame, 0);
  world.step();
  EXPECT_TRUE(obj.m_hasYSort);
  EXPECT_FLOAT_EQ(obj.m_ySort, 300 * 0.5f + 10);
  EXPECT_EQ(obj.m_currentAction, 0);
}

TEST_F(Queue, DieStopsTheObjectBeingStepped) {
  Mega& pim = world.object("pim");
  world.step(2);
  queue(pim, ACTION_DIE);
  world.step(3);
  EXPECT_FALSE(pim.m_live);
  EXPECT_EQ(world.global("ticks"), 3);  // two steps, then the one that moved on to the die
}

TEST_F(Queue, InputOffAndPlayingClearTheInterfaceThroughItsEvents) {
  FakeWorldEvents events;
  Mega& obj = world.object("obj");
  queue(obj, ACTION_INPUT_OFF);
  queue(obj, ACTION_LOOP_ANIMATION, {}, {"three"});
  queue(obj, ACTION_PLAY_ANIMATION, {}, {"three"});
  queue(obj, ACTION_PLAY_REVERSE_ANIMATION, {}, {"three"});
  queue(obj, ACTION_TIMED_ANIMATION, {10}, {"three"});
  events.install();
  world.step(30);
  EXPECT_EQ(events.count("inputOff"), 1);
  EXPECT_EQ(events.count("clearCameraDragPoint"), 3);  // play, reverse and timed; not loop
}

// ---------------------------------------------------------------------------
// Holds, the end of the queue and its limits
// ---------------------------------------------------------------------------

TEST_F(Queue, QueuingOnAHoldReplacesIt) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_PAUSE, {100});
  queue(obj, ACTION_HOLD);
  queue(obj, ACTION_PAUSE, {100});  // behind a pause: appended
  EXPECT_EQ(obj.m_actionCount, 4u);
  obj.jumpToHold();  // everything before the new hold is skipped
  EXPECT_EQ(obj.m_actionCount, 5u);
  EXPECT_EQ(obj.m_currentAction, 4);
  EXPECT_TRUE(obj.isHolding());
  queue(obj, ACTION_PAUSE, {7});
  EXPECT_EQ(obj.m_actionCount, 2u);
  EXPECT_EQ(obj.m_currentAction, 1);
  EXPECT_EQ(obj.m_actions[1].kind, ACTION_PAUSE);
  EXPECT_EQ(obj.m_actions[1].ints[0], 7);
  EXPECT_FALSE(obj.m_actions[1].started);
  EXPECT_EQ(obj.m_actions[1].numStrings, 0);
  EXPECT_TRUE(obj.isCurrentAction(ACTION_PAUSE));
}

TEST_F(Queue, AtTheEndOfItsQueueAnObjectReturnsToItsLogicScript) {
  Mega& pim = world.object("pim");
  world.step();
  ASSERT_EQ(world.global("ticks"), 1);
  queue(pim, ACTION_PAUSE, {2});
  world.step();  // the logic script runs, then moves on to the pause
  EXPECT_EQ(world.global("ticks"), 2);
  EXPECT_EQ(pim.m_currentAction, 1);
  world.step(3);  // the pause: 2 + 1 steps
  EXPECT_EQ(world.global("ticks"), 2);
  EXPECT_EQ(pim.m_currentAction, 0);
  EXPECT_EQ(pim.m_actionCount, 1u);
  EXPECT_EQ(pim.m_actions[1].kind, ACTION_NONE);  // the advanced entry is cleared
  world.step();
  EXPECT_EQ(world.global("ticks"), 3);
}

TEST_F(Queue, AHeldObjectRestsOnAHoldUntilItsSceneReleasesIt) {
  Mega& pim = world.object("pim");
  world.step();
  SceneRun scene("take-pim");
  scene.step();  // the scene gives pim two pauses
  EXPECT_TRUE(pim.m_sceneHeld);
  EXPECT_TRUE(scene.holds("pim"));
  EXPECT_EQ(g_sceneManager->runner(0).m_objects, std::vector<std::string>{"pim"});  // taken once
  world.step(3);
  EXPECT_EQ(world.global("ticks"), 2);
  EXPECT_EQ(pim.m_actionCount, 2u);
  EXPECT_EQ(pim.m_currentAction, 1);
  EXPECT_TRUE(pim.isHolding());
  world.step(5);
  EXPECT_TRUE(pim.isHolding());
  EXPECT_EQ(world.global("ticks"), 2);  // held: no logic script
  pim.jumpToHold();                      // a held object keeps its queue
  EXPECT_EQ(pim.m_actionCount, 2u);

  // The scene ends: released, the object goes back to its logic script.
  pim.m_sceneHeld = false;
  pim.nextAction();
  EXPECT_EQ(pim.m_currentAction, 0);
  world.step();
  EXPECT_EQ(world.global("ticks"), 3);

  // Queued outside a scene step: not taken.
  queue(world.object("obj"), ACTION_PAUSE, {0});
  EXPECT_FALSE(world.object("obj").m_sceneHeld);
  EXPECT_FALSE(scene.holds("obj"));
}

TEST_F(Queue, InterruptingJumpsToAHoldOrEndsAHeldObjectsAction) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_PAUSE, {100});
  queue(obj, ACTION_PAUSE, {100});
  world.step();
  obj.interruptActions();
  EXPECT_TRUE(obj.isHolding());
  EXPECT_EQ(obj.m_currentAction, 3);

  obj.resetActions();
  obj.m_sceneHeld = true;
  queue(obj, ACTION_PAUSE, {100});
  queue(obj, ACTION_PAUSE, {100});
  world.step();
  obj.interruptActions();  // held, on entry 1: that action ends
  EXPECT_EQ(obj.m_currentAction, 2);
  obj.interruptActions();  // not on entry 1: nothing
  EXPECT_EQ(obj.m_currentAction, 2);
  obj.resetActions();
  queue(obj, ACTION_STAND);
  world.step();
  obj.interruptActions();  // a stand in entry 1 stays
  EXPECT_EQ(obj.m_currentAction, 1);
}

TEST_F(Queue, TheThirtyThirdActionIsFatal) {
  Mega& obj = world.object("obj");
  for (int i = 1; i < MAX_ACTIONS; ++i) queue(obj, ACTION_PAUSE, {0});
  EXPECT_EQ(obj.m_actionCount, 32u);
  EXPECT_EXIT(queue(obj, ACTION_PAUSE), ::testing::ExitedWithCode(1), rx("Object obj hit action queue limit!"));
}

TEST_F(Queue, AnActionHoldsEightIntsAndEightStrings) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_PAUSE, {1, 2, 3, 4, 5, 6, 7, 8}, {"a", "b", "c", "d", "e", "f", "g", "h"});
  EXPECT_EQ(obj.m_actions[1].ints[7], 8);
  EXPECT_EQ(obj.m_actions[1].strings[7], "h");
  EXPECT_EXIT(obj.addIntArg(9), ::testing::ExitedWithCode(1), rx("action.m_num_ints < MAX_ACTION_INTS"));
  EXPECT_EXIT(obj.addStringArg("i"), ::testing::ExitedWithCode(1), rx("action.numStrings < MAX_ACTION_STRINGS"));
}

TEST_F(Queue, RestartResetsTheQueueAndReadsTheDefinitionAgain) {
  Mega& pim = world.object("pim");
  queue(pim, ACTION_RENDERING_OFF);
  queue(pim, ACTION_RESTART);
  queue(pim, ACTION_PAUSE, {50});
  world.step(3);
  EXPECT_EQ(pim.m_actionCount, 1u);
  EXPECT_EQ(pim.m_currentAction, 0);
  EXPECT_EQ(pim.m_actions[0].kind, ACTION_LOGIC_SCRIPT);
  EXPECT_FALSE(pim.m_rendered);  // the definition does not touch it
  int ticks = world.global("ticks");
  world.step();
  EXPECT_EQ(world.global("ticks"), ticks + 1);
}

TEST_F(Queue, AWalkingCharacterTakesItsStandBeforeSpeakingWalkingOrTurning) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_SPEAK);
  EXPECT_EQ(obj.m_actionCount, 2u);  // not walking: no pose
  obj.resetActions();
  obj.m_walking = true;
  for (int kind : {ACTION_SPEAK, ACTION_PAUSE, ACTION_ROUTE}) queue(obj, kind);
  ASSERT_EQ(obj.m_actionCount, 6u);
  const int kinds[] = {ACTION_POSE, ACTION_SPEAK, ACTION_PAUSE, ACTION_POSE, ACTION_ROUTE};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(obj.m_actions[i + 1].kind, kinds[i]) << i;
  EXPECT_EQ(obj.m_actions[1].m_num_ints, 1);
  EXPECT_EQ(obj.m_actions[1].ints[0], 1);  // stand
  obj.m_walkOffPending = true;
  obj.resetActions();
  EXPECT_FALSE(obj.m_walkOffPending);
}

TEST_F(Queue, AStandMovesOnOnlyWhenSomethingFollowsIt) {
  Mega& obj = world.object("obj");
  obj.resetActions();
  queue(obj, ACTION_STAND);
  world.step(4);
  EXPECT_EQ(obj.m_currentAction, 1);
  queue(obj, ACTION_PAUSE, {0});
  world.step();
  EXPECT_EQ(obj.m_currentAction, 0);  // on to the pause and through it in the same step
}

// ---------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------

std::vector<int> framesOver(ObjectWorld& world, GameObject& object, int steps) {
  std::vector<int> frames;
  for (int i = 0; i < steps; ++i) {
    world.step();
    frames.push_back(object.m_frame);
  }
  return frames;
}

TEST_F(Queue, PlayedAnimationsRestOnTheirLastAndFirstFrames) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_PLAY_ANIMATION, {}, {"five"});
  queue(obj, ACTION_PLAY_REVERSE_ANIMATION, {}, {"five"});
  queue(obj, ACTION_PLAY_ANIMATION, {}, {"one"});
  std::vector<int> expected = {0, 0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0};
  //                           ^start; play 0..4; reverse 4..0; one: 0, 0; rest
  EXPECT_EQ(framesOver(world, obj, 15), expected);
  EXPECT_EQ(obj.m_currentAction, 0);
  EXPECT_EQ(obj.m_animPath, "location/test/animation/one");

  queue(obj, ACTION_PLAY_ANIMATION, {}, {"five"});
  world.step(7);
  EXPECT_EQ(obj.m_frame, 4);  // it rests on the last frame
  EXPECT_EQ(obj.m_currentAction, 0);
}

TEST_F(Queue, ALoopEndsAtTheWrapAfterSomethingIsQueuedBehindIt) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_LOOP_ANIMATION, {}, {"three"});
  EXPECT_EQ(framesOver(world, obj, 9), (std::vector<int>{0, 0, 1, 2, 0, 1, 2, 0, 1}));
  EXPECT_EQ(obj.m_currentAction, 1);
  queue(obj, ACTION_PAUSE, {100});
  EXPECT_EQ(framesOver(world, obj, 2), (std::vector<int>{2, 0}));
  EXPECT_EQ(obj.m_currentAction, 2);  // advanced on the wrap to frame 0
}

TEST_F(Queue, TimedAnimationsStepByTheGameClock) {
  Mega& obj = world.object("obj");
  g_game->m_logicFrames = 0;
  queue(obj, ACTION_TIMED_ANIMATION, {100}, {"three"});
  world.step();  // clock 0: the start action moves on
  // Each frame waits until the clock reaches its time: clock(3) = 100 ms.
  std::vector<int> frames = framesOver(world, obj, 10);  // steps at clocks 33 .. 333
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(obj.m_currentAction, 0);
  // Started at clock 33: frame 1 at 133, frame 2 at 233; at 333 on the last
  // frame it advances.
}

TEST_F(Queue, TimedPauseAdvancesOnceTheClockIsPastItsTime) {
  Mega& obj = world.object("obj");
  struct Case {
    int end;
    int stepsAt;  // the step counter at which the pause is left
  } cases[] = {{99, 3}, {100, 4}, {1000, 31}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    obj.resetActions();
    g_game->m_logicFrames = 0;
    queue(obj, ACTION_TIMED_PAUSE, {c.end});
    world.step();  // moves on to the pause
    while (obj.m_currentAction == 1 && g_game->m_logicFrames < 100) world.step();
    // The step that advanced ran with the counter one below its value now.
    EXPECT_EQ(g_game->m_logicFrames - 1, c.stepsAt);
    EXPECT_GT(kz8_game_clock_ms(c.stepsAt), static_cast<uint32_t>(c.end));
    EXPECT_LE(kz8_game_clock_ms(c.stepsAt - 1), static_cast<uint32_t>(c.end));
  }
}

TEST_F(Queue, TimedAnimationWithoutItsAnimationIsFatal) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_TIMED_ANIMATION, {0}, {"nowhere"});
  world.step(2);
  EXPECT_EXIT(world.step(), ::testing::ExitedWithCode(1), "Check failed: anim\n");
}

// ---------------------------------------------------------------------------
// Y-sort keys
// ---------------------------------------------------------------------------

TEST_F(Queue, YSortKeysChangeTheDepthExactlyOnTheirFrames) {
  ScopedScreenTransform transform(1.0f, 2.0f, 0.0f, 5.0f);
  Mega& obj = world.object("obj");
  obj.m_hasYSort = false;
  queue(obj, ACTION_CHANGE_Y_SORT, {100, 3});
  queue(obj, ACTION_CHANGE_Y_SORT, {200, 7});
  queue(obj, ACTION_PLAY_ANIMATION, {}, {"ten"});
  world.step(3);
  EXPECT_EQ(obj.m_ySortKeys.size(), 2u);
  EXPECT_FALSE(obj.m_hasYSort);
  std::vector<float> depths;
  for (int i = 0; i < 10; ++i) {
    world.step();
    depths.push_back(obj.m_hasYSort ? obj.m_ySort : -1);
  }
  // The play's steps show frames 0 .. 9.
  EXPECT_EQ(depths, (std::vector<float>{-1, -1, -1, 205, 205, 205, 205, 405, 405, 405}));
  EXPECT_TRUE(obj.m_ySortKeys.empty());
}

TEST_F(Queue, AYSortKeyThatIsNeverReachedGoesWithItsAnimation) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_CHANGE_Y_SORT, {100, 3});
  queue(obj, ACTION_CHANGE_Y_SORT, {200, 7});
  queue(obj, ACTION_PLAY_ANIMATION, {}, {"five"});
  world.step(3 + 4);
  EXPECT_FLOAT_EQ(obj.m_ySort, 100);
  EXPECT_EQ(obj.m_ySortKeys.size(), 1u);  // frame 7 waits while the play runs
  world.step();
  EXPECT_EQ(obj.m_currentAction, 0);
  EXPECT_TRUE(obj.m_ySortKeys.empty());

  // A key queued afterwards is kept for the next play.
  queue(obj, ACTION_CHANGE_Y_SORT, {300, 2});
  queue(obj, ACTION_PLAY_ANIMATION, {}, {"five"});
  world.step(2);
  EXPECT_EQ(obj.m_ySortKeys.size(), 1u);
  world.step(3);
  EXPECT_FLOAT_EQ(obj.m_ySort, 300);
}

// ---------------------------------------------------------------------------
// Animation events
// ---------------------------------------------------------------------------

// Objects whose animations carry events, each event with a cue playing from a
// sound group of its own, so the groups' picks show which events fired:
//   "evt":  A on 1, B on 2, C on 4   (in order, one per step)
//   "skip": A on 1, B on 1, C on 3   (B shares A's frame: skipped, C waits behind it)
//   "last": A on 2, D on 7 (the last frame); D plays "Df" forward, "Db" backward
class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    world.addAnimation("evt", buildStream("evt", plainFrames(8), {{1, EVENT_A}, {2, EVENT_B}, {4, EVENT_C}}));
    world.addAnimation("skip", buildStream("skip", plainFrames(8), {{1, EVENT_A}, {1, EVENT_B}, {3, EVENT_C}}));
    world.addAnimation("last", buildStream("last", plainFrames(8), {{2, EVENT_A}, {7, EVENT_D}}));
    std::string description;
    for (const char* group : {"A", "B", "C", "Df", "Db"}) {
      description += std::string("<sfx-group name=\"") + group + "\" type=\"sequential\">";
      for (int i = 0; i < 16; ++i) description += "<sfx-group-item>s" + std::to_string(i) + "</sfx-group-item>";
      description += "</sfx-group>\n";
    }
    for (const char* object : {"evt", "skip", "last"}) {
      world.addDefinition(object, "");
      description += std::string("<object>") + object + "</object>\n";
      for (const char* event : {"A", "B", "C"})
        description += std::string("<sfx object=\"") + object + "\" event=\"SFX_" + event +
                       "\" direction=\"both\" channel=\"0\" volume=\"100\" group=\"" + event + "\"/>\n";
      description += std::string("<sfx object=\"") + object +
                     "\" event=\"SFX_D\" direction=\"forward\" channel=\"0\" volume=\"100\" group=\"Df\"/>\n";
      description += std::string("<sfx object=\"") + object +
                     "\" event=\"SFX_D\" direction=\"backward\" channel=\"0\" volume=\"100\" group=\"Db\"/>\n";
    }
    world.start(description);
  }

  // The events fired in each of the next n steps ("" for none), with the
  // object's frame: "1:A".
  std::vector<std::string> firedOver(GameObject& object, int n) {
    std::vector<std::string> log;
    for (int i = 0; i < n; ++i) {
      std::vector<int> before = picks();
      world.step();
      std::vector<int> after = picks();
      std::string fired;
      for (size_t g = 0; g < after.size(); ++g)
        if (after[g] != before[g]) fired += GROUPS[g];
      log.push_back(std::to_string(object.m_frame) + ":" + fired);
    }
    return log;
  }

  std::vector<int> picks() {
    std::vector<int> values;
    for (const char* name : GROUPS)
      for (const SfxGroup& group : g_location->cueManager().groups())
        if (group.name == name) values.push_back(group.lastIndex);
    return values;
  }

  static constexpr const char* GROUPS[] = {"A", "B", "C", "Df", "Db"};
  ObjectWorld world;
};

TEST_F(Events, EventsFireInOrderOnePerStepOnTheirFrames) {
  Mega& evt = world.object("evt");
  queue(evt, ACTION_PLAY_ANIMATION, {}, {"evt"});
  EXPECT_EQ(firedOver(evt, 10), (std::vector<std::string>{"0:", "0:", "1:A", "2:B", "3:", "4:C", "5:", "6:", "7:",
                                                          "7:"}));
}

TEST_F(Events, AnEventOnASkippedFrameHoldsBackTheLaterOnes) {
  Mega& skip = world.object("skip");
  queue(skip, ACTION_PLAY_ANIMATION, {}, {"skip"});
  // A fires on frame 1; B, on the same frame, finds frame 2 on the next step
  // and never fires, and C waits behind it.
  EXPECT_EQ(firedOver(skip, 6), (std::vector<std::string>{"0:", "0:", "1:A", "2:", "3:", "4:"}));
  EXPECT_EQ(skip.m_eventIndex, 1);
  EXPECT_EQ(firedOver(skip, 4), (std::vector<std::string>{"5:", "6:", "7:", "7:"}));
}

TEST_F(Events, ALoopFiresItsEventsOnceUntilTheCursorRestarts) {
  Mega& evt = world.object("evt");
  queue(evt, ACTION_LOOP_ANIMATION, {}, {"evt"});
  std::vector<std::string> log = firedOver(evt, 18);
  std::string fired;
  for (const std::string& entry : log) fired += entry.substr(entry.find(':') + 1);
  EXPECT_EQ(fired, "ABC");  // past the last event the cursor is off
  EXPECT_EQ(evt.m_eventIndex, -1);
}

TEST_F(Events, NoEventFiresOnAPlayedAnimationsLastFrameButALoopsDoes) {
  Mega& last = world.object("last");
  queue(last, ACTION_PLAY_ANIMATION, {}, {"last"});
  std::vector<std::string> played = firedOver(last, 10);
  EXPECT_EQ(played[3], "2:A");
  EXPECT_EQ(played[8], "7:");  // the step that reached frame 7 advanced
  queue(last, ACTION_LOOP_ANIMATION, {}, {"last"});
  std::vector<std::string> looped = firedOver(last, 10);
  EXPECT_EQ(looped[0], "7:");     // the start action, on the resting frame of the play
  EXPECT_EQ(looped[8], "7:Df");  // forward: the forward cue
}

TEST_F(Events, PlayedInReverseTheEventsComeBackwardsAndReachTheBackwardCue) {
  Mega& last = world.object("last");
  queue(last, ACTION_PLAY_REVERSE_ANIMATION, {}, {"last"});
  EXPECT_EQ(firedOver(last, 9), (std::vector<std::string>{"0:", "7:Db", "6:", "5:", "4:", "3:", "2:A", "1:", "0:"}));
  EXPECT_EQ(last.m_eventMode, 0);
}

TEST_F(Events, EveryAdvanceClearsTheCursor) {
  Mega& evt = world.object("evt");
  queue(evt, ACTION_LOOP_ANIMATION, {}, {"evt"});
  world.step(4);
  EXPECT_EQ(evt.m_eventMode, 1);
  EXPECT_EQ(evt.m_eventIndex, 2);
  queue(evt, ACTION_PAUSE, {50});
  world.step(5);
  EXPECT_EQ(evt.m_frame, 7);
  EXPECT_EQ(evt.m_eventMode, 1);
  world.step();  // the wrap
  EXPECT_EQ(evt.m_eventMode, 0);
  EXPECT_EQ(evt.m_eventIndex, -1);
}

// ---------------------------------------------------------------------------
// Location changes and fades
// ---------------------------------------------------------------------------

TEST_F(Queue, ChangeLocationOnABlackScreenRequestsTheChangeInTheSameStep) {
  Mega& obj = world.object("obj");
  g_screenEffects->start(FADE_BLACK, 0);
  queue(obj, ACTION_CHANGE_LOCATION, {}, {"attic"});
  world.step();
  EXPECT_FALSE(g_game->m_changePending);
  world.step();
  EXPECT_TRUE(g_game->m_changePending);
  EXPECT_EQ(g_game->m_locationName, "attic");
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{"The Zen Garden"});
  EXPECT_EQ(obj.m_currentAction, 0);
}

TEST_F(Queue, ChangeLocationFadesDownFirst) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_CHANGE_LOCATION_NO_RETURN, {}, {"attic"});
  world.step(2);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  EXPECT_FALSE(g_game->m_changePending);
  g_screenEffects->update(0.25f);
  world.step();
  EXPECT_FALSE(g_game->m_changePending);  // still fading
  g_screenEffects->update(0.3f);
  world.step();
  EXPECT_TRUE(g_game->m_changePending);
  EXPECT_EQ(g_game->m_locationName, "attic");
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
}

TEST_F(Queue, ReturningWaitsForBlackThenPopsWithoutAdvancing) {
  Mega& obj = world.object("obj");
  g_game->m_pushedLocations = {"cellar"};
  g_screenEffects->start(FADE_DOWN, 1.0f);
  queue(obj, ACTION_RETURN_LOCATION);
  world.step(3);
  EXPECT_FALSE(g_game->m_changePending);
  g_screenEffects->update(2.0f);
  world.step();
  EXPECT_TRUE(g_game->m_changePending);
  EXPECT_EQ(g_game->m_locationName, "cellar");
  EXPECT_EQ(obj.m_currentAction, 1);  // the change ends the queue
  g_screenEffects->start(FADE_CLEAR, 0);
  EXPECT_EXIT(world.step(), ::testing::ExitedWithCode(1), rx("g_screenEffects->inEffect()"));
}

TEST_F(Queue, FadeActionsWaitForTheFader) {
  Mega& obj = world.object("obj");
  queue(obj, ACTION_FADE_TO_BLACK);
  queue(obj, ACTION_WAIT_FOR_BLACK);
  queue(obj, ACTION_WAIT_FOR_FADE_END);
  world.step(2);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  world.step(3);
  EXPECT_EQ(obj.m_currentAction, 2);
  g_screenEffects->update(1.0f);
  world.step();
  EXPECT_EQ(obj.m_currentAction, 3);
  g_screenEffects->start(FADE_UP, 0.5f);
  world.step(2);
  EXPECT_EQ(obj.m_currentAction, 3);
  g_screenEffects->update(1.0f);
  world.step();
  EXPECT_EQ(obj.m_currentAction, 0);
}

}  // namespace
