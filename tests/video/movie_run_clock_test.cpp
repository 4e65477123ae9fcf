// A movie on the run's clock (silent sound, the headless platform): each frame
// of the run shows the picture due at its time and the subtitle cues come at
// the same frames, whether the main thread races ahead of the decoding workers
// or waits for them; the movie's sound is in the record at the same frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "audio/sound_record.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/run_clock.h"
#include "core/text_table.h"
#include "support/system/headless_system.h"
#include "system/movie_player.h"
#include "video/movie_player_theora.h"
#include "video/theora_video_clip.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

constexpr uint32_t STEP_MS = 66;
constexpr int FRAMES = 26;  // at 25 a second: 1.04 s
constexpr int CUE_MS = 300;

// What one frame of the run showed.
struct Shown {
  int picture = -1;  // the number of the frame in the texture
  int timeMs = 0;
  int cue = 0;
  bool cueShown = false;
  bool operator==(const Shown& o) const {
    return picture == o.picture && timeMs == o.timeMs && cue == o.cue && cueShown == o.cueShown;
  }
};

struct Heard {
  std::string key;
  int timeMs;
  bool operator==(const Heard& o) const { return key == o.key && timeMs == o.timeMs; }
};
std::vector<Heard> s_heard;
MoviePlayer* s_player = nullptr;

int durationOf(const char*) { return CUE_MS; }
void hear(const char* key) { s_heard.push_back({key, s_player->getTimeMs()}); }

// The frame number of a flat grey picture of luma 24 + 8 n (full-range RGB
// after the conversion: (luma - 16) × 255 / 219).
int pictureNumber(const HeadlessTexture* texture) {
  if (!texture || texture->pixels().empty()) return -1;
  const double luma = texture->pixels()[0] * 219.0 / 255.0 + 16.0;
  return static_cast<int>(std::lround((luma - 24.0) / 8.0));
}

class MovieRunClockTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = "movies/movie/1280x720/";
    std::filesystem::create_directories(m_data.file(folder));
    std::vector<std::string> args = numberedFrames(FRAMES);
    args.insert(args.end(), {"--tone", "440", "--rate", "22050", "--channels", "1"});
    makeMovie(m_data, folder + "numbered.ogv", args);
    packArchive(m_data.file("movie.kz8a"), m_data.file("movies"), true);
    writeFile(m_data.file("pack/globals/movies.xml"),
              "<movies><movie filename=\"numbered\">"
              "<line lineReference=\"first\" start=\"200\" playAudio=\"true\" postDelay=\"50\"/>"
              "<line lineReference=\"second\" start=\"-1\" preDelay=\"100\" playAudio=\"true\"/>"
              "</movie></movies>");
    packArchive(m_data.file("general.kz8a"), m_data.file("pack"));
    setDataFolder(m_data.path());
    DataManager::init();
    g_textLanguage = "english";
    m_system.install();
    m_savedHooks = kz8_movie_hooks();
    kz8_movie_hooks() = MovieHooks();
    kz8_movie_hooks().speechDurationMs = durationOf;
    kz8_movie_hooks().playSpeech = hear;
  }
  void TearDown() override {
    kz8_movie_hooks() = m_savedHooks;
    m_system.setMoviePlayer(nullptr);
    m_system.uninstall();
    DataManager::shutdown();
    g_runClock.start(0);
  }

  // Plays the movie to its end on the fixed clock; sleepMs before each frame.
  std::vector<Shown> play(int sleepMs, SoundRecord* record) {
    g_runClock.start(STEP_MS);
    s_heard.clear();
    MoviePlayerTheora* player = new MoviePlayerTheora(MovieTiming::RUN_CLOCK, record);
    m_system.setMoviePlayer(player);
    s_player = player;
    std::vector<Shown> shown;
    EXPECT_TRUE(player->load("numbered"));
    const float dt = STEP_MS / 1000.0f;
    for (int frame = 0; frame < 200; ++frame) {
      if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
      g_runClock.beginFrame();
      if (!player->update(dt)) break;
      player->render(dt);
      Shown s;
      s.picture = pictureNumber(static_cast<const HeadlessTexture*>(player->texture()));
      s.timeMs = player->getTimeMs();
      s.cue = player->currentCue();
      s.cueShown = s.cue < static_cast<int>(player->cues().size()) && player->cues()[s.cue].shown;
      shown.push_back(s);
    }
    player->unload();
    m_system.setMoviePlayer(nullptr);
    s_player = nullptr;
    return shown;
  }

  TempDir m_data;
  HeadlessSystem m_system;  // 1280 x 720
  MovieHooks m_savedHooks;
};

