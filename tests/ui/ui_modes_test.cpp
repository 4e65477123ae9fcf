// The interface's mode machine and its input switch: the legal modes and the
// fatal illegal ones, the waits for a release, Escape to the main menu, input
// on and off around scenes (with the counts an interaction queues), the
// autosave countdown, and a new interface made in the middle of a scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/game.h"
#include "engine/game_owner.h"
#include "graphics/screen_effects.h"
#include "graphics/size_picker.h"
#include "menus/main_menu.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "support/fake_game_services.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "world/location.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

// The order of these objects fixes their slots: tamsel, then quiet, then busy. The hover test
// below expects quiet at slot 1.
const char* const MODES_OBJECTS =
    "<active-player-name>tamsel</active-player-name><object>tamsel</object><object>quiet</object>"
    "<object>busy</object>";

// "busy" takes the game over (ui_off); "quiet" runs without it.
const char* const MODES_SCRIPTS =
    ".script \"action-tamsel-quiet\"\n.scene\n    set $result = 1\n    end\n"
    ".script \"action-tamsel-busy\"\n.scene\n    call ui_off\n    set $result = 2\n    end\n"
    ".script \"wait\"\n.scene\n    call ui_off\n    call scene_time_wait 500\n    end\n"
    ".script \"linger\"\n.scene\n    call scene_time_wait 3000\n    end\n";

// These are screen points over the quiet and busy hotspots. Their world points, (600, 450) and
// (900, 450), are 300 units apart, and these points are 200 pixels apart.
constexpr int QUIET_X = 410, BUSY_X = 610, MODES_ROW_Y = 300;
// This is passed to the cuneform puzzle's build only so that the puzzle ends up open.
constexpr int CUNEFORM_TILE = 64;

// Every test here runs in a location with the player and two action hotspots. Both hotspots are
// tied to the scripts above.
class UiModes : public UiTest {
 protected:
  // The three objects are added before the location that lists them is set, and the game starts
  // last.
  void SetUp() override {
    UiTest::SetUp();
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    addObject("quiet", "<hotspot x=\"600\" y=\"450\" type=\"cogs\"/>");
    addObject("busy", "<hotspot x=\"900\" y=\"450\" type=\"cogs\"/>");
    setLocation(MODES_OBJECTS, MODES_SCRIPTS);
    start();
  }

  // A failed ASSERT here returns from this helper only. The calling test then goes on with no
  // scene running.
  void startScene(const char* name) {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false));
  }
};

// Each legal mode is stepped for one frame in this process. Each other mode must end the process
// with code 1 and a message naming that mode.
TEST_F(UiModes, EveryListedModeStepsAndEveryOtherIsFatal) {
  // These values are taken as they stand. Any mode missing from both lists goes untested.
  const int legal[] = {0, 4, 5, 6, 7, 8, 9, 11, 13, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27,
                       30, 31, 32, 33, 34, 35, 36, 37};
  // The pointer at the corner, where no mode finds anything to do; the filter
  // keeps the top band from opening the system menu there.
  g_game->m_buttonFilter = BUTTON_FILTER_NO_SYSTEM_MENU;
  system().queueMouseMove(0, 0);
  // The legal modes run one after another in the same game, so each starts from the state the
  // previous frame left.
  for (int mode : legal) {
    ui().m_mode = mode;
    frame();
  }
  // The list covers values between the legal ones and values past both ends. EXPECT_EXIT runs each
  // case in a child process, so the fatal exits never touch this process's state.
  for (int mode : {1, 2, 3, 10, 12, 14, 17, 20, 28, 29, 38, 99, -1}) {
    EXPECT_EXIT(
        {
          ui().m_mode = mode;
          frame();
        },
        testing::ExitedWithCode(1), rx("illegal UI mode " + std::to_string(mode)))
        << mode;
  }
}

