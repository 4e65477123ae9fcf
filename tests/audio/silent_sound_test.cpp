// The silent sound back ends on the run's fixed clock: a sound lasts its own
// length in the run's time, loops wrap, pauses hold the position, and every
// change lands in the sound record with its frame; the music's cross-fades and
// the ducking under speech are the engine's own, read from the record exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "audio/audio_driver_silent.h"
#include "audio/audio_manager.h"
#include "audio/music_player_silent.h"
#include "audio/sound_record.h"
#include "audio_test_support.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/run_clock.h"
#include "core/text_table.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

constexpr uint32_t STEP_MS = 66;
constexpr float STEP_SECONDS = STEP_MS / 1000.0f;

// A frame of the run: the clock moves a step, then the sound is updated.
void nextFrame() { g_runClock.beginFrame(); }

// The record as text, for failure messages.
std::string recordText(const SoundRecord& record) {
  std::string text;
  for (const SoundEvent& event : record.events()) text += SoundRecord::describe(event) + "\n";
  return text;
}

// The changes of one source, without the gain changes.
std::vector<SoundChange> changesOf(const SoundRecord& record, SoundSource source, int index) {
  std::vector<SoundChange> changes;
  for (const SoundEvent& event : record.of(source, index))
    if (event.change != SoundChange::GAIN) changes.push_back(event.change);
  return changes;
}

// The gain of a source after the events of a frame (NAN before its first).
float gainAt(const SoundRecord& record, SoundSource source, int index, uint64_t frame) {
  float gain = NAN;
  for (const SoundEvent& event : record.of(source, index))
    if (event.frame <= frame) gain = event.change == SoundChange::STOP || event.change == SoundChange::END ? 0.0f
                                                                                                            : event.gain;
  return gain;
}

class SilentDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    g_runClock.start(STEP_MS);
    ASSERT_TRUE(driver.init());
  }
  void TearDown() override { g_runClock.start(0); }  // the real clock for the tests after
  // Plays seconds of silence at 22,050 Hz on the channel.
  bool play(int channel, double seconds, bool loop, float gain = 1.0f) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 22050));
    return driver.play(channel, samples.data(), static_cast<int>(samples.size() * 2), 22050, 1, 0, gain, loop);
  }

  SoundRecord record;
  AudioDriver_Silent driver{&record};
};

TEST_F(SilentDriverTest, AVoiceLastsItsLengthOnTheRunsClock) {
  nextFrame();
  ASSERT_TRUE(play(SPEECH_CHANNEL, 3.7, false, 0.5f));
  const uint64_t started = g_runClock.frame();
  // 56 steps of 66 ms are 3.696 s: the voice still plays; the 57th ends it.
  for (int k = 1; k <= 56; ++k) {
    nextFrame();
    driver.update();
    ASSERT_TRUE(driver.isPlaying(SPEECH_CHANNEL)) << "step " << k;
    EXPECT_EQ(driver.getSampleOffset(SPEECH_CHANNEL), k * 66 * 22050 / 1000);
  }
  nextFrame();
  EXPECT_FALSE(driver.isPlaying(SPEECH_CHANNEL));
  driver.update();
  const std::vector<SoundEvent> events = record.of(SoundSource::CHANNEL, SPEECH_CHANNEL);
  ASSERT_EQ(events.size(), 2u) << recordText(record);
  EXPECT_EQ(events[0].change, SoundChange::START);
  EXPECT_EQ(events[0].frame, started);
  EXPECT_FLOAT_EQ(events[0].gain, 0.5f);
  EXPECT_NEAR(events[0].length, 3.7, 1e-4);
  EXPECT_EQ(events[1].change, SoundChange::END);
  EXPECT_EQ(events[1].frame, started + 57);
  EXPECT_EQ(driver.getSampleOffset(SPEECH_CHANNEL), 0);
}

