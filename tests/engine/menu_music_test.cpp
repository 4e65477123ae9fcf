// The engine started on the demo data plays the menu music in the main menu,
// through OpenAL Soft's wave output, and shuts down without an OpenAL error.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audio_manager.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

System* makeHeadless() { return new HeadlessSystem(); }

// In a fresh process, so that OpenAL Soft reads the wave configuration.
void runMainMenuWithSound(const std::string& data) {
  TempDir user;
  const std::string wav = routeOpenALToWaveFile(user);
  startDemoEngine(data, user.path(), makeHeadless);
  HeadlessSystem* system = static_cast<HeadlessSystem*>(g_system);
  // The wave output plays in real time: about three seconds of menu.
  for (int i = 0; i < 150; ++i) {
    system->advanceTicks(20);
    kz8_cycle();
    usleep(20000);
  }
  const bool musicOn = g_audioManager->menuMusicOn();
  alGetError();
  const bool quiet = alGetError() == AL_NO_ERROR;
  kz8_shutdown();  // closes the device, which completes the file
  const double level = wavLastSecondLevel(readFile(wav));
  fprintf(stderr, "menu music %s, level %.1f, OpenAL errors: %s\n", musicOn ? "on" : "off", level,
          quiet ? "none" : "some");
  exit(musicOn && quiet && level > 200.0 ? 0 : 2);
}

TEST(MenuMusic, TheMainMenuPlaysTheMenuMusic) {
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "music.kz8a")) GTEST_SKIP() << "no demo data";
  runDeathTestsInAFreshProcess();
  EXPECT_EXIT(runMainMenuWithSound(KZ8_DEMO_DATA), ::testing::ExitedWithCode(0), "menu music on.*OpenAL errors: none");
}

}  // namespace
}  // namespace kz8test
