// The demo's intro as the player meets it: New game from the main menu on the
// real window (Xvfb, Mesa) on the fixed step with the silent sound. While the
// first subtitle cue shows, the frame holds its speech box, a light box low in
// the middle of the screen with black text; before that cue, and in the pause
// after it before the next one, the same place shows the movie alone. The
// sound record holds the cue's recording on the speech channel from the frame
// its subtitle shows, for as long as the recording lasts, ending by the frame
// the subtitle goes, and no effect or speech around it until the next cue's
// recording starts as its subtitle shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_driver.h"
#include "audio/audio_manager.h"
#include "audio/sound_record.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "engine/demo_window_fixture.h"
#include "engine/engine.h"
#include "engine/playthrough_sound.h"
#include "system/movie_player.h"
#include "system/system.h"

namespace kz8test {
namespace {

using onscreen::Pixels;

constexpr int BEFORE_CUE_MS = 700;  // movie time well before the first cue (1500 ms)

// ---------------------------------------------------------------------------
// The child: plays the intro and writes what it saw
// ---------------------------------------------------------------------------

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
struct SubtitleBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int changed = 0, text = 0;
  double r = 0, g = 0, b = 0;
};

SubtitleBox findBox(const Pixels& with, const Pixels& without) {
  SubtitleBox box;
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
double boxShare(const Pixels& frame, const SubtitleBox& box) {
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

// The frame the run is in.
uint64_t now() { return g_runClock.frame(); }

// No effect or speech channel plays in the frames from first to last.
void expectNoChannelPlays(const std::vector<SoundEvent>& events, uint64_t first, uint64_t last, const char* when) {
  for (int channel = 0; channel < NUM_AUDIO_CHANNELS; ++channel) {
    for (uint64_t frame = first; frame <= last; ++frame) {
      if (!sourceAt(events, SoundSource::CHANNEL, channel, frame).started) continue;
      ADD_FAILURE() << "channel " << channel << " plays in frame " << frame << ", " << when;
      break;
    }
  }
}

class IntroMovieDemo : public DemoWindowTest {};

TEST_F(IntroMovieDemo, TheFirstCuesBoxAndVoiceComeAndGoWithIt) {
  start();
  ASSERT_FALSE(HasFatalFailure()) << "no main menu";
  ASSERT_TRUE(onscreen::click("main_menu_new_game") && onscreen::click("main_menu_straight_to_game"))
      << "no New game buttons";
  MoviePlayer* movie = nullptr;
  ASSERT_TRUE(onscreen::runUntil([&] {
    movie = g_system->moviePlayer();
    return g_modeStack->topMode() == MODE_MOVIE && movie && movie->cues().size() >= 2;
  })) << "no intro with its cues";
  const auto cueShows = [movie](int cue) { return movie->currentCue() == cue && movie->cues()[cue].shown; };
  const uint64_t movieFrame = now();
  const int duration = movie->cues()[0].duration;

  // Before the first cue.
  ASSERT_TRUE(onscreen::runUntil([&] { return movie->getTimeMs() >= BEFORE_CUE_MS; })) << "the movie does not run";
  ASSERT_FALSE(cueShows(0)) << "the first cue shows too early";
  Pixels before = drawMovie(movie, true);

  // The first cue, a third of a second after it shows.
  ASSERT_TRUE(onscreen::runUntil([&] { return cueShows(0); })) << "the first cue never shows";
  const uint64_t shown = now();
  const int shownMs = movie->getTimeMs();
  ASSERT_TRUE(onscreen::runUntil([&] { return movie->getTimeMs() >= shownMs + 330; })) << "the movie stopped";
  ASSERT_TRUE(cueShows(0)) << "the first cue went too soon";
  drawMovie(movie, false);  // a frame due now is taken before the pair is drawn
  Pixels without = drawMovie(movie, false);
  Pixels with = drawMovie(movie, true);
  const SubtitleBox box = findBox(with, without);

  // The pause after it, before the next cue shows.
  ASSERT_TRUE(onscreen::runUntil([&] { return movie->currentCue() == 1 && !movie->cues()[1].shown; }))
      << "the first cue never ends";
  const uint64_t gone = now();
  Pixels between = drawMovie(movie, true);
  ASSERT_TRUE(onscreen::runUntil([&] { return cueShows(1); })) << "the second cue never shows";
  const uint64_t nextShown = now();

  // The box: the monologue box, centred low on the screen, light, with text.
  EXPECT_GT(box.changed, 5000) << "a box";
  EXPECT_NEAR((box.left + box.right) / 2.0, width() / 2.0, 12) << "centred";
  EXPECT_GT(box.top, height() / 2.0) << "in the lower half";
  EXPECT_GT(box.text, 30) << "black text";
  EXPECT_GT(boxShare(with, box), 0.5) << "the frame holds the box while the cue shows";
  EXPECT_LT(boxShare(before, box), 0.05) << "no box before the first cue";
  EXPECT_LT(boxShare(between, box), 0.05) << "no box once the cue has gone";

  // The voice: the recording starts on the speech channel in the frame the
  // subtitle shows, plays its length and has ended when the subtitle goes;
  // the next cue's starts with its subtitle. No effect or speech plays
  // before the first cue nor in the pause after it.
  const std::vector<SoundEvent>& events = kz8_sound_record().events();
  printSoundDigest("the intro", events);
  std::vector<SpokenLine> lines;
  for (const SpokenLine& line : spokenLines(events))
    if (line.start >= movieFrame) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u) << "the two cues' recordings";
  EXPECT_EQ(lines[0].start, shown) << "the recording starts with the subtitle";
  EXPECT_GT(sourceAt(events, SoundSource::CHANNEL, SPEECH_CHANNEL, shown).gain, 0.0f) << "heard";
  EXPECT_NEAR(lines[0].length * 1000.0, duration, 1.0) << "the cue shows for its recording's length";
  expectPlayedItsLength(lines[0], FIXED_STEP_MS);
  EXPECT_LE(lines[0].end, gone) << "the recording has ended when the subtitle goes";
  EXPECT_EQ(gone - shown, static_cast<uint64_t>(framesOf(duration / 1000.0, FIXED_STEP_MS)))
      << "the subtitle shows for the recording's length";
  EXPECT_EQ(lines[1].start, nextShown) << "the next recording starts with its subtitle";
  expectNoChannelPlays(events, movieFrame, shown - 1, "before the first cue");
  expectNoChannelPlays(events, lines[0].end, nextShown - 1, "after the first cue");
}

}  // namespace
}  // namespace kz8test
