// The gallery hall's sound cues heard through OpenAL Soft's wave output: a new
// game on the demo data, the clock's chime at the hall's start silenced, then
// the archive door played open; the door's cue plays its creak on its channel,
// and without the door the hall stays silent.
#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audio_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "graphics/screen_effects.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

System* makeHeadless() { return new HeadlessSystem(); }

// One frame of 20 ms, played in real time so the wave output keeps pace.
void realFrame(HeadlessSystem* system) {
  system->advanceTicks(20);
  kz8_cycle();
  usleep(20000);
}

// In a fresh process, so that OpenAL Soft reads the wave configuration. Exits
// 0 when the hall was loaded and the sound heard matches what was asked for.
void playHall(const std::string& data, bool openDoor) {
  TempDir user;
  const std::string wav = routeOpenALToWaveFile(user);
  startDemoEngine(data, user.path(), makeHeadless);
  HeadlessSystem* system = static_cast<HeadlessSystem*>(g_system);
  const auto frame = [system] { realFrame(system); };
  frame();  // the main menu opens, and takes clicks once it has faded in
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
  if (!clickMenuButton("main_menu_new_game", frame) || !clickMenuButton("main_menu_straight_to_game", frame))
    exit(5);
  for (int i = 0; i < 400 && !(g_modeStack->topMode() == MODE_GAME && g_location->objectCount() > 0); ++i)
    realFrame(system);
  if (g_modeStack->topMode() != MODE_GAME) exit(3);
  // The hall's clock chimes as it loads, and its cat and clock may sound again
  // at any time: everything but the door is stopped, then a second and a half
  // of the hall before the door (the menu music has stopped by now).
  for (int i = 0; i < 10; ++i) realFrame(system);
  GameObject* door = g_location->findObject("door_archive");
  if (!door) exit(4);
  for (uint32_t i = 0; i < g_location->objectCount(); ++i)
    if (g_location->giveObject(i) != door) g_location->giveObject(i)->m_live = false;
  g_audioManager->stopAllSfx();
  g_audioManager->stopMusic(0.0f);  // the hall's music (its audio-init object)
  for (int i = 0; i < 75; ++i) realFrame(system);

  if (openDoor) {
    door->pushAction(ACTION_PLAY_ANIMATION);
    door->addStringArg("door_archive_open");
  }
  for (int i = 0; i < 40; ++i) realFrame(system);  // the creak lasts 1.3 s
  const std::string onChannel3 = g_audioManager->channelSound(g_audioManager->mapSfxChannel(3));
  kz8_shutdown();  // closes the device, which completes the file
  const std::string bytes = readFile(wav);
  const double before = wavLevel(bytes, -1.9, -0.9);
  const double after = wavLevel(bytes, -0.8, 0.0);
  fprintf(stderr, "channel 3 played [%s], level before %.1f, after %.1f\n", onChannel3.c_str(), before, after);
  // A level below 0: no recording to read, which proves no silence either.
  const bool recorded = before >= 0.0 && after >= 0.0;
  const bool heard = recorded && before < 20.0 && after > 200.0 && onChannel3 == "door_creak";
  const bool silent = recorded && before < 20.0 && after < 20.0 && onChannel3.empty();
  exit((openDoor ? heard : silent) ? 0 : 2);
}

class HallSound : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "sfx.kz8a")) GTEST_SKIP() << "no demo data";
  }
};

TEST_F(HallSound, TheArchiveDoorCreaksOnItsCueChannelWhenItIsPlayedOpen) {
  runDeathTestsInAFreshProcess();
  EXPECT_EXIT(playHall(KZ8_DEMO_DATA, true), ::testing::ExitedWithCode(0), "channel 3 played \\[door_creak\\]");
}

TEST_F(HallSound, WithoutTheDoorTheHallStaysSilent) {
  runDeathTestsInAFreshProcess();
  EXPECT_EXIT(playHall(KZ8_DEMO_DATA, false), ::testing::ExitedWithCode(0), "channel 3 played \\[\\]");
}

}  // namespace
}  // namespace kz8test
