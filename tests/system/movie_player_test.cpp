// The movie player's shared half on the headless platform: reading the
// subtitle file, the cue machine on a movie clock the test sets, and the skip
// button. Sprites, recordings and the subtitle box are recorders in the hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "system/movie_player.h"

using namespace kz8test;

namespace {

// The base player on a clock the test sets.
class ClockedPlayer : public MoviePlayer {
 public:
  int getTimeMs() override { return now; }
  int now = 0;
};

struct Recorder {
  std::vector<std::string> spoken;
  std::vector<std::string> subtitles;
  std::vector<std::string> sprites;
};
Recorder s_record;
bool s_haveSkipButton = true;

bool recordSpriteSize(const char* name, int* width, int* height) {
  if (!s_haveSkipButton) return false;
  *width = 100;
  *height = 40;
  return true;
}
void recordSprite(const char* name, int frame, float x, float y) { s_record.sprites.push_back(name); }
void recordSpeech(const char* key) { s_record.spoken.push_back(key); }
int durationOf(const char* key) { return std::string(key) == "silent" ? 0 : 1000; }
void recordSubtitle(const char* text, float x, float y) { s_record.subtitles.push_back(text); }

class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_record = Recorder();
    s_haveSkipButton = true;
    MovieHooks& hooks = kz8_movie_hooks();
    m_savedHooks = hooks;
    hooks = MovieHooks{recordSpriteSize, recordSprite, recordSpeech, durationOf, recordSubtitle};
    m_system.install();
    setUserDataFolder(m_user.path());
    g_configManager = new ConfigManager();
  }
  void TearDown() override {
    kz8_movie_hooks() = m_savedHooks;
    delete g_configManager;
    g_configManager = nullptr;
    DataManager::shutdown();
    m_system.uninstall();
  }

  // globals/movies.xml with the given body inside its root element.
  void subtitles(const std::string& body) {
    std::filesystem::create_directories(m_data.file("pack/globals"));
    writeFile(m_data.file("pack/globals/movies.xml"), "<movies>\n" + body + "</movies>\n");
    packArchive(m_data.file("general.kz8a"), m_data.file("pack"));
    setDataFolder(m_data.path());
    DataManager::init();
  }

  // One frame of the movie mode at the clock's time, with this frame's input.
  void frame(int now, uint32_t flags = 0, int x = -1, int y = -1) {
    InputState input = m_system.input();
    input.flags = flags;
    if (x >= 0) input.mouseX = x, input.mouseY = y;
    m_system.queueInput(input);
    m_system.pollEvents();
    m_player.now = now;
    m_player.update(0.0f);
    m_player.render(0.0f);
  }

  TempDir m_data;
  TempDir m_user;
  HeadlessSystem m_system;
  ClockedPlayer m_player;
  MovieHooks m_savedHooks;
};

// ---------------------------------------------------------------------------
// The subtitle file
// ---------------------------------------------------------------------------

TEST_F(MoviePlayerTest, SubtitleLinesAreReadOrSkippedByTheirAttributes) {
  subtitles(
      "<movie filename='intro'>\n"
      "  <line lineReference='plain' start='100'/>\n"
      "  <line start='200'/>\n"                                         // no key
      "  <line lineReference='no_start'/>\n"                            // no start
      "  <line lineReference='bad_start' start='1x'/>\n"                // not a number
      "  <line lineReference='bad_pre' start='0' preDelay='abc'/>\n"    // skipped
      "  <line lineReference='neg_pre' start='0' preDelay='-5'/>\n"     // skipped
      "  <line lineReference='neg_post' start='0' postDelay='-1'/>\n"   // skipped
      "  <line lineReference='voiced' start='-1' postDelay='300' playAudio='true'/>\n"
      "  <line lineReference='shouty' start='-1' preDelay='50' playAudio='TRUE'/>\n"
      "  <line lineReference='silent' start='5'/>\n"
      "</movie>\n"
      "<movie filename='Intro'><line lineReference='other_case' start='0'/></movie>\n"
      "<movie filename='intro'>\n"
      "  <line lineReference='second' start='0' preDelay='20'/>\n"
      "</movie>\n");
  ASSERT_TRUE(m_player.loadSubtitles("intro"));
  const std::vector<SubtitleCue>& cues = m_player.cues();
  ASSERT_EQ(cues.size(), 5u);
  struct Want {
    const char* key;
    int start, delay, postDelay, duration;
    bool playAudio;
  };
  const Want want[] = {
      {"plain", 100, 0, 0, 1000, false},
      {"voiced", -1, 0, 300, 1000, true},
      {"shouty", -1, 350, 0, 1000, false},  // "TRUE" is not "true"; 300 + 50
      {"silent", 5, 0, 0, 0, false},        // no recording: duration 0
      {"second", 0, 20, 0, 1000, false},    // a second element starts its post-delay at 0
  };
  for (size_t i = 0; i < cues.size(); ++i) {
    SCOPED_TRACE(want[i].key);
    EXPECT_EQ(cues[i].key, want[i].key);
    EXPECT_EQ(cues[i].start, want[i].start);
    EXPECT_EQ(cues[i].delay, want[i].delay);
    EXPECT_EQ(cues[i].postDelay, want[i].postDelay);
    EXPECT_EQ(cues[i].duration, want[i].duration);
    EXPECT_EQ(cues[i].playAudio, want[i].playAudio);
  }

  ASSERT_TRUE(m_player.loadSubtitles("INTRO"));  // names match with their case
  EXPECT_TRUE(m_player.cues().empty());
}

