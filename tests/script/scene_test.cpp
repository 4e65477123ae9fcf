// Scene runners on a fixture location with assembled scripts: frames and
// gosub, the waits, the end of a scene and what it tells the interface, held
// objects, indexes that follow a removal, the begin scene and the zero-time
// steps after a load, scenes from logic scripts, script locals, the return to
// the previous location, and the scene functions' messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "scene_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/world_events.h"
#include "world/return_location.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

using Scenes = SceneTest;

// ---------------------------------------------------------------------------
// Stand-ins for the script functions of other parts that these tests lean on,
// each doing what that function does to the scene manager and the object.
// ---------------------------------------------------------------------------

uint8_t restartObjectStandIn(unsigned, int32_t* ints, const char**) {
  // Finds the object by the hash in its first argument, clears its state and actions, and reloads
  // its definition, which runs an init script at once. An object still in a scene is then queued a
  // hold and moved to it, so the scene keeps it.
  GameObject* object = g_location->findObjectByHash(static_cast<uint32_t>(ints[0]));
  object->reset();
  object->resetActions();
  object->loadDefinition();
  if (g_sceneManager->isObjectInScene(object->m_name.c_str())) {
    object->pushAction(ACTION_HOLD);
    object->nextAction();
  }
  return 0;
}

uint8_t speechMenuStandIn(unsigned, int32_t*, const char**) {
  // Puts the running scene into the manager's speech-menu wait; the scene goes on only after
  // resumeSpeechMenuRunner.
  g_sceneManager->waitForSpeechMenu();
  return 1;
}

uint8_t tutorialButtonStandIn(unsigned, int32_t*, const char**) {
  // Suspends the running scene for the tutorial until resumeTutorialRunner.
  g_sceneManager->suspendForTutorial();
  return 1;
}

uint8_t returnLocationStandIn(unsigned argc, int32_t* ints, const char**) {
  // With one argument, that value goes to popPushedLocations before input is turned off and the
  // return begins.
  if (argc == 1) g_game->popPushedLocations(ints[0]);
  g_worldEvents->inputOff();
  returnToPreviousLocation();
  return 1;
}

// An object that will not reach a hold for a long time (queued outside a scene,
// so it is not held).
void keepBusy(GameObject& object, int steps = 10000) {
  object.pushAction(ACTION_PAUSE);
  object.addIntArg(steps);
}

// ---------------------------------------------------------------------------
// Frames and gosub
// ---------------------------------------------------------------------------

const char* const GOSUB = R"(
.script "outer"
.scene
    set $a = 1
    call gosub_local_scene "inner"
    set $a = 2
    end
.script "inner"
.scene
    set $b = 1
    quit
    set $b = 2
    end
.script "twin"
.scene
    call gosub_global_scene "twin"
    set $b = 1
    end
.script "selfish"
.scene
    call gosub_local_scene "selfish"
    end
.script "round"
.scene
    call gosub_local_scene "about"
    end
.script "about"
.scene
    call gosub_global_scene "twin"
    call gosub_local_scene "round"
    end
)";

const char* const GOSUB_GLOBALS = R"(
.script "twin"
.scene
    set $a = 5
    end
.script "gself"
.scene
    call gosub_global_scene "gself"
    end
)";

TEST_F(Scenes, AGosubResumesWithTheNextInstructionOnTheStepAfterTheSubSceneEnds) {
  standardWorld(GOSUB, GOSUB_GLOBALS);
  start("outer");
  struct Expected {
    int a, b, level;
  };
  // The sub-scene's end does not run its caller in the same step; the scene's
  // own end removes it at the end of that update.
  const Expected expected[] = {{1, 0, 2}, {1, 1, 2}, {1, 2, 1}, {2, 2, 0}};
  for (int i = 0; i < 4; ++i) {
    step();
    EXPECT_EQ(global("a"), expected[i].a) << "step " << i + 1;
    EXPECT_EQ(global("b"), expected[i].b) << "step " << i + 1;
    // Level 0 stands for no runner left.
    int level = scenes().runnerCount() ? scenes().runner(0).m_sceneScriptLevel : 0;
    EXPECT_EQ(level, expected[i].level) << "step " << i + 1;
  }
  EXPECT_EQ(scenes().runnerCount(), 0);
}

// The local twin's gosub_global_scene "twin" names the globals engine's twin, a different script.
// That script runs and sets $a to 5, and the local twin then goes on to set $b.
TEST_F(Scenes, TheSameNameInTheOtherEngineIsNoGosubToItself) {
  standardWorld(GOSUB, GOSUB_GLOBALS);
  start("twin");
  step();
  EXPECT_TRUE(scenes().runner(0).isCurrentSceneGlobal());
  EXPECT_STREQ(scenes().runner(0).currentSceneName(), "twin");
  // Enough steps for the global twin to end and the local twin to finish and go.
  step(3);
  EXPECT_EQ(global("a"), 5);
  EXPECT_EQ(global("b"), 1);
  EXPECT_EQ(scenes().runnerCount(), 0);
}

TEST_F(Scenes, AGosubIntoAScriptOnTheStackIsFatal) {
  standardWorld(GOSUB, GOSUB_GLOBALS);
  struct Case {
    const char* scene;
    bool global;
    const char* repeated;
  };
  const Case cases[] = {
      {"selfish", false, "selfish"},  // directly
      {"round", false, "round"},      // two levels down, past a global frame
      {"gself", true, "gself"},       // in the globals engine
  };
  for (const Case& c : cases) {
    start(c.scene, c.global);
    // EXPECT_EXIT runs the steps in a child process. Four steps reach the repeated gosub in each
    // case; round goes through about and the global twin before naming round again.
    EXPECT_EXIT(step(4), ::testing::ExitedWithCode(1),
                "ERROR: " + rx("SCENE " + std::string(c.repeated) + " has done a gosub to itself!"))
        << c.scene;
    // The parent still has the runner the child died in; cancelAll removes it before the next
    // case.
    scenes().cancelAll();
  }
}

