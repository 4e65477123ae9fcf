// Movies in the engine's frame cycle: New game on the demo data plays the
// intro between the menu's fade and the game (a test's player on the headless
// platform, checked at each black point), and quitting in the middle of a real
// movie (Ctrl+Q, through the process entry) ends with status 0 and without an
// OpenAL or OpenGL error: the movie goes before sound and the platform.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "engine/hooked_sdl_system.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "support/test_support.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/flow_functions.h"

namespace kz8test {
namespace {

// A movie of a fixed number of frames that records what the cycle asks of it.
class CountedMovie : public MoviePlayer {
 public:
  explicit CountedMovie(int frames) : m_frames(frames) {}
  bool load(const char* name) override {
    loaded.push_back(name);
    m_left = m_frames;
    return true;
  }
  void unload() override { ++unloads; }
  bool update(float dt) override { return --m_left > 0; }
  bool render(float dt) override {
    ++renders;
    return true;
  }
  std::vector<std::string> loaded;
  int unloads = 0;
  int renders = 0;

 private:
  int m_frames;
  int m_left = 0;
};

class MovieNewGame : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
    startEngine(KZ8_DEMO_DATA);
  }
  void press(const char* key) { ASSERT_TRUE(clickMenuButton(key, [this] { frame(); })) << "no button " << key; }
  void toMainMenu() {
    frame();
    for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) frame();
    ASSERT_EQ(stack(), Modes({MODE_MENU}));
  }
};

TEST_F(MovieNewGame, TheIntroPlaysBetweenTheMenusFadeAndTheGame) {
  CountedMovie* movie = new CountedMovie(20);
  system()->setMoviePlayer(movie);  // the platform owns it
  toMainMenu();
  press("main_menu_new_game");
  press("main_menu_straight_to_game");
  EXPECT_EQ(movie->loaded, std::vector<std::string>{"intro"});
  EXPECT_FALSE(g_audioManager->menuMusicOn());
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_START_GAME, MODE_MOVIE, MODE_MENU_FADE_OUT}));

  std::vector<Modes> seen = {stack()};
  bool blackWhenMovieStarted = false;
  for (int i = 0; i < 300 && g_modeStack->topMode() != MODE_GAME; ++i) {
    frame();
    if (stack() == seen.back()) continue;
    if (g_modeStack->topMode() == MODE_MOVIE) blackWhenMovieStarted = g_screenEffects->isBlack();
    seen.push_back(stack());
  }
  EXPECT_EQ(seen, (std::vector<Modes>{{MODE_MENU, MODE_START_GAME, MODE_MOVIE, MODE_MENU_FADE_OUT},
                                      {MODE_MENU, MODE_START_GAME, MODE_MOVIE},
                                      {MODE_MENU, MODE_START_GAME},
                                      {MODE_MENU, MODE_GAME}}));
  EXPECT_TRUE(blackWhenMovieStarted) << "the movie starts once the menu has faded out";
  EXPECT_EQ(movie->unloads, 1) << "unloaded when its update ends";
  EXPECT_EQ(movie->renders, 20);
  EXPECT_NE(g_game, nullptr);
}

TEST_F(MovieNewGame, WithoutAMovieTheGameStartsAfterTheFade) {
  toMainMenu();
  ASSERT_EQ(system()->moviePlayer(), nullptr);
  press("main_menu_new_game");
  press("main_menu_straight_to_game");
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_START_GAME, MODE_MENU_FADE_OUT}));
  for (int i = 0; i < 300 && g_modeStack->topMode() != MODE_GAME; ++i) frame();
  EXPECT_EQ(stack(), Modes({MODE_MENU, MODE_GAME}));
}

// ---------------------------------------------------------------------------
// Quitting during a real movie
// ---------------------------------------------------------------------------

const char* const QUIT_MOVIE = "quitter";

void pushCtrlQ() {
  SDL_Event press = {};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_q;
  press.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&press);
}

// Runs in every frame before its events: starts the movie once the menu is up
// and presses Ctrl+Q a second into it.
void startMovieThenQuit() {
  static bool started = false, pressed = false;
  if (!started && !g_screenEffects->inEffect() && g_modeStack->topMode() == MODE_MENU) {
    started = kz8_play_movie(QUIT_MOVIE);
    if (!started) exit(4);
  }
  MoviePlayer* movie = g_system->moviePlayer();
  if (started && !pressed && movie && movie->getTimeMs() > 1000) {
    pushCtrlQ();
    pressed = true;
  }
}

