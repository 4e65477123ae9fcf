// Speech in the running engine on the demo data (a real window on Xvfb, sound
// through OpenAL Soft): the hall's opening, as a new game starts it, makes
// Tamsel say her first line with its text from the table and its voice from
// the speech archive; her talking head moves while she speaks; the line ends
// and Zarin answers. Skips without an X display or without the demo data.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "audio/audio_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/engine.h"
#include "engine/game_owners.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "support/test_support.h"
#include "world/game.h"
#include "world/game_seams.h"
#include "world/location.h"
#include "world/mega.h"

namespace kz8test {
namespace {

const char* const HALL = "scene_01_gallery_interior";

Mega* character(const char* name) {
  return g_location ? static_cast<Mega*>(g_location->findObject(name)) : nullptr;
}

class SpeechEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "graphics.kz8a")) GTEST_SKIP() << "no demo data";
    kz8_mode_owners() = ModeOwners();
    resetMainMenuHooks();
    kz8_install_game_owners();
    kz8_set_system_factory(nullptr);  // the real window
    setDataFolder(KZ8_DEMO_DATA);
    setUserDataFolder(m_user.path());
    DisplayConfig request;
    kz8_init(&request);
    m_started = true;
    ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }));
    newGame(HALL, 0);
    g_screenEffects->start(FADE_DOWN, 0.5f);
    ASSERT_TRUE(runUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && character("tamsel"); }));
  }

  void TearDown() override {
    if (m_started) kz8_shutdown();
    resetMainMenuHooks();
    kz8_mode_owners() = ModeOwners();
  }

  template <typename Condition>
  bool runUntil(Condition done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) {
      kz8_cycle();
      SDL_Delay(5);
    }
    return done();
  }

  TempDir m_user;
  bool m_started = false;
};

TEST_F(SpeechEngine, TheHallsOpeningSpeaksWithTextVoiceAndATalkingHead) {
  // The life cycle has wired the location's speech pass and the interface's half.
  GameSeams& seams = kz8_game_seams();
  EXPECT_NE(seams.speech.drawLine, nullptr);
  EXPECT_NE(seams.speech.drawSpeechText, nullptr);
  EXPECT_NE(seams.speechUi.setSpeakingObject, nullptr);

  Mega* tamsel = character("tamsel");
  ASSERT_TRUE(runUntil([tamsel] { return tamsel->m_speaking; })) << "the opening's first line";
  EXPECT_EQ(tamsel->m_speechKey, "gal_tam_intro_1");
  EXPECT_EQ(tamsel->m_speechText, TextTable::get("gal_tam_intro_1"));
  EXPECT_NE(tamsel->m_speechText, "Line not found!");

  // While she speaks: her voice plays, and her head follows it.
  std::set<int> heads;
  bool voiced = false;
  runUntil(
      [&] {
        voiced = voiced || g_audioManager->isSpeechPlaying();
        if (tamsel->m_talkState == 1) heads.insert(tamsel->m_headFrame);
        return !tamsel->m_speaking;
      },
      1500);
  EXPECT_FALSE(tamsel->m_speaking) << "the line ends";
  EXPECT_TRUE(voiced) << "the voice from the speech archive";
  EXPECT_GE(heads.size(), 3u) << "the rest frame and talk frames of both lists";

  Mega* zarin = character("zarin");
  ASSERT_NE(zarin, nullptr);
  EXPECT_TRUE(runUntil([zarin] { return zarin->m_speaking; }, 1500)) << "Zarin answers";
  EXPECT_EQ(zarin->m_speechKey, "gal_zar_intro_1");
}

}  // namespace
}  // namespace kz8test
