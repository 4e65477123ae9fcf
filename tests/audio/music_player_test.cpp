// Streamed music through OpenAL Soft's loopback device: cross-fades, loops,
// the end of a track, running dry, pause and resume, volumes, and tracks that
// cannot be played.
#include "audio/music_player_openal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "audio/music_decoder.h"
#include "audio_test_support.h"
#include "core/folders.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

constexpr double LOW = 330.0, HIGH = 550.0;  // the two test tracks' tones

std::string stereoSine(double seconds, double frequency) { return sineDescription(44100, 2, seconds, frequency, 0.5); }

// The music archive of the tests, built once.
class MusicPlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_data = new kz8test::TempDir();
    const std::string music = s_data->file("stage/audio/music/");
    kz8test::writeFile(music + "low.ogg", encodeOgg(stereoSine(4.0, LOW)));
    kz8test::writeFile(music + "high.ogg", encodeOgg(stereoSine(4.0, HIGH)));
    // 11025 frames: a pass is no whole number of 65,536-byte blocks.
    kz8test::writeFile(music + "short.ogg", encodeOgg(stereoSine(0.25, 440.0)));
    // LOW for the first four blocks and a little more, then HIGH.
    kz8test::writeFile(music + "switch.ogg",
                       encodeOgg("format rate=44100 channels=2 length=4\n"
                                 "tone at=0 dur=1.45 freq=330 amp=0.5 attack=0 release=0\n"
                                 "tone at=1.45 dur=2.55 freq=550 amp=0.5 attack=0 release=0\n"));
    kz8test::writeFile(music + "silent_header_only.ogg", encodeOgg(wavFile({}, 2, 44100)));
    kz8test::writeFile(music + "garbage.ogg", std::string("this is not an Ogg Vorbis file at all"));
    kz8test::packArchive(s_data->file("music.kz8a"), s_data->file("stage"), true);
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }

  void SetUp() override {
    setDataFolder(s_data->path());
    ASSERT_TRUE(driver.init());
    player = std::make_unique<MusicPlayer_OpenAL>();
    ASSERT_TRUE(player->init());
  }
  void TearDown() override { player.reset(); }

  // Plays on for the given time in frames of 1/30 s, updating after each.
  std::vector<float> step(double seconds) {
    std::vector<float> out;
    for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5); ++i) {
      std::vector<float> frame = driver.render(FRAME_SAMPLES);
      out.insert(out.end(), frame.begin(), frame.end());
      player->update(static_cast<float>(FRAME));
    }
    return out;
  }
  // The level of a tone over 0.05 to 0.25 s from now (the mixer glides to a
  // new gain first), relative to a track at full volume.
  double level(double frequency) {
    step(0.05);
    return toneLevel(step(0.2), frequency) / 0.5;
  }

  static kz8test::TempDir* s_data;
  LoopbackDriver driver;
  std::unique_ptr<MusicPlayer_OpenAL> player;
};

kz8test::TempDir* MusicPlayerTest::s_data = nullptr;

}  // namespace

TEST_F(MusicPlayerTest, APlayWithoutFadeReplacesTheTrackAtOnce) {
  ASSERT_TRUE(player->play(track("low").c_str(), 1.0f, true, 0.0f));
  double reference = level(LOW);
  EXPECT_GT(reference, 0.5);  // the output of a full-volume track, for what follows
  ASSERT_TRUE(player->play(track("high").c_str(), 0.8f, true, 0.0f));
  step(FRAME);
  std::vector<float> after = step(0.2);
  EXPECT_LT(toneLevel(after, LOW) / 0.5, 0.01 * reference);
  EXPECT_NEAR(toneLevel(after, HIGH) / 0.5, 0.8 * reference, 0.03);
}

