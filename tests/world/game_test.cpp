// The running game: the logic step and its process-wide accumulator, location
// changes at the start of a frame and the stack of locations to return to, the
// game clock, play time, the prologue's timing, new games, and what the game
// does to the services it drives (scene runners, hints, saved character
// positions, achievements, player history, the inventories and the
// interface), in which order where the order shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "engine/game.h"
#include "graphics/font.h"
#include "graphics/screen_effects.h"
#include "graphics/size_picker.h"
#include "location_fixtures.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "speech_fixtures.h"
#include "ui/inventory.h"
#include "ui/ui.h"
#include "world/achievements.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/player_history.h"
#include "world/pushed_megas.h"
#include "support/fake_world_events.h"
#include "world/speech_history.h"

namespace kz8test {
namespace {

// Objects of "a" count their steps in $steps, those of "b" in $ticks. The
// scene "stay" runs until it is cancelled; "wait" waits a second of scene time.
const char* const COUNTING =
    ".funct table\n"
    ".script \"count-a\"\n.logic\n    inc $steps\n    restart\n"
    ".script \"count-b\"\n.logic\n    inc $ticks\n    restart\n"
    ".script \"stay\"\n.scene\nstay:\n    quit\n    goto @stay\n"
    ".script \"wait\"\n.scene\n    call scene_time_wait 1000\n    end\n";

// H_EARLY holds once a developer start is over, H_LATER while it is on: a
// refresh while "debug_start" is still 1 chooses H_LATER.
const char* const DEBUG_START_HINTS =
    "<hints><hint id=\"H_EARLY\"><equals global=\"debug_start\" value=\"0\"/></hint>"
    "<hint id=\"H_LATER\"><not-equals global=\"debug_start\" value=\"0\"/></hint></hints>";

// The projector starts a movie in every logic step it runs.
const char* const MOVIE =
    ".funct table\n"
    ".script \"show-m\"\n.logic\n    inc $steps\n    call play_movie \"reel\"\n    restart\n";

// play_movie's effect: the movie mode goes on top of the game's.
uint8_t pushMovie(unsigned, int32_t*, const char**) {
  g_modeStack->push(MODE_MOVIE);
  return 1;
}

class GameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    addGlobals("scene_count");  // a begin scene counts its level in it
    addGlobalsScript(NOOP);
    addLocation("a", "<active-player-name>walker</active-player-name><object>walker</object>", COUNTING);
    addObject("a", "walker", "<logic-script>count-a</logic-script>");
    addLocation("b", "<object>counter</object>", COUNTING);
    addObject("b", "counter", "<logic-script>count-b</logic-script>");
    addLocation("c", "", NOOP);
    // An object counting in $steps, and the begin scene "wait".
    addLocation("s", "<object>watcher</object><begin-scene>wait</begin-scene>", COUNTING);
    addObject("s", "watcher", "<logic-script>count-a</logic-script>");
    for (const auto& [path, bytes] : speechBoxFiles(m_graphics)) addFile(path, bytes);
    addLocation("m", "<object>projector</object>", MOVIE);
    addObject("m", "projector", "<logic-script>show-m</logic-script>");
    mount();
    kz8_install_scene_functions();
  }

  // A new game (as the New game button makes it) whose first frame has loaded
  // its location without running a logic step.
  Game& playIn(const char* location) {
    newGame(location, 0);
    g_game->update(0.0f);
    return *g_game;
  }

  int global(const char* name) { return g_globalVars->getGVar(name); }

  // The locations the player history recorded as entered after its first
  // `from` events.
  static std::vector<std::string> locationsEnteredAfter(size_t from) {
    std::vector<std::string> names;
    const std::vector<PlayerHistoryEvent>& events = g_playerHistory->events();
    for (size_t i = from; i < events.size(); ++i)
      if (events[i].type == UIM_LOCATION) names.push_back(events[i].first);
    return names;
  }
};

// --- The logic step --------------------------------------------------------------

