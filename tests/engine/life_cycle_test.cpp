// The frame cycle's mode transitions, driven with fake mode owners on the
// headless System.
#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "engine/engine_fixture.h"
#include "graphics/screen_effects.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

using Modes = std::vector<int>;

class LifeCycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startEngine(KZ8_DEMO_DATA);
  }

  // The first frame opens the main menu; let the start-up fade finish.
  void toMainMenu() {
    frame();
    for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), Modes({MODE_MENU}));
  }

  // Main menu -> new game faded in (the menu's new-game path pushes the start mode with a fade).
  void toGame() {
    toMainMenu();
    g_modeStack->push(MODE_START_GAME);
    g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
    modeLog().gameExists = true;
    framesUntilBlack();
    frame();  // the start mode sees black: game mode pushed
    ASSERT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
    modeLog().menuActive = false;
  }
};

TEST_F(LifeCycle, FirstFrameOpensTheMainMenuOverTheEmptyEntry) {
  EXPECT_TRUE(g_screenEffects->inEffect());  // the start-up fade up is pending
  frame();
  EXPECT_EQ(modeLog().calls.front(), "runMenu 1");
  EXPECT_EQ(g_modeStack->top, 1);
  EXPECT_EQ(g_modeStack->modes[0], MODE_NONE);
  EXPECT_EQ(g_modeStack->modes[1], MODE_MENU);
}

TEST_F(LifeCycle, QuitGameUnwindsToAnEmptyStackAndReopensTheMenu) {
  toGame();
  g_modeStack->push(MODE_QUIT_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  framesUntilBlack();
  modeLog().calls.clear();
  frame();  // black: three pops, fade up, the game deleted
  EXPECT_EQ(g_modeStack->top, 0);
  EXPECT_EQ(g_modeStack->modes[0], MODE_NONE);
  EXPECT_TRUE(modeLog().contains("deleteGame"));
  EXPECT_FALSE(kz8_game_exists());
  frame();
  EXPECT_TRUE(modeLog().contains("runMenu 1"));
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
}

TEST_F(LifeCycle, EndOfGameRunsTheCreditsAndEndsInTheMainMenu) {
  toGame();
  g_modeStack->push(MODE_END_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  framesUntilBlack();
  frame();  // black: the credits open over the after-credits mode
  EXPECT_TRUE(modeLog().contains("runMenu 9"));
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_END_GAME, MODE_AFTER_CREDITS, MODE_MENU}));

  // The credits close: the menu fades down and returns.
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
  modeLog().menuKeepsOpen = false;
  modeLog().menuActive = false;
  frame();
  modeLog().menuKeepsOpen = true;
  EXPECT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
  framesUntilBlack();
  modeLog().calls.clear();
  frame();  // return-to-game pops itself and the credits' menu
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_END_GAME, MODE_AFTER_CREDITS}));
  frame();  // after-credits pops itself, the end mode and the game
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
  EXPECT_TRUE(modeLog().contains("setMainMenuPage 0"));
  EXPECT_TRUE(modeLog().contains("deleteGame"));

  // Only the menu mode is left, with no screen open: the main menu opens again
  // (no black frame and no extra fade on the way).
  modeLog().calls.clear();
  frame();
  EXPECT_EQ(modeLog().calls.front(), "runMenu 1");
}

TEST_F(LifeCycle, EscapeToTheMenuAndReturnToTheGame) {
  toGame();
  // Escape: the menu is pushed beneath the game-to-menu transition.
  g_modeStack->push(MODE_MENU);
  g_modeStack->push(MODE_GAME_TO_MENU);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  framesUntilBlack();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_MENU}));
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();

  // Return to game: the menu's update answers closed.
  modeLog().menuKeepsOpen = false;
  frame();
  modeLog().menuKeepsOpen = true;
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_MENU, MODE_RETURN_TO_GAME}));
  framesUntilBlack();
  modeLog().calls.clear();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
  EXPECT_TRUE(modeLog().contains("stopMenuMusic"));
}