TEST_F(MoviePlayerTest, WithoutTheSubtitleFileTheMovieHasNoCues) {
  subtitles("<movie filename='intro'><line lineReference='a' start='0'/></movie>");
  ASSERT_TRUE(m_player.load("intro"));
  EXPECT_EQ(m_player.cues().size(), 1u);
  DataManager::shutdown();  // nothing mounted: no "globals/movies.xml"
  EXPECT_TRUE(m_player.load("intro"));
  EXPECT_TRUE(m_player.cues().empty());
}

// ---------------------------------------------------------------------------
// The cue machine
// ---------------------------------------------------------------------------

TEST_F(MoviePlayerTest, ACueThatStartsWhenReachedWaitsForThePreviousPostDelay) {
  subtitles(
      "<movie filename='m'>\n"
      "  <line lineReference='first' start='-1' postDelay='500' playAudio='true'/>\n"
      "  <line lineReference='next' start='-1' preDelay='200' playAudio='true'/>\n"
      "</movie>\n");
  ASSERT_TRUE(m_player.load("m"));
  frame(0);
  EXPECT_EQ(s_record.spoken, std::vector<std::string>{"first"});
  EXPECT_EQ(s_record.subtitles.size(), 1u);
  frame(999);
  EXPECT_EQ(m_player.currentCue(), 0);
  frame(1000);  // its recording has ended: the cursor moves on
  EXPECT_EQ(m_player.currentCue(), 1);
  frame(1050);  // the second cue takes its start here
  EXPECT_EQ(m_player.cues()[1].start, 1050);
  frame(1749);
  EXPECT_EQ(s_record.spoken.size(), 1u);
  frame(1750);  // 700 ms after its start
  EXPECT_EQ(s_record.spoken, (std::vector<std::string>{"first", "next"}));
}

TEST_F(MoviePlayerTest, ACueWhoseWindowHasPassedIsSkippedUnseenAndUnheard) {
  subtitles(
      "<movie filename='m'>\n"
      "  <line lineReference='early' start='100' playAudio='true'/>\n"
      "  <line lineReference='late' start='3000' playAudio='true'/>\n"
      "</movie>\n");
  ASSERT_TRUE(m_player.load("m"));
  frame(0);
  frame(1200);  // past 100 + 1000: skipped
  frame(1300);
  EXPECT_TRUE(s_record.spoken.empty());
  EXPECT_TRUE(s_record.subtitles.empty());
  // A clock that stands still (the movie buffers) holds the cues too.
  for (int i = 0; i < 5; ++i) frame(2999);
  EXPECT_TRUE(s_record.spoken.empty());
  frame(3000);
  EXPECT_EQ(s_record.spoken, std::vector<std::string>{"late"});
  frame(4001);
  frame(4002);
  s_record.subtitles.clear();
  frame(5000);  // after the last cue nothing is drawn
  EXPECT_TRUE(s_record.subtitles.empty());
}

TEST_F(MoviePlayerTest, ACueWithoutARecordingShowsForOneFrame) {
  subtitles("<movie filename='m'><line lineReference='silent' start='100'/></movie>\n");
  ASSERT_TRUE(m_player.load("m"));
  frame(50);
  frame(100);  // its window is [100, 100]
  frame(101);
  EXPECT_EQ(s_record.subtitles.size(), 1u);
  EXPECT_TRUE(s_record.spoken.empty());
}