void runTheEntryQuittingInAMovie(const std::string& home, const std::string& data, const std::string& log) {
  setenv("HOME", home.c_str(), 1);
  writeFile(home + "Documents/Vantorel/kz8.ini", "fullscreen=0\n");
  if (!freopen(log.c_str(), "w", stdout)) exit(5);
  kz8_set_system_factory(makeHookedSdlSystem);
  setFrameSteps(startMovieThenQuit);
  const char* argv[] = {"kz8", "--data-dir", data.c_str(), nullptr};
  int status = SDL_main(3, const_cast<char**>(argv));
  fflush(stdout);
  std::string printed = readFile(log);
  exit(printed.find("OpenAL error") == std::string::npos ? status : 6);
}

TEST(MovieQuit, CtrlQInTheMiddleOfAMovieEndsTheEngineWithStatusZero) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const std::string demo = KZ8_DEMO_DATA;
  if (!fileExists(demo + "general.kz8a")) GTEST_SKIP() << "no demo data";
  // The demo's data with a movie archive of this test's own.
  TempDir home, data;
  for (const auto& entry : std::filesystem::directory_iterator(demo)) {
    if (entry.path().filename() == "movie.kz8a") continue;
    std::filesystem::create_symlink(entry.path(), data.file(entry.path().filename().string()));
  }
  std::filesystem::create_directories(data.file("src/movie/1280x720"));
  CommandResult made = runTool({"movie", data.file(std::string("src/movie/1280x720/") + QUIT_MOVIE + ".ogv"), "--size",
                                "64x64", "--fps", "15", "--frame", "pattern*60", "--tone", "330"});
  ASSERT_EQ(made.status, 0) << made.output;
  packArchive(data.file("movie.kz8a"), data.file("src"), true);

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runTheEntryQuittingInAMovie(home.path(), data.path(), home.file("log.txt")),
              ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// The demo's intro on a real window
// ---------------------------------------------------------------------------

void pushMouseAt(int x, int y, Uint32 buttonEvent) {
  SDL_Event motion = {};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = x;
  motion.motion.y = y;
  SDL_PushEvent(&motion);
  if (!buttonEvent) return;
  SDL_Event button = {};
  button.type = buttonEvent;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.x = x;
  button.button.y = y;
  SDL_PushEvent(&button);
}

class DemoIntro : public DemoWindowTest {
 protected:
  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "movie.kz8a")) GTEST_SKIP() << "no demo movies";
    ASSERT_NO_FATAL_FAILURE(start());
  }
};

TEST_F(DemoIntro, NewGamePlaysTheIntroWithItsVoicedSubtitleAndTwoClicksSkipIt) {
  ASSERT_TRUE(onscreen::runUntil([] { return !g_screenEffects->inEffect() && g_modeStack->topMode() == MODE_MENU; }));
  // New game as the menu's button does it: the game, the fade, the intro.
  g_gameServices->startGame(NEW_GAME_LOCATION, false);
  g_screenEffects->start(FADE_DOWN, 0.5f);
  ASSERT_TRUE(kz8_play_movie("intro"));
  g_modeStack->push(MODE_MENU_FADE_OUT);
  MoviePlayer* movie = g_system->moviePlayer();
  ASSERT_NE(movie, nullptr);

  // The first cue (1.5 s) shows its line and plays the narrator's recording.
  ASSERT_TRUE(onscreen::runUntil(
      [&] { return movie->currentCue() == 0 && !movie->cues().empty() && movie->cues()[0].shown; }));
  EXPECT_EQ(movie->cues()[0].key, "intro_line_01");
  EXPECT_GT(movie->cues()[0].duration, 0) << "the line has a recording";
  EXPECT_TRUE(g_audioManager->isSpeechPlaying());
  EXPECT_EQ(g_modeStack->topMode(), MODE_MOVIE);

  // Two clicks on the skip button in the bottom-right corner end the movie.
  const int x = g_system->logicalWidth() - 20, y = g_system->logicalHeight() - 10;
  pushMouseAt(x, y, 0);
  onscreen::frame();
  pushMouseAt(x, y, SDL_MOUSEBUTTONDOWN);
  onscreen::frame();
  EXPECT_TRUE(movie->skipButtonVisible());
  EXPECT_EQ(movie->clickCount(), 1);
  pushMouseAt(x, y, SDL_MOUSEBUTTONUP);
  onscreen::frame();
  pushMouseAt(x, y, SDL_MOUSEBUTTONDOWN);
  onscreen::frame();
  EXPECT_NE(g_modeStack->topMode(), MODE_MOVIE);
  ASSERT_TRUE(onscreen::runUntil([] { return g_modeStack->topMode() == MODE_GAME; }));
}

}  // namespace
}  // namespace kz8test