TEST(LogicSteps, EachFrameRunsTheStepsItsTimeHoldsAndKeepsTheRest) {
  struct Case {
    float accumulator, dt;
    int steps;
    float left;
  };
  const float step = LOGIC_STEP_SECONDS;
  const Case cases[] = {
      {0.02f, 0.05f, 2, 0.07f - 2 * step},  // about 0.0033
      {0.0f, step, 1, 0.0f},
      {0.0f, 1.0f / 15.0f, 2, 0.0f},        // the longest frame the cycle passes
      {0.0f, 0.016f, 0, 0.016f},            // a frame shorter than the step
      {0.02f, 0.0f, 0, 0.02f},
      {0.03f, 0.01f, 1, 0.04f - step},
  };
  for (const Case& c : cases) {
    float accumulator = c.accumulator;
    int steps = kz8_take_logic_steps(&accumulator, c.dt);
    EXPECT_EQ(steps, c.steps) << c.accumulator << " + " << c.dt;
    EXPECT_NEAR(accumulator, c.left, 1e-6) << c.accumulator << " + " << c.dt;
  }
  float accumulator = 0.02f;
  kz8_take_logic_steps(&accumulator, 0.05f);
  EXPECT_NEAR(accumulator, 0.0033f, 0.0001f);
}

TEST_F(GameTest, TheLogicStepsOfAFrameRunEveryLiveObject) {
  Game& game = playIn("a");
  kz8_set_logic_accumulator(0.02f);
  game.update(0.05f);
  EXPECT_EQ(game.m_logicFrames, 2);
  EXPECT_EQ(global("steps"), 2);
  EXPECT_NEAR(kz8_logic_accumulator(), 0.0033f, 0.0001f);
}

// A frame of two steps whose first starts a movie: the second waits for the
// game mode's next frame, or the scene behind the movie would go on under it
// (the demo's ending pushed the end of the game over its own movie).
TEST_F(GameTest, NoStepOfTheFrameRunsAfterOneThatStartsAMovie) {
  Game& game = playIn("m");
  g_modeStack->push(MODE_GAME);
  kz8_set_script_effect("play_movie", pushMovie);
  kz8_set_logic_accumulator(0.0f);
  game.update(1.0f / 15.0f);
  kz8_set_script_effect("play_movie", nullptr);
  EXPECT_EQ(game.m_logicFrames, 1);
  EXPECT_EQ(global("steps"), 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_MOVIE);
}

TEST_F(GameTest, TheAccumulatorSurvivesANewGame) {
  playIn("a").update(0.05f);  // one step, about 0.0167 s left over
  const float left = kz8_logic_accumulator();
  ASSERT_NEAR(left, 0.05f - LOGIC_STEP_SECONDS, 1e-6);

  newGame("b", 0);
  EXPECT_EQ(kz8_logic_accumulator(), left);
  g_game->update(0.02f);  // 0.0367 s: the leftover makes up a step
  EXPECT_EQ(g_game->m_logicFrames, 1);
  EXPECT_EQ(global("ticks"), 1);
}

// --- Location changes --------------------------------------------------------------

TEST_F(GameTest, AChangeRequestedBeforeAFrameIsMadeBeforeItsSteps) {
  Game& game = playIn("a");
  game.update(LOGIC_STEP_SECONDS);
  ASSERT_EQ(global("steps"), 1);

  game.setLocation("b");
  EXPECT_EQ(g_location->name(), "a") << "nothing changes until the next frame";
  game.update(LOGIC_STEP_SECONDS);
  EXPECT_EQ(g_location->name(), "b");
  EXPECT_EQ(global("steps"), 1) << "no step of the frame ran in the old location";
  EXPECT_EQ(global("ticks"), 1);
  EXPECT_EQ(game.m_logicFrames, 1) << "the step counter restarts with the new location";
}

