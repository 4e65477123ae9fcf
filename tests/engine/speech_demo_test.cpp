// Speech on the demo data, seen and heard: a new game in the engine's own
// process on a real window (Xvfb, Mesa) on the fixed step with the silent
// sound. The hall's opening makes Tamsel speak in the tailed box with its tail
// at her speech point while her head frames change; after the opening the test
// adds a voiceover (the monologue box at the bottom centre), a phone line (the
// jagged box) and an out-of-view line (against the left edge). Every box holds
// black text. A game track started through the audio manager plays all
// along: the sound record shows each voice on the speech channel for exactly
// its recording's length, the track at 0.9 of its volume under each voice and
// at the whole of it again after, frame by frame. Skips without an X display
// or without the demo data.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/sound_record.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "engine/demo_characters.h"
#include "engine/demo_places.h"
#include "engine/demo_window_fixture.h"
#include "engine/game.h"
#include "engine/playthrough_sound.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/scene_manager.h"
#include "support/test_support.h"
#include "system/system.h"
#include "ui/ui.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/speech_lines.h"

namespace kz8test {
namespace {

// The game track under the voices, at its full volume without a fade; the
// hall's own track is another one.
const char* const GAME_TRACK = "archive_clock";
constexpr int OUT_OF_VIEW_Y = 200;

// What the run saw, by name.
class Results {
 public:
  void put(const std::string& key, double value) { m_values[key] = value; }
  double operator[](const std::string& key) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> m_values;
};

// The frame the run is in.
double frameNow() { return static_cast<double>(g_runClock.frame()); }

// The pixels a line adds to the frame: the frame drawn with the line and
// without it, compared. Bounds in logical coordinates; the tail is the span of
// the changed pixels in the lowest rows; text: dark pixels well inside the box.
struct LineSeen {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int tailLeft = 1 << 20, tailRight = -1;
  int count = 0, dark = 0;
};

LineSeen lineSeen(GameObject* speaker) {
  onscreen::Pixels with = onscreen::drawGame();
  speaker->m_speaking = false;
  onscreen::Pixels without = onscreen::drawGame();
  speaker->m_speaking = true;
  LineSeen seen;
  if (!with || !without) return seen;
  const int w = g_system->displayWidth(), h = g_system->displayHeight();
  const float sx = static_cast<float>(g_system->logicalWidth()) / w;
  const float sy = static_cast<float>(g_system->logicalHeight()) / h;
  std::vector<uint8_t> changed(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const uint8_t* a = with.get() + i * 4;
      const uint8_t* b = without.get() + i * 4;
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 60) continue;
      changed[i] = 1;
      ++seen.count;
      const int lx = static_cast<int>(x * sx), ly = static_cast<int>(y * sy);
      seen.left = std::min(seen.left, lx);
      seen.right = std::max(seen.right, lx);
      seen.top = std::min(seen.top, ly);
      seen.bottom = std::max(seen.bottom, ly);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!changed[i]) continue;
      const int lx = static_cast<int>(x * sx), ly = static_cast<int>(y * sy);
      if (ly >= seen.bottom - 2) {
        seen.tailLeft = std::min(seen.tailLeft, lx);
        seen.tailRight = std::max(seen.tailRight, lx);
      }
      const uint8_t* a = with.get() + i * 4;
      const bool inside = lx > seen.left + 12 && lx < seen.right - 12 && ly > seen.top + 12 && ly < seen.bottom - 12;
      if (inside && a[0] < 60 && a[1] < 60 && a[2] < 60) ++seen.dark;
    }
  }
  return seen;
}

void putSeen(Results* out, const std::string& name, const LineSeen& seen) {
  out->put(name + ".left", seen.left);
  out->put(name + ".top", seen.top);
  out->put(name + ".right", seen.right);
  out->put(name + ".bottom", seen.bottom);
  out->put(name + ".tailLeft", seen.tailLeft);
  out->put(name + ".tailRight", seen.tailRight);
  out->put(name + ".count", seen.count);
  out->put(name + ".dark", seen.dark);
}

// Where the location's speech pass puts a speaker's line (logical pixels).
void speechPoint(GameObject* speaker, float* x, float* y) {
  *x = speaker->giveSpeechBoxScreenX() + g_location->m_camera.scrollX();
  *y = kz8_world_to_screen_y(speaker->m_speechBox.y) + g_location->m_camera.scrollY();
  g_location->m_camera.worldToScreen(*x, *y);
}