// "l1" to "l7" each gosub into the next and count their return in $b; "l7"
// goes on into "l8" only when $c is 1.
std::string levelScripts() {
  // l1 to l6 each run inc $b after their sub-scene returns, so a full run leaves $b at 6.
  std::string kasm;
  for (int n = 1; n <= 8; ++n) {
    kasm += ".script \"l" + std::to_string(n) + "\"\n.scene\n";
    if (n < 7) {
      kasm += "    call gosub_local_scene \"l" + std::to_string(n + 1) + "\"\n    inc $b\n    end\n";
    } else if (n == 7) {
      kasm += "    set $a = 7\n    if $c == 1 else @done\n    call gosub_local_scene \"l8\"\ndone:\n    end\n";
    } else {
      kasm += "    set $a = 8\n    end\n";
    }
  }
  return kasm;
}

TEST_F(Scenes, SevenLevelsRunAndAnEighthIsFatal) {
  standardWorld(levelScripts());
  start("l1");
  int deepest = 0;
  // At most 20 steps, stopping once the runner is gone; deepest keeps the highest frame level
  // seen.
  for (int i = 0; i < 20 && scenes().runnerCount() > 0; ++i) {
    step();
    if (scenes().runnerCount() > 0) deepest = std::max(deepest, scenes().runner(0).m_sceneScriptLevel);
  }
  EXPECT_EQ(deepest, 7);
  // $a is 7 because $c is 0, so l7 skips the gosub into l8.
  EXPECT_EQ(global("a"), 7);
  EXPECT_EQ(global("b"), 6);
  EXPECT_EQ(scenes().runnerCount(), 0);

  setGlobal("a", 0);
  setGlobal("c", 1);
  // With $c at 1, l7's gosub would open an eighth frame.
  start("l1");
  // Checked before the frame is written, in every build.
  EXPECT_EXIT(step(20), ::testing::ExitedWithCode(1), rx("m_sceneScriptLevel<MAX_scene_depth"));
}

// ---------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------

const char* const WAITS = R"(
.script "waits-for"
.scene
    call scene_waits_for "pim"
    set $a = 1
    quit
    end
.script "wait-opcode"
.scene
    wait_for "pim"
    set $a = 1
    quit
    end
.script "timed"
.scene
    call timed_scene_waits_for "pim" 2000
    set $a = 1
    end
.script "time-wait"
.scene
    call scene_time_wait 1000
    set $a = 1
    end
.script "talk"
.scene
    call scene_waits_for_talk "pim"
    set $a = 1
    end
.script "player"
.scene
    call scene_waits_for_player
    set $a = 1
    end
.script "exit"
.scene
    call exit_wait "box"
    set $a = 1
    end
)";

TEST_F(Scenes, AWaitForAnObjectEndsOnTheStepTheObjectReachesItsHold) {
  standardWorld(WAITS);
  struct Case {
    const char* scene;
    bool holdQueuedBefore;  // the opcode waits for a hold it does not queue
  };
  const Case cases[] = {{"waits-for", false}, {"wait-opcode", true}};
  for (const Case& c : cases) {
    setGlobal("a", 0);
    GameObject& pim = object("pim");
    // A short pause, so the hold comes a few steps in; holdStep above 2 shows the wait really
    // waited.
    keepBusy(pim, 5);
    // The hold goes behind the pause, so pim reaches it only after the pause ends.
    if (c.holdQueuedBefore) pim.pushAction(ACTION_HOLD);
    start(c.scene);
    int holdStep = -1, endStep = -1;
    for (int i = 1; i <= 20 && endStep < 0; ++i) {
      step();
      // The first step on which pim holds; the wait must end, and set $a, on that same step.
      if (holdStep < 0 && pim.isHolding()) holdStep = i;
      if (global("a") == 1) endStep = i;
    }
    EXPECT_GT(holdStep, 2) << c.scene;
    EXPECT_EQ(endStep, holdStep) << c.scene;
    step();  // the scene ends; its release gives pim back
    EXPECT_EQ(scenes().runnerCount(), 0);
    EXPECT_FALSE(pim.m_sceneHeld);
    // Clears pim's queue so the next case starts with nothing queued.
    pim.resetActions();
  }
}

TEST_F(Scenes, TimedWaitsEndWhenTheirTimeRunsOut) {
  standardWorld(WAITS);
  struct Case {
    const char* scene;
    int fewest, most;  // steps after the one that set the wait
  };
  // 2000 gives 60 or 61 steps and 1000 gives 30 or 31: twice the argument gives twice the steps,
  // each bound one step wide.
  const Case cases[] = {{"timed", 60, 61}, {"time-wait", 30, 31}};
  for (const Case& c : cases) {
    setGlobal("a", 0);
    keepBusy(object("pim"));  // never holds in time
    start(c.scene);
    // This step runs the call that sets the wait; only the steps after it are counted, up to 100.
    step();
    int steps = 0;
    while (global("a") == 0 && steps < 100) {
      step();
      ++steps;
    }
    EXPECT_GE(steps, c.fewest) << c.scene;
    EXPECT_LE(steps, c.most) << c.scene;
    step();
    // The step before this line ends the scene; then pim's long pause is cleared for the next
    // case.
    object("pim").resetActions();
  }
}

TEST_F(Scenes, AnUntimedWaitForAnObjectOutlastsAnyBusyObject) {
  standardWorld(WAITS);
  keepBusy(object("pim"), 1000);
  start("waits-for");
  // 600 steps fall well inside the 1000-step pause and far past the timed waits above, yet the
  // scene is still waiting for the object.
  step(600);
  EXPECT_EQ(global("a"), 0);
  EXPECT_EQ(scenes().runner(0).m_state, SCENE_WAIT_OBJECT);
}

