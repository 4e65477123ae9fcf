// The Theora movie player in a real window: movies made by `kz8-data movie`
// in a "movie" archive, their file names, buffering, the pictures on screen at
// known movie times, the end of a short clip, damaged files, the picture region
// and a display re-made during a movie. Skips without an X display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "system/gl_fixture.h"
#include "video/movie_player_theora.h"
#include "video/theora_video_clip.h"
#include "video/video_test_support.h"

using namespace kz8test;

namespace {

constexpr float MOVIE_FRAME = 1.0f / 15.0f;
constexpr int GROUP_MS = 400;  // six frames of one colour at 15 frames per second

// Colour writes leave the cleared alpha at 0.
const Pixel RED = {255, 0, 0, 0};
const Pixel GREEN = {0, 255, 0, 0};
const Pixel BLUE = {0, 0, 255, 0};
const Pixel GREY = {200, 200, 200, 0};

std::string folder() { return "movies/movie/" + std::to_string(GL_TEST_WIDTH) + "x" + std::to_string(GL_TEST_HEIGHT) + "/"; }

class MoviePlayerTheoraTest : public GLTest {
 protected:
  // Movies shared by the tests, built once.
  static void SetUpTestSuite() {
    s_data = new TempDir();
    std::filesystem::create_directories(s_data->file(folder()));
    auto movie = [](const std::string& name, std::vector<std::string> args) {
      args.insert(args.begin(), {"--fps", "15"});
      makeMovie(*s_data, folder() + name, args);
    };
    movie("colours.ogv", {"--frame", "81,90,240*6", "--frame", "145,54,34*6", "--frame", "41,240,110*6"});
    movie("numbered.ogv", numberedFrames(16));
    movie("three.ogv", {"--frame", "81,90,240", "--frame", "145,54,34", "--frame", "41,240,110"});
    movie("still.ogv", {"--frame", "41,240,110*20"});
    // The left half of the picture red, the right half grey; padding beyond.
    movie("cropped.ogv", {"--size", "64x64", "--picture", "40x48", "--frame", "81,90,240/200*10"});
    movie("intro_english.ogv", {"--frame", "81,90,240*3"});
    movie("intro.ogv", {"--frame", "145,54,34*3"});
    movie("only.ogv", {"--frame", "41,240,110*3"});
    writeFile(s_data->file(folder() + "empty.ogv"), "");
    const std::string good = readFile(s_data->file(folder() + "three.ogv"));
    std::string damagedSetup = good;
    damagedSetup[damagedSetup.find("\x82theora") + 3] ^= 0x5A;  // breaks a page's checksum
    writeFile(s_data->file(folder() + "garbage.ogv"), std::string(5000, '\x5a'));
    writeFile(s_data->file(folder() + "cut.ogv"), good.substr(0, 120));
    writeFile(s_data->file(folder() + "setup.ogv"), damagedSetup);
    // Damage in the last pages only, well after the headers.
    std::string body = readFile(s_data->file(folder() + "numbered.ogv"));
    size_t lastPages = body.size();
    for (int n = 0; n < 6; ++n) lastPages = body.rfind("OggS", lastPages - 1);
    for (size_t i = lastPages; i < body.size(); i += 41) body[i] ^= 0x33;
    writeFile(s_data->file(folder() + "body.ogv"), body);
    packArchive(s_data->file("movie.kz8a"), s_data->file("movies"), true);
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }

  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    setDataFolder(s_data->path());
    g_textLanguage = "english";
    kz8_install_movie_hooks();
    // The platform owns the player and deletes it before its context.
    m_player = new MoviePlayerTheora();
    m_system->setMoviePlayer(m_player);
  }

  // One frame of the movie mode; answers update's keep.
  bool frame() {
    bool keep = m_player->update(MOVIE_FRAME);
    m_system->clear(Colour{0, 0, 0, 0});
    m_player->render(MOVIE_FRAME);
    return keep;
  }

  // Held pictures are not decoded: a clip of few distinct pictures never fills
  // half its queue and stops buffering at the end of its file.
  void waitForBuffer() {
    TheoraVideoClip* clip = m_player->clip();
    waitFor([&] { return clip->countReadyFrames() >= 4 || clip->getEndOfFile(); });
  }

