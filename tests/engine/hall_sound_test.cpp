// The gallery hall's sound cues, from the sound record of a new game on the
// demo data on the fixed step with the silent sound: the clock's chime at the
// hall's start silenced and everything but the archive door stopped, then
// the door played open; the door's cue plays its creak on its channel, and
// without the door the hall stays silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_driver.h"
#include "audio/audio_manager.h"
#include "core/run_clock.h"
#include "engine/engine.h"
#include "engine/playthrough_sound.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

constexpr int DOOR_CUE_CHANNEL = 3;  // the door's animation cue plays on it
constexpr double QUIET_SECONDS = 1.5;   // the hall with everything but the door stopped
constexpr double HEARD_SECONDS = 0.8;   // the creak lasts 1.3 s: it still plays then
constexpr int SETTLE_FRAMES = 10;

// What sounds at the end of a frame: each effect or speech channel, music
// stream and movie sound that plays, unpaused, at a gain above 0.
std::vector<std::string> soundingAt(uint64_t frame) {
  const std::vector<SoundEvent>& events = kz8_sound_record().events();
  std::vector<std::string> sounding;
  const auto add = [&](SoundSource source, int index) {
    const SourceState state = sourceAt(events, source, index, frame);
    if (state.started && !state.paused && state.gain > 0.0f)
      sounding.push_back(std::string(SoundRecord::sourceName(source)) + " " + std::to_string(index));
  };
  for (int channel = 0; channel < NUM_AUDIO_CHANNELS; ++channel) add(SoundSource::CHANNEL, channel);
  for (int stream = 0; stream < 2; ++stream) {
    add(SoundSource::GAME_MUSIC, stream);
    add(SoundSource::MENU_MUSIC, stream);
  }
  add(SoundSource::MOVIE, 0);
  return sounding;
}

class HallSound : public SilentDemoTest {
 protected:
  // The hall with the archive door alone in it, quiet for a second and a
  // half; then the door played open or not, and 0.8 s of the hall. Answers
  // the frame the door was played in (or would have been).
  uint64_t playHall(bool openDoor) {
    newGameInTheHall();
    if (HasFatalFailure()) return 0;
    // The hall's clock chimes as it loads, and its cat and clock may sound
    // again at any time: everything but the door is stopped, the hall's music
    // (its audio-init object's) too.
    steps(SETTLE_FRAMES);
    GameObject* door = g_location->findObject("door_archive");
    EXPECT_NE(door, nullptr);
    if (!door) return 0;
    for (uint32_t i = 0; i < g_location->objectCount(); ++i)
      if (g_location->giveObject(i) != door) g_location->giveObject(i)->m_live = false;
    g_audioManager->stopAllSfx();
    g_audioManager->stopSpeech();
    g_audioManager->stopMusic(0.0f);
    m_quietFrom = g_runClock.frame();  // the stops are of this frame
    steps(framesOf(QUIET_SECONDS, FIXED_STEP_MS));
    const uint64_t doorAt = g_runClock.frame();
    if (openDoor) {
      door->pushAction(ACTION_PLAY_ANIMATION);
      door->addStringArg("door_archive_open");
    }
    steps(framesOf(HEARD_SECONDS, FIXED_STEP_MS));
    return doorAt;
  }

  void expectQuietUntil(uint64_t last) {
    for (uint64_t frame = m_quietFrom; frame <= last; ++frame)
      EXPECT_EQ(soundingAt(frame), std::vector<std::string>()) << "frame " << frame << " of the quiet hall";
  }

  uint64_t m_quietFrom = 0;
};

TEST_F(HallSound, TheArchiveDoorCreaksOnItsCueChannelWhenItIsPlayedOpen) {
  const uint64_t door = playHall(true);
  ASSERT_FALSE(HasFatalFailure());
  expectQuietUntil(door);
  const int channel = g_audioManager->mapSfxChannel(DOOR_CUE_CHANNEL);
  EXPECT_EQ(g_audioManager->channelSound(channel), "door_creak");
  // The creak starts on its channel after the door is played, heard, and
  // plays alone to the end of the run.
  const std::vector<SoundEvent> creak = kz8_sound_record().of(SoundSource::CHANNEL, channel);
  ASSERT_FALSE(creak.empty());
  EXPECT_EQ(creak.front().change, SoundChange::START);
  EXPECT_GT(creak.front().frame, door);
  EXPECT_GT(creak.front().gain, 0.0f) << "heard";
  EXPECT_FALSE(creak.front().loop);
  EXPECT_GT(creak.front().length, HEARD_SECONDS) << "still playing at the run's end";
  const std::vector<std::string> alone = {std::string(SoundRecord::sourceName(SoundSource::CHANNEL)) + " " +
                                          std::to_string(channel)};
  for (uint64_t frame = creak.front().frame; frame <= g_runClock.frame(); ++frame)
    EXPECT_EQ(soundingAt(frame), alone) << "frame " << frame;
}

TEST_F(HallSound, WithoutTheDoorTheHallStaysSilent) {
  playHall(false);
  ASSERT_FALSE(HasFatalFailure());
  expectQuietUntil(g_runClock.frame());
  EXPECT_EQ(g_audioManager->channelSound(g_audioManager->mapSfxChannel(DOOR_CUE_CHANNEL)), "");
}

}  // namespace
}  // namespace kz8test
