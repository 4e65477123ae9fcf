// Speech on the demo data, seen and heard: a new game in the engine's own
// process on a real window (Xvfb, Mesa) with OpenAL Soft's wave output. The
// hall's opening makes Tamsel speak in the tailed box with its tail at her
// speech point while her head frames change; after the opening the test adds a
// voiceover (the monologue box at the bottom centre), a phone line (the jagged
// box) and an out-of-view line (against the left edge). Every box holds black
// text. A game track started through the audio manager plays a steady tone in
// the left channel only: the voices, centred, cancel in left minus right, so
// the tone's level there shows the ducking under each voice, and the right
// channel holds the voices.
//
// The game runs in a child process (OpenAL Soft reads its configuration once
// per process) that writes what it saw to a results file; the test reads that
// and the WAV. Skips without an X display or without the demo data.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "engine/demo_window_fixture.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/scene_manager.h"
#include "support/test_support.h"
#include "system/system.h"
#include "ui/ui.h"
#include "world/game.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/speech_lines.h"

namespace kz8test {
namespace {

const char* const HALL = "scene_01_gallery_interior";
const char* const PROBE_TRACK = "speech_probe";
const char* const FOLDER_VARIABLE = "KZ8_SPEECH_DEMO_FOLDER";
constexpr double PROBE_HZ = 1234.0;
constexpr int OUT_OF_VIEW_Y = 200;

// ---------------------------------------------------------------------------
// The data: the demo's, with a music archive of the test's own
// ---------------------------------------------------------------------------

// The probe track: a steady tone in the left channel, looping. The demo's own
// tracks (the hall's, the menu's) are silent here, so nothing else is music.
const char* const PROBE_SOUND =
    "format rate=44100 channels=2 length=4 loop\n"
    "tone at=0 dur=4 freq=1234 amp=0.5 pan=-1\n";
const char* const SILENCE_SOUND = "format rate=44100 channels=2 length=1 loop\n";

void makeData(const std::string& folder) {
  const std::string demo = KZ8_DEMO_DATA;
  for (const auto& entry : std::filesystem::directory_iterator(demo)) {
    if (entry.path().filename() == "music.kz8a") continue;
    std::filesystem::create_symlink(entry.path(), folder + entry.path().filename().string());
  }
  const std::string music = folder + "music_src/audio/music/";
  std::filesystem::create_directories(music);
  writeFile(folder + "probe.synth", PROBE_SOUND);
  writeFile(folder + "silence.synth", SILENCE_SOUND);
  const std::vector<std::pair<std::string, std::string>> tracks = {
      {PROBE_TRACK, "probe.synth"}, {"gallery_night", "silence.synth"}, {"MENU_01_168", "silence.synth"}};
  for (const auto& [name, source] : tracks) {
    CommandResult made = runTool({"ogg", folder + source, music + name + ".ogg"});
    ASSERT_EQ(made.status, 0) << made.output;
  }
  packArchive(folder + "music.kz8a", folder + "music_src", true);
}

// ---------------------------------------------------------------------------
// The child: plays the game and writes what it saw
// ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

class Recorder {
 public:
  explicit Recorder(Clock::time_point start) : m_start(start) {}
  double now() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }
  void put(const std::string& key, double value) { m_out << key << " " << value << "\n"; }
  void write(const std::string& path) { writeFile(path, m_out.str()); }