// Runs a line from the frame its voice plays to its end: the box seen a
// third of a second in, the voice's first frame and the first frame without
// it, the speaker's head frames while it talks.
bool followLine(Results* out, const std::string& name, Mega* speaker, std::set<int>* heads = nullptr) {
  if (!onscreen::runUntil([speaker] { return speaker->m_speaking && g_audioManager->isSpeechPlaying(); }, 60)) {
    ADD_FAILURE() << name << ": no line with its voice";
    return false;
  }
  const double voiceStart = frameNow();
  out->put(name + ".voiceStart", voiceStart);
  onscreen::runFor(350);
  float x, y;
  speechPoint(speaker, &x, &y);
  out->put(name + ".speakerX", x);
  out->put(name + ".speakerY", y);
  putSeen(out, name, lineSeen(speaker));
  double voiceEnd = -1.0;
  onscreen::runUntil(
      [&] {
        if (heads && speaker->m_talkState == 1) heads->insert(speaker->m_headFrame);
        if (voiceEnd < 0.0 && !g_audioManager->isSpeechPlaying()) voiceEnd = frameNow();
        return !speaker->m_speaking;
      },
      60);
  if (speaker->m_speaking || voiceEnd < 0.0) {
    ADD_FAILURE() << name << ": the line or its voice did not end";
    return false;
  }
  out->put(name + ".voiceEnd", voiceEnd);
  return true;
}

// On the engine's default display (full screen): the boxes are seen in window
// pixels, scaled to the screen's.
class SpeechDemo : public DemoWindowTest {
 protected:
  SpeechDemo() : DemoWindowTest(DemoDisplay::START_UP_DEFAULT) {}

  void SetUp() override {
    DemoWindowTest::SetUp();
    if (IsSkipped()) return;
    if (!fileExists(std::string(KZ8_DEMO_DATA) + "graphics.kz8a") ||
        !fileExists(std::string(KZ8_DEMO_DATA) + "audio/speech/english.kzs"))
      GTEST_SKIP() << "no demo data";
  }
};

// The line on the speech channel that starts in the frame.
const SpokenLine* lineFrom(const std::vector<SpokenLine>& lines, double frame) {
  for (const SpokenLine& line : lines)
    if (static_cast<double>(line.start) == frame) return &line;
  return nullptr;
}