TEST_F(Scenes, AWaitForTalkEndsWhenTheObjectStopsTalking) {
  standardWorld(WAITS);
  GameObject& pim = object("pim");
  // Set directly: pim counts as talking until the test clears it, and the wait keeps $a at 0
  // meanwhile.
  pim.m_speaking = true;
  start("talk");
  step(5);
  EXPECT_EQ(global("a"), 0);
  pim.m_speaking = false;
  step();
  EXPECT_EQ(global("a"), 1);
}

TEST_F(Scenes, AWaitForThePlayerWaitsForItsHoldAndGoesOnWithoutAPlayer) {
  standardWorld(WAITS);
  start("player");
  step();
  EXPECT_EQ(global("a"), 0);
  EXPECT_TRUE(scenes().isPlayerInScene());
  step();  // the player's logic script runs, then the queue moves on to the hold
  EXPECT_EQ(global("a"), 1);
  step();

  enter("shed");  // no player
  start("player");
  step();
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(scenes().runnerCount(), 0);  // ended and gone in the same step
}

TEST_F(Scenes, AnExitWaitFadesToBlackOnceTheObjectHoldsOrItsSecondRunsOut) {
  standardWorld(WAITS);
  struct Case {
    bool busy;
    int fewest, most;  // steps until the fade starts
  };
  // Without a busy box the fade starts on step 2; with the box paused, it starts only after the
  // wait's time runs out, on step 31 or 32.
  const Case cases[] = {{false, 2, 2}, {true, 31, 32}};
  for (const Case& c : cases) {
    setGlobal("a", 0);
    // Starts each case from a clear screen with no fade in progress.
    g_screenEffects->start(FADE_CLEAR, 0.0f);
    // Only disableUi is reset, because the check below wants exactly one inputOff from this case.
    notifyLog().disableUi = 0;
    if (c.busy) keepBusy(object("box"));
    start("exit");
    int fadeStep = -1;
    for (int i = 1; i <= 40 && fadeStep < 0; ++i) {
      step();
      if (g_screenEffects->state() == ScreenEffects::STATE_FADING_DOWN) fadeStep = i;
    }
    EXPECT_GE(fadeStep, c.fewest) << c.busy;
    EXPECT_LE(fadeStep, c.most) << c.busy;
    EXPECT_EQ(scenes().runner(0).m_state, SCENE_WAIT_BLACK);
    EXPECT_EQ(notifyLog().disableUi, 1);
    // Three more steps leave $a at 0: the scene waits for black, and the steps alone do not bring
    // it.
    step(3);
    EXPECT_EQ(global("a"), 0);  // not black yet
    // A full second of the fader reaches black; the next step lets the scene go on and set $a.
    g_screenEffects->update(1.0f);
    step();
    EXPECT_EQ(global("a"), 1);
    step();
    object("box").resetActions();
  }
}

TEST_F(Scenes, AWaitObjectThatIsGoneIsFatal) {
  standardWorld(WAITS);
  struct Case {
    const char* scene;
    const char* object;
    const char* message;
  };
  const Case cases[] = {
      {"waits-for", "pim", "special wait for can't find object [%d]\n"},
      {"talk", "pim", "WAIT_FOR_OBJECT_TALK can't find object [%d]\n"},
      {"exit", "box", "special wait for can't find object [%d]\n"},
  };
  for (const Case& c : cases) {
    GameObject& waited = object(c.object);
    keepBusy(waited);
    // Keeps the talk wait from ending on its own before the hash is cleared.
    waited.m_speaking = true;
    start(c.scene);
    step();
    // The expected message carries the hash as an int, formatted through the case's %d.
    uint32_t hash = waited.m_nameHash;
    waited.m_nameHash = 0;  // no longer found by its name
    char message[128];
    snprintf(message, sizeof(message), c.message, static_cast<int>(hash));
    EXPECT_EXIT(step(), ::testing::ExitedWithCode(1), "ERROR: " + rx(message)) << c.scene;
    // Restored in the parent, which the child's exit never touched, ready for the next case.
    waited.m_nameHash = hash;
    waited.m_speaking = false;
    scenes().cancelAll();
  }
}

// ---------------------------------------------------------------------------
// Scenes started while scenes run
// ---------------------------------------------------------------------------

const char* const SPAWNING = R"(
.script "spawner"
.scene
    inc $a
    call auto_save
    inc $b
    quit
    end
.script "spawned"
.scene
    inc $c
    end
)";

// Any function will do: this one starts scenes as the interface does, enough
// of them for the runner list to move.
uint8_t startManyScenes(unsigned, int32_t*, const char**) {
  // Each getScript finds the same spawned script; forty runners are added while the spawner's call
  // is still running.
  for (int i = 0; i < 40; ++i) g_sceneManager->addScene(g_location->scriptEngine()->getScript("spawned"), false);
  return 0;
}

TEST_F(Scenes, ScenesStartedWhileAScriptRunsStepInTheSamePassAndLeaveItWhereItWas) {
  standardWorld(SPAWNING);
  // auto_save now runs startManyScenes, so the spawner's call starts the scenes.
  kz8_set_script_effect("auto_save", startManyScenes);
  start("spawner");
  step();
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
  // All forty spawned runners stepped in this same update, each incrementing $c once.
  EXPECT_EQ(global("c"), 40);
  kz8_set_script_effect("auto_save", nullptr);
  // The spawner resumes after its quit and ends.
  step();
  // The spawner went on after its quit, not from before the call.
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
  // 41 runners, less one finished runner removed at the end of each of the two updates, leaves 39.
  EXPECT_EQ(scenes().runnerCount(), 39);
}

// ---------------------------------------------------------------------------
// The end of a scene
// ---------------------------------------------------------------------------

const char* const ENDINGS = R"(
.script "quick"
.scene
    end
.script "subject"
.scene
    if $e == 1 else @done
    call start_scene_now "tamsel"
done:
    end
.script "bystander"
.scene
    call scene_time_wait 100000
    end
)";

