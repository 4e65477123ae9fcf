// The choices a run makes before kz8_init: the fixed clock (one step a frame,
// the frames counted), the seeds of both random generators, and the silent
// sound back ends writing the run's sound record; a run's choices end with it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/audio_manager.h"
#include "audio/sound_record.h"
#include "core/random.h"
#include "core/run_clock.h"
#include "engine/engine_fixture.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"

namespace kz8test {
namespace {

class RunOptionsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  }
  void TearDown() override {
    EngineTest::TearDown();
    kz8_set_run_options(RunOptions());
  }

  // The first draws of both generators after a start-up with the options.
  std::vector<int> drawsOfARun(const RunOptions& options) {
    kz8_set_run_options(options);
    startEngine(KZ8_DEMO_DATA);
    std::vector<int> draws;
    for (int i = 0; i < 4; ++i) draws.push_back(rand());
    for (int i = 0; i < 4; ++i) draws.push_back(kz8_rand_int(0, 1000000));
    kz8_shutdown();
    m_started = false;
    return draws;
  }
};

RunOptions seededWith(uint32_t seed) {
  RunOptions options;
  options.seeded = true;
  options.seed = seed;
  return options;
}

TEST_F(RunOptionsTest, BothGeneratorsRepeatFromTheRunsSeed) {
  const std::vector<int> first = drawsOfARun(seededWith(29));
  EXPECT_FALSE(kz8_run_options().seeded);  // the choices held for that run only
  EXPECT_EQ(drawsOfARun(seededWith(29)), first);
  const std::vector<int> other = drawsOfARun(seededWith(30));
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(other[i], first[i]) << "draw " << i;
}

TEST_F(RunOptionsTest, OnTheFixedClockEachFrameIsOneStepAndIsCounted) {
  RunOptions options;
  options.fixedStepMs = FIXED_STEP_MS;
  kz8_set_run_options(options);
  startEngine(KZ8_DEMO_DATA);
  // Start-up's waits (the splash screen's) pass in whole steps, at once.
  EXPECT_EQ(g_runClock.frame(), 0u);
  const uint32_t started = g_system->ticks();
  EXPECT_GE(started, 1500u);
  EXPECT_EQ(started % FIXED_STEP_MS, 0u);
  frame();
  g_modeStack->push(MODE_GAME);
  for (int i = 0; i < 5; ++i) frame(1000);  // the test's own clock is not the run's
  EXPECT_EQ(g_runClock.frame(), 6u);
  EXPECT_EQ(g_system->ticks(), started + 6 * FIXED_STEP_MS);
  // The game's logic runs on the step too, below the cap: never cut.
  g_modeStack->pop();
  startGameIn(NEW_GAME_LOCATION);
  EXPECT_NEAR(gameSecondsOfFrame(1000), FIXED_STEP_MS / 1000.0f, 1e-5);
  EXPECT_LT(FIXED_STEP_MS / 1000.0f, MAX_FRAME_SECONDS);
}

TEST_F(RunOptionsTest, SilentSoundWritesTheMenuMusicToTheRunsRecord) {
  RunOptions options;
  options.fixedStepMs = FIXED_STEP_MS;
  options.silentSound = true;
  kz8_set_run_options(options);
  startEngine(KZ8_DEMO_DATA);
  EXPECT_TRUE(kz8_sound_record().events().empty());
  for (int i = 0; i < 30; ++i) frame();
  const std::vector<SoundEvent> menu = kz8_sound_record().of(SoundSource::MENU_MUSIC, 1);
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.front().change, SoundChange::START);
  EXPECT_EQ(menu.front().name, MENU_MUSIC_PATH);
  EXPECT_TRUE(menu.front().loop);
  EXPECT_GE(menu.front().frame, 1u);
  EXPECT_TRUE(g_audioManager->menuMusicOn());
  // The next run starts a record of its own.
  kz8_shutdown();
  m_started = false;
  kz8_set_run_options(options);
  startEngine(KZ8_DEMO_DATA);
  EXPECT_TRUE(kz8_sound_record().events().empty());
}

}  // namespace
}  // namespace kz8test
