// The engine started on the demo data plays the menu music in the main menu:
// from the sound record of a run on the fixed step with the silent sound, the
// menu's track starts looping, fades in to its volume and plays on, and the
// shutdown stops it. (Through OpenAL Soft's wave output the menu music is
// heard in tests/audio, AudioManagerDevice.)
#include <gtest/gtest.h>

#include <vector>

#include "audio/audio_manager.h"
#include "core/run_clock.h"
#include "engine/engine.h"
#include "engine/playthrough_sound.h"

namespace kz8test {
namespace {

constexpr double MENU_SECONDS = 3.0;
constexpr double FADE_IN_SECONDS = 1.0;   // the menu music's own fade-in
constexpr float MENU_MUSIC_GAIN = 0.2f;   // its volume, at the full music setting

class MenuMusic : public SilentDemoTest {};

TEST_F(MenuMusic, TheMainMenuPlaysTheMenuMusic) {
  steps(framesOf(MENU_SECONDS, FIXED_STEP_MS));
  EXPECT_TRUE(g_audioManager->menuMusicOn());
  const uint64_t last = g_runClock.frame();
  const std::vector<SoundEvent> events = kz8_sound_record().events();
  const std::vector<SoundEvent> starts = [&] {
    std::vector<SoundEvent> found;
    for (const SoundEvent& event : events)
      if (event.source == SoundSource::MENU_MUSIC && event.change == SoundChange::START) found.push_back(event);
    return found;
  }();
  ASSERT_EQ(starts.size(), 1u) << "the menu's track starts once";
  EXPECT_EQ(starts[0].name, MENU_MUSIC_PATH);
  EXPECT_TRUE(starts[0].loop);
  // Faded in, it plays at its volume to the end of the run.
  const uint64_t faded = starts[0].frame + framesOf(FADE_IN_SECONDS, FIXED_STEP_MS);
  ASSERT_LT(faded, last);
  for (uint64_t frame = faded; frame <= last; ++frame) {
    const SourceState state = sourceAt(events, SoundSource::MENU_MUSIC, starts[0].index, frame);
    EXPECT_TRUE(state.started && !state.paused) << "frame " << frame;
    EXPECT_FLOAT_EQ(state.gain, MENU_MUSIC_GAIN) << "frame " << frame;
  }
  // The shutdown stops it.
  kz8_shutdown();
  m_started = false;
  const std::vector<SoundEvent> after = kz8_sound_record().of(SoundSource::MENU_MUSIC, starts[0].index);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back().change, SoundChange::STOP);
}

}  // namespace
}  // namespace kz8test