TEST_F(Scenes, TwoScenesEndingTogetherAreRemovedOnConsecutiveUpdates) {
  standardWorld(ENDINGS);
  start("quick");
  start("quick");
  step();
  // Both finish in the first step, but the update removes only one; the other waits in
  // SCENE_FINISHED for the next.
  EXPECT_EQ(scenes().runnerCount(), 1);
  EXPECT_EQ(scenes().runner(0).m_state, SCENE_FINISHED);
  step();
  EXPECT_EQ(scenes().runnerCount(), 0);
}

TEST_F(Scenes, TheInterfaceHearsOfAnEndUnlessOtherScenesRunWithoutThePlayer) {
  standardWorld(ENDINGS);
  struct Case {
    bool twoRunners, holdsPlayer, notifyFlag;
  };
  // Every combination of the three flags, one per bit: 1 for two runners, 2 for the subject
  // holding the player, 4 for the notify flag.
  for (int bits = 0; bits < 8; ++bits) {
    const Case c{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    const std::string row = std::string(c.twoRunners ? "two" : "one") + (c.holdsPlayer ? ", holds" : "") +
                            (c.notifyFlag ? ", flag" : "");
    // Fresh counts and fresh hints for each row, since all rows run in the same world.
    notifyLog() = NotifyLog();
    useHints();
    // $e at 1 makes subject call start_scene_now on tamsel, the player.
    setGlobal("e", c.holdsPlayer);
    // Non-zero idle counters show whether the player's return reset them.
    setGlobal("tamsel_idle_counter", 5);
    setGlobal("zarin_idle_counter", 6);
    start("subject");
    // Set on the runner before its first step.
    scenes().runner(0).m_notifyPlayer = c.notifyFlag;
    // The bystander sits in a long time wait, so it is still running when subject ends.
    if (c.twoRunners) start("bystander");
    step();

    // Only one kind of row goes unheard: another scene runs while the ended one held neither the
    // player nor the flag. Example: bits 1 gives two runners, no hold and no flag, so notified is
    // false; bits 3 adds the hold, and notified is true.
    const bool notified = !(c.twoRunners && !c.holdsPlayer && !c.notifyFlag);
    // The player comes back only on a heard end of a scene that held it; that resets both idle
    // counters and its logic script's pc.
    const bool playerBack = notified && c.holdsPlayer;
    EXPECT_EQ(notifyLog().sceneFinished, notified ? 1 : 0) << row;
    EXPECT_EQ(g_hints->currentIndex(), notified ? 1 : 0) << row << ": the hints refreshed";
    EXPECT_EQ(notifyLog().autosaves, notified ? 1 : 0) << row;
    EXPECT_EQ(global("tamsel_idle_counter"), playerBack ? 0 : 5) << row;
    EXPECT_EQ(global("zarin_idle_counter"), playerBack ? 0 : 6) << row;
    // The player's logic script starts again from its top.
    EXPECT_EQ(object("tamsel").m_logicScript.pc == 0, playerBack) << row;
    // In every row, tamsel is released when the scene ends.
    EXPECT_FALSE(object("tamsel").m_sceneHeld) << row;
    // Removes the bystander and any finished runner before the next row.
    scenes().cancelAll();
  }
}

TEST_F(Scenes, WithoutAPlayerEveryEndIsHeard) {
  standardWorld(ENDINGS);
  // shed has no player, so the bystander cannot make the end go unheard.
  enter("shed");
  start("quick");
  start("bystander");
  step();
  EXPECT_EQ(notifyLog().sceneFinished, 1);
}

TEST_F(Scenes, ASceneEndRefreshesTheHints) {
  standardWorld(ENDINGS);
  for (bool newHint : {false, true}) {
    notifyLog() = NotifyLog();
    useHints();
    if (!newHint) setGlobal("a", 0);  // the refresh keeps H_A
    start("quick");
    // Two steps: quick ends, and then its runner goes.
    step(2);
    EXPECT_EQ(g_hints->currentIndex(), newHint ? 1 : 0);
  }
}

TEST_F(Scenes, EnteringTheFirstLevelQueuesTheScenesCount) {
  standardWorld(GOSUB, GOSUB_GLOBALS);
  start("outer");
  start("twin", true);
  step();  // outer's gosub enters a second level: no count for it
  // Two counts wait uncommitted, one per first-level scene. Their keys are "scene-", then the
  // location name or "global", then the script name, as the checks below read.
  ASSERT_EQ(g_speechHistory->pendingCount(), 2u);
  g_speechHistory->commitPending();
  EXPECT_TRUE(g_speechHistory->has("scene-yard-outer"));
  EXPECT_TRUE(g_speechHistory->has("scene-global-twin"));
  EXPECT_FALSE(g_speechHistory->has("scene-yard-inner"));
}

// ---------------------------------------------------------------------------
// Held objects
// ---------------------------------------------------------------------------

const char* const HOLDING = R"(
.script "keeper"
.scene
    call start_scene_now "box"
    call scene_time_wait 100000
    set $a = 1
    end
.script "killer"
.scene
    call kill_other_scene "box"
    end
.script "taker"
.scene
    call start_scene_now "box"
    quit
    end
.script "leaver"
.scene
    call start_scene_now "box"
    call start_scene_now "pim"
    call leave_scene "box"
    call scene_time_wait 100000
    end
.script "finisher"
.scene
    call finish_and_wait "pim"
    end
.script "fast"
.scene
    call next_speech_line_fast
    call scene_time_wait 100000
    end
)";

