// The OpenAL sound sink and clock of a clip, measured through OpenAL Soft's
// loopback device: the test mixes the output itself, so the sound's position is
// exactly the number of frames rendered.
#include <gtest/gtest.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_openal_audio_interface.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

constexpr int OUTPUT_RATE = 44100;

class OpenALAudio : public ::testing::Test {
 protected:
  // The loopback device needs no output driver; probing the system's ones would
  // start threads of a sound server's client library for nothing.
  static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }
  void SetUp() override {
    m_device = alcLoopbackOpenDeviceSOFT(nullptr);
    ASSERT_NE(m_device, nullptr);
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                      ALC_FREQUENCY, OUTPUT_RATE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    m_context = alcCreateContext(m_device, attrs);
    ASSERT_NE(m_context, nullptr);
    alcMakeContextCurrent(m_context);
    testing::internal::CaptureStdout();  // where OpenAL errors would be printed
  }
  void TearDown() override {
    std::string printed = testing::internal::GetCapturedStdout();
    fputs(printed.c_str(), stdout);  // gtest's own messages were captured too
    EXPECT_EQ(printed.find("OpenAL error"), std::string::npos) << printed;
    alcMakeContextCurrent(nullptr);
    if (m_context) alcDestroyContext(m_context);
    if (m_device) alcCloseDevice(m_device);
  }

  // Mixes frames of output; returns them interleaved.
  std::vector<short> render(int frames) {
    std::vector<short> out(static_cast<size_t>(frames) * 2);
    alcRenderSamplesSOFT(m_device, out.data(), frames);
    return out;
  }

  // Plays a clip like the movie player: the clock runs only while pictures are
  // ready (or none will come), due frames are taken, the sound is mixed. Answers
  // the numbers of the frames shown.
  std::vector<int> playToTheEnd(TheoraVideoManager* manager, TheoraVideoClip* clip) {
    std::vector<int> numbers;
    for (int step = 0; step < 2000 && !clip->isDone(); step++) {
      if (clip->countReadyFrames() < 2 && !clip->getEndOfFile()) {
        waitFor([&] { return clip->countReadyFrames() >= 2 || clip->getEndOfFile(); });
        continue;
      }
      manager->update(1.0f / 100);
      while (TheoraVideoFrame* frame = clip->getNextFrame()) {
        numbers.push_back(frame->getFrameNumber());
        clip->popFrame();
      }
      render(OUTPUT_RATE / 100);
    }
    return numbers;
  }

  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
};

ALint sourceInt(ALuint source, ALenum what) {
  ALint value = 0;
  alGetSourcei(source, what, &value);
  return value;
}