TEST_F(LifeCycle, StartingAGameStopsTheMenuMusicOnlyOnceTheScreenIsBlack) {
  toMainMenu();
  g_modeStack->push(MODE_START_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  frame();
  // The menu is still fading out: its music plays on until the screen is black.
  EXPECT_FALSE(modeLog().contains("stopMenuMusic"));
  framesUntilBlack();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
  EXPECT_TRUE(modeLog().contains("stopMenuMusic"));
}

// A menu under a running fade must not act on clicks: its update waits until
// the fader is clear, so a button pressed during a fade cannot push a second
// transition over the first.
TEST_F(LifeCycle, TheMenuIsNotUpdatedWhileTheFaderRuns) {
  toMainMenu();
  for (int mode : {MODE_MENU, MODE_MENU_OVER_GAME}) {
    SCOPED_TRACE(mode);
    if (mode != MODE_MENU) g_modeStack->push(mode);
    const Modes before = stack();
    modeLog().menuUpdates = 0;
    modeLog().menuKeepsOpen = false;  // the menu would close if it were asked
    g_screenEffects->start(FADE_BLACK, 0.0f);
    g_screenEffects->start(FADE_UP, MODE_FADE_SECONDS);
    for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
    EXPECT_EQ(modeLog().menuUpdates, 0);
    EXPECT_EQ(stack(), before);

    modeLog().menuKeepsOpen = true;
    frame();  // the fader is clear: the menu runs again
    EXPECT_EQ(modeLog().menuUpdates, 1);
    if (mode != MODE_MENU) g_modeStack->pop();
  }
}

// The frame cycle draws the fader last, over whatever the mode drew, in every
// mode but the game (where the location draws it itself, after the interface)
// and the movie.
TEST_F(LifeCycle, TheFaderIsDrawnOverEveryModeButTheGameAndTheMovie) {
  struct Case {
    int mode;
    bool faderDrawn;
  };
  const Case cases[] = {
      {MODE_MENU, true},           {MODE_MENU_OVER_GAME, true}, {MODE_MENU_FADE_OUT, true},
      {MODE_PROLOGUE, true},       {MODE_PROLOGUE_FADE, true},  {MODE_START_GAME, true},
      {MODE_QUIT_GAME, true},      {MODE_END_GAME, true},       {MODE_GAME_TO_MENU, true},
      {MODE_RETURN_TO_GAME, true}, {MODE_GAME, false},          {MODE_MOVIE, false},
  };
  toMainMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.mode != MODE_MENU) g_modeStack->push(c.mode);
    // Fading up from black: no mode acts on it before it is black again.
    g_screenEffects->start(FADE_BLACK, 0.0f);
    g_screenEffects->start(FADE_UP, MODE_FADE_SECONDS);
    system()->clearRecord();
    frame();
    ASSERT_EQ(g_modeStack->topMode(), c.mode);
    const std::vector<DrawCall> rects = system()->drawsOf(DrawKind::Rect);
    if (c.faderDrawn) {
      ASSERT_EQ(rects.size(), 1u);
      const DrawCall& fader = system()->draws().back();
      ASSERT_EQ(fader.kind, DrawKind::Rect);
      EXPECT_EQ(fader.colour.r + fader.colour.g + fader.colour.b, 0);
      EXPECT_EQ(fader.colour.a, static_cast<uint8_t>(g_screenEffects->alpha() * 255.0f));
      EXPECT_GT(fader.colour.a, 200);
      const float screen[4] = {0.0f, 0.0f, 1280.0f, 720.0f};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(fader.positions[i], screen[i]) << "corner value " << i;
    } else {
      EXPECT_TRUE(rects.empty());
    }
    if (c.mode != MODE_MENU) g_modeStack->pop();
  }
}

TEST_F(LifeCycle, NewGameWithAMovieUnloadsTheMovieBeforeItsModeIsPopped) {
  toGame();
  g_modeStack->push(MODE_MOVIE);
  frame();
  EXPECT_TRUE(modeLog().contains("movieRender"));
  modeLog().movieKeepsPlaying = false;
  modeLog().calls.clear();
  frame();
  EXPECT_TRUE(modeLog().contains("movieUnload (movie on top)"));
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
}

TEST_F(LifeCycle, PrologueFadesAndUncoversTheGame) {
  toGame();
  g_modeStack->push(MODE_PROLOGUE);
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE);
  modeLog().prologueShowing = false;
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE_FADE);
  framesUntilBlack();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
}

TEST_F(LifeCycle, ALongPauseAdvancesTheGameByAFifteenthOfASecondOnly) {
  toGame();
  frame(2000);
  EXPECT_FLOAT_EQ(modeLog().lastGameDt, MAX_FRAME_SECONDS);
  frame(20);
  EXPECT_FLOAT_EQ(modeLog().lastGameDt, 0.02f);
}

TEST_F(LifeCycle, PushRulesRefuseTheSameModeTwiceAndAFullStack) {
  ModeStack modes;
  modes.push(MODE_MENU);
  modes.push(MODE_MENU);
  EXPECT_EQ(modes.top, 1);
  for (int i = 0; i < 20; ++i) modes.push(i % 2 ? MODE_GAME : MODE_MOVIE);
  EXPECT_EQ(modes.top, MAX_MODES - 1);
  modes.pop();
  EXPECT_EQ(modes.top, MAX_MODES - 2);
  EXPECT_EQ(modes.modes[MAX_MODES - 1], MODE_NONE);
  ModeStack empty;
  empty.modes[0] = MODE_GAME;
  empty.pop();  // popping at index 0 only clears entry 0
  EXPECT_EQ(empty.top, 0);
  EXPECT_EQ(empty.modes[0], MODE_NONE);
}

TEST_F(LifeCycle, AnUnknownTopModeIsFatal) {
  frame();
  EXPECT_EXIT(
      {
        g_modeStack->push(14);
        frame();
      },
      ::testing::ExitedWithCode(1), "activeMode: unhandled mode");
}

TEST_F(LifeCycle, StartUpWritesItsSettingDefaults) {
  kz8_shutdown();
  m_started = false;
  std::string ini = readFile(m_user.file("kz8.ini"));
  EXPECT_NE(ini.find("fullscreen=1\n"), std::string::npos);
  EXPECT_NE(ini.find("monitor=0\n"), std::string::npos);
  EXPECT_NE(ini.find("text_language="), std::string::npos);
}

TEST(LifeCycleStandalone, AFrameBeforeStartUpIsFatal) {
  EXPECT_EXIT(kz8_cycle(), ::testing::ExitedWithCode(1),
              "kz8_cycle\\(\\) called without calling kz8_init\\(\\) first!");
}

}  // namespace
}  // namespace kz8test