TEST_F(Scenes, AnObjectBelongsToTheFirstSceneThatGivesItAnAction) {
  standardWorld(HOLDING);
  start("keeper");
  step();
  GameObject& box = object("box");
  // keeper's start_scene_now gave box an action, so keeper holds box and box is holding.
  EXPECT_TRUE(box.m_sceneHeld);
  EXPECT_TRUE(box.isHolding());
  EXPECT_TRUE(scenes().isObjectInScene("box"));
  EXPECT_TRUE(scenes().runner(0).holdsObject("box"));

  // A second scene taking it over breaks into nothing while the first holds it.
  keepBusy(box);
  // box now sits in a pause, so a break into its queue would show; taker's runner is index 1.
  start("taker");
  step();
  // The pause is still current, so taker did not break in.
  EXPECT_TRUE(box.isCurrentAction(ACTION_PAUSE));
  EXPECT_FALSE(scenes().runner(1).holdsObject("box"));
}

TEST_F(Scenes, KillingTheScenesOfAnObjectEndsThemWithoutNotice) {
  standardWorld(HOLDING);
  start("keeper");
  step();
  start("killer");
  // killer ends keeper, which releases box, and killer itself ends in the same step.
  step();
  GameObject& box = object("box");
  EXPECT_FALSE(box.m_sceneHeld);
  EXPECT_EQ(scenes().runnerCount(), 1);  // the killed one went first; the killer next
  step();
  EXPECT_EQ(scenes().runnerCount(), 0);
  EXPECT_FALSE(scenes().isObjectInScene("box"));
  EXPECT_EQ(global("a"), 0);  // the killed scene never went on
  EXPECT_EQ(notifyLog().sceneFinished, 0);
}

TEST_F(Scenes, LeavingASceneReleasesOnlyThatObject) {
  standardWorld(HOLDING);
  start("leaver");
  // Three calls in one step: box and pim are taken, then box is let go; the time wait keeps the
  // scene, and with it pim's hold.
  step();
  EXPECT_FALSE(object("box").m_sceneHeld);
  EXPECT_FALSE(scenes().isObjectInScene("box"));
  EXPECT_TRUE(object("pim").m_sceneHeld);
  EXPECT_TRUE(scenes().isObjectInScene("pim"));
}

TEST_F(Scenes, FinishAndWaitEndsTheObjectsCurrentAction) {
  standardWorld(HOLDING);
  GameObject& pim = object("pim");
  keepBusy(pim);
  step();  // pim moves on to its pause
  ASSERT_TRUE(pim.isCurrentAction(ACTION_PAUSE));
  start("finisher");
  step();
  // finish_and_wait ends the pause at once instead of waiting for it to run out.
  EXPECT_FALSE(pim.isCurrentAction(ACTION_PAUSE));
}

TEST_F(Scenes, TheFastNextLineFlagBelongsToTheRunningScene) {
  standardWorld(HOLDING);
  start("fast");
  step();
  // next_speech_line_fast sets the flag on the runner that called it.
  EXPECT_TRUE(scenes().runner(0).m_fastNextLine);
  // Outside an update there is no current runner: nothing to take.
  EXPECT_FALSE(scenes().takeFastNextLine());
  EXPECT_TRUE(scenes().runner(0).m_fastNextLine);
}

const char* const RESTART = R"(
.script "pim-init"
.logic
    inc $c
    end
.script "restart-pim"
.scene
    call start_scene_now "pim"
    set $a = 1
    call restart_object "pim"
    if $c == 2 else @late
    set $b = 1
late:
    quit
    set $d = 1
    end
)";

TEST_F(Scenes, RestartingAnObjectRunsItsInitScriptAtOnceAndTheSceneGoesOn) {
  standardWorld(RESTART, "", "<init-script>pim-init</init-script>");
  // restart_object now runs restartObjectStandIn, which reloads pim's definition and so its init
  // script.
  kz8_set_script_effect("restart_object", restartObjectStandIn);
  ASSERT_EQ(global("c"), 1);  // at load
  start("restart-pim");
  // In one step: pim is taken, $a is set, the restart runs pim-init (making $c 2), the if sees 2
  // and sets $b, and the scene quits before $d.
  step();
  EXPECT_EQ(global("c"), 2);
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);  // the init script ran during the call
  EXPECT_EQ(global("d"), 0);
  // The restart kept pim in the scene, queued on a hold.
  EXPECT_TRUE(object("pim").isHolding());
  EXPECT_TRUE(scenes().isObjectInScene("pim"));
  step();
  // The next step resumes after the quit, sets $d and ends.
  EXPECT_EQ(global("d"), 1);
  EXPECT_EQ(scenes().runnerCount(), 0);
}

// ---------------------------------------------------------------------------
// Indexes that follow a removal
// ---------------------------------------------------------------------------

const char* const INDEXES = R"(
.script "quick"
.scene
    end
.script "menu-wait"
.scene
    call start_scene_now "box"
    call start_custom_speech_menu
    set $a = 1
    end
.script "tutorial-wait"
.scene
    call start_scene_now "box"
    call tutorial_continue_button
    set $a = 1
    end
.script "sleeper"
.scene
    call scene_time_wait 100000
    set $b = 1
    end
)";

struct WaitingRunner {
  const char* scene;
  // The manager's index of the runner in this kind of wait, read again after runners go.
  int (SceneManager::*index)() const;
  // Lets the waiting runner go on at its next step.
  void (SceneManager::*resume)();
};
// One row per kind of wait, each a scene that takes box and then enters that wait.
const WaitingRunner WAITING_RUNNERS[] = {
    {"menu-wait", &SceneManager::speechMenuRunner, &SceneManager::resumeSpeechMenuRunner},
    {"tutorial-wait", &SceneManager::tutorialRunner, &SceneManager::resumeTutorialRunner},
};

void installWaitStandIns() {
  // Both calls put their runner into a wait that only the matching resume ends.
  kz8_set_script_effect("start_custom_speech_menu", speechMenuStandIn);
  kz8_set_script_effect("tutorial_continue_button", tutorialButtonStandIn);
}

