// A line clicked away between its start and its voice's start (the voice
// begins at the line's next logic step) stays silent: a voice started after
// the skip held the scene for its whole length, with no text shown and the
// skip already spent. The skip belongs to its own line: the next line speaks.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "logic_step_frame.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "speech_fixtures.h"
#include "ui_fixture.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/speech_functions.h"

namespace kz8test {
namespace {

class VoiceSkip : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    setTexts("one\tThe first line\ntwo\tThe second line\n");
    writeSpeechArchive(m_data.path(), {{"one", speechVoiceOgg(4000)}, {"two", speechVoiceOgg(4000)}});
    addObject("tamsel", "");
    setLocation("<active-player-name>tamsel</active-player-name><object>tamsel</object>",
                ".script \"talk\"\n.scene\n    call ui_off\n    call speak_wait \"tamsel\" \"one\"\n"
                "    call speak_wait \"tamsel\" \"two\"\n    end\n");
    start();
    kz8_install_speech_functions();
  }
  // Frames until tamsel shows the line (at most 3 s).
  void untilLine(const char* text) {
    GameObject& tamsel = object("tamsel");
    for (int i = 0; i < 90 && !(tamsel.m_speaking && tamsel.m_speechText == text); ++i) frame(STEP);
    ASSERT_TRUE(tamsel.m_speaking) << text;
    ASSERT_EQ(tamsel.m_speechText, text);
  }
};

TEST_F(VoiceSkip, ALineSkippedBeforeItsVoiceStartedStaysSilentAndTheNextLineSpeaks) {
  ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript("talk"), false));
  untilLine("The first line");
  ASSERT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP);
  ASSERT_FALSE(g_audioManager->isSpeechPlaying()) << "the voice starts at the line's next step";

  // The press and its release in frames without a logic step: before the voice.
  press(600, 300);
  frame(0);
  release(600, 300);
  frame(0);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);
  for (int i = 0; i < 3; ++i) {
    frame(STEP);
    EXPECT_FALSE(g_audioManager->isSpeechPlaying()) << "the skipped line stays silent, step " << i;
  }

  untilLine("The second line");
  frame(STEP);
  EXPECT_TRUE(g_audioManager->isSpeechPlaying()) << "the skip was spent on the first line";
}

}  // namespace
}  // namespace kz8test
