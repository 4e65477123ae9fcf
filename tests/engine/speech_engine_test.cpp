// Speech in the running engine on the demo data (a real window on Xvfb, sound
// through OpenAL Soft): the hall's opening, as a new game starts it, makes
// Tamsel say her first line with its text from the table and its voice from
// the speech archive; her talking head moves while she speaks; the line ends
// and Zarin answers. Skips without an X display or without the demo data.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/demo_characters.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "world/world_events.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

// On the engine's default display (full screen).
class SpeechEngine : public DemoWindowTest {
 protected:
  SpeechEngine() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(start());
    newGameIn(HALL, 0);
    ASSERT_TRUE(onscreen::runUntil(
        [] { return g_modeStack->topMode() == MODE_GAME && g_location && character("tamsel"); }, 60));
  }
};

TEST_F(SpeechEngine, TheHallsOpeningSpeaksWithTextVoiceAndATalkingHead) {
  // The running game hears the world's events: it draws the location's lines
  // and tells the interface who speaks.
  EXPECT_EQ(g_worldEvents, static_cast<WorldEvents*>(g_game));

  Mega* tamsel = character("tamsel");
  ASSERT_TRUE(onscreen::runUntil([tamsel] { return tamsel->m_speaking; }, 60)) << "the opening's first line";
  EXPECT_EQ(tamsel->m_speechKey, "gal_tam_intro_1");
  EXPECT_EQ(tamsel->m_speechText, TextTable::get("gal_tam_intro_1"));
  EXPECT_NE(tamsel->m_speechText, "Line not found!");

  // While she speaks: her voice plays, and her head follows it.
  std::set<int> heads;
  bool voiced = false;
  onscreen::runUntil([&] {
    voiced = voiced || g_audioManager->isSpeechPlaying();
    if (tamsel->m_talkState == 1) heads.insert(tamsel->m_headFrame);
    return !tamsel->m_speaking;
  });
  EXPECT_FALSE(tamsel->m_speaking) << "the line ends";
  EXPECT_TRUE(voiced) << "the voice from the speech archive";
  EXPECT_GE(heads.size(), 3u) << "the rest frame and talk frames of both lists";

  Mega* zarin = character("zarin");
  ASSERT_NE(zarin, nullptr);
  EXPECT_TRUE(onscreen::runUntil([zarin] { return zarin->m_speaking; })) << "Zarin answers";
  EXPECT_EQ(zarin->m_speechKey, "gal_zar_intro_1");
}

}  // namespace
}  // namespace kz8test