TEST_F(MoviePlayerTest, WithoutSpeechRenderingTheRecordingPlaysButNoTextIsDrawn) {
  subtitles("<movie filename='m'><line lineReference='a' start='0' playAudio='true'/></movie>\n");
  g_configManager->setInt("no_speech_rendering", 1);
  ASSERT_TRUE(m_player.load("m"));
  EXPECT_FALSE(m_player.subtitlesOn());
  frame(10);
  frame(20);
  EXPECT_EQ(s_record.spoken, std::vector<std::string>{"a"});
  EXPECT_TRUE(s_record.subtitles.empty());
}

// ---------------------------------------------------------------------------
// The skip button
// ---------------------------------------------------------------------------

TEST_F(MoviePlayerTest, TheSkipButtonShowsOnActivityAndHidesAfterTwoSeconds) {
  subtitles("");
  ASSERT_TRUE(m_player.load("m"));
  const int w = m_system.logicalWidth(), h = m_system.logicalHeight();
  EXPECT_EQ(m_player.skipButtonX(), w - 100);
  EXPECT_EQ(m_player.skipButtonY(), h - 40);

  frame(100);
  EXPECT_FALSE(m_player.skipButtonVisible());
  EXPECT_TRUE(s_record.sprites.empty());
  frame(200, INPUT_MOUSE_MOVED, 10, 10);
  EXPECT_TRUE(m_player.skipButtonVisible());
  EXPECT_EQ(s_record.sprites, (std::vector<std::string>{"skipbutton", "pointer"}));
  frame(2200);
  EXPECT_TRUE(m_player.skipButtonVisible());
  frame(2201);
  EXPECT_FALSE(m_player.skipButtonVisible());
  frame(2300, INPUT_LEFT_DOWN, 10, 10);  // a press elsewhere shows it too, without a click
  EXPECT_TRUE(m_player.skipButtonVisible());
  EXPECT_EQ(m_player.clickCount(), 0);
}

TEST_F(MoviePlayerTest, TwoClicksWithinTwoSecondsEndTheMovieAndALaterOneCountsAsFirst) {
  subtitles("");
  ASSERT_TRUE(m_player.load("m"));
  const int x = m_player.skipButtonX(), y = m_player.skipButtonY();
  frame(0, INPUT_MOUSE_MOVED, x, y);
  s_record.sprites.clear();
  frame(100, INPUT_LEFT_DOWN, x, y);  // the corner: edges count
  EXPECT_EQ(m_player.clickCount(), 1);
  EXPECT_EQ(s_record.sprites, (std::vector<std::string>{"skipbutton_press", "pointer"}));
  frame(1500, INPUT_MOUSE_MOVED, x + 1, y + 1);  // keeps the button up
  frame(2101, INPUT_LEFT_DOWN, x + 100, y + 40);  // 2001 ms after the first: a first click again
  EXPECT_EQ(m_player.clickCount(), 1);
  frame(4000, INPUT_LEFT_DOWN, x + 50, y + 20);
  EXPECT_EQ(m_player.clickCount(), 2);
}

// A press and its release in one frame (a tap) count as a click, also on a
// button that shows only with that tap.
TEST_F(MoviePlayerTest, TwoTapsOnTheSkipButtonEndTheMovie) {
  subtitles("");
  ASSERT_TRUE(m_player.load("m"));
  const int x = m_player.skipButtonX() + 5, y = m_player.skipButtonY() + 5;
  ASSERT_FALSE(m_player.skipButtonVisible());
  frame(0, INPUT_LEFT_DOWN | INPUT_LEFT_UP, x, y);
  EXPECT_EQ(m_player.clickCount(), 1);
  frame(300, INPUT_LEFT_DOWN | INPUT_LEFT_UP, x, y);
  EXPECT_EQ(m_player.clickCount(), 2);
}

TEST_F(MoviePlayerTest, AMissingSkipButtonSpriteIsNeverDrawnNorHit) {
  subtitles("");
  s_haveSkipButton = false;
  ASSERT_TRUE(m_player.load("m"));
  const int w = m_system.logicalWidth(), h = m_system.logicalHeight();
  EXPECT_EQ(m_player.skipButtonWidth(), 0);
  frame(0, INPUT_LEFT_DOWN, w, h);
  frame(10, INPUT_LEFT_DOWN, w, h);
  EXPECT_EQ(m_player.clickCount(), 0);
  EXPECT_TRUE(s_record.sprites.empty());
}

}  // namespace