TEST_F(MovieRunClockTest, PicturesAndCuesComeAtTheSameFramesHoweverFastTheWorkers) {
  SoundRecord raced, waited;
  const std::vector<Shown> first = play(0, &raced);
  const std::vector<Heard> firstHeard = s_heard;
  const std::vector<Shown> second = play(30, &waited);
  const std::vector<Heard> secondHeard = s_heard;

  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(first[i], second[i]) << "pictures " << first[i].picture << " and " << second[i].picture << " at "
                                   << first[i].timeMs << " and " << second[i].timeMs << " ms";
    // The picture due at the frame's time, the last one held at the end.
    const int due = std::min(FRAMES - 1, first[i].timeMs * 25 / 1000);
    EXPECT_EQ(first[i].picture, due) << "at " << first[i].timeMs << " ms";
  }
  // The clock moved one step a frame from the first frame on, and the movie
  // ended with its last picture.
  ASSERT_GE(first.size(), 16u);
  EXPECT_EQ(first[0].timeMs, 66);
  EXPECT_NEAR(first[14].timeMs, 990, 1);  // the clip's clock adds float steps
  EXPECT_EQ(first.back().picture, FRAMES - 1);

  // The first cue at the first frame at or after 200 ms, the second 350 ms
  // after the first started (its 300 ms, its post-delay and the next pre-delay).
  ASSERT_EQ(firstHeard.size(), 2u);
  EXPECT_EQ(firstHeard, secondHeard);
  EXPECT_EQ(firstHeard[0].key, "first");
  EXPECT_EQ(firstHeard[0].timeMs, 264);
  EXPECT_EQ(firstHeard[1].key, "second");

  // The movie's sound: started with the clock, ended with the clip.
  const std::vector<SoundEvent> sound = raced.of(SoundSource::MOVIE, 0);
  ASSERT_EQ(sound.size(), 2u);
  EXPECT_EQ(sound[0].change, SoundChange::START);
  EXPECT_EQ(sound[0].frame, 1u);
  EXPECT_EQ(sound[1].change, SoundChange::END);
  EXPECT_EQ(sound[1].frame, 16u);  // 16 steps of 66 ms pass 1.04 s
  ASSERT_EQ(waited.events().size(), raced.events().size());
  for (size_t i = 0; i < sound.size(); ++i) EXPECT_EQ(waited.events()[i].frame, raced.events()[i].frame);
}

// A movie skipped part way: its sound stops where it had played to. Stopping
// asks a worker to take the clip back to its start, which may happen before
// the clip goes or not; the record must not depend on it.
TEST_F(MovieRunClockTest, ASkippedMoviesSoundStopsWhereItHadPlayedTo) {
  g_runClock.start(STEP_MS);
  SoundRecord record;
  MoviePlayerTheora* player = new MoviePlayerTheora(MovieTiming::RUN_CLOCK, &record);
  m_system.setMoviePlayer(player);
  s_player = player;
  ASSERT_TRUE(player->load("numbered"));
  const float dt = STEP_MS / 1000.0f;
  for (int frame = 0; frame < 8; ++frame) {
    g_runClock.beginFrame();
    ASSERT_TRUE(player->update(dt));
    player->render(dt);
  }
  const float playedTo = player->getTimeMs() / 1000.0f;
  player->stop();
  // Time for the workers to carry out the rewind before the clip goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  player->unload();
  m_system.setMoviePlayer(nullptr);
  s_player = nullptr;

  const std::vector<SoundEvent> sound = record.of(SoundSource::MOVIE, 0);
  ASSERT_EQ(sound.size(), 2u);
  EXPECT_EQ(sound[1].change, SoundChange::STOP);
  EXPECT_NEAR(sound[1].position, playedTo, 0.001) << "stopped at " << sound[1].position << " s";
  EXPECT_GT(playedTo, 0.4f);
}

}  // namespace