 private:
  Clock::time_point m_start;
  std::ostringstream m_out;
};

// Ends the child with a status other than 0, saying why (shown by the test).
[[noreturn]] void fail(const char* why) {
  fprintf(stderr, "speech demo: %s\n", why);
  exit(2);
}

Mega* character(const char* name) {
  return g_location ? static_cast<Mega*>(g_location->findObject(name)) : nullptr;
}

struct FreePixels {
  void operator()(uint8_t* p) const { free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreePixels>;

Pixels drawGame() {
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  g_game->render(0.0f);
  return Pixels(g_system->screenshot());
}

// The pixels a line adds to the frame: the frame drawn with the line and
// without it, compared. Bounds in logical coordinates; the tail is the span of
// the changed pixels in the lowest rows; text: dark pixels well inside the box.
struct Seen {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int tailLeft = 1 << 20, tailRight = -1;
  int count = 0, dark = 0;
};

Seen lineSeen(GameObject* speaker) {
  Pixels with = drawGame();
  speaker->m_speaking = false;
  Pixels without = drawGame();
  speaker->m_speaking = true;
  Seen seen;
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

void putSeen(Recorder* out, const std::string& name, const Seen& seen) {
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

// Runs a line from the moment its voice plays to its end: the box seen a
// third of a second in, the voice's start and end times, the speaker's head
// frames while it talks.
void followLine(Recorder* out, const std::string& name, Mega* speaker, std::set<int>* heads = nullptr) {
  if (!onscreen::runUntil([speaker] { return speaker->m_speaking && g_audioManager->isSpeechPlaying(); }, 60))
    fail("no line with its voice");
  const double voiceStart = out->now();
  out->put(name + ".voiceStart", voiceStart);
  onscreen::runUntil([out, voiceStart] { return out->now() > voiceStart + 0.35; });
  float x, y;
  speechPoint(speaker, &x, &y);
  out->put(name + ".speakerX", x);
  out->put(name + ".speakerY", y);
  putSeen(out, name, lineSeen(speaker));
  double voiceEnd = -1.0;
  onscreen::runUntil(
      [&] {
        if (heads && speaker->m_talkState == 1) heads->insert(speaker->m_headFrame);
        if (voiceEnd < 0.0 && !g_audioManager->isSpeechPlaying()) voiceEnd = out->now();
        return !speaker->m_speaking;
      },
      60);
  if (speaker->m_speaking || voiceEnd < 0.0) fail("the line or its voice did not end");
  out->put(name + ".voiceEnd", voiceEnd);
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

  void playGame(const std::string& data, const std::string& results);
  // The child's whole run; exits 0 once the results are written.
  void playSpeechDemo(const std::string& data, const std::string& results) {
    playGame(data, results);  // its folders go with it
    exit(0);
  }
};

void SpeechDemo::playGame(const std::string& data, const std::string& results) {
  const std::string wav = routeOpenALToWaveFile(m_user);
  m_dataFolder = data;
  Recorder out(Clock::now());
  start();
  if (HasFatalFailure()) fail("no main menu");
  newGameIn(HALL, 0);
  if (!onscreen::runUntil([] { return g_modeStack->topMode() == MODE_GAME && g_location && character("tamsel"); },
                          60))
    fail("no hall with Tamsel");
  Mega* tamsel = character("tamsel");

  // The hall's clock ticks on an effects channel: quiet, so the WAV holds the
  // voices and the probe track only.
  g_audioManager->stopAllSfx();
  if (!g_audioManager->playMusic(PROBE_TRACK, 1.0f, true, 0.0f)) fail("the probe track did not start");
  out.put("musicStart", out.now());

  // The opening's first line, in the tailed box.
  std::set<int> heads;
  followLine(&out, "opening", tamsel, &heads);
  if (tamsel->m_speechKey != "gal_tam_intro_1") fail("the opening's first line is not gal_tam_intro_1");
  out.put("opening.headFrames", heads.size());
  // The rest of the opening's lines are clicked through, as a player may.
  if (!onscreen::runSkippingLines(
          [] {
            return g_sceneManager->runnerCount() == 0 && g_ui && g_ui->m_inputOn && g_ui->m_mode == UI_MODE_PLAY &&
                   !g_screenEffects->inEffect();
          },
          240))
    fail("the opening did not end");
  g_audioManager->stopAllSfx();
  onscreen::runUntil([&out, t = out.now()] { return out.now() > t + 1.0; });

  // The test's own lines, one after another.
  queueVoiceover(tamsel, "map_vo_intro_1", "tamsel_voiceover");
  followLine(&out, "voiceover", tamsel);
  // As the demo's call to the professor: his line said by the player.
  queueSpeak(tamsel, "ph_osk_1", nullptr, nullptr, "oskavendrill_phone");
  followLine(&out, "phone", tamsel);
  queueOutOfViewSpeech(tamsel, "roof_tam_oov_1", OUT_OF_VIEW_Y, "left", "tamsel");
  followLine(&out, "outOfView", tamsel);

  // A quiet stretch at the end: the track alone, not ducked.
  g_audioManager->stopAllSfx();
  const double quiet = out.now();
  onscreen::runUntil([&out, quiet] { return out.now() > quiet + 2.0; });
  out.put("quietStart", quiet);
  out.put("quietEnd", out.now());
  out.put("logicalWidth", g_system->logicalWidth());
  out.put("logicalHeight", g_system->logicalHeight());
  stop();  // closes the device, which completes the file
  out.write(results);
  std::filesystem::copy_file(wav, results + ".wav");
}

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

// The 16-bit stereo samples of OpenAL Soft's WAV file.
struct Wave {
  std::vector<int16_t> left, right;
  static constexpr int RATE = 44100;
};

Wave readWave(const std::string& bytes) {
  Wave wave;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    uint32_t size;
    memcpy(&size, bytes.data() + at + 4, 4);
    at += 8;
    if (id == "data") {
      size = static_cast<uint32_t>(std::min<size_t>(size, bytes.size() - at));
      for (size_t i = 0; i + 4 <= size; i += 4) {
        int16_t l, r;
        memcpy(&l, bytes.data() + at + i, 2);
        memcpy(&r, bytes.data() + at + i + 2, 2);
        wave.left.push_back(l);
        wave.right.push_back(r);
      }
      break;
    }
    at += size;
  }
  return wave;
}

// The probe tone's amplitude in left minus right between two times (seconds),
// by a Goertzel filter at its frequency.
double toneLevel(const Wave& wave, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from) * Wave::RATE);
  const size_t b = std::min(wave.left.size(), static_cast<size_t>(to * Wave::RATE));
  if (b <= a) return -1.0;
  const double k = 2.0 * std::cos(2.0 * M_PI * PROBE_HZ / Wave::RATE);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = a; i < b; ++i) {
    const double s = (static_cast<double>(wave.left[i]) - wave.right[i]) + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(b - a);
}

// RMS of the right channel (the voices; the probe is in the left only).
double rightLevel(const Wave& wave, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from) * Wave::RATE);
  const size_t b = std::min(wave.right.size(), static_cast<size_t>(to * Wave::RATE));
  if (b <= a) return -1.0;
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(wave.right[i]) * wave.right[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

// The probe tone's highest level over half-second blocks: its full level.
double loudestTone(const Wave& wave) {
  double loudest = 0.0;
  const double length = wave.left.size() / static_cast<double>(Wave::RATE);
  for (double t = 0.0; t + 0.5 < length; t += 0.5) loudest = std::max(loudest, toneLevel(wave, t, t + 0.5));
  return loudest;
}

// Where the probe tone starts in the WAV: the first 20 ms block at half its
// later level.
double toneOnset(const Wave& wave, double steady) {
  const double block = 0.02;
  for (double t = 0.0; t + block < wave.left.size() / static_cast<double>(Wave::RATE); t += block)
    if (toneLevel(wave, t, t + block) > steady * 0.5) return t;
  return -1.0;
}

TEST_F(SpeechDemo, TheBoxesShowAndTheVoicesDuckTheGameTrack) {
  // The child process runs this test again: it finds the parent's folders in
  // the environment.
  const char* inherited = getenv(FOLDER_VARIABLE);
  std::unique_ptr<TempDir> folder(inherited ? nullptr : new TempDir());
  const std::string base = inherited ? inherited : folder->path();
  if (!inherited) {
    std::filesystem::create_directories(base + "data");
    makeData(base + "data/");
    if (HasFatalFailure()) return;
    setenv(FOLDER_VARIABLE, base.c_str(), 1);
  }
  const std::string results = base + "results.txt";
  runDeathTestsInAFreshProcess();
  EXPECT_EXIT(playSpeechDemo(base + "data/", results), ::testing::ExitedWithCode(0), "");
  unsetenv(FOLDER_VARIABLE);
  ASSERT_TRUE(fileExists(results));
  std::map<std::string, double> r = readResults(results);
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

  // The sound: the probe's onset aligns the WAV with the game's times.
  const Wave wave = readWave(readFile(results + ".wav"));
  ASSERT_GT(wave.left.size(), static_cast<size_t>(Wave::RATE * 5)) << "the wave output wrote the game's sound";
  const double steady = loudestTone(wave);
  ASSERT_GT(steady, 1000.0) << "the game track";
  const double onset = toneOnset(wave, steady);
  ASSERT_GE(onset, 0.0);
  const double shift = onset - r["musicStart"];
  const double quietFrom = r["quietStart"] + shift + 0.2, quietTo = r["quietEnd"] + shift - 0.2;
  const double quietLevel = toneLevel(wave, quietFrom, quietTo);
  EXPECT_NEAR(quietLevel / steady, 1.0, 0.04) << "the track at its full level after the lines";
  const double quietRight = rightLevel(wave, quietFrom, quietTo);
  for (const char* line : {"opening", "voiceover", "phone", "outOfView"}) {
    SCOPED_TRACE(line);
    const double from = r[std::string(line) + ".voiceStart"] + shift + 0.25;
    const double to = r[std::string(line) + ".voiceEnd"] + shift - 0.25;
    ASSERT_GT(to, from + 0.3) << "a voice of some length";
    EXPECT_GT(rightLevel(wave, from, to), std::max(200.0, 4.0 * quietRight)) << "the voice in the WAV";
    const double ducked = toneLevel(wave, from, to) / quietLevel;
    EXPECT_NEAR(ducked, 0.9, 0.04) << "the game track ducked under the voice";
  }
  const double between = r["voiceover.voiceStart"] + shift - 0.5;
  EXPECT_NEAR(toneLevel(wave, between - 0.4, between) / quietLevel, 1.0, 0.04) << "back up between lines";
}

}  // namespace
}  // namespace kz8test
