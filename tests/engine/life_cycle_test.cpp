// The frame cycle's mode transitions on the demo data and the headless
// System, observed in the real menus, game, fader and sound; a movie player
// of the test's own stands in for the platform's.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "support/test_support.h"
#include "system/movie_player.h"

namespace kz8test {
namespace {

// A movie that plays until the test ends it, noting what the frame cycle
// asked of it.
class TestMovie : public MoviePlayer {
 public:
  bool update(float) override { return m_playing; }
  bool render(float) override {
    ++m_renders;
    return true;
  }
  void unload() override {
    ++m_unloads;
    m_unloadedOnTop = g_modeStack && g_modeStack->topMode() == MODE_MOVIE;
  }

  bool m_playing = true;
  int m_renders = 0;
  int m_unloads = 0;
  bool m_unloadedOnTop = false;  // the movie's mode was on top at the last unload
};

int topMenuType() { return g_menuManager->top() ? g_menuManager->top()->getType() : 0; }

class LifeCycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
    startEngine(KZ8_DEMO_DATA);
  }

  // The first frame opens the main menu; let the start-up fade finish.
  void toMainMenu() {
    frame();
    for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), Modes({MODE_MENU}));
  }

  // Main menu -> a new game in the hall, its mode on top.
  void toGame() {
    toMainMenu();
    startGameIn(NEW_GAME_LOCATION);
    ASSERT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
  }

  TestMovie* giveMovie() {
    TestMovie* movie = new TestMovie();
    g_system->setMoviePlayer(movie);  // the platform owns it
    return movie;
  }
};

TEST_F(LifeCycle, FirstFrameOpensTheMainMenuOverTheEmptyEntry) {
  EXPECT_TRUE(g_screenEffects->inEffect());  // the start-up fade up is pending
  EXPECT_FALSE(g_menuManager->isActive());
  frame();
  EXPECT_EQ(topMenuType(), MENU_TYPE_MAIN);
  EXPECT_EQ(g_modeStack->top, 1);
  EXPECT_EQ(g_modeStack->modes[0], MODE_NONE);
  EXPECT_EQ(g_modeStack->modes[1], MODE_MENU);
}

TEST_F(LifeCycle, QuitGameUnwindsToAnEmptyStackAndReopensTheMenu) {
  toGame();
  g_modeStack->push(MODE_QUIT_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  framesUntilBlack();
  frame();  // black: three pops, fade up, the game deleted
  EXPECT_EQ(g_modeStack->top, 0);
  EXPECT_EQ(g_modeStack->modes[0], MODE_NONE);
  EXPECT_EQ(g_game, nullptr);
  EXPECT_FALSE(g_gameServices->gameExists());
  // The menu screen of before the game is dropped as the main menu opens anew.
  g_menuManager->top()->setTimeout(60.0f);
  frame();
  EXPECT_EQ(topMenuType(), MENU_TYPE_MAIN);
  EXPECT_FALSE(g_menuManager->top()->hasTimeout());
  EXPECT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
}

TEST_F(LifeCycle, EndOfGameRunsTheCreditsAndEndsInTheMainMenu) {
  toGame();
  setMainMenuPage(PAGE_OPTIONS);  // the page the player left the menu on
  g_modeStack->push(MODE_END_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  framesUntilBlack();
  frame();  // black: the credits open over the after-credits mode
  EXPECT_EQ(topMenuType(), MENU_TYPE_CREDITS);
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_END_GAME, MODE_AFTER_CREDITS, MODE_MENU}));

  // The credits close: the menu fades down and returns.
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
  g_menuManager->closeAll();
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
  framesUntilBlack();
  frame();  // return-to-game pops itself and the credits' menu
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_END_GAME, MODE_AFTER_CREDITS}));
  EXPECT_NE(g_game, nullptr);
  frame();  // after-credits pops itself, the end mode and the game
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  EXPECT_EQ(g_game, nullptr);

  // Only the menu mode is left, with no screen open: the main menu opens again
  // (no black frame and no extra fade on the way).
  EXPECT_FALSE(g_menuManager->isActive());
  frame();
  EXPECT_EQ(topMenuType(), MENU_TYPE_MAIN);
  EXPECT_EQ(stack(), Modes({MODE_MENU}));
}