// Both buttons are pressed over two frames, the mode is set, and a nonzero press timer is planted.
// The mode then has to survive two releases: one with the right button still down and one with
// input off. It returns to play only on the frame where both buttons are up and input is on.
TEST_F(UiModes, TheWaitsForAReleaseEndOnceBothButtonsAreUpAndInputIsOn) {
  for (int mode : {UI_MODE_WAIT_RELEASE, UI_MODE_LIFT_RELEASE}) {
    SCOPED_TRACE(mode);
    press(200, 500);
    frame();
    press(200, 500, true);
    frame();
    ui().m_mode = mode;
    // The nonzero timer makes the clearing on leaving the mode visible.
    ui().m_pressTimer = 0.3f;
    release(200, 500);
    frame();
    EXPECT_EQ(ui().m_mode, mode) << "the right button is still held";
    ui().m_inputOn = false;
    release(200, 500, true);
    frame();
    EXPECT_EQ(ui().m_mode, mode) << "input is off";
    ui().m_inputOn = true;
    frame();
    EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
    EXPECT_EQ(ui().m_pressTimer, 0.0f);
  }
}

// moveTo steps the game with the pointer over quiet. With input off, no hover is chosen.
TEST_F(UiModes, PlayDoesNothingWhileInputIsOff) {
  ui().m_inputOn = false;
  moveTo(QUIET_X, MODES_ROW_Y);
  EXPECT_EQ(ui().m_hoveredObject, NO_OBJECT);
  ui().m_inputOn = true;
  moveTo(QUIET_X, MODES_ROW_Y);
  EXPECT_EQ(ui().m_hoveredObject, 1);
}

// The left button goes down over quiet in the game mode and comes up after a mode change is
// pushed. The release therefore lands while input is being given back, and no click fires.
TEST_F(UiModes, LeavingTheGameModeGivesInputBackAndStops) {
  moveTo(QUIET_X, MODES_ROW_Y);
  press(QUIET_X, MODES_ROW_Y);
  frame();
  // The mode is pushed before the release, so the release is handled outside plain play.
  g_modeStack->push(MODE_GAME_TO_MENU);
  release(QUIET_X, MODES_ROW_Y);
  frame();
  EXPECT_FALSE(ui().m_leftDown);
  EXPECT_EQ(ui().m_pressTimer, 0.0f) << "enable cleared the press: no click";
  // The frames give a queued scene time to run. A result still at 0 means quiet's action never
  // ran.
  frames(4, 34);
  EXPECT_EQ(global("result"), 0);
}

// ---------------------------------------------------------------------------
// Escape
// ---------------------------------------------------------------------------

// The menu itself opens on the demo data (tests/engine/ui_demo_test.cpp).
TEST_F(UiModes, EscapeAsksForTheMainMenuOnItsFirstPageAndFadesTheGameOut) {
  // A page other than none is set first, so Escape's reset of the page shows.
  setMainMenuPage(PAGE_OPTIONS);
  // Escape arrives as a key-down flag in the next frame's input.
  system().queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME_TO_MENU);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

// This is the same Escape as above, but with the filter that also keeps the top band from opening
// the system menu.
TEST_F(UiModes, EscapeDoesNothingWhileTheFilterHoldsTheSystemMenuBack) {
  g_game->m_buttonFilter = BUTTON_FILTER_NO_SYSTEM_MENU;
  system().queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_GAME);
  EXPECT_FALSE(g_screenEffects->inEffect());
}

// This counts calls to the script effect it is registered as. It returns 0 and ignores its
// arguments.
int s_postTutorialCalls = 0;
uint8_t countPostTutorial(unsigned, int32_t*, const char**) {
  ++s_postTutorialCalls;
  return 0;
}