TEST_F(GameTest, TwoRequestsInOneFrameLoadOnlyTheSecond) {
  Game& game = playIn("a");
  const size_t before = g_playerHistory->events().size();
  game.setLocation("b");
  game.setLocation("c");
  game.update(0.0f);
  EXPECT_EQ(locationsEnteredAfter(before), (std::vector<std::string>{"c"}));
  EXPECT_EQ(g_location->name(), "c");
  EXPECT_TRUE(game.m_pushedLocations.empty());
}

TEST_F(GameTest, PushedLocationsStackUpAndPopOneAtATime) {
  Game& game = playIn("a");
  FakeWorldEvents events;
  game.pushLocation("b");
  game.pushLocation("c");
  EXPECT_EQ(game.m_pushedLocations, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(game.m_locationName, "c");
  EXPECT_EQ(events.count("cancelInventoryReopen"), 2);

  // A pop while a change is pending does nothing.
  game.popLocation();
  EXPECT_EQ(game.m_pushedLocations, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(game.m_locationName, "c");

  game.update(0.0f);
  EXPECT_EQ(g_location->name(), "c");
  game.popLocation();
  EXPECT_TRUE(game.m_changePending);
  EXPECT_EQ(game.m_locationName, "b");
  EXPECT_EQ(game.m_pushedLocations, (std::vector<std::string>{"a"}));
  game.update(0.0f);
  EXPECT_EQ(g_location->name(), "b");

  // Dropping entries changes no location; an empty stack pops nothing.
  game.popPushedLocations(1);
  EXPECT_TRUE(game.m_pushedLocations.empty());
  EXPECT_FALSE(game.m_changePending);
  game.popLocation();
  EXPECT_FALSE(game.m_changePending);
  EXPECT_EQ(game.m_locationName, "b");
  EXPECT_DEATH(game.popPushedLocations(1), "m_pushedLocations.size\\(\\)");
}

// The steps show by what they leave; where one step's place in the order
// matters, a check below says how it shows.
TEST_F(GameTest, ALocationChangeRunsItsStepsInOrder) {
  Game& game = playIn("a");
  ASSERT_NE(g_ui, nullptr) << "the first change makes the interface";
  const size_t before = g_playerHistory->events().size();
  g_ui->disable();
  g_ui->m_reopenInventory = true;
  g_ui->cancelAutosave();
  game.m_telescopeMode = true;
  g_globalVars->setGVar("debug_start", 1);
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("stay"), false));
  delete g_hints;
  g_hints = new Hints(DEBUG_START_HINTS);
  g_hints->setStartHint("H_EARLY");
  g_pushedMegas->setLocationName("b");
  g_pushedMegas->add("counter", 700, 650, 3, true);
  game.setLocation("b");
  game.update(0.02f);  // less than a logic step

  EXPECT_EQ(locationsEnteredAfter(before), (std::vector<std::string>{"b"}));
  // The interface is enabled for the new location (input on), the autosave
  // counts down from its start, an inventory open before stays shut, and the
  // interface was updated with the frame's time after the change.
  EXPECT_TRUE(g_ui->m_inputOn);
  EXPECT_FLOAT_EQ(g_ui->m_autosaveCountdown, UI_AUTOSAVE_SECONDS);
  EXPECT_FALSE(g_ui->m_reopenInventory);
  EXPECT_FLOAT_EQ(g_ui->m_dt, 0.02f);
  // The runners of the old
  // location are gone (cancelled before it is deleted: a runner stepped on
  // would run the deleted location's script).
  EXPECT_EQ(g_sceneManager->runnerCount(), 0);
  // The hints were refreshed while the developer start was still on, that is
  // before the step that ends it.
  EXPECT_EQ(g_hints->currentIndex(), 1);
  // The saved positions of "b" were put back into the loaded location, once.
  const Mega* counter = static_cast<const Mega*>(g_location->findObject("counter"));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->m_direction, 3);
  EXPECT_EQ(counter->m_feet.x, 700.0f);
  EXPECT_TRUE(g_pushedMegas->entries().empty());
  EXPECT_EQ(g_pushedMegas->locationName(), PUSHED_MEGAS_RESTORED_LOCATION);
  EXPECT_FALSE(game.m_changePending);
  EXPECT_FALSE(game.m_telescopeMode);
  EXPECT_TRUE(game.m_fadeInPending);
  EXPECT_EQ(global("debug_start"), 0) << "a developer start lasts for the first location only";

  // An existing interface is enabled again, the same one (a setting it read
  // when it was made stays as it is); in tutorial mode it is made anew.
  g_ui->m_classicSpeech = true;
  game.setLocation("c");
  game.update(0.0f);
  EXPECT_TRUE(g_ui->m_classicSpeech) << "the same interface";
  game.m_tutorialMode = true;
  game.setLocation("a");
  game.update(0.0f);
  ASSERT_NE(g_ui, nullptr);
  EXPECT_FALSE(g_ui->m_classicSpeech) << "a new interface";
}

