// The demo's intro as the player meets it: New game from the main menu on the
// real window (Xvfb, Mesa) with OpenAL Soft's wave output. While the first
// subtitle cue shows, the frame holds its speech box, a light box low in the
// middle of the screen with black text; before that cue, and in the pause
// after it before the next one, the same place shows the movie alone. The WAV
// holds the cue's recording from the moment its subtitle shows to the moment
// it goes, and silence around it: the movie's own sound follows the music
// volume, which the test turns down to 0 so that the narrator stands alone.
//
// The game runs in a child process (OpenAL Soft reads its configuration once
// per process) that writes what it saw to a results file, with the WAV's size
// at each moment as the clock shared with the recording; the test reads both.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "system/movie_player.h"
#include "system/system.h"

namespace kz8test {
namespace {

using onscreen::Pixels;

const char* const FOLDER_VARIABLE = "KZ8_INTRO_DEMO_FOLDER";
constexpr int BEFORE_CUE_MS = 700;  // movie time well before the first cue (1500 ms)

// ---------------------------------------------------------------------------
// The child: plays the intro and writes what it saw
// ---------------------------------------------------------------------------

class Results {
 public:
  void put(const std::string& key, double value) { m_out << key << " " << value << "\n"; }
  void write(const std::string& path) { writeFile(path, m_out.str()); }

 private:
  std::ostringstream m_out;
};

[[noreturn]] void fail(const char* why) {
  fprintf(stderr, "intro demo: %s\n", why);
  exit(2);
}

// The movie's frame drawn again as the movie mode draws it, with or without
// its subtitle, and read back.
Pixels drawMovie(MoviePlayer* movie, bool subtitle) {
  MovieHooks& hooks = kz8_movie_hooks();
  auto* const drawSubtitle = hooks.drawSubtitle;
  if (!subtitle) hooks.drawSubtitle = nullptr;
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 255});
  movie->render(0.0f);
  hooks.drawSubtitle = drawSubtitle;
  return onscreen::readFrame();
}

int width() { return g_system->displayWidth(); }
int height() { return g_system->displayHeight(); }
const uint8_t* pixel(const Pixels& p, int x, int y) { return p.get() + (static_cast<size_t>(y) * width() + x) * 4; }
int difference(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}
bool dark(const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }

// Where the subtitle changes the frame, and its colour: the bounds of the
// pixels that differ with and without it, the mean colour of those pixels
// that are light (the box) and the dark pixels well inside the bounds (the
// text).
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int changed = 0, text = 0;
  double r = 0, g = 0, b = 0;
};

Box findBox(const Pixels& with, const Pixels& without) {
  Box box;
  int light = 0;
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      const uint8_t* a = pixel(with, x, y);
      if (difference(a, pixel(without, x, y)) < 60) continue;
      ++box.changed;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      if (a[0] + a[1] + a[2] > 450) {
        ++light;
        box.r += a[0], box.g += a[1], box.b += a[2];
      }
    }
  }
  if (light) box.r /= light, box.g /= light, box.b /= light;
  for (int y = box.top + 12; y < box.bottom - 12; ++y)
    for (int x = box.left + 12; x < box.right - 12; ++x)
      if (dark(pixel(with, x, y))) ++box.text;
  return box;
}

// The share of the box's area drawn in the box's colour.
double boxShare(const Pixels& frame, const Box& box) {
  int inColour = 0, all = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      const uint8_t* p = pixel(frame, x, y);
      ++all;
      if (std::abs(p[0] - box.r) + std::abs(p[1] - box.g) + std::abs(p[2] - box.b) < 40) ++inColour;
    }
  }
  return all ? static_cast<double>(inColour) / all : 0.0;
}

