// The demo's finale ("fade_down", "play_movie", "end_game 1") in the engine's
// own process on the headless System, with its frames' logic steps chosen:
// the step that runs "play_movie" is the first of a frame of two steps, as a
// long frame (a busy machine, dt held at 1/15 s) makes it. The movie covers
// the game from that step on: the scene must not run on to "end_game" in the
// frame's second step, which would push the end of the game over a movie
// never shown and leave the movie's entry under the credits, so that the
// credits' end uncovers a game mode whose game is gone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/mode_stack.h"
#include "engine/chapter_fixture.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const FINALE = "carry-tamsel-tablet_case-new_label";
constexpr int MOVIE_FRAMES = 20;

// A movie of a few frames that notes the logic step it was asked for in and
// how often it was drawn.
class StepNotingMovie : public MoviePlayer {
 public:
  bool load(const char* name) override {
    loaded.push_back(name);
    loadedAtStep = g_game ? g_game->m_logicFrames : -1;
    m_left = MOVIE_FRAMES;
    return true;
  }
  bool update(float) override { return --m_left > 0; }
  bool render(float) override {
    ++renders;
    return true;
  }
  std::vector<std::string> loaded;
  int32_t loadedAtStep = -1;
  int renders = 0;

 private:
  int m_left = 0;
};

std::string describeModes(const std::vector<int>& modes) {
  std::ostringstream text;
  for (int mode : modes) text << mode << ' ';
  return text.str();
}

class FinaleModes : public ChapterTest {
 protected:
  // A frame whose logic runs exactly steps steps of 1/30 s (two: the frame
  // time held at its limit of 1/15 s).
  void frameOfSteps(int steps) {
    kz8_set_logic_accumulator(0.0f);
    step(steps == 1 ? 34 : 67);
  }

  // The hall after the opening, Tamsel holding the new label, the finale
  // started as the label's use on the case starts it.
  void startFinale() {
    ASSERT_TRUE(untilPlayable()) << "the opening ends; " << state();
    m_movie = new StepNotingMovie();
    system()->setMoviePlayer(m_movie);
    g_inventory->addItem("tamsel", "new_label", INV_TYPE_OBJECT, false);
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(FINALE), false));
  }

  StepNotingMovie* m_movie = nullptr;
};

TEST_F(FinaleModes, TheEndingMovieShowsBeforeTheCreditsAndTheCreditsLeadToTheMainMenu) {
  startFinale();
  if (HasFatalFailure()) return;
  // Frames of one step until the finale's fade has reached black: the next
  // step lets the scene go on to "play_movie".
  for (int i = 0; i < 6000 && !g_screenEffects->isBlack() && m_movie->loaded.empty(); ++i) frameOfSteps(1);
  ASSERT_TRUE(g_screenEffects->isBlack()) << state();
  ASSERT_TRUE(m_movie->loaded.empty()) << "the fade down comes before the movie";
  const std::vector<int> before = stack();
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME) << describeModes(before);

  const int32_t firstStep = g_game->m_logicFrames;
  frameOfSteps(2);
  ASSERT_EQ(m_movie->loaded, std::vector<std::string>{"ending"});
  ASSERT_EQ(m_movie->loadedAtStep, firstStep) << "the movie starts in the frame's first step";
  std::vector<int> covered = before;
  covered.push_back(MODE_MOVIE);
  EXPECT_EQ(stack(), covered) << "the movie alone over the game, the end not yet pushed: " << describeModes(stack());
  EXPECT_EQ(g_game->m_logicFrames, firstStep + 1) << "no game step under the movie";

  // The movie plays out, the game ends into the credits, the credits end by
  // themselves, and the main menu is all that is left.
  std::vector<int> tops;
  ASSERT_TRUE(stepUntil(
      [&] {
        if (tops.empty() || tops.back() != g_modeStack->topMode()) tops.push_back(g_modeStack->topMode());
        return !g_game && stack() == std::vector<int>({MODE_MENU}) && !g_screenEffects->inEffect();
      },
      20000))
      << "the main menu after the credits; top modes " << describeModes(tops) << "; stack " << describeModes(stack())
      << (g_game ? "with" : "without") << " a game";
  EXPECT_GE(m_movie->renders, MOVIE_FRAMES - 2) << "the movie was drawn";
  ASSERT_GE(tops.size(), 3u);
  EXPECT_EQ(tops[0], MODE_MOVIE);
  EXPECT_EQ(tops[1], MODE_GAME) << "the scene resumes after the movie: " << describeModes(tops);
  EXPECT_EQ(tops[2], MODE_END_GAME) << describeModes(tops);
}

}  // namespace
}  // namespace kz8test