TEST_F(Scenes, AWaitingRunnersIndexMovesDownWhenAnEarlierRunnerGoes) {
  standardWorld(INDEXES);
  installWaitStandIns();
  for (const WaitingRunner& w : WAITING_RUNNERS) {
    setGlobal("a", 0);
    start("quick");
    start(w.scene);
    step();  // quick ends and goes; the waiting runner moves to index 0
    ASSERT_EQ(scenes().runnerCount(), 1) << w.scene;
    EXPECT_EQ((scenes().*w.index)(), 0) << w.scene;
    // Three steps without a resume leave $a at 0.
    step(3);
    EXPECT_EQ(global("a"), 0) << w.scene;
    (scenes().*w.resume)();
    step();
    EXPECT_EQ(global("a"), 1) << w.scene;
    // Lets the finished runner go before the next row.
    step();
  }
}

TEST_F(Scenes, AWaitingRunnerThatGoesLeavesNoIndexBehind) {
  standardWorld(INDEXES);
  installWaitStandIns();
  for (const WaitingRunner& w : WAITING_RUNNERS) {
    setGlobal("b", 0);
    start(w.scene);
    step();
    // Index 0 is recorded before the runner goes.
    ASSERT_EQ((scenes().*w.index)(), 0) << w.scene;
    scenes().killScenesWithObject("box");  // as the interface does when the player clicks
    step();
    EXPECT_EQ((scenes().*w.index)(), NO_RUNNER) << w.scene;
    start("sleeper");  // takes index 0
    step();
    (scenes().*w.resume)();
    step();
    ASSERT_EQ(scenes().runnerCount(), 1) << w.scene;
    EXPECT_EQ(scenes().runner(0).m_state, SCENE_WAIT_TIME) << w.scene;
    EXPECT_EQ(global("b"), 0) << w.scene;
    // Clears sleeper before the next row.
    scenes().cancelAll();
  }
}

// ---------------------------------------------------------------------------
// Scenes started by logic scripts
// ---------------------------------------------------------------------------

const char* const LOGIC_STARTS = R"(
.script "pim-logic"
.logic
    if $a == 1 else @done
    set $a = 0
    call gosub_local_scene "pim-scene"
done:
    end
.script "pim-scene"
.scene
    inc $b
    quit
    end
.script "quick"
.scene
    end
.script "holder"
.scene
    call start_scene_now "pim"
    end
.script "keeper"
.scene
    call start_scene_now "pim"
    call scene_time_wait 100000
    end
.script "starter"
.logic
    call gosub_local_scene "pim-scene"
    end
)";

TEST_F(Scenes, ALogicScriptStartsASceneOfItsOwnThatStepsInTheSameLogicStep) {
  standardWorld(LOGIC_STARTS, "", "<logic-script>pim-logic</logic-script>");
  // $a at 1 makes pim-logic clear it, so it starts the scene once, and then gosub into pim-scene.
  setGlobal("a", 1);
  step();
  // The new scene already ran to its quit within this same logic step.
  EXPECT_EQ(global("b"), 1);
  ASSERT_EQ(scenes().runnerCount(), 1);
  // A logic script's gosub_local_scene gives a runner of the location's engine, not the globals
  // engine.
  EXPECT_FALSE(scenes().runner(0).isCurrentSceneGlobal());
}

TEST_F(Scenes, ALogicScriptWhoseObjectIsInASceneCannotStartOne) {
  standardWorld(LOGIC_STARTS, "", "<logic-script>pim-logic</logic-script>");
  start("quick");
  start("holder");
  step();  // both end; the holder still lists pim until it goes next update
  ASSERT_EQ(scenes().runnerCount(), 1);
  // pim-logic now tries to start a scene while pim is still listed.
  setGlobal("a", 1);
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("#gosub_local_scene: pim-scene starting a scene [pim] but is already in a scene!"));
}

TEST_F(Scenes, ALogicScriptWithoutAnOwnObjectIsInNoScene) {
  standardWorld(LOGIC_STARTS, "", "<logic-script>pim-logic</logic-script>");
  start("keeper");
  step();
  // Run from outside any object's step, as the location's terminate script is.
  ASSERT_EQ(g_location->giveCurrentObject(), nullptr);
  ScriptContext starter = g_location->scriptEngine()->getScript("starter");
  g_location->scriptEngine()->Process_logic_script(starter, false);
  EXPECT_EQ(scenes().runnerCount(), 2);
}

// ---------------------------------------------------------------------------
// Script locals and the scene opcodes
// ---------------------------------------------------------------------------

const char* const LOCALS = R"(
.script "setter"
.scene
    call set_local "k" 4
    call gosub_global_scene "gsetter"
    if_local "k" 4 else @done
    set $a = 1
done:
    end
.script "pim-local"
.logic
    call set_local "k" 8
    if_local "k" 8 else @done
    set $c = 1
done:
    end
)";

const char* const GLOBAL_LOCALS = R"(
.script "gsetter"
.scene
    call set_local "k" 6
    if_local "k" 6 else @done
    set $b = 1
done:
    end
)";

TEST_F(Scenes, ScriptLocalsAreKeptByFrameAndByObject) {
  // pim's logic script is pim-local, so its local belongs to pim.
  standardWorld(LOCALS, GLOBAL_LOCALS, "<logic-script>pim-local</logic-script>");
  start("setter");
  // Four steps run setter through its gosub into gsetter and back; pim's logic runs in the same
  // steps.
  step(4);
  // Each key is the location (glob for the globals engine), the script and the name. The logic
  // script's key takes the object's name pim instead of pim-local, and the values are kept as
  // speech history counts.
  const std::pair<const char*, int> keys[] = {{"yard-setter-k", 4}, {"glob-gsetter-k", 6}, {"yard-pim-k", 8}};
  for (const auto& [key, value] : keys) {
    EXPECT_TRUE(g_speechHistory->has(key)) << key;
    EXPECT_EQ(g_speechHistory->count(key), value) << key;
  }
  // $a shows setter's k was still 4 after gsetter set its own k to 6: each frame keeps its own.
  EXPECT_EQ(global("a"), 1);
  EXPECT_EQ(global("b"), 1);
  EXPECT_EQ(global("c"), 1);
}