TEST_F(SilentDriverTest, LoopsWrapPausesHoldAndEveryChangeIsRecorded) {
  ASSERT_TRUE(play(3, 0.5, true));
  for (int k = 0; k < 8; ++k) {  // 528 ms: one wrap
    nextFrame();
    driver.update();
  }
  EXPECT_TRUE(driver.isPlaying(3));
  EXPECT_EQ(driver.getSampleOffset(3), (528 - 500) * 22050 / 1000);
  driver.pause(3);
  driver.pause(3);  // a second pause changes nothing
  const int held = driver.getSampleOffset(3);
  for (int k = 0; k < 5; ++k) nextFrame();
  EXPECT_FALSE(driver.isPlaying(3));
  EXPECT_EQ(driver.getSampleOffset(3), held);
  driver.resume(3);
  nextFrame();
  EXPECT_EQ(driver.getSampleOffset(3), held + 66 * 22050 / 1000);
  driver.setVolume(3, 0.25f);
  driver.setVolume(3, 0.25f);  // the same gain again is no change
  driver.stop(3);
  EXPECT_FALSE(driver.isPlaying(3));
  EXPECT_EQ(changesOf(record, SoundSource::CHANNEL, 3),
            (std::vector<SoundChange>{SoundChange::START, SoundChange::WRAP, SoundChange::PAUSE, SoundChange::RESUME,
                                      SoundChange::STOP}))
      << recordText(record);
  const std::vector<SoundEvent> events = record.of(SoundSource::CHANNEL, 3);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const SoundEvent& e) { return e.change == SoundChange::GAIN && e.gain == 0.25f; }),
            1);
  // A new sound on a channel whose sound ended first notes the end.
  ASSERT_TRUE(play(4, 0.1, false));
  for (int k = 0; k < 3; ++k) nextFrame();
  ASSERT_TRUE(play(4, 0.1, false));
  EXPECT_EQ(changesOf(record, SoundSource::CHANNEL, 4),
            (std::vector<SoundChange>{SoundChange::START, SoundChange::END, SoundChange::START}));
}

TEST_F(SilentDriverTest, PlaysOpenALWouldRefuseAreRefused) {
  int16_t samples[8] = {};
  EXPECT_FALSE(driver.play(NUM_AUDIO_CHANNELS, samples, 16, 22050, 1, 0, 1.0f, false));
  EXPECT_FALSE(driver.play(-1, samples, 16, 22050, 1, 0, 1.0f, false));
  EXPECT_FALSE(driver.play(0, samples, 16, 0, 1, 0, 1.0f, false));
  EXPECT_FALSE(driver.play(0, samples, 6, 22050, 2, 0, 1.0f, false));  // a frame and a half of stereo
  EXPECT_TRUE(driver.play(0, samples, 16, 22050, 2, 0, 1.0f, false));
  EXPECT_FALSE(driver.init());  // already initialised
  EXPECT_TRUE(driver.shutdown());
  EXPECT_FALSE(driver.play(0, samples, 16, 22050, 2, 0, 1.0f, false));
}

// ---------------------------------------------------------------------------
// Music and the audio manager
// ---------------------------------------------------------------------------

class SilentMusicTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_data = new TempDir();
    const std::string music = s_data->file("music/audio/music/");
    writeFile(music + "one.ogg", encodeOgg(sineDescription(44100, 2, 1.0, 330, 0.5)));
    writeFile(music + "theme.ogg", encodeOgg(sineDescription(44100, 2, 4.0, 330, 0.5)));
    writeFile(music + "other.ogg", encodeOgg(sineDescription(44100, 2, 4.0, 550, 0.5)));
    writeFile(music + "garbage.ogg", std::string("not an Ogg Vorbis file"));
    packArchive(s_data->file("music.kz8a"), s_data->file("music"), true);
    const std::string lines = s_data->file("lines/");
    std::filesystem::create_directories(s_data->file("audio/speech"));
    writeFile(lines + "line_half.ogg", encodeOgg(sineDescription(22050, 1, 0.5, 441, 0.5)));
    CommandResult result = runTool({"speech", lines, s_data->file("audio/speech/english.kzs")});
    ASSERT_EQ(result.status, 0) << result.output;
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }
  void SetUp() override {
    g_runClock.start(STEP_MS);
    setDataFolder(s_data->path());
    setUserDataFolder(m_user.path());
    DataManager::init();
  }
  void TearDown() override {
    DataManager::shutdown();
    g_runClock.start(0);
  }

  // A frame of the run for a player alone.
  void frame(MusicPlayer& player) {
    nextFrame();
    player.update(STEP_SECONDS);
  }

  static TempDir* s_data;
  TempDir m_user;
  SoundRecord record;
};