class IntroMovieDemo : public DemoWindowTest {
 protected:
  // The child's whole run; exits 0 once the results are written.
  void playIntro(const std::string& results) {
    const std::string wav = routeOpenALToWaveFile(m_user);
    start();
    if (HasFatalFailure()) fail("no main menu");
    // Only the recordings are heard: the menu's music, and the movie's own
    // sound after it, play at the music volume.
    g_audioManager->setMusicVolume(0.0f);
    if (!onscreen::click("main_menu_new_game") || !onscreen::click("main_menu_straight_to_game"))
      fail("no New game buttons");
    MoviePlayer* movie = nullptr;
    if (!onscreen::runUntil([&] {
          movie = g_system->moviePlayer();
          return g_modeStack->topMode() == MODE_MOVIE && movie && movie->cues().size() >= 2;
        }))
      fail("no intro with its cues");
    const auto wavSize = [&wav] { return static_cast<double>(std::filesystem::file_size(wav)); };
    const auto cueShows = [movie](int cue) { return movie->currentCue() == cue && movie->cues()[cue].shown; };
    Results out;
    out.put("cue0.duration", movie->cues()[0].duration);

    // Before the first cue.
    if (!onscreen::runUntil([&] { return movie->getTimeMs() >= BEFORE_CUE_MS; })) fail("the movie does not run");
    if (cueShows(0)) fail("the first cue shows too early");
    Pixels before = drawMovie(movie, true);

    // The first cue, a third of a second after it shows.
    if (!onscreen::runUntil([&] { return cueShows(0); })) fail("the first cue never shows");
    out.put("cue0.shownAt", wavSize());
    const int shownMs = movie->getTimeMs();
    out.put("cue0.speaking", g_audioManager->isSpeechPlaying());
    if (!onscreen::runUntil([&] { return movie->getTimeMs() >= shownMs + 330; })) fail("the movie stopped");
    if (!cueShows(0)) fail("the first cue went too soon");
    drawMovie(movie, false);  // a frame due now is taken before the pair is drawn
    Pixels without = drawMovie(movie, false);
    Pixels with = drawMovie(movie, true);
    const Box box = findBox(with, without);

    // The pause after it, before the next cue shows.
    if (!onscreen::runUntil([&] { return movie->currentCue() == 1 && !movie->cues()[1].shown; }))
      fail("the first cue never ends");
    out.put("cue0.goneAt", wavSize());
    Pixels between = drawMovie(movie, true);
    if (!onscreen::runUntil([&] { return cueShows(1); })) fail("the second cue never shows");
    out.put("cue1.shownAt", wavSize());

    out.put("box.left", box.left);
    out.put("box.top", box.top);
    out.put("box.right", box.right);
    out.put("box.bottom", box.bottom);
    out.put("box.changed", box.changed);
    out.put("box.text", box.text);
    out.put("share.before", boxShare(before, box));
    out.put("share.during", boxShare(with, box));
    out.put("share.between", boxShare(between, box));
    out.put("width", width());
    out.put("height", height());
    stop();  // in the movie: it goes first, then the sound device, which completes the file
    out.write(results);
    std::filesystem::copy_file(wav, results + ".wav");
    exit(0);
  }
};

// ---------------------------------------------------------------------------
// The test: reads the results and the WAV
// ---------------------------------------------------------------------------

std::map<std::string, double> readResults(const std::string& path) {
  std::map<std::string, double> values;
  std::istringstream in(readFile(path));
  std::string key;
  double value;
  while (in >> key >> value) values[key] = value;
  return values;
}

// The second of the recording at which the WAV file had grown to size bytes.
double secondAt(const std::string& wave, double size) {
  for (size_t at = 12; at + 8 <= wave.size();) {
    uint32_t chunk;
    memcpy(&chunk, &wave[at + 4], 4);
    if (wave.compare(at, 4, "data") == 0) return (size - static_cast<double>(at + 8)) / (4 * 44100.0);
    at += 8 + chunk;
  }
  return -1.0;
}

TEST_F(IntroMovieDemo, TheFirstCuesBoxAndVoiceComeAndGoWithIt) {
  // The child runs this test again: it finds the parent's folder in the
  // environment.
  const char* inherited = getenv(FOLDER_VARIABLE);
  std::unique_ptr<TempDir> folder(inherited ? nullptr : new TempDir());
  const std::string base = inherited ? inherited : folder->path();
  if (!inherited) setenv(FOLDER_VARIABLE, base.c_str(), 1);
  const std::string results = base + "results.txt";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(playIntro(results), ::testing::ExitedWithCode(0), "");
  unsetenv(FOLDER_VARIABLE);
  ASSERT_TRUE(fileExists(results));
  std::map<std::string, double> r = readResults(results);

  // The box: the monologue box, centred low on the screen, light, with text.
  EXPECT_GT(r["box.changed"], 5000) << "a box";
  EXPECT_NEAR((r["box.left"] + r["box.right"]) / 2.0, r["width"] / 2.0, 12) << "centred";
  EXPECT_GT(r["box.top"], r["height"] / 2.0) << "in the lower half";
  EXPECT_GT(r["box.text"], 30) << "black text";
  EXPECT_GT(r["share.during"], 0.5) << "the frame holds the box while the cue shows";
  EXPECT_LT(r["share.before"], 0.05) << "no box before the first cue";
  EXPECT_LT(r["share.between"], 0.05) << "no box once the cue has gone";

  // The voice: the WAV's clock at each moment is its size then.
  EXPECT_EQ(r["cue0.speaking"], 1) << "the recording starts with the subtitle";
  const std::string wave = readFile(results + ".wav");
  const double shown = secondAt(wave, r["cue0.shownAt"]);
  const double gone = secondAt(wave, r["cue0.goneAt"]);
  const double next = secondAt(wave, r["cue1.shownAt"]);
  ASSERT_GT(shown, 1.0);
  EXPECT_NEAR(gone - shown, r["cue0.duration"] / 1000.0, 0.25) << "the cue shows as long as its recording";
  const double silence = wavLevel(wave, shown - 1.0, shown - 0.05);
  const double voice = wavLevel(wave, shown + 0.2, gone - 0.2);
  const double pause = wavLevel(wave, gone + 0.15, next - 0.05);
  EXPECT_GT(voice, 200.0) << "the narrator is heard while the subtitle shows";
  EXPECT_LT(silence, voice / 10.0) << "and not before";
  EXPECT_LT(pause, voice / 10.0) << "nor after";
}

}  // namespace
}  // namespace kz8test