TEST_F(OpenALAudio, SamplesGoOutInQuarterSecondBuffersOfWholeFrames) {
  TempDir dir;
  std::string path = makeMovie(dir, "v.ogv", numberedFrames(3));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
  struct Case {
    int channels, rate, samplesPerBuffer;
  } cases[] = {
      {2, 44100, 22050},
      {1, 44100, 11025},
      {2, 22050, 11024},  // 5512 frames: a quarter second of whole frames
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate * 10 + c.channels);
    Theora_OpenAL_AudioInterface audio(clip, c.channels, c.rate);
    EXPECT_EQ(clip->getTimer(), &audio);  // the sound is the clip's clock
    std::vector<float> silence(static_cast<size_t>(c.samplesPerBuffer), 0.0f);
    audio.addSamples(silence.data(), c.samplesPerBuffer - 1);
    EXPECT_EQ(sourceInt(audio.getSource(), AL_BUFFERS_QUEUED), 0);
    audio.addSamples(silence.data(), 1);
    EXPECT_EQ(sourceInt(audio.getSource(), AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(sourceInt(audio.getSource(), AL_SOURCE_STATE), AL_PLAYING);
    audio.addSamples(silence.data(), c.samplesPerBuffer);
    EXPECT_EQ(sourceInt(audio.getSource(), AL_BUFFERS_QUEUED), 2);
    clip->setTimer(nullptr);
  }
}

TEST_F(OpenALAudio, SamplesAreClampedAndScaledTo16Bits) {
  TempDir dir;
  std::string path = makeMovie(dir, "v.ogv", numberedFrames(3));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
  {
    Theora_OpenAL_AudioInterface audio(clip, 2, OUTPUT_RATE);
    // Left and right straight to the speakers, so the mix keeps the sample values.
    alSourcei(audio.getSource(), AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    // Runs of 2000 frames per value pair; the mixer's start ramp is over long before
    // the middle of each.
    const float left[] = {1.5f, 0.5f, 1.0f, 0.25f}, right[] = {-1.5f, -0.5f, -1.0f, -2.0f};
    const int expectedLeft[] = {32767, 16383, 32767, 8191}, expectedRight[] = {-32767, -16383, -32767, -32767};
    std::vector<float> samples;
    for (int run = 0; run < 4; run++)
      for (int i = 0; i < 2000; i++) {
        samples.push_back(left[run]);
        samples.push_back(right[run]);
      }
    samples.resize(22050 * 2, 0.0f);
    audio.addSamples(samples.data(), static_cast<int>(samples.size()));
    std::vector<short> out = render(8000);
    for (int run = 0; run < 4; run++) {
      size_t middle = static_cast<size_t>(run * 2000 + 1000) * 2;
      // The mixer may dither by a step or two.
      EXPECT_NEAR(out[middle], expectedLeft[run], 2) << run;
      EXPECT_NEAR(out[middle + 1], expectedRight[run], 2) << run;
    }
    clip->setTimer(nullptr);
  }
}

// A movie's sound is played at the music volume the player chose (the whole
// volume when no sound manager runs), from the moment it starts and again when
// it starts over after running dry.
TEST_F(OpenALAudio, TheSoundPlaysAtTheMusicVolume) {
  TempDir dir;
  std::string path = makeMovie(dir, "v.ogv", numberedFrames(3));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
  std::vector<float> quarter(22050, 0.0f);  // a quarter second of 44,100 Hz stereo
  auto gainOfANewSound = [&] {
    Theora_OpenAL_AudioInterface audio(clip, 2, OUTPUT_RATE);
    audio.addSamples(quarter.data(), static_cast<int>(quarter.size()));
    EXPECT_EQ(sourceInt(audio.getSource(), AL_SOURCE_STATE), AL_PLAYING);
    ALfloat gain = -1.0f;
    alGetSourcef(audio.getSource(), AL_GAIN, &gain);
    clip->setTimer(nullptr);
    return gain;
  };
  EXPECT_FLOAT_EQ(gainOfANewSound(), 1.0f);

  TempDir data, user;  // the settings file goes to a user folder of the test's own
  setDataFolder(data.path());
  setUserDataFolder(user.path());
  DataManager::init();
  g_configManager = new ConfigManager();
  g_audioManager = new AudioManager(nullptr, nullptr, nullptr);
  for (float volume : {0.5f, 0.2f}) {
    g_audioManager->setMusicVolume(volume);
    EXPECT_FLOAT_EQ(gainOfANewSound(), volume);
  }
  {
    // Run dry and fed again: the restart takes the volume of that moment.
    Theora_OpenAL_AudioInterface audio(clip, 2, OUTPUT_RATE);
    audio.addSamples(quarter.data(), static_cast<int>(quarter.size()));
    render(OUTPUT_RATE / 2);
    audio.update(0.5f);
    ASSERT_NE(sourceInt(audio.getSource(), AL_SOURCE_STATE), AL_PLAYING);
    g_audioManager->setMusicVolume(0.75f);
    audio.addSamples(quarter.data(), static_cast<int>(quarter.size()));
    ALfloat gain = -1.0f;
    alGetSourcef(audio.getSource(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.75f);
    clip->setTimer(nullptr);
  }
  delete g_audioManager;
  g_audioManager = nullptr;
  delete g_configManager;
  g_configManager = nullptr;
  DataManager::shutdown();
}

// The sink reserves a second of sound for its format: one OpenAL does not play is
// refused before anything is reserved, and the clip keeps its clock.
TEST_F(OpenALAudio, AFormatOpenALDoesNotPlayIsRefused) {
  TempDir dir;
  std::string path = makeMovie(dir, "v.ogv", numberedFrames(3));
  TheoraVideoManager manager(1);
  TheoraVideoClip* clip = manager.createVideoClip(path, TH_RGB);
  TheoraTimer* own = clip->getTimer();
  struct Case {
    int channels, rate;
    bool playable;
  } cases[] = {
      {2, 0x7FFFFFFF, false}, {2, -1, false}, {0, 44100, false}, {3, 44100, false},
      {1, 7999, false},       {2, 192001, false}, {1, 8000, true}, {2, 192000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.rate) + " Hz");
    if (!c.playable) {
      EXPECT_THROW({ Theora_OpenAL_AudioInterface audio(clip, c.channels, c.rate); }, _TheoraGenericException);
      EXPECT_EQ(clip->getTimer(), own);
      continue;
    }
    Theora_OpenAL_AudioInterface audio(clip, c.channels, c.rate);
    EXPECT_EQ(clip->getTimer(), &audio);
    std::vector<float> quarter(static_cast<size_t>(c.rate / 4 * c.channels), 0.0f);
    audio.addSamples(quarter.data(), static_cast<int>(quarter.size()));
    EXPECT_EQ(sourceInt(audio.getSource(), AL_BUFFERS_QUEUED), 1);
    clip->setTimer(nullptr);
  }
}

// A clip with sound: the workers decode pictures and sound, update passes the
// sound on, and the clock is the sound's position.
class ClipWithSound {
 public:
  ClipWithSound(const std::string& path, TheoraVideoManager* manager) : m_manager(manager) {
    m_manager->setAudioInterfaceFactory(&m_factory);
    m_clip = m_manager->createVideoClip(path, TH_RGB);
  }
  TheoraVideoClip* clip() { return m_clip; }
  ALuint source() { return static_cast<Theora_OpenAL_AudioInterface*>(m_clip->getAudioInterface())->getSource(); }

 private:
  Theora_OpenAL_AudioInterfaceFactory m_factory;
  TheoraVideoManager* m_manager;
  TheoraVideoClip* m_clip;
};

TEST_F(OpenALAudio, TheClipsTimeFollowsTheSound) {
  TempDir dir;
  std::string path = makeMovie(dir, "s.ogv", {"--frame", "pattern*75", "--tone", "440"});
  TheoraVideoManager manager(2);
  ClipWithSound movie(path, &manager);
  TheoraVideoClip* clip = movie.clip();
  ASSERT_NE(clip->getAudioInterface(), nullptr);
  ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() >= 4; }));

  const int chunk = OUTPUT_RATE / 50;
  long renderedSincePlay = -1;
  for (int step = 0; step < 60; step++) {
    manager.update(1.0f / 50);
    if (renderedSincePlay >= 0) {
      EXPECT_NEAR(clip->getPlaybackTime(), static_cast<float>(renderedSincePlay) / OUTPUT_RATE, 1e-3) << step;
    } else if (sourceInt(movie.source(), AL_SOURCE_STATE) == AL_PLAYING) {
      renderedSincePlay = 0;
    }
    // Take the frames that are due, as a player would.
    while (clip->getNextFrame()) clip->popFrame();
    // While no sound is mixed the position, and so the clock, stands still.
    if (step >= 30 && step < 40) continue;
    render(chunk);
    if (renderedSincePlay >= 0) renderedSincePlay += chunk;
  }
  ASSERT_GE(renderedSincePlay, 0) << "the sound never started";
  EXPECT_NEAR(clip->getPlaybackTime(), (49 * chunk) / static_cast<float>(OUTPUT_RATE), 0.03);

  // After a seek the clock starts at the seek time and follows the new sound.
  clip->seek(2.0f);
  ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() >= 4; }));
  EXPECT_NEAR(clip->getPlaybackTime(), 2.0f, 1e-4);
  manager.update(0.0f);  // the sound from 2 s on is queued and starts
  ASSERT_EQ(sourceInt(movie.source(), AL_SOURCE_STATE), AL_PLAYING);
  render(chunk * 10);
  manager.update(0.0f);
  EXPECT_NEAR(clip->getPlaybackTime(), 2.0f + 10 * chunk / static_cast<float>(OUTPUT_RATE), 1e-3);
  TheoraVideoFrame* frame = clip->getNextFrame();
  ASSERT_NE(frame, nullptr);
}