// The effect is registered and its counter cleared before the frame. Escape must then call it
// once, push the quit mode and start a fade down.
TEST_F(UiModes, EscapeInTheTutorialLeavesTheGame) {
  kz8_set_script_effect("post_tutorial_ui_mode_pop", countPostTutorial);
  s_postTutorialCalls = 0;
  // This sets m_inTutorial, which is a different field from the m_tutorialMode that the inventory
  // and autosave tests set.
  g_game->m_inTutorial = true;
  system().queueFlags(INPUT_KEY_DOWN, UI_KEY_ESCAPE);
  frame();
  EXPECT_EQ(s_postTutorialCalls, 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_QUIT_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  // The effect is unregistered so later tests see none. A failed EXPECT does not return, so this
  // line still runs.
  kz8_set_script_effect("post_tutorial_ui_mode_pop", nullptr);
}

// ---------------------------------------------------------------------------
// Input around scenes
// ---------------------------------------------------------------------------

TEST_F(UiModes, AnInteractionsCountsStandOnlyWhenItsSceneTakesInputAway) {
  // The speech history keys are the action script names with "-uitest" appended.
  const std::string quietKey = "action-tamsel-quiet-uitest", busyKey = "action-tamsel-busy-uitest";
  moveTo(QUIET_X, MODES_ROW_Y);
  // A click over quiet queues two pending counts, one for the interaction and one for its scene.
  // Quiet never turns input off, so once it ends both are dropped and no key is stored.
  click(QUIET_X, MODES_ROW_Y);
  EXPECT_EQ(g_speechHistory->pendingCount(), 2u) << "the interaction's and the scene's counts wait";
  frames(6, 34);
  EXPECT_EQ(global("result"), 1);
  EXPECT_FALSE(g_speechHistory->has(quietKey));
  EXPECT_EQ(g_speechHistory->pendingCount(), 0u);

  // The same click over busy runs a scene that calls ui_off, so its counts are kept.
  moveTo(BUSY_X, MODES_ROW_Y);
  click(BUSY_X, MODES_ROW_Y);
  frames(6, 34);
  EXPECT_EQ(global("result"), 2);
  EXPECT_TRUE(g_speechHistory->has(busyKey));
  EXPECT_EQ(global("click_count"), 0) << "counted once: the stored value is one less";
  EXPECT_TRUE(ui().m_inputOn) << "the scene's end gave input back";
}

// The scene turns input off and waits 500 ms. After 2 frames of 34 ms (68 ms) it still runs. After
// 22 frames (748 ms) it has ended.
TEST_F(UiModes, InputOffDisablesTheButtonsUntilTheSceneEnds) {
  startScene("wait");
  frames(2, 34);
  EXPECT_FALSE(ui().m_inputOn);
  // Turning input off also disables the HUD buttons, and they are enabled again once the scene
  // ends.
  EXPECT_FALSE(ui().m_inventoryButton->isEnabled());
  EXPECT_FALSE(ui().m_locationBackButton->isEnabled());
  frames(20, 34);
  EXPECT_TRUE(ui().m_inputOn);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  EXPECT_TRUE(ui().m_inventoryButton->isEnabled());
}

// Opening the carried inventory leaves it opening. disable moves it to closing unless
// m_tutorialMode is set.
TEST_F(UiModes, TurningInputOffClosesTheInventoryExceptInTheTutorial) {
  g_inventory->openCarried();
  ui().disable();
  EXPECT_EQ(g_inventory->state(), INV_CLOSING);
  g_game->m_tutorialMode = true;
  g_inventory->openCarried();
  ui().disable();
  EXPECT_EQ(g_inventory->state(), INV_OPENING) << "the tutorial's inventory stays";
}

// Both puzzles exist for the whole process (the fixture's process services
// hold them); each is open or not.
using UiPuzzleModes = UiModes;

// Each row first closes both puzzles, then opens at most one of them. Enabling from a wait mode
// then picks that puzzle's mode, or play when neither is open.
TEST_F(UiPuzzleModes, EnablingStartsInTheModeOfTheOpenPuzzle) {
  struct Row {
    bool cipher;
    bool cuneform;
    int32_t mode;
  };
  const Row rows[] = {{true, false, UI_MODE_CIPHER}, {false, true, UI_MODE_CUNEFORM}, {false, false, UI_MODE_PLAY}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    // The puzzles outlive each row and each test, so an open puzzle left by the previous row would
    // change this row's mode.
    g_minigame_encryption->deactivate();
    g_minigame_cuneform->deactivate();
    if (row.cipher) g_minigame_encryption->setupText("ab ba", "short");
    if (row.cuneform) g_minigame_cuneform->build(CUNEFORM_TILE, *SizePicker::puzzleFont(), 1280.0f);
    ui().m_mode = UI_MODE_WAIT_RELEASE;
    ui().enable();
    EXPECT_EQ(ui().m_mode, row.mode);
  }
}

// A scene turns input off, and then the interface is rebuilt. The new one must still keep input
// off and its buttons disabled until the scene ends, and then take input again.
TEST_F(UiModes, ANewInterfaceInTheMiddleOfASceneKeepsInputOff) {
  startScene("wait");
  frames(2, 34);
  ASSERT_FALSE(ui().m_inputOn);
  ui().m_clickedObject = 2;
  ui().m_liftedObject = 7;  // a field a new interface starts afresh
  // GameOwner is made as a temporary for each call here. Its calls act on the game's shared
  // interface.
  GameOwner().recreateInterface();
  EXPECT_EQ(ui().m_liftedObject, NO_OBJECT) << "a new interface";
  EXPECT_FALSE(ui().m_inputOn) << "the scene still owns the game";
  EXPECT_FALSE(GameOwner().interfaceTakesInput());
  EXPECT_EQ(ui().m_clickedObject, 2) << "the scene may still ask for it";
  EXPECT_FALSE(ui().m_inventoryButton->isEnabled());
  frames(20, 34);
  EXPECT_TRUE(ui().m_inputOn) << "the scene's end gives it back";
  EXPECT_TRUE(GameOwner().interfaceTakesInput());
}

// ---------------------------------------------------------------------------
// Autosave
// ---------------------------------------------------------------------------

class UiAutosave : public UiModes {
 protected:
  // Seconds of play at 20 ms a frame.
  void play(float seconds) { frames(static_cast<int>(seconds * 50 + 0.5f), 20); }

  // This is built with the fixture, before SetUp starts the game.
  FakeGameServices m_game;  // the autosaves asked for
};

// The countdown is armed at 2.0 s. play(1.9f) is 95 frames of 20 ms, so no save yet. play(0.2f)
// brings the total to 2.1 s, which makes one save. Five more seconds add no second save.
TEST_F(UiAutosave, ALocationChangeSavesOnceAfterTwoSecondsOfPlay) {
  EXPECT_FLOAT_EQ(ui().m_autosaveCountdown, 2.0f) << "armed by entering the location";
  play(1.9f);
  EXPECT_EQ(m_game.count("autosave"), 0);
  play(0.2f);
  EXPECT_EQ(m_game.count("autosave"), 1);
  play(5.0f);
  EXPECT_EQ(m_game.count("autosave"), 1) << "once";
}

// The scene waits 3000 ms, so it still runs at 2.5 s. By 3.5 s it has ended and rearmed the 2 s
// countdown, with about 0.5 s used. Three seconds in the wait mode use none of it. After the
// release returns the game to play, 2.1 s is enough.
TEST_F(UiAutosave, TheCountdownPausesWhileScenesRunOrAnotherModeIsOn) {
  startScene("linger");  // leaves input on
  play(2.5f);
  EXPECT_EQ(m_game.count("autosave"), 0) << "a scene runs";
  play(1.0f);  // the scene has ended and armed the countdown again
  EXPECT_EQ(m_game.count("autosave"), 0);
  // The mode is set directly, and the press keeps it there, because the wait ends only once both
  // buttons are up.
  ui().m_mode = UI_MODE_WAIT_RELEASE;
  press(200, 500);
  play(3.0f);
  EXPECT_EQ(m_game.count("autosave"), 0) << "waiting for a release";
  release(200, 500);
  play(2.1f);
  EXPECT_EQ(m_game.count("autosave"), 1);
}

// Six seconds of forbidden play do not use up the save armed on entry. It still comes 2.1 s after
// both blocks are lifted.
TEST_F(UiAutosave, NeverWhileTheGameForbidsItOrInTheTutorial) {
  g_game->m_autosaveAllowed = false;
  play(3.0f);
  EXPECT_EQ(m_game.count("autosave"), 0);
  g_game->m_autosaveAllowed = true;
  g_game->m_tutorialMode = true;
  play(3.0f);
  EXPECT_EQ(m_game.count("autosave"), 0);
  g_game->m_tutorialMode = false;
  play(2.1f);
  EXPECT_EQ(m_game.count("autosave"), 1);
}

}  // namespace
}  // namespace kz8test