const char* const IN_SCENE = R"(
.script "box-holder"
.scene
    call start_scene_now "box"
    call scene_time_wait 100000
    end
.script "asker"
.scene
    if_object_in_scene "box" else @no
    set $a = 1
    end
no:
    set $a = 2
    end
.script "ghost-asker"
.scene
    if_object_in_scene "ghost" else @no
no:
    end
)";

TEST_F(Scenes, IfObjectInSceneTestsEveryRunnersObjects) {
  standardWorld(IN_SCENE);
  // Once with box held by box-holder and once with nothing held; asker sets $a to 1 when box is
  // held and 2 when not.
  for (bool held : {false, true}) {
    setGlobal("a", 0);
    if (held) start("box-holder");
    start("asker");
    step();
    EXPECT_EQ(global("a"), held ? 1 : 2);
    scenes().cancelAll();
  }
  // An object name the location lacks is fatal, with the script and the name in the message.
  start("ghost-asker");
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1),
              rx("in SCRIPT [ghost-asker] cant find object [ghost] in if_object_in_scene"));
}

// ---------------------------------------------------------------------------
// Begin scenes, location changes and the zero-time steps
// ---------------------------------------------------------------------------

const char* const BEGIN = R"(
.script "intro"
.scene
    set $a = 1
    end
)";

const char* const BEGIN_GLOBALS = R"(
.script "missing-location-begin-scene"
.scene
    set $b = 1
    end
)";

TEST_F(Scenes, ABeginSceneStartsOneRunnerAndASecondIsFatal) {
  standardWorld(BEGIN, BEGIN_GLOBALS);
  // A local scene of that name gives one runner, not global.
  kz8_scene_begin("intro");
  ASSERT_EQ(scenes().runnerCount(), 1);
  EXPECT_STREQ(scenes().runner(0).currentSceneName(), "intro");
  EXPECT_FALSE(scenes().runner(0).isCurrentSceneGlobal());
  // A second begin scene while one runs is fatal, even the same one; the child's exit leaves this
  // process's runner to run.
  EXPECT_EXIT(kz8_scene_begin("intro"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("More than 1 <begin-scene> found - engine doesn't know which to choose!"));
  step();
  EXPECT_EQ(global("a"), 1);
}

TEST_F(Scenes, AMissingBeginSceneStartsTheGlobalStandIn) {
  standardWorld(BEGIN, BEGIN_GLOBALS);
  // There is no local scene named nowhere, so the globals engine's missing-location-begin-scene
  // starts instead and sets $b.
  kz8_scene_begin("nowhere");
  ASSERT_EQ(scenes().runnerCount(), 1);
  EXPECT_TRUE(scenes().runner(0).isCurrentSceneGlobal());
  step();
  EXPECT_EQ(global("b"), 1);
}

TEST_F(Scenes, TheDescriptionsBeginSceneStandsThePlayerAndStartsIt) {
  // A world built by hand: porch names a begin scene and has the player, and twice names two begin
  // scenes.
  addGlobals();
  addGlobalsScript(BEGIN_GLOBALS);
  addLocation("porch",
              "<active-player-name>tamsel</active-player-name><object>tamsel</object><begin-scene>intro</begin-scene>",
              BEGIN);
  addObject("porch", "tamsel");
  addLocation("twice", "<begin-scene>intro</begin-scene><begin-scene>intro</begin-scene>", BEGIN);
  mount();
  startGame();
  Location& porch = enter("porch");
  ASSERT_EQ(scenes().runnerCount(), 1);
  EXPECT_STREQ(scenes().runner(0).currentSceneName(), "intro");
  // Entering starts the begin scene and queues the player to stand.
  EXPECT_TRUE(porch.findObject("tamsel")->isCurrentAction(ACTION_STAND));
  // Cleared so the next enter starts clean; twice's two begin scenes are fatal while it loads.
  scenes().cancelAll();
  EXPECT_EXIT(enter("twice"), ::testing::ExitedWithCode(1),
              "ERROR: " + rx("More than 1 <begin-scene> found - engine doesn't know which to choose!"));
}

// "opening" starts its scene while it loads (the herald's init script);
// "quiet" starts none. Both have the player, whose logic counts $ticks.
const char* const OPENING = R"(
.script "tamsel-logic"
.logic
top:
    inc $ticks
    quit
    goto @top
.script "herald-init"
.logic
    if $e == 1 else @done
    call gosub_local_scene "intro"
done:
    end
.script "intro"
.scene
top:
    inc $steps
    quit
    goto @top
.script "lingering"
.scene
    call scene_time_wait 100000
    end
)";

TEST_F(Scenes, ALoadThatStartsASceneGetsThreeZeroTimeStepsAndTheOldScenesAreGone) {
  addGlobals();
  addGlobalsScript(".script \"noop\"\n.logic\n    end\n");
  // Both locations share the scripts and the objects; only opening's herald has the init script.
  for (const char* name : {"opening", "quiet"}) {
    addLocation(name, "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>herald</object>",
                OPENING);
    addObject(name, "tamsel", "<logic-script>tamsel-logic</logic-script>");
    addObject(name, "herald", std::string(name) == "opening" ? "<init-script>herald-init</init-script>" : "");
  }
  mount();
  startGame();
  enter("quiet");
  for (bool beginScene : {true, false}) {
    // $e at 1 lets herald-init start intro; the counters start at 0 for each pass.
    setGlobal("e", 1);
    setGlobal("ticks", 0);
    setGlobal("steps", 0);
    // A scene of the old location, to show it does not outlive the change.
    start("lingering");
    g_game->setLocation(beginScene ? "opening" : "quiet");
    g_game->update(0.0f);  // the change; no logic step of its own
    // A load that started a scene gets three zero-time steps and a quiet load gets none. So $ticks
    // (tamsel's logic) and $steps (intro) each count 3 or 0, while m_logicFrames stays 0.
    const int expected = beginScene ? 3 : 0;
    EXPECT_EQ(global("ticks"), expected) << beginScene;
    EXPECT_EQ(global("steps"), expected) << beginScene;
    EXPECT_EQ(g_game->m_logicFrames, 0) << beginScene;
    // The lingering runner is gone; only intro remains after the opening load.
    ASSERT_EQ(scenes().runnerCount(), beginScene ? 1 : 0) << beginScene;
    if (beginScene) {
      EXPECT_STREQ(scenes().runner(0).currentSceneName(), "intro");
    }
  }
  // A location that goes takes its scenes with it.
  start("lingering");
  delete g_location;
  g_location = nullptr;
  EXPECT_EQ(scenes().runnerCount(), 0);
}