TEST_F(LifeCycle, EscapeToTheMenuAndReturnToTheGame) {
  toGame();
  // Escape: the menu is pushed beneath the game-to-menu transition.
  MenuManager::runMenu(MENU_TYPE_MAIN);
  g_modeStack->push(MODE_GAME_TO_MENU);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  framesUntilBlack();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_MENU}));
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
  ASSERT_TRUE(g_audioManager->menuMusicOn());

  // Return to game: the menu's screens close.
  g_menuManager->closeAll();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME, MODE_MENU, MODE_RETURN_TO_GAME}));
  framesUntilBlack();
  EXPECT_TRUE(g_audioManager->menuMusicOn());
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
  EXPECT_FALSE(g_audioManager->menuMusicOn());
}

TEST_F(LifeCycle, StartingAGameStopsTheMenuMusicOnlyOnceTheScreenIsBlack) {
  toMainMenu();
  ASSERT_TRUE(g_audioManager->menuMusicOn());
  g_modeStack->push(MODE_START_GAME);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  frame();
  // The menu is still fading out: its music plays on until the screen is black.
  EXPECT_TRUE(g_audioManager->menuMusicOn());
  framesUntilBlack();
  EXPECT_TRUE(g_audioManager->menuMusicOn());
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
  EXPECT_FALSE(g_audioManager->menuMusicOn());
}

// A menu under a running fade must not act on clicks: its update waits until
// the fader is clear, so a button pressed during a fade cannot push a second
// transition over the first. The screen's time-out counts its updates.
TEST_F(LifeCycle, TheMenuIsNotUpdatedWhileTheFaderRuns) {
  toMainMenu();
  for (int mode : {MODE_MENU, MODE_MENU_OVER_GAME}) {
    SCOPED_TRACE(mode);
    if (mode != MODE_MENU) g_modeStack->push(mode);
    const Modes before = stack();
    MenuScreen* screen = g_menuManager->top();
    screen->setTimeout(10.0f);
    g_screenEffects->start(FADE_BLACK, 0.0f);
    g_screenEffects->start(FADE_UP, MODE_FADE_SECONDS);
    for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(g_menuManager->top(), screen);
    EXPECT_FLOAT_EQ(screen->timeLeft(), 10.0f);
    EXPECT_EQ(stack(), before);

    frame(16);  // the fader is clear: the menu runs again
    ASSERT_EQ(g_menuManager->top(), screen);
    EXPECT_FLOAT_EQ(screen->timeLeft(), 10.0f - 0.016f);
    if (mode != MODE_MENU) g_modeStack->pop();
  }
}