TEST_F(SpeechDemo, TheBoxesShowAndTheVoicesDuckTheGameTrack) {
  Results r;
  start();
  ASSERT_FALSE(HasFatalFailure()) << "no main menu";
  newGameIn(HALL, 0);
  ASSERT_TRUE(onscreen::runUntil(
      [] { return g_modeStack->topMode() == MODE_GAME && g_location && character("tamsel"); }, 60))
      << "no hall with Tamsel";
  Mega* tamsel = character("tamsel");

  ASSERT_TRUE(g_audioManager->playMusic(GAME_TRACK, 1.0f, true, 0.0f)) << "the game track did not start";
  const uint64_t musicStart = g_runClock.frame();

  // The opening's first line, in the tailed box.
  std::set<int> heads;
  ASSERT_TRUE(followLine(&r, "opening", tamsel, &heads));
  ASSERT_EQ(tamsel->m_speechKey, "gal_tam_intro_1") << "the opening's first line";
  r.put("opening.headFrames", heads.size());
  // The rest of the opening's lines are clicked through, as a player may.
  ASSERT_TRUE(onscreen::runSkippingLines(
      [] {
        return g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY &&
               !g_screenEffects->inEffect();
      },
      240))
      << "the opening did not end";
  onscreen::runFor(1000);

  // The test's own lines, one after another.
  queueVoiceover(tamsel, "map_vo_intro_1", "tamsel_voiceover");
  ASSERT_TRUE(followLine(&r, "voiceover", tamsel));
  // As the demo's call to the professor: his line said by the player.
  queueSpeak(tamsel, "ph_osk_1", nullptr, nullptr, "oskavendrill_phone");
  ASSERT_TRUE(followLine(&r, "phone", tamsel));
  queueOutOfViewSpeech(tamsel, "roof_tam_oov_1", OUT_OF_VIEW_Y, "left", "tamsel");
  ASSERT_TRUE(followLine(&r, "outOfView", tamsel));

  // A quiet stretch at the end: the track alone, not ducked.
  const uint64_t quietStart = g_runClock.frame();
  onscreen::runFor(2000);
  const uint64_t quietEnd = g_runClock.frame();
  const float master = g_audioManager->musicVolume();
  r.put("logicalWidth", g_system->logicalWidth());
  r.put("logicalHeight", g_system->logicalHeight());

  const double width = r["logicalWidth"], height = r["logicalHeight"];
  ASSERT_GT(width, 0.0);

  // The opening's line: the tailed box above Tamsel, its tail down at her
  // speech point; her head moved while she spoke.
  EXPECT_GT(r["opening.count"], 500) << "a box";
  // The tail narrows to a point below a pixel wide: its last rows blend away.
  EXPECT_NEAR(r["opening.bottom"], r["opening.speakerY"], 6) << "the tail reaches down to the speech point";
  EXPECT_LE(r["opening.tailLeft"], r["opening.speakerX"] + 2) << "the tail at the speaker";
  EXPECT_GE(r["opening.tailRight"], r["opening.speakerX"] - 2) << "the tail at the speaker";
  EXPECT_LT(r["opening.tailRight"] - r["opening.tailLeft"], 24) << "a tail, not a box edge";
  EXPECT_LT(r["opening.top"], r["opening.speakerY"] - 40) << "the box stands above its tail";
  EXPECT_GT(r["opening.dark"], 30) << "black text";
  EXPECT_GE(r["opening.headFrames"], 2) << "Tamsel's head frame changes while she speaks";

  // The voiceover: the monologue box at the bottom centre.
  EXPECT_GT(r["voiceover.count"], 500);
  EXPECT_NEAR((r["voiceover.left"] + r["voiceover.right"]) / 2.0, width / 2.0, 12) << "centred";
  EXPECT_GT(r["voiceover.top"], height / 2.0) << "in the lower half";
  EXPECT_GT(r["voiceover.bottom"], height - 80) << "near the bottom";
  EXPECT_GT(r["voiceover.dark"], 30) << "black text";

  // The phone line: the jagged box, centred on the height of the speech
  // point and shifted to its right; the out-of-view line against the left
  // edge.
  EXPECT_GT(r["phone.count"], 500);
  EXPECT_NEAR((r["phone.top"] + r["phone.bottom"]) / 2.0, r["phone.speakerY"], 12) << "centred on the point";
  EXPECT_GT((r["phone.left"] + r["phone.right"]) / 2.0, r["phone.speakerX"] + 20) << "right of the speaker";
  EXPECT_GT(r["phone.dark"], 30) << "black text";
  EXPECT_GT(r["outOfView.count"], 500);
  EXPECT_LT(r["outOfView.left"], 20) << "against the left edge";
  EXPECT_GT(r["outOfView.dark"], 30) << "black text";

  // The sound, from the record: the game track from its start to the end of
  // the quiet stretch, at its volume or at 0.9 of it under speech in every
  // frame; each followed line's voice from the frame the game saw it start,
  // its recording's length, to the frame it saw it end, the track lowered in
  // the frame after its start (the audio update that first finds it) and back
  // in the frame of its end.
  const std::vector<SoundEvent>& events = kz8_sound_record().events();
  printSoundDigest("the lines", events);
  int stream = -1;
  for (int s = 0; s < 2; ++s) {
    const SourceState state = sourceAt(events, SoundSource::GAME_MUSIC, s, musicStart);
    if (state.started && state.track == musicPath(GAME_TRACK) && state.since == musicStart) stream = s;
  }
  ASSERT_GE(stream, 0) << "the game track started in the frame the test played it";
  const float full = master * 1.0f;
  EXPECT_FLOAT_EQ(sourceAt(events, SoundSource::GAME_MUSIC, stream, musicStart).gain, full) << "at its volume";
  const std::map<std::string, float> volumes = {{GAME_TRACK, 1.0f}, {"gallery_night", 0.8f}};
  EXPECT_GT(expectDucking(events, volumes, master, musicStart, quietEnd), 0) << "frames under speech";
  EXPECT_TRUE(sourceAt(events, SoundSource::GAME_MUSIC, stream, quietEnd).started) << "the track plays on";
  for (uint64_t frame = quietStart; frame <= quietEnd; ++frame)
    EXPECT_FLOAT_EQ(sourceAt(events, SoundSource::GAME_MUSIC, stream, frame).gain, full)
        << "the track at its full volume after the lines, frame " << frame;
  const std::vector<SpokenLine> lines = spokenLines(events);
  for (const char* name : {"opening", "voiceover", "phone", "outOfView"}) {
    SCOPED_TRACE(name);
    const SpokenLine* line = lineFrom(lines, r[std::string(name) + ".voiceStart"]);
    ASSERT_NE(line, nullptr) << "a voice on the speech channel in the frame the line started";
    EXPECT_GT(line->length, 0.3) << "a voice of some length";
    EXPECT_GT(sourceAt(events, SoundSource::CHANNEL, SPEECH_CHANNEL, line->start).gain, 0.0f) << "heard";
    expectPlayedItsLength(*line, FIXED_STEP_MS);
    EXPECT_EQ(static_cast<double>(line->end), r[std::string(name) + ".voiceEnd"]) << "the voice ends as the game saw it";
    EXPECT_FLOAT_EQ(sourceAt(events, SoundSource::GAME_MUSIC, stream, line->start).gain, full) << "full before";
    EXPECT_FLOAT_EQ(sourceAt(events, SoundSource::GAME_MUSIC, stream, line->start + 1).gain, 0.9f * full)
        << "the game track ducked under the voice";
    EXPECT_FLOAT_EQ(sourceAt(events, SoundSource::GAME_MUSIC, stream, line->end - 1).gain, 0.9f * full)
        << "ducked to the voice's last frame";
    EXPECT_FLOAT_EQ(sourceAt(events, SoundSource::GAME_MUSIC, stream, line->end).gain, full) << "back after";
  }
}

}  // namespace
}  // namespace kz8test