TempDir* SilentMusicTest::s_data = nullptr;

TEST_F(SilentMusicTest, ACrossFadesGainsFollowTheFadeExactlyWithNoGap) {
  MusicPlayer_Silent player(&record, SoundSource::GAME_MUSIC);
  ASSERT_TRUE(player.init());
  player.setMasterVolume(0.5f);
  ASSERT_TRUE(player.play(track("theme").c_str(), 0.8f, true, 0.0f));
  frame(player);
  ASSERT_TRUE(player.play(track("other").c_str(), 0.8f, true, 2.0f));
  const uint64_t change = g_runClock.frame();
  for (int k = 0; k < 40; ++k) frame(player);

  // Each play takes the other stream: the theme went to stream 1, the new
  // track to stream 0. Both fades move 0.4 of the volume a second: 30 steps of 66 ms hold
  // 1.98 s, the 31st completes the two seconds.
  for (uint64_t k = 0; k <= 31; ++k) {
    SCOPED_TRACE(k);
    const float rising = gainAt(record, SoundSource::GAME_MUSIC, 0, change + k);
    const float falling = gainAt(record, SoundSource::GAME_MUSIC, 1, change + k);
    const float expected = std::min(0.8f, k * STEP_SECONDS * 0.4f) * 0.5f;
    EXPECT_NEAR(rising, expected, 1e-5) << recordText(record);
    EXPECT_NEAR(rising + falling, 0.4f, 1e-5);  // no gap and no bulge
  }
  const std::vector<SoundEvent> old = record.of(SoundSource::GAME_MUSIC, 1);
  ASSERT_FALSE(old.empty());
  EXPECT_EQ(old.back().change, SoundChange::STOP);
  EXPECT_EQ(old.back().frame, change + 31);
  const std::vector<SoundEvent> next = record.of(SoundSource::GAME_MUSIC, 0);
  EXPECT_EQ(next.front().change, SoundChange::START);
  EXPECT_EQ(next.front().name, track("other"));
  EXPECT_EQ(next.front().frame, change);
  EXPECT_EQ(next.back().frame, change + 31);  // the fade's last gain
  EXPECT_TRUE(player.isPlaying());
}

TEST_F(SilentMusicTest, ATrackEndsOrWrapsWhenItsTimeIsUp) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    record.clear();
    MusicPlayer_Silent player(&record, SoundSource::MENU_MUSIC);
    ASSERT_TRUE(player.init());
    ASSERT_TRUE(player.play(track("one").c_str(), 1.0f, loop, 0.0f));
    const uint64_t started = g_runClock.frame();
    for (int k = 0; k < 15; ++k) frame(player);  // 0.99 s
    EXPECT_TRUE(player.isPlaying());
    frame(player);  // 1.056 s
    EXPECT_EQ(player.isPlaying(), loop);
    const std::vector<SoundEvent> events = record.of(SoundSource::MENU_MUSIC, 1);
    ASSERT_EQ(events.size(), 2u) << recordText(record);
    EXPECT_EQ(events[1].change, loop ? SoundChange::WRAP : SoundChange::END);
    EXPECT_EQ(events[1].frame, started + 16);
    EXPECT_NEAR(events[1].position, loop ? 0.056 : 1.0, 1e-3);
  }
}

TEST_F(SilentMusicTest, TracksThatCannotPlayDoNotStartAsThroughOpenAL) {
  MusicPlayer_Silent player(&record, SoundSource::GAME_MUSIC);
  ASSERT_TRUE(player.init());
  EXPECT_FALSE(player.play(track("missing").c_str(), 1.0f, true, 0.0f));
  EXPECT_TRUE(player.play(track("garbage").c_str(), 1.0f, true, 0.0f));
  frame(player);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(record.events().empty()) << recordText(record);
}