  // Plays to the end (or a limit); answers the number of frames.
  int playToTheEnd(int limit = 600) {
    int frames = 0;
    while (frames < limit) {
      if (m_player->buffering()) waitForBuffer();
      if (!frame()) break;
      ++frames;
      // Paced like frames on a display, so the workers keep up as in the game.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return frames;
  }

  static TempDir* s_data;
  MoviePlayerTheora* m_player = nullptr;
};
TempDir* MoviePlayerTheoraTest::s_data = nullptr;

TEST_F(MoviePlayerTheoraTest, TheFileNameFollowsTheTextLanguageAndFallsBack) {
  struct Case {
    const char* language;
    const char* name;
    const char* file;
    bool loads;
  } cases[] = {
      {"english", "intro", "intro_english.ogv", true},
      {"german", "intro", "intro.ogv", true},
      {"english", "only", "only.ogv", true},
      {"english", "missing", "missing.ogv", false},
      {"english", "empty", "empty.ogv", false},  // an empty entry is no movie
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" in ") + c.language);
    g_textLanguage = c.language;
    EXPECT_EQ(m_player->movieFileName(c.name), folder().substr(7) + c.file);
    // No attempt is made on a missing or empty entry: the library logs nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_player->load(c.name), c.loads);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    m_player->unload();
  }
  // Without the archive nothing loads.
  TempDir empty;
  setDataFolder(empty.path());
  MoviePlayerTheora none;
  EXPECT_FALSE(none.load("intro"));
  EXPECT_EQ(none.movieFileName("intro"), folder().substr(7) + "intro.ogv");
}

TEST_F(MoviePlayerTheoraTest, NothingAdvancesUntilHalfTheQueueIsReady) {
  ASSERT_TRUE(m_player->load("numbered"));
  TheoraVideoClip* clip = m_player->clip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->getQueueSize(), 8);
  EXPECT_TRUE(m_player->buffering());
  // Only this thread takes frames, so the count read before an update is at
  // most the one the update saw.
  for (int i = 0; i < 200 && m_player->buffering(); ++i) {
    int ready = clip->countReadyFrames();
    EXPECT_TRUE(m_player->update(MOVIE_FRAME));
    if (m_player->buffering()) {
      EXPECT_LT(ready, 4);
      EXPECT_EQ(m_player->getTimeMs(), 0);
    }
    m_player->render(MOVIE_FRAME);
    if (m_player->buffering()) waitFor([&] { return clip->countReadyFrames() > ready; });
  }
  EXPECT_FALSE(m_player->buffering());
  EXPECT_GT(m_player->getTimeMs(), 0);
}

TEST_F(MoviePlayerTheoraTest, EachColourCoversTheWholeScreenAtItsTime) {
  ASSERT_TRUE(m_player->load("colours"));
  const Pixel colours[] = {RED, GREEN, BLUE};
  int checked[3] = {};
  for (int i = 0; i < 600; ++i) {
    if (m_player->buffering()) waitForBuffer();
    if (!frame()) break;
    int now = m_player->getTimeMs();
    if (m_player->buffering() || now % GROUP_MS < 100 || now % GROUP_MS > 300 || now >= 3 * GROUP_MS) continue;
    const Pixel& want = colours[now / GROUP_MS];
    for (auto [x, y] : {std::pair{0, 0}, {GL_TEST_WIDTH - 1, 0}, {GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2},
                        {0, GL_TEST_HEIGHT - 1}, {GL_TEST_WIDTH - 1, GL_TEST_HEIGHT - 1}})
      EXPECT_TRUE(near(pixel(x, y), want, 12)) << "at " << now << " ms, pixel " << x << "," << y;
    ++checked[now / GROUP_MS];
  }
  for (int n : checked) EXPECT_GT(n, 0);
}

