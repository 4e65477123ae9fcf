// The demo's telegram, decoded: the cipher closes, Tamsel is back at the
// archive's telegraph, and the scene that reads the telegram out takes input
// away first, and its two lines ("arc_tam_telegram_2" and "_3")
// are clicked away like every other line of the story, with no press reaching
// the game in between; the telegram is carried once the scene gives input
// back. In the engine's own process on the headless System, the lines timed
// by their texts on the simulated clock.
#include <gtest/gtest.h>

#include <string>

#include "core/mode_stack.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/inventory.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const DECODED_LINES[] = {"arc_tam_telegram_2", "arc_tam_telegram_3"};

bool inSkipMode(int mode) {
  return mode == UI_MODE_SPEECH_SKIP || mode == UI_MODE_SPEECH_SKIPPED || mode == UI_MODE_SPEECH_SKIP_WAIT;
}

class SpeechSkipDemo : public DemoInterfaceTest {
 protected:
  template <typename Done>
  bool stepUntil(Done done, int limit = 1500) {
    for (int i = 0; i < limit && !done(); ++i) frame(34);
    return done();
  }
  static bool playable() {
    return g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && !g_screenEffects->inEffect();
  }
  // Tamsel is not in the telegram's close-up, where the cipher is played.
  static bool says(const char* key) {
    const GameObject* tamsel = g_location ? g_location->findObject("tamsel") : nullptr;
    return tamsel && tamsel->m_speaking && tamsel->m_speechKey == key;
  }

  // A developer start in the lit archive, its opening over.
  void startInTheArchive() {
    waitForMainMenu(34);
    newGame(ARCHIVE, 0);
    g_screenEffects->start(FADE_DOWN, 0.5f);
    ASSERT_TRUE(stepUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && g_ui; }));
    ASSERT_EQ(g_location->name(), ARCHIVE);
    ASSERT_TRUE(stepUntil(playable)) << "the arrival";
    g_globalVars->setGVar("archive_lit", 1);
  }
};

TEST_F(SpeechSkipDemo, TheLinesAfterTheDecodedTelegramAreClickedAway) {
  startInTheArchive();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("action-tamsel-telegraph"), false));
  ASSERT_TRUE(stepUntil([] { return playable() && g_minigame_encryption->isActive(); })) << "the cipher opens";
  ASSERT_EQ(g_ui->m_mode, UI_MODE_CIPHER);

  // The last right guess sets the global; the telegraph's logic starts the
  // decoded scene (the guessing itself is the puzzle tests' business).
  g_globalVars->setGVar("telegram_solved", 1);
  for (const char* line : DECODED_LINES) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(stepUntil([&] { return says(line); }, 300)) << "not said";
    // Armed once the line shows (mode 23 waits for the button to be up).
    for (int i = 0; i < 3 && says(line); ++i) {
      EXPECT_TRUE(inSkipMode(g_ui->m_mode)) << "interface mode " << g_ui->m_mode << " at frame " << i;
      EXPECT_FALSE(g_ui->m_inputOn) << "the scene owns the game";
      frame(34);
    }
    ASSERT_TRUE(says(line)) << "the line ended by itself";
    system()->queueInput({640, 360, INPUT_LEFT_DOWN, 0});
    frame(34);
    system()->queueInput({640, 360, INPUT_LEFT_UP, 0});
    frame(34);
    EXPECT_FALSE(says(line)) << "the press skipped it";
    EXPECT_EQ(g_sceneManager->runnerCount(), 1) << "and started nothing";
  }
  ASSERT_TRUE(stepUntil(playable)) << "the scene ends";
  EXPECT_EQ(g_ui->m_mode, UI_MODE_PLAY);
  EXPECT_FALSE(g_minigame_encryption->isActive());
  EXPECT_EQ(g_globalVars->getGVar("telegram_read"), 1);
  EXPECT_TRUE(g_inventory->playerHolds("telegram"));
}

}  // namespace
}  // namespace kz8test