TEST_F(GameTest, ALocationThatStartsAScenePassesThreeZeroTimeStepsBeforeItsFirstFrame) {
  Game& game = playIn("a");
  game.setLocation("b");
  game.update(0.0f);
  EXPECT_EQ(global("ticks"), 0) << "no scene: no step before the first frame";

  game.setLocation("s");  // "a" with the begin scene "wait"
  game.update(0.0f);
  ASSERT_EQ(g_sceneManager->runnerCount(), 1);
  const SceneRunner& wait = g_sceneManager->runner(0);
  EXPECT_EQ(wait.m_state, SCENE_WAIT_TIME) << "the scene has begun";
  EXPECT_EQ(wait.m_waitTime, 1.0f) << "the steps took no time";
  EXPECT_EQ(global("steps"), 3) << "the objects take those steps too";
  EXPECT_EQ(game.m_logicFrames, 0) << "zero-time steps are not counted";
}

TEST_F(GameTest, NoLogicStepRunsInADeveloperToolMode) {
  Game& game = playIn("a");
  g_ui->m_mode = UI_MODE_TOOL_FIRST;
  system().advanceTicks(500);
  game.update(0.05f);
  EXPECT_EQ(game.m_logicFrames, 0);
  EXPECT_EQ(kz8_logic_accumulator(), 0.0f);
  EXPECT_FLOAT_EQ(g_ui->m_dt, 0.05f) << "only the interface runs";
  EXPECT_EQ(game.m_playTime, 0);
}

// --- Clock and play time --------------------------------------------------------------

// The game clock, worked out apart from the engine: 1/30 as a float is
// 8947849 x 2^-28 exactly, so steps x that x 1000 truncates to an integer
// quotient.
uint32_t clockOf(int64_t steps) { return static_cast<uint32_t>((steps * 8947849LL * 1000LL) >> 28); }

TEST_F(GameTest, TheGameClockCountsLogicStepsInMilliseconds) {
  Game& game = playIn("a");
  const int marks[] = {0, 1, 3, 30, 31, 300};
  const uint32_t expected[] = {0, 33, 100, 1000, 1033, 10000};
  int steps = 0;
  for (int i = 0; i < 6; ++i) {
    while (steps < marks[i]) {
      game.update(LOGIC_STEP_SECONDS);
      ++steps;
    }
    ASSERT_EQ(game.m_logicFrames, marks[i]);
    EXPECT_EQ(game.giveGameTime(), clockOf(marks[i])) << marks[i] << " steps";
    EXPECT_EQ(kz8_game_time_ms(), expected[i]) << marks[i] << " steps";
  }
  EXPECT_EQ(kz8_game_clock_ms(1000000), clockOf(1000000));
}

TEST_F(GameTest, PlayTimeFollowsThePlatformClockWithTheStatistics) {
  Game& game = playIn("a");
  const int statistics = g_playStatistics->playTimeMs();
  system().advanceTicks(500);
  game.update(0.0f);
  EXPECT_EQ(game.m_playTime, 500);
  EXPECT_EQ(g_playStatistics->playTimeMs(), statistics + 500);

  game.setPlayTime(1000);  // a restored game's time: counted from now on
  system().advanceTicks(200);
  EXPECT_EQ(game.updatePlayTime(), 1200);
}

