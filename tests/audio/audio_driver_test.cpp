// The OpenAL driver through OpenAL Soft's loopback device: gain, looping,
// pause and resume, the play position, channel checks and a missing device.
#include "audio/audio_driver_openal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio_test_support.h"

using namespace kz8test;

namespace {

// A 441 Hz sine at the given rate, channels identical.
std::vector<int16_t> sine(int rate, int channels, double seconds, double amplitude) {
  const int frames = static_cast<int>(seconds * rate);
  std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 441.0 * i / rate)));
  return samples;
}

int bytesOf(const std::vector<int16_t>& samples) { return static_cast<int>(samples.size() * 2); }

class AudioDriverTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(driver.init()); }
  bool playSine(int channel, float gain, bool loop, double seconds = 0.5) {
    buffer = sine(RENDER_RATE, 1, seconds, 0.5);
    return driver.play(channel, buffer.data(), bytesOf(buffer), RENDER_RATE, 1, 0, gain, loop);
  }
  LoopbackDriver driver;
  std::vector<int16_t> buffer;
};

}  // namespace

TEST_F(AudioDriverTest, PlaysAtItsGainAndEndsUnlessLooping) {
  ASSERT_TRUE(playSine(0, 1.0f, false));
  const double full = rms(driver.renderSeconds(0.25));
  ASSERT_GT(full, 0.05);
  driver.stop(0);

  ASSERT_TRUE(playSine(1, 0.25f, false));
  EXPECT_NEAR(rms(driver.renderSeconds(0.25)) / full, 0.25, 0.01);
  driver.setVolume(1, 0.5f);
  driver.renderSeconds(0.05);  // the mixer glides to a new gain
  EXPECT_NEAR(rms(driver.renderSeconds(0.15)) / full, 0.5, 0.01);
  driver.render(RENDER_RATE / 20);
  EXPECT_FALSE(driver.isPlaying(1));
  EXPECT_EQ(rms(driver.renderSeconds(0.1)), 0.0);

  ASSERT_TRUE(playSine(2, 1.0f, true, 0.1));
  std::vector<float> looped = driver.renderSeconds(1.0);
  EXPECT_TRUE(driver.isPlaying(2));
  EXPECT_NEAR(rms(looped) / full, 1.0, 0.02);
}

TEST_F(AudioDriverTest, ThePlayPositionCountsSampleFrames) {
  std::vector<int16_t> slow = sine(22050, 1, 1.0, 0.5);
  ASSERT_TRUE(driver.play(3, slow.data(), bytesOf(slow), 22050, 1, 0, 1.0f, false));
  driver.render(RENDER_RATE / 4);
  EXPECT_EQ(driver.getSampleOffset(3), 22050 / 4);
}

TEST_F(AudioDriverTest, PauseAndResumeFollowThePausedFlag) {
  // Pausing a channel that does not play, then resuming it, leaves it stopped.
  driver.pause(4);
  driver.resume(4);
  driver.render(512);
  EXPECT_FALSE(driver.isPlaying(4));

  // Paused twice, resumed once: playing again, from where it stopped.
  ASSERT_TRUE(playSine(4, 1.0f, false));
  driver.render(4410);
  driver.pause(4);
  driver.pause(4);
  EXPECT_FALSE(driver.isPlaying(4));
  const int offset = driver.getSampleOffset(4);
  driver.render(4410);
  EXPECT_EQ(driver.getSampleOffset(4), offset);
  driver.resume(4);
  EXPECT_TRUE(driver.isPlaying(4));
  driver.render(4410);
  EXPECT_EQ(driver.getSampleOffset(4), offset + 4410);

  // Playing on a paused channel starts the new sound and clears the flag: a
  // later resume does not restart anything once it is stopped.
  driver.pause(4);
  ASSERT_TRUE(playSine(4, 1.0f, false));
  EXPECT_TRUE(driver.isPlaying(4));
  driver.stop(4);
  driver.resume(4);
  EXPECT_FALSE(driver.isPlaying(4));
}

TEST_F(AudioDriverTest, StereoIsAnyChannelCountButOneAndBadChannelsAreRefused) {
  std::vector<int16_t> stereo = sine(RENDER_RATE, 2, 0.1, 0.5);
  for (int channels : {2, 0, 6}) {
    SCOPED_TRACE(channels);
    EXPECT_TRUE(driver.play(5, stereo.data(), bytesOf(stereo), RENDER_RATE, channels, 0, 1.0f, false));
    EXPECT_TRUE(driver.isPlaying(5));
  }
  // An odd byte count is no whole stereo frame: OpenAL refuses it and the channel stays stopped.
  EXPECT_FALSE(driver.play(6, stereo.data(), 6, RENDER_RATE, 2, 0, 1.0f, false));
  EXPECT_FALSE(driver.isPlaying(6));

  for (int channel : {-1, 10, 1 << 20}) {
    SCOPED_TRACE(channel);
    EXPECT_FALSE(driver.play(channel, stereo.data(), bytesOf(stereo), RENDER_RATE, 2, 0, 1.0f, false));
    driver.stop(channel);
    driver.pause(channel);
    driver.resume(channel);
    driver.setVolume(channel, 1.0f);
    EXPECT_FALSE(driver.isPlaying(channel));
    EXPECT_EQ(driver.getSampleOffset(channel), 0);
  }
}

TEST_F(AudioDriverTest, InitAndShutdownHappenOnce) {
  EXPECT_NE(driver.device(), nullptr);
  EXPECT_NE(driver.context(), nullptr);
  EXPECT_FALSE(driver.init());
  EXPECT_TRUE(driver.shutdown());
  EXPECT_EQ(driver.device(), nullptr);
  EXPECT_FALSE(driver.shutdown());
  EXPECT_FALSE(playSine(0, 1.0f, false));
}

TEST(AudioDriverDeathTest, NoDeviceEndsTheProgramWithItsMessage) {
  EXPECT_EXIT(
      {
        // OpenAL Soft reads its driver list once, in the fresh child process.
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        AudioDriver_OpenAL driver;
        driver.init();
      },
      testing::ExitedWithCode(1), "Failed to initialize audio: Please \\(re-\\)install OpenAL.");
}
