// Click-to-skip of the lines a scene speaks after it has closed the cipher
// puzzle: the scene took input away before it ended the puzzle, so its lines
// arm the skip like any other scene's, a press ends the line in speech (and
// starts no interaction), and input comes back only when the scene ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic_step_frame.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/minigame_encryption.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/speech_functions.h"

namespace kz8test {
namespace {

bool inSkipMode(int mode) {
  return mode == UI_MODE_SPEECH_SKIP || mode == UI_MODE_SPEECH_SKIPPED || mode == UI_MODE_SPEECH_SKIP_WAIT;
}

class SpeechSkipAfterPuzzle : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    addGlobals("telegram_solved");
    setTexts("short\tab ba\none\tThe first line\ntwo\tThe second line\n");
    addObject("tamsel", "<hotspot x=\"150\" y=\"900\" type=\"talk\" live=\"no\"/>");
    // "decoded" is what a scene that reacts to the solved puzzle does: input
    // off, the puzzle closed, then lines.
    setLocation("<active-player-name>tamsel</active-player-name><object>tamsel</object>",
                ".script \"open\"\n.scene\n    call init_encrypt \"short\"\n    end\n"
                ".script \"decoded\"\n.scene\n    call ui_off\n    call end_encrypt\n"
                "    call speak_wait \"tamsel\" \"one\"\n    call speak_wait \"tamsel\" \"two\"\n    end\n");
    start();  // the puzzle is the process's, made with the other services
    kz8_install_puzzle_functions();
    kz8_install_speech_functions();
  }

  void startScene(const char* name) {
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false));
  }

  // Frames until tamsel shows the line, each checked: while she speaks, the
  // interface is in its skip modes with input off.
  void untilLine(const char* text) {
    GameObject& tamsel = object("tamsel");
    for (int i = 0; i < 120 && !(tamsel.m_speaking && tamsel.m_speechText == text); ++i) frame(STEP);
    ASSERT_TRUE(tamsel.m_speaking) << text;
    ASSERT_EQ(tamsel.m_speechText, text);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(inSkipMode(ui().m_mode)) << "mode " << ui().m_mode << ", frame " << i << " of " << text;
      EXPECT_FALSE(ui().m_inputOn) << "the scene owns the game";
      frame(STEP);
    }
  }

  // A left press on the speaker: the line ends and no interaction starts.
  void skipLine() {
    GameObject& tamsel = object("tamsel");
    ASSERT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP);
    press(sx(150), sy(900));
    frame(STEP);
    release(sx(150), sy(900));
    frame(STEP);
    EXPECT_FALSE(tamsel.m_speaking) << "skipped";
    EXPECT_EQ(scenes(), std::vector<std::string>{"L:decoded"}) << "the press started nothing";
  }
};

TEST_F(SpeechSkipAfterPuzzle, TheLinesOfTheSceneThatClosedThePuzzleCanBeSkippedAndInputWaitsForItsEnd) {
  startScene("open");
  frames(2, STEP);
  ASSERT_EQ(ui().m_mode, UI_MODE_CIPHER);
  ASSERT_TRUE(ui().m_inputOn);

  startScene("decoded");
  untilLine("The first line");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(g_minigame_encryption->isActive());
  skipLine();
  ASSERT_FALSE(HasFatalFailure());
  untilLine("The second line");
  ASSERT_FALSE(HasFatalFailure());
  skipLine();
  ASSERT_FALSE(HasFatalFailure());

  // The scene's end gives input back, in play: no click reaches the closed puzzle.
  for (int i = 0; i < 60 && !scenes().empty(); ++i) frame(STEP);
  ASSERT_TRUE(scenes().empty());
  frame(STEP);
  EXPECT_TRUE(ui().m_inputOn);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
}

}  // namespace
}  // namespace kz8test