TEST_F(MoviePlayerTheoraTest, ShortAndStillClipsEndByThemselves) {
  for (const char* name : {"three", "still", "body"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(m_player->load(name));
    EXPECT_LT(playToTheEnd(), 600);
    m_player->unload();
  }
}

// A skip button sprite of 100 x 40 at the bottom-right corner.
bool skipButtonSize(const char* name, int* width, int* height) {
  *width = 100;
  *height = 40;
  return true;
}

TEST_F(MoviePlayerTheoraTest, TwoClicksOnTheSkipButtonEndTheMovie) {
  MovieHooks saved = kz8_movie_hooks();
  kz8_movie_hooks().spriteSize = skipButtonSize;
  ASSERT_TRUE(m_player->load("numbered"));
  kz8_movie_hooks() = saved;
  while (m_player->buffering()) {
    waitForBuffer();
    ASSERT_TRUE(frame());
  }
  const int x = GL_TEST_WIDTH - 50, y = GL_TEST_HEIGHT - 20;
  // The pointer moves onto the button and the left button goes down or up.
  auto press = [&](uint32_t flags) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    SDL_Event button = {};
    button.type = flags == INPUT_LEFT_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = x;
    button.button.y = y;
    SDL_PushEvent(&button);
    m_system->pollEvents();
    return frame();
  };
  EXPECT_TRUE(press(INPUT_LEFT_UP));  // the pointer arrives: the button shows
  EXPECT_TRUE(press(INPUT_LEFT_DOWN));
  EXPECT_EQ(m_player->clickCount(), 1);
  EXPECT_TRUE(press(INPUT_LEFT_UP));
  EXPECT_FALSE(press(INPUT_LEFT_DOWN)) << "the second click ends the movie";
}

TEST_F(MoviePlayerTheoraTest, DamagedHeadersFailTheLoadWithTheLibrarysText) {
  for (const char* name : {"garbage", "cut", "setup"}) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_player->load(name));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(std::string("Movie '") + folder().substr(7) + name + ".ogv' cannot be played: ["),
              std::string::npos)
        << printed;
    EXPECT_EQ(m_player->clip(), nullptr);
  }
  // Nothing stayed behind: the next movie loads.
  EXPECT_TRUE(m_player->load("three"));
}

TEST_F(MoviePlayerTheoraTest, ALoadWhileAMovieIsLoadedIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        m_player->load("three");
        m_player->load("three");
      },
      ::testing::ExitedWithCode(1),
      rx("ERROR: Calling MoviePlayerTheora::load() while a TheoraVideoManager instance already exists!"));
}

TEST_F(MoviePlayerTheoraTest, OnlyThePictureRegionIsShown) {
  ASSERT_TRUE(m_player->load("cropped"));
  EXPECT_EQ(m_player->clip()->getPictureWidth(), 40);
  EXPECT_EQ(m_player->clip()->getPictureHeight(), 48);
  for (int i = 0; i < 600 && m_player->getTimeMs() < 200; ++i) {
    if (m_player->buffering()) waitForBuffer();
    ASSERT_TRUE(frame());
  }
  // Red over the left half, grey over the right, up to the edges: no padding.
  const int w = GL_TEST_WIDTH, h = GL_TEST_HEIGHT;
  EXPECT_TRUE(near(pixel(w / 2 - 8, h / 2), RED, 16));
  EXPECT_TRUE(near(pixel(w / 2 + 8, h / 2), GREY, 24));
  EXPECT_TRUE(near(pixel(w - 2, h / 2), GREY, 24));
  EXPECT_TRUE(near(pixel(w / 4, h - 2), RED, 16));
}

TEST_F(MoviePlayerTheoraTest, ADisplayReMadeTwiceDuringAMovieKeepsItPlayingAndDrawing) {
  ASSERT_TRUE(m_player->load("colours"));
  for (int i = 0; i < 600 && m_player->getTimeMs() < 100; ++i) {
    if (m_player->buffering()) waitForBuffer();
    ASSERT_TRUE(frame());
  }
  m_system->reapplyDisplay();
  m_system->reapplyDisplay();
  EXPECT_NE(m_player->texture(), nullptr);
  ASSERT_TRUE(frame());
  EXPECT_TRUE(near(pixel(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), RED, 12));
  int later = playToTheEnd();
  EXPECT_GT(later, 5);
  EXPECT_LT(later, 600);
}

}  // namespace