// --- New game, prologue, counters -----------------------------------------------------

TEST_F(GameTest, ANewGameTakesTheNextGameNumberAndTheDebugStartsLowByte) {
  g_configManager->setInt("game_num", 41);
  g_playerHistory->addEvent(UIM_START_INV);  // the game before
  newGame("b", 0x1ff);
  EXPECT_EQ(g_game->m_gameNum, 41);
  EXPECT_EQ(g_configManager->getInt("game_num"), 42);
  EXPECT_EQ(global("debug_start"), 0xff);
  EXPECT_EQ(g_modeStack->topMode(), MODE_START_GAME);
  EXPECT_TRUE(g_game->m_changePending);
  EXPECT_EQ(g_game->m_locationName, "b");
  EXPECT_TRUE(g_playerHistory->events().empty()) << "the player history starts again";
  EXPECT_EQ(g_configManager->getInt("profile_number"), 0);

  newGame("b", 2);
  EXPECT_EQ(g_game->m_gameNum, 42);
  EXPECT_EQ(g_configManager->getInt("game_num"), 43);
  EXPECT_EQ(global("debug_start"), 2);
}

TEST_F(GameTest, TheGameMakesAndReleasesWhatItOwnsInOrder) {
  g_configManager->setInt("profile_number", 3);
  g_pushedMegas->setLocationName("b");
  g_pushedMegas->add("counter", 1, 2, 3, true);
  Game& game = startGame();
  EXPECT_NE(g_inventory, nullptr);
  EXPECT_NE(g_systemMenu, nullptr);
  EXPECT_EQ(g_ui, nullptr) << "the interface comes with the first location";
  EXPECT_NE(g_achievements, nullptr);
  // The saved positions belong to the game before: emptied, the name kept.
  EXPECT_TRUE(g_pushedMegas->entries().empty());
  EXPECT_EQ(g_pushedMegas->locationName(), "b");
  EXPECT_NE(g_speechHistory, nullptr);
  EXPECT_NE(g_globalVars, nullptr);
  EXPECT_NE(g_location, nullptr);
  EXPECT_NE(game.globalsScript(), nullptr);
  EXPECT_EQ(game.m_locationName, GAME_FIRST_LOCATION);
  EXPECT_EQ(game.m_activePlayerName, NO_ACTIVE_PLAYER);
  EXPECT_EQ(game.m_sessions, 1);
  EXPECT_EQ(g_configManager->getInt("profile_number"), 3);

  game.setLocation("a");
  game.update(0.0f);
  ASSERT_NE(g_ui, nullptr);
  ASSERT_TRUE(g_sceneManager->addScene(game.globalsScript()->getScript("noop"), true));
  delete g_game;
  g_game = nullptr;
  // The location's destruction cancels the runners (see location_test); the
  // interface, the achievements and the inventories go in that order, an
  // order nothing outside shows.
  EXPECT_EQ(g_ui, nullptr);
  EXPECT_EQ(g_inventory, nullptr);
  EXPECT_EQ(g_systemMenu, nullptr);
  EXPECT_EQ(g_sceneManager->runnerCount(), 0);
  EXPECT_EQ(g_achievements, nullptr);
  EXPECT_EQ(g_speechHistory, nullptr);
  EXPECT_EQ(g_location, nullptr);
  EXPECT_EQ(g_globalVars, nullptr);
}

// A tutorial game that goes before its end (the window closed, a story game or
// a restore chosen over it) gives back the layout the tutorial put aside, as
// its end would; a story game leaves the settings as they are.
TEST_F(GameTest, ATutorialGameThatGoesGivesThePlayersLayoutBack) {
  const struct {
    bool inTutorial;
    bool putAside;
    bool classicAfter;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "in tutorial " << c.inTutorial << ", put aside " << c.putAside);
    g_configManager->erase("classic_inv");
    g_configManager->erase("was_classic_inv");
    if (c.putAside) g_configManager->setInt("was_classic_inv", 1);
    startGame().m_inTutorial = c.inTutorial;
    newGame("c", 0);
    EXPECT_EQ(g_configManager->hasKey("classic_inv"), c.classicAfter);
    EXPECT_EQ(g_configManager->hasKey("was_classic_inv"), c.putAside && !c.classicAfter);
  }
}