TEST_F(MusicPlayerTest, ACrossFadeRisesAndFallsOverItsTime) {
  ASSERT_TRUE(player->play(track("low").c_str(), 1.0f, true, 0.0f));
  const double reference = level(LOW);
  ASSERT_TRUE(player->play(track("high").c_str(), 0.8f, true, 2.0f));
  // Windows of 0.2 s centred on 0.1, 0.5, ... 2.1 s: the new track rises by 0.4
  // per second to 0.8, the old falls by 1.0 / 2 per second to nothing.
  for (int i = 0; i < 6; ++i) {
    const double t = 0.1 + 0.4 * i;
    std::vector<float> window = step(0.2);
    SCOPED_TRACE(testing::Message() << "at " << t << " s");
    EXPECT_NEAR(toneLevel(window, HIGH) / 0.5 / reference, std::min(0.8, 0.4 * t), 0.04);
    EXPECT_NEAR(toneLevel(window, LOW) / 0.5 / reference, std::max(0.0, 1.0 - 0.5 * t), 0.04);
    step(0.2);
  }
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(MusicPlayerTest, ALoopingTrackGoesOnWithoutAGap) {
  ASSERT_TRUE(player->play(track("short").c_str(), 1.0f, true, 0.0f));
  for (int i = 0; i < 90; ++i) {
    double frameLevel = rms(step(FRAME));
    ASSERT_GT(frameLevel, 0.1) << "silent frame " << i;
  }
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(MusicPlayerTest, ATrackThatDoesNotLoopEndsSilentAndStaysSilent) {
  struct Case {
    const char* name;
    double seconds;
  };
  // "short" fills less than the four buffers; "low" runs through all of them.
  for (const Case& c : {Case{"short", 0.25}, Case{"low", 4.0}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(player->play(track(c.name).c_str(), 1.0f, false, 0.0f));
    EXPECT_GT(rms(step(0.1)), 0.1);
    step(c.seconds);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(rms(step(2.0)), 0.0);
    EXPECT_FALSE(player->isPlaying());
  }
}

TEST_F(MusicPlayerTest, AStreamThatRanDryGoesOnWithNewSound) {
  ASSERT_TRUE(player->play(track("switch").c_str(), 1.0f, false, 0.0f));
  // Two seconds without an update: the four queued blocks (1.49 s) run out.
  driver.renderSeconds(2.0);
  EXPECT_FALSE(player->isPlaying());
  player->update(static_cast<float>(FRAME));
  EXPECT_TRUE(player->isPlaying());
  // What follows the fourth block is the second tone, not the first blocks again.
  std::vector<float> after = step(0.3);
  EXPECT_GT(toneLevel(after, HIGH), 0.3);
  EXPECT_LT(toneLevel(after, LOW), 0.05);
}

TEST_F(MusicPlayerTest, PauseDuringACrossFadeHoldsOnlyTheIncomingTrack) {
  ASSERT_TRUE(player->play(track("low").c_str(), 1.0f, true, 0.0f));
  step(0.3);
  ASSERT_TRUE(player->play(track("high").c_str(), 1.0f, true, 2.0f));
  step(0.5);
  player->pause();
  std::vector<float> paused = step(0.3);
  EXPECT_LT(toneLevel(paused, HIGH), 0.005);
  EXPECT_GT(toneLevel(paused, LOW), 0.1);  // the outgoing track fades on
  step(2.0);
  EXPECT_FALSE(player->isPlaying());  // faded out and closed; the other is held
  EXPECT_EQ(rms(step(0.2)), 0.0);
  player->resume();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_GT(toneLevel(step(0.2), HIGH), 0.1);
}

TEST_F(MusicPlayerTest, VolumeChangesWaitForTheFadeAndTheMasterVolumeScales) {
  ASSERT_TRUE(player->play(track("low").c_str(), 1.0f, true, 0.0f));
  const double reference = level(LOW);
  player->stop(0.0f);
  step(FRAME);
  ASSERT_TRUE(player->play(track("low").c_str(), 1.0f, true, 2.0f));
  step(0.5);
  player->setVolume(0.1f);  // fading in: ignored
  EXPECT_NEAR(level(LOW) / reference, 0.325, 0.03);  // rising from 0.25 by 0.5 per second
  step(2.0);
  player->setVolume(0.3f);
  EXPECT_NEAR(level(LOW) / reference, 0.3, 0.02);
  player->setMasterVolume(0.5f);
  EXPECT_NEAR(level(LOW) / reference, 0.15, 0.02);
  player->setMasterVolume(7.0f);  // clamped to 1
  EXPECT_NEAR(level(LOW) / reference, 0.3, 0.02);
}

TEST_F(MusicPlayerTest, StopFadesOutOverItsTimeThenCloses) {
  ASSERT_TRUE(player->play(track("low").c_str(), 0.8f, true, 0.0f));
  const double reference = level(LOW) / 0.8;
  player->stop(1.0f);
  EXPECT_NEAR(level(LOW) / reference, 0.68, 0.03);  // 0.8 falling by 0.8 per second, mean over 0.05..0.25 s
  step(1.0);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(rms(step(0.2)), 0.0);
}

TEST_F(MusicPlayerTest, TracksThatCannotPlay) {
  ASSERT_TRUE(player->play(track("low").c_str(), 1.0f, true, 0.0f));
  step(0.1);
  // No entry: false, and the previous track still goes.
  EXPECT_FALSE(player->play(track("missing").c_str(), 1.0f, true, 0.0f));
  step(FRAME);
  EXPECT_FALSE(player->isPlaying());
  // Not an Ogg stream, or one without a single sample (even looping): true, silent.
  for (const char* name : {"garbage", "silent_header_only"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(player->play(track(name).c_str(), 1.0f, true, 0.0f));
    EXPECT_EQ(rms(step(0.2)), 0.0);
    EXPECT_FALSE(player->isPlaying());
  }
  // Without a "music" archive nothing plays.
  kz8test::TempDir empty;
  setDataFolder(empty.path());
  MusicPlayer_OpenAL noArchive;
  noArchive.init();
  EXPECT_FALSE(noArchive.play(track("low").c_str(), 1.0f, true, 0.0f));
  EXPECT_FALSE(noArchive.isPlaying());
}

TEST(MusicSlice, SeeksStayInsideTheEntry) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  fwrite("0123456789abcdefghij", 1, 20, file);
  MusicSlice* slice = new MusicSlice{file, 5, 10, 0};
  struct Seek {
    int64_t offset;
    int whence;
    int expected;
  };
  for (const Seek& s : {Seek{3, SEEK_SET, 3}, Seek{4, SEEK_CUR, 7}, Seek{-2, SEEK_END, 8}, Seek{50, SEEK_SET, 10},
                        Seek{-50, SEEK_CUR, 0}}) {
    EXPECT_EQ(vorbis_music_seek(slice, s.offset, s.whence), s.expected);
    EXPECT_EQ(vorbis_music_tell(slice), s.expected);
  }
  vorbis_music_seek(slice, 6, SEEK_SET);
  char out[8] = {};
  EXPECT_EQ(vorbis_music_read(out, 1, 8, slice), 4u);  // only the entry's last 4 bytes
  EXPECT_EQ(std::string(out, 4), "bcde");
  EXPECT_EQ(vorbis_music_read(out, 1, 8, slice), 0u);
  EXPECT_EQ(vorbis_music_close(slice), 0);
  MusicSlice other = {file, 0, 20, 0};
  EXPECT_EXIT(vorbis_music_seek(&other, 0, 99), testing::ExitedWithCode(1), "Invalid whence in vorbis_music_seek!");
  fclose(file);
}