// A clip whose length was not found (-1) is not capped: its clock runs on.
TEST_F(OpenALAudio, TheClockOfAClipOfUnknownLengthRuns) {
  TempDir dir;
  std::string path = makeMovie(dir, "far.ogv", {"--frame", "pattern*50", "--tone", "440"});
  writeFile(path, readFile(path) + std::string(210000, '\0'));
  TheoraVideoManager manager(1);
  ClipWithSound movie(path, &manager);
  TheoraVideoClip* clip = movie.clip();
  ASSERT_FLOAT_EQ(clip->getDuration(), -1.0f);
  ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() >= 4; }));
  for (int step = 0; step < 30; step++) {
    manager.update(1.0f / 50);
    while (clip->getNextFrame()) clip->popFrame();
    render(OUTPUT_RATE / 50);
  }
  EXPECT_GT(clip->getPlaybackTime(), 0.4f);
}

// The sound is decoded about a second ahead, so its reading reaches the end of
// the data while pictures still wait in the stream: they must all be shown.
TEST_F(OpenALAudio, EveryPictureOfAClipWithSoundIsShown) {
  TempDir dir;
  std::string path = makeMovie(dir, "all.ogv", [] {
    std::vector<std::string> args = numberedFrames(25);
    args.insert(args.end(), {"--tone", "300"});
    return args;
  }());
  TheoraVideoManager manager(2);
  ClipWithSound movie(path, &manager);
  TheoraVideoClip* clip = movie.clip();
  std::vector<int> numbers = playToTheEnd(&manager, clip);
  EXPECT_TRUE(clip->isDone());
  std::vector<int> all;
  for (int n = 0; n < 25; n++) all.push_back(n);
  EXPECT_EQ(numbers, all);
  EXPECT_NEAR(clip->getPlaybackTime(), 1.0f, 0.05f);
}