// ---------------------------------------------------------------------------
// Back to the previous location
// ---------------------------------------------------------------------------

const char* const RETURN = R"(
.script "tamsel-logic"
.logic
    end
.script "back"
.scene
    call return_location
    set $a = 1
    end
)";

class ReturnTest : public SceneTest {
 protected:
  // archive lists the non-live dormant first and tamsel second. return_location is set to
  // returnLocationStandIn, and a button filter of 5 shows later whether the return cleared it.
  void SetUp() override {
    SceneTest::SetUp();
    addGlobals();
    addGlobalsScript(".script \"noop\"\n.logic\n    end\n");
    // Slot 0 is never stepped: the return must not go on it.
    addLocation("archive",
                "<active-player-name>tamsel</active-player-name><object>dormant</object><object>tamsel</object>",
                RETURN);
    addObject("archive", "dormant", "<live>no</live>");
    addObject("archive", "tamsel", "<logic-script>tamsel-logic</logic-script>");
    mount();
    startGame();
    enter("archive");
    kz8_set_script_effect("return_location", returnLocationStandIn);
    g_game->m_buttonFilter = 5;
  }
};

TEST_F(ReturnTest, TheFirstLiveObjectCarriesTheReturnWhileTheSceneWaits) {
  // One location to return to.
  g_game->m_pushedLocations = {"hall"};
  start("back");
  // One step: the call fades down, clears the button filter and leaves the scene in a long time
  // wait; dormant's count of 1 shows the return did not go on it.
  step();
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  EXPECT_EQ(g_game->m_buttonFilter, 0);
  EXPECT_EQ(scenes().runner(0).m_state, SCENE_WAIT_TIME);
  EXPECT_GT(scenes().runner(0).m_waitTime, 90000.0f);
  EXPECT_EQ(object("dormant").m_actionCount, 1u);
  // On the next step the return is the current action of tamsel, the first live object; no change
  // is pending yet.
  step();
  EXPECT_TRUE(object("tamsel").isCurrentAction(ACTION_RETURN_LOCATION));
  EXPECT_FALSE(g_game->m_changePending);
  // Once the fader reaches black, the next step makes the change to hall and pops it; the scene
  // never reaches set $a.
  g_screenEffects->update(1.0f);
  step();
  EXPECT_TRUE(g_game->m_changePending);
  EXPECT_EQ(g_game->m_locationName, "hall");
  EXPECT_TRUE(g_game->m_pushedLocations.empty());
  EXPECT_EQ(global("a"), 0);
}

// With no pushed locations, the call has nothing to return to.
TEST_F(ReturnTest, NothingToReturnToIsAScriptError) {
  start("back");
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1),
              rx("in SCRIPT [back] #return_location has no location to return to"));
}

TEST_F(ReturnTest, ALocationWithoutALiveObjectIsFatal) {
  g_game->m_pushedLocations = {"hall"};
  // With tamsel not live, no object can carry the return.
  object("tamsel").m_live = false;
  start("back");
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1), "ERROR: " + rx("returnToPreviousLocation finds no game objects!"));
}

// ---------------------------------------------------------------------------
// Messages of the scene functions
// ---------------------------------------------------------------------------

struct MessageCase {
  const char* call;
  const char* message;
};
// Each call names a missing object or script; message is the text expected after the script name.
const MessageCase MESSAGES[] = {
    {"call start_scene_now \"ghost\"", "#START_SCENE_NOW[ghost] no such object exists"},
    {"call scene_waits_for \"ghost\"", "#scene_waits_for cant find object [ghost]"},
    {"call timed_scene_waits_for \"ghost\" 10", "#timer_scene_waits_for cant find object [ghost]"},
    {"call scene_waits_for_talk \"ghost\"", "#scene_waits_for_talk cant find object [ghost]"},
    {"call exit_wait \"ghost\"", "#exit_wait cant find object [ghost]"},
    {"call finish_and_wait \"ghost\"", "#finish_and_wait no [ghost]"},
    {"call gosub_local_scene \"nowhere\"", "#gosub_local_scene says script [nowhere] does not exist!"},
    {"call gosub_global_scene \"nowhere\"", "#gosub_global_scene says script [nowhere] does not exist!"},
};

TEST_F(Scenes, EachSceneFunctionNamesWhatItCannotFind) {
  std::string kasm;
  // One scene per row, m0 to m7, each holding only that call and end.
  for (size_t i = 0; i < std::size(MESSAGES); ++i)
    kasm += ".script \"m" + std::to_string(i) + "\"\n.scene\n    " + MESSAGES[i].call + "\n    end\n";
  standardWorld(kasm);
  for (size_t i = 0; i < std::size(MESSAGES); ++i) {
    const std::string scene = "m" + std::to_string(i);
    start(scene.c_str());
    // Each error names its scene as in SCRIPT [mN] before the function's message; cancelAll then
    // clears the parent's runner.
    EXPECT_EXIT(step(), ::testing::ExitedWithCode(1), rx("in SCRIPT [" + scene + "] " + MESSAGES[i].message))
        << MESSAGES[i].call;
    scenes().cancelAll();
  }
}

}  // namespace
}  // namespace kz8test