TEST_F(SilentMusicTest, SpeechDucksTheMusicToNineTenthsWhileItPlays) {
  g_configManager = new ConfigManager();
  g_textLanguage = "english";
  {
    AudioManager audio(new AudioDriver_Silent(&record), new MusicPlayer_Silent(&record, SoundSource::GAME_MUSIC),
                       new MusicPlayer_Silent(&record, SoundSource::MENU_MUSIC));
    audio.setMusicVolume(0.5f);
    ASSERT_TRUE(audio.playMusic("theme", 0.6f, true, 0.0f));
    nextFrame();
    audio.update(STEP_SECONDS);
    ASSERT_TRUE(audio.playSpeech("line_half", 1.0f));
    const uint64_t spoken = g_runClock.frame();
    for (int k = 0; k < 12; ++k) {
      nextFrame();
      audio.update(STEP_SECONDS);
    }
    const std::vector<SoundEvent> speech = record.of(SoundSource::CHANNEL, SPEECH_CHANNEL);
    ASSERT_EQ(speech.size(), 2u) << recordText(record);
    EXPECT_EQ(speech[0].frame, spoken);
    const uint64_t ended = speech[1].frame;
    EXPECT_EQ(speech[1].change, SoundChange::END);
    EXPECT_EQ(ended, spoken + 8);  // 0.5 s: 8 steps of 66 ms
    // The first track of a player plays on its stream 1. From the frame after
    // the line starts (the manager's next update) until the frame it ends, the
    // music plays at 0.9 of its track's volume.
    ASSERT_EQ(record.of(SoundSource::GAME_MUSIC, 1).front().name, track("theme"));
    EXPECT_FLOAT_EQ(gainAt(record, SoundSource::GAME_MUSIC, 1, spoken), 0.6f * 0.5f);
    for (uint64_t f = spoken + 1; f < ended; ++f)
      EXPECT_FLOAT_EQ(gainAt(record, SoundSource::GAME_MUSIC, 1, f), 0.9f * 0.6f * 0.5f) << "frame " << f;
    EXPECT_FLOAT_EQ(gainAt(record, SoundSource::GAME_MUSIC, 1, ended), 0.6f * 0.5f);
  }
  delete g_configManager;
  g_configManager = nullptr;
}

// A change of track under a line: both tracks' fades are ducked with the
// music, so the new track comes in at 0.9 of its fade and plays at 0.9 of its
// volume until the line ends (not at the whole of it once its fade is over),
// and the old one fades from 0.9 of its volume.
TEST_F(SilentMusicTest, ATrackThatFadesInUnderALineIsDuckedToo) {
  g_configManager = new ConfigManager();
  g_textLanguage = "english";
  {
    AudioManager audio(new AudioDriver_Silent(&record), new MusicPlayer_Silent(&record, SoundSource::GAME_MUSIC),
                       new MusicPlayer_Silent(&record, SoundSource::MENU_MUSIC));
    audio.setMusicVolume(0.5f);
    ASSERT_TRUE(audio.playMusic("theme", 0.6f, true, 0.0f));  // stream 1
    nextFrame();
    audio.update(STEP_SECONDS);
    ASSERT_TRUE(audio.playSpeech("line_half", 1.0f));  // 0.5 s: ends 8 frames on
    const uint64_t spoken = g_runClock.frame();
    nextFrame();
    audio.update(STEP_SECONDS);
    ASSERT_TRUE(audio.playMusic("other", 0.8f, true, 0.3f));  // stream 0, 0.3 s: 5 frames of 0.22 each
    const uint64_t changed = g_runClock.frame();
    for (int k = 0; k < 10; ++k) {
      nextFrame();
      audio.update(STEP_SECONDS);
    }
    for (uint64_t f = changed; f <= spoken + 9; ++f) {
      const float share = std::min(1.0f, 0.22f * static_cast<float>(f - changed));
      const float duck = f < spoken + 8 ? 0.9f : 1.0f;
      EXPECT_NEAR(gainAt(record, SoundSource::GAME_MUSIC, 1, f), 0.6f * (1.0f - share) * duck * 0.5f, 1e-5f)
          << "the old track in frame " << f << "\n" << recordText(record);
      EXPECT_NEAR(gainAt(record, SoundSource::GAME_MUSIC, 0, f), 0.8f * share * duck * 0.5f, 1e-5f)
          << "the new track in frame " << f;
    }
  }
  delete g_configManager;
  g_configManager = nullptr;
}