// The frame cycle draws the fader last, over whatever the mode drew, in every
// mode but the game (where the location draws it itself, after the interface)
// and the movie. Only the fader draws a black rectangle over the whole screen:
// one from the cycle, one from the location wherever the game is drawn.
TEST_F(LifeCycle, TheFaderIsDrawnOverEveryModeButTheGameAndTheMovie) {
  struct Case {
    int mode;
    bool gameDrawn;
    bool faderDrawn;
  };
  const Case cases[] = {
      {MODE_MENU, false, true},          {MODE_MENU_OVER_GAME, true, true}, {MODE_MENU_FADE_OUT, false, true},
      {MODE_PROLOGUE, false, true},      {MODE_PROLOGUE_FADE, false, true}, {MODE_START_GAME, false, true},
      {MODE_QUIT_GAME, true, true},      {MODE_END_GAME, true, true},       {MODE_GAME_TO_MENU, true, true},
      {MODE_RETURN_TO_GAME, false, true}, {MODE_GAME, true, false},         {MODE_MOVIE, false, false},
  };
  toGame();
  giveMovie();
  g_game->showMessage("main_menu_new_game");  // the prologue's text, for longer than the cases run
  g_modeStack->pop();
  const float screen[4] = {0.0f, 0.0f, 1280.0f, 720.0f};
  const auto isFader = [&screen](const DrawCall& draw) {
    if (draw.kind != DrawKind::Rect || draw.colour.r + draw.colour.g + draw.colour.b != 0) return false;
    for (int i = 0; i < 4; ++i)
      if (draw.positions[i] != screen[i]) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const bool pushed = g_modeStack->topMode() != c.mode;
    if (pushed) g_modeStack->push(c.mode);
    // Fading up from black: no mode acts on it before it is black again.
    g_screenEffects->start(FADE_BLACK, 0.0f);
    g_screenEffects->start(FADE_UP, MODE_FADE_SECONDS);
    system()->clearRecord();
    frame();
    ASSERT_EQ(g_modeStack->topMode(), c.mode);
    int faders = 0;
    for (const DrawCall& draw : system()->draws()) faders += isFader(draw);
    EXPECT_EQ(faders, int(c.gameDrawn) + int(c.faderDrawn));
    if (c.faderDrawn) {
      const DrawCall& fader = system()->draws().back();
      ASSERT_TRUE(isFader(fader));
      EXPECT_EQ(fader.colour.a, static_cast<uint8_t>(g_screenEffects->alpha() * 255.0f));
      EXPECT_GT(fader.colour.a, 200);
    }
    if (pushed) g_modeStack->pop();
  }
}

TEST_F(LifeCycle, NewGameWithAMovieUnloadsTheMovieBeforeItsModeIsPopped) {
  toGame();
  TestMovie* movie = giveMovie();
  g_modeStack->push(MODE_MOVIE);
  frame();
  EXPECT_EQ(movie->m_renders, 1);
  EXPECT_EQ(movie->m_unloads, 0);
  movie->m_playing = false;
  frame();
  EXPECT_EQ(movie->m_unloads, 1);
  EXPECT_TRUE(movie->m_unloadedOnTop);
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
}

TEST_F(LifeCycle, PrologueFadesAndUncoversTheGame) {
  toGame();
  g_game->showMessage("main_menu_new_game");
  frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE);
  // Its text shows for its time, then fades.
  for (int i = 0; i < 1000 && g_modeStack->topMode() == MODE_PROLOGUE; ++i) frame();
  EXPECT_EQ(g_modeStack->topMode(), MODE_PROLOGUE_FADE);
  framesUntilBlack();
  frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
}

TEST_F(LifeCycle, ALongPauseAdvancesTheGameByAFifteenthOfASecondOnly) {
  toGame();
  EXPECT_NEAR(gameSecondsOfFrame(2000), MAX_FRAME_SECONDS, 1e-5);
  EXPECT_NEAR(gameSecondsOfFrame(20), 0.02f, 1e-5);
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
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

// Start-up makes the process's services in a fixed order; two of them read
// their files as they are made. With both files bad, the error shown is the
// one of the service made first: the hints, before the speech colours.
class LifeCycleStartUp : public EngineTest {};

TEST_F(LifeCycleStartUp, TheHintsAreReadBeforeTheSpeechColours) {
  TempDir data, stage;
  writeFile(stage.file("globals/globals.xml"), "<globals/>");
  writeFile(stage.file("globals/colours.xml"), "<speech-colours><speech-colour who=\"tamsel\"/></speech-colours>");
  packArchive(data.file("general.kz8a"), stage.path());
  EXPECT_EXIT(startEngine(data.path()), ::testing::ExitedWithCode(1), "can't find hints file \\[globals/hints.xml\\]");
}

TEST(LifeCycleStandalone, AFrameBeforeStartUpIsFatal) {
  EXPECT_EXIT(kz8_cycle(), ::testing::ExitedWithCode(1),
              "kz8_cycle\\(\\) called without calling kz8_init\\(\\) first!");
}

}  // namespace
}  // namespace kz8test