TEST_F(GameTest, ThePrologueShowsForTwiceTheSpeechTimeOfItsKey) {
  Game& game = playIn("a");
  EXPECT_EQ(Game::giveSpeechTime("abc"), 720);
  g_screenEffects->start(FADE_BLACK, 0.0f);
  game.showMessage("abc");
  EXPECT_FLOAT_EQ(game.m_messageTime, 1.44f);
  EXPECT_EQ(game.m_messageKey, "abc");
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_UP);
}

// The notice is drawn in the subtitle font: the quads of its glyphs, in yellow,
// on a line centred on the screen's middle and ending above it.
TEST_F(GameTest, AGameWithoutAPlayerSaysSoOnEveryFrameButAScreenshotFrame) {
  FontManager::init();
  SizePicker::initForLogicalSize(1280, 720);
  Game& game = playIn("c");
  auto yellowQuads = [this] {
    std::vector<DrawCall> out;
    for (const DrawCall& quad : system().drawsOf(DrawKind::Quad))
      if (quad.colour.r == 255 && quad.colour.g == 255 && quad.colour.b == 0 && quad.colour.a == 255)
        out.push_back(quad);
    return out;
  };
  system().clearRecord();
  game.render(0.016f);
  const std::vector<DrawCall> glyphs = yellowQuads();
  ASSERT_FALSE(glyphs.empty());
  float left = glyphs[0].positions[0], right = left, top = glyphs[0].positions[1], bottom = top;
  for (const DrawCall& glyph : glyphs) {
    for (int corner = 0; corner < 4; ++corner) {
      left = std::min(left, glyph.positions[2 * corner]);
      right = std::max(right, glyph.positions[2 * corner]);
      top = std::min(top, glyph.positions[2 * corner + 1]);
      bottom = std::max(bottom, glyph.positions[2 * corner + 1]);
    }
  }
  EXPECT_NEAR((left + right) / 2.0f, 640.0f, 4.0f);
  EXPECT_LE(bottom, 360.0f);
  EXPECT_GT(top, 360.0f - 2.0f * SizePicker::subtitleFont()->lineHeight());

  g_ui->requestScreenshot();
  system().clearRecord();
  game.render(0.016f);
  EXPECT_TRUE(yellowQuads().empty());

  game.m_activePlayerName = "walker";
  system().clearRecord();
  game.render(0.016f);
  EXPECT_TRUE(yellowQuads().empty());
  FontManager::unloadAll();
}

TEST_F(GameTest, TheFirstFrameAfterAChangeFadesUpFromBlack) {
  // A frame draws the interface too, and its labels ask for their font.
  FontManager::init();
  SizePicker::initForLogicalSize(1280, 720);
  Game& game = playIn("a");
  g_screenEffects->start(FADE_BLACK, 0.0f);
  game.render(0.016f);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_UP);
  EXPECT_FALSE(game.m_fadeInPending);
  // The pointer is put back too; on this platform that is the platform's own.

  // Only a black screen is faded up (a fade down on its way keeps going); the
  // request is used up either way.
  g_screenEffects->start(FADE_CLEAR, 0.0f);
  g_screenEffects->start(FADE_DOWN, 0.5f);
  game.setLocation("b");
  game.update(0.0f);
  game.render(0.016f);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  EXPECT_FALSE(game.m_fadeInPending);
  FontManager::unloadAll();
}

TEST_F(GameTest, APercentAboveAHundredIsRefused) {
  Game& game = playIn("a");
  game.setPercent(100);
  EXPECT_EQ(game.m_percent, 100);
  EXPECT_DEATH(game.setPercent(101), "n<=100");
}

}  // namespace
}  // namespace kz8test