// Fades that run on past the end of a line: a change of track begun before
// the line or under it, and a stop under it. While the line plays every
// fading track is ducked to 0.9 of where its fade has it, as a steady track
// is; from the frame the line ends its fade goes on at the whole of it, so a
// track that came in under the line reaches its whole volume.
TEST_F(SilentMusicTest, FadesUnderALineAreDuckedUntilItEndsThenComeBack) {
  enum class Change { NEW_TRACK, STOP };
  const struct {
    const char* name;
    Change change;
    int framesAfterLine;  // negative: before the line starts
  } cases[] = {
      {"a new track from before the line", Change::NEW_TRACK, -2},
      {"a new track under the line", Change::NEW_TRACK, 1},
      {"a stop under the line", Change::STOP, 1},
  };
  constexpr float MASTER = 0.5f, THEME = 0.6f, OTHER = 0.8f, FADE_SECONDS = 1.0f;
  g_configManager = new ConfigManager();
  g_textLanguage = "english";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record.clear();
    AudioManager audio(new AudioDriver_Silent(&record), new MusicPlayer_Silent(&record, SoundSource::GAME_MUSIC),
                       new MusicPlayer_Silent(&record, SoundSource::MENU_MUSIC));
    auto frames = [&audio](int count) {
      for (int k = 0; k < count; ++k) {
        nextFrame();
        audio.update(STEP_SECONDS);
      }
    };
    uint64_t changed = 0, spoken = 0;
    auto change = [&] {
      if (c.change == Change::NEW_TRACK) ASSERT_TRUE(audio.playMusic("other", OTHER, true, FADE_SECONDS));  // stream 0
      else audio.stopMusic(FADE_SECONDS);
      changed = g_runClock.frame();
    };
    audio.setMusicVolume(MASTER);
    ASSERT_TRUE(audio.playMusic("theme", THEME, true, 0.0f));  // stream 1
    frames(1);
    if (c.framesAfterLine < 0) {
      change();
      frames(-c.framesAfterLine);
    }
    ASSERT_TRUE(audio.playSpeech("line_half", 1.0f));  // 0.5 s: ends 8 frames on
    spoken = g_runClock.frame();
    if (c.framesAfterLine > 0) {
      frames(c.framesAfterLine);
      change();
    }
    frames(20);
    ASSERT_EQ(record.of(SoundSource::CHANNEL, SPEECH_CHANNEL).back().frame, spoken + 8) << recordText(record);
    // A fade of 1 s moves its track 0.066 of the way a step: 16 steps in all.
    for (uint64_t f = changed; f <= changed + 17; ++f) {
      const float share = std::min(1.0f, 0.066f * static_cast<float>(f - changed));
      const float duck = f > spoken && f < spoken + 8 ? 0.9f : 1.0f;
      EXPECT_NEAR(gainAt(record, SoundSource::GAME_MUSIC, 1, f), THEME * (1.0f - share) * duck * MASTER, 1e-5f)
          << "the theme fading out in frame " << f << ", the line from " << spoken << "\n" << recordText(record);
      if (c.change == Change::NEW_TRACK) {
        EXPECT_NEAR(gainAt(record, SoundSource::GAME_MUSIC, 0, f), OTHER * share * duck * MASTER, 1e-5f)
            << "the new track fading in in frame " << f << ", the line from " << spoken;
      }
    }
    if (c.change == Change::NEW_TRACK) {
      EXPECT_FLOAT_EQ(gainAt(record, SoundSource::GAME_MUSIC, 0, g_runClock.frame()), OTHER * MASTER);
    }
  }
  delete g_configManager;
  g_configManager = nullptr;
}

}  // namespace