// Scribbled pages of pictures and sound are skipped; the movie plays to its end.
TEST_F(OpenALAudio, ADamagedClipWithSoundPlaysToItsEnd) {
  TempDir dir;
  std::string path = makeMovie(dir, "bad.ogv", {"--frame", "pattern*50", "--tone", "440"});
  std::string bytes = readFile(path);
  size_t dataStart = 0;
  for (int page = 0; page < 8; page++) dataStart = bytes.find("OggS", dataStart + 1);
  for (size_t i = dataStart; i < bytes.size(); i += 3001) bytes[i] = static_cast<char>(bytes[i] * 17 + 3);
  writeFile(path, bytes);
  TheoraVideoManager manager(2);
  ClipWithSound movie(path, &manager);
  TheoraVideoClip* clip = movie.clip();
  std::vector<int> numbers = playToTheEnd(&manager, clip);
  ASSERT_FALSE(numbers.empty());
  for (size_t i = 1; i < numbers.size(); i++) EXPECT_GT(numbers[i], numbers[i - 1]);
  EXPECT_TRUE(clip->isDone());
  EXPECT_GT(numbers.back(), 10);  // most pages survived
}

// Loudness and zero crossings of the left channel.
void measure(const std::vector<short>& out, double* rms, int* crossings) {
  double sum = 0;
  *crossings = 0;
  for (size_t i = 0; i + 2 < out.size(); i += 2) {
    sum += static_cast<double>(out[i]) * out[i];
    if ((out[i] < 0) != (out[i + 2] < 0)) (*crossings)++;
  }
  *rms = std::sqrt(sum / (out.size() / 2));
}

TEST_F(OpenALAudio, A22050HzStereoClipIsHeard) {
  struct Case {
    int rate, channels;
  } cases[] = {{22050, 2}, {44100, 2}, {22050, 1}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate * 10 + c.channels);
    std::string path = makeMovie(dir, "t.ogv",
                                 {"--frame", "pattern*50", "--tone", "440", "--rate", std::to_string(c.rate),
                                  "--channels", std::to_string(c.channels), "--volume", "0.5"});
    TheoraVideoManager manager(2);
    ClipWithSound movie(path, &manager);
    TheoraVideoClip* clip = movie.clip();
    ASSERT_TRUE(waitFor([&] { return clip->countReadyFrames() >= 4; }));
    std::vector<short> heard;
    for (int step = 0; step < 50; step++) {
      manager.update(1.0f / 50);
      while (clip->getNextFrame()) clip->popFrame();
      std::vector<short> out = render(OUTPUT_RATE / 50);
      if (step >= 20) heard.insert(heard.end(), out.begin(), out.end());
    }
    double rms;
    int crossings;
    measure(heard, &rms, &crossings);
    const double seconds = heard.size() / 2.0 / OUTPUT_RATE;
    // A sine of amplitude 0.5 has an RMS of about 11,585 before the mixer pans it;
    // a buffer OpenAL refused would leave silence.
    EXPECT_GT(rms, 3000.0);
    EXPECT_NEAR(crossings / seconds / 2, 440.0, 25.0);
    manager.destroyVideoClip(clip);
  }
}

}  // namespace
