// The demo's game music, from the sound record of a run on the fixed step with
// the silent sound: a new game in the hall plays "gallery_night", and going to
// the archive cross-fades it into "archive_clock", both tracks' gains frame by
// frame with no gap between them. Under a speech line the music is ducked to
// 0.9 of its volume (under 1 dB) and comes back after it. A movie's sound
// plays at the music volume: at half the volume, half the gain. (Through
// OpenAL the music player's cross-fades and the ducking are measured in
// tests/audio, on OpenAL Soft's loopback device.)
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "engine/playthrough_sound.h"
#include "engine/playthrough_story.h"
#include "graphics/screen_effects.h"
#include "support/test_support.h"
#include "ui/flow_functions.h"

namespace kz8test {
namespace {

// The hall's music fades in over 2.5 s: four seconds of the hall hear it whole.
constexpr double HALL_SECONDS = 4.0;
// The archive's audio script: the hall's track fades out from its volume while
// the archive's fades in to its own over two seconds.
const CrossFade HALL_TO_ARCHIVE = {"gallery_night", 0.8f, "archive_clock", 0.7f, 2.0};
const std::map<std::string, float> HALL_AND_ARCHIVE_TRACK_VOLUMES = {{"gallery_night", 0.8f}, {"archive_clock", 0.7f}};
constexpr float MUSIC_SETTING = 1.0f;  // SilentDemoTest's volume_music
constexpr int SPEECH_FRAMES = 5;
// The hall's opening (the prologue, the camera and its lines) is over well
// within this many frames of the fixed step.
constexpr int OPENING_LIMIT_FRAMES = 3000;

class MusicDemo : public SilentDemoTest {};

// The game-music stream that plays at the frame (-1 for none or both).
int playingStream(uint64_t frame) {
  const std::vector<SoundEvent>& events = kz8_sound_record().events();
  const bool first = sourceAt(events, MUSIC, 0, frame).started;
  const bool second = sourceAt(events, MUSIC, 1, frame).started;
  return first == second ? -1 : first ? 0 : 1;
}

TEST_F(MusicDemo, GoingFromTheHallToTheArchiveCrossFadesTheMusic) {
  newGameInTheHall();
  steps(framesOf(HALL_SECONDS, FIXED_STEP_MS));
  const std::string hallMusic = g_audioManager->currentMusic();
  const uint64_t before = g_runClock.frame();
  g_game->setLocation("scene_02_archive");
  // The change, the cross-fade and a second of the archive alone.
  steps(framesOf(HALL_TO_ARCHIVE.seconds + 1.0, FIXED_STEP_MS) + 10);
  EXPECT_EQ(hallMusic, "gallery_night");
  EXPECT_EQ(g_audioManager->currentMusic(), "archive_clock");
  const uint64_t change = expectCrossFade(record(), HALL_TO_ARCHIVE, before, MUSIC_SETTING, FIXED_STEP_MS);
  EXPECT_GT(change, before);
  // Then the archive's track alone at its volume (ducked under any line).
  const uint64_t faded = change + framesOf(HALL_TO_ARCHIVE.seconds, FIXED_STEP_MS);
  EXPECT_EQ(playingStream(faded), sourceAt(record(), MUSIC, 1, change).since == change ? 1 : 0)
      << "the archive's track alone once the hall's has faded";
  EXPECT_EQ(playingStream(g_runClock.frame()), playingStream(faded)) << "and on to the end";
  expectDucking(record(), HALL_AND_ARCHIVE_TRACK_VOLUMES, MUSIC_SETTING, 1, g_runClock.frame());
}

TEST_F(MusicDemo, SpeechDucksTheMusicToNineTenthsOfItsVolume) {
  newGameInTheHall();
  // The hall's opening speaks: its end first, then a few frames without speech.
  for (int i = 0; i < OPENING_LIMIT_FRAMES && storyGlobal("gallery_intro_done") == 0; ++i) steps(1);
  ASSERT_EQ(storyGlobal("gallery_intro_done"), 1) << "the hall's opening over";
  steps(SPEECH_FRAMES);
  ASSERT_FALSE(g_audioManager->isSpeechPlaying());
  const uint64_t quiet = g_runClock.frame();
  const int stream = playingStream(quiet);
  ASSERT_GE(stream, 0) << "one game-music stream plays";
  const float full = sourceAt(record(), MUSIC, stream, quiet).gain;
  EXPECT_FLOAT_EQ(full, HALL_TO_ARCHIVE.fromVolume * MUSIC_SETTING) << "the hall's track at its volume";

  ASSERT_TRUE(g_audioManager->playSpeech("intro_line_01", 1.0f));
  const uint64_t spoken = g_runClock.frame();  // the line starts after this frame's audio update
  steps(SPEECH_FRAMES);
  EXPECT_TRUE(g_audioManager->isSpeechPlaying()) << "a line longer than the frames it is heard";
  g_audioManager->stopSpeech();
  const uint64_t stopped = g_runClock.frame();
  steps(SPEECH_FRAMES);

  const std::vector<SpokenLine> lines = spokenLines(record());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().start, spoken);
  EXPECT_EQ(lines.back().end, stopped);
  EXPECT_FALSE(lines.back().ended) << "stopped, not played out";
  EXPECT_GT(sourceAt(record(), SoundSource::CHANNEL, SPEECH_CHANNEL, spoken).gain, 0.0f) << "heard";
  // Full up to the line's frame, 0.9 of it from the next audio update on to
  // the frame of the stop, full again after it.
  for (uint64_t frame = quiet; frame <= g_runClock.frame(); ++frame) {
    const float gain = sourceAt(record(), MUSIC, stream, frame).gain;
    const bool ducked = frame > spoken && frame <= stopped;
    EXPECT_FLOAT_EQ(gain, (ducked ? 0.9f : 1.0f) * full) << "frame " << frame << ", the line from " << spoken;
  }
  const float ducked = sourceAt(record(), MUSIC, stream, spoken + 1).gain;
  EXPECT_GT(20.0 * std::log10(ducked / full), -1.0) << "less than 1 dB down";
  // And so under the opening's lines before it.
  EXPECT_GT(expectDucking(record(), HALL_AND_ARCHIVE_TRACK_VOLUMES, MUSIC_SETTING, 1, g_runClock.frame()),
            SPEECH_FRAMES);
}

// ---------------------------------------------------------------------------
// A movie's sound at the music volume, on a real window
// ---------------------------------------------------------------------------

const char* const TONE_MOVIE = "tone";

// The movie played from the main menu at the music volume, to its end.
void playToneMovieAt(float volume) {
  g_audioManager->stopMenuMusic();
  g_audioManager->setMusicVolume(volume);
  ASSERT_TRUE(kz8_play_movie(TONE_MOVIE));
  for (int i = 0; i < 300 && g_modeStack->topMode() == MODE_MOVIE; ++i) kz8_cycle();
  ASSERT_NE(g_modeStack->topMode(), MODE_MOVIE) << "the movie ends";
}

TEST_F(MusicDemo, AMoviesToneFollowsTheMusicVolume) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  kz8_shutdown();  // the headless start: this one plays on the window
  m_started = false;
  // The demo's data with a movie archive of this test's own: two seconds of
  // a steady tone.
  TempDir data;
  for (const auto& entry : std::filesystem::directory_iterator(KZ8_DEMO_DATA)) {
    if (entry.path().filename() == "movie.kz8a") continue;
    std::filesystem::create_symlink(entry.path(), data.file(entry.path().filename().string()));
  }
  std::filesystem::create_directories(data.file("src/movie/1280x720"));
  CommandResult made = runTool({"movie", data.file(std::string("src/movie/1280x720/") + TONE_MOVIE + ".ogv"), "--size",
                                "64x64", "--fps", "15", "--frame", "pattern*30", "--tone", "330", "--volume", "0.4"});
  ASSERT_EQ(made.status, 0) << made.output;
  packArchive(data.file("movie.kz8a"), data.file("src"), true);

  useSilentRun();
  startDemoEngine(data.path(), m_user.path(), nullptr);
  m_started = true;
  for (int i = 0; i < 100 && !(g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect()); ++i) kz8_cycle();
  ASSERT_EQ(g_modeStack->topMode(), MODE_MENU);
  playToneMovieAt(1.0f);
  playToneMovieAt(0.5f);

  // Each play's sound starts at the music volume and plays to its end.
  std::vector<float> gains;
  int ended = 0;
  for (const SoundEvent& event : kz8_sound_record().of(SoundSource::MOVIE, 0)) {
    if (event.change == SoundChange::START) gains.push_back(event.gain);
    ended += event.change == SoundChange::END;
  }
  EXPECT_EQ(gains, (std::vector<float>{1.0f, 0.5f}));
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace kz8test
