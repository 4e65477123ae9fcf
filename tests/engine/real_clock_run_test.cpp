// The one run of the demo on the real clock with OpenAL Soft, as the game's
// process runs it (every other real-window test plays on the fixed step with
// the silent sound): New game from the main menu with the intro skipped, the
// hall, the opening's first line heard to its end in OpenAL Soft's wave
// recording, the menu over the game, Alt+Return there, and Quit.
//
// The test runs its own program again on the same test as the child (OpenAL
// Soft reads its configuration once per process; the child records to a WAV
// file); the child's exit status says whether its run passed. The parent then
// reads the recording against the WAV sizes the child noted as the line
// started and ended, and the settings the Quit wrote. Every wait is on the
// game's state, bounded by play time that a slow frame counts at most at the
// engine's cap: a loaded machine draws the run out but does not fail it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "engine/engine.h"
#include "engine/playthrough_process.h"
#include "engine/playthrough_story.h"
#include "system/system.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const REAL_CLOCK_FOLDER_VARIABLE = "KZ8_REAL_CLOCK_FOLDER";
// A limit, not a wait: the run takes well under a minute on a quiet machine.
constexpr int CHILD_SECONDS = 1200;
// Play seconds (see onscreen::PlayClock) for the opening's first line to
// start and end, and for the Quit to reach the platform.
constexpr int LINE_SECONDS = 90;
constexpr int QUIT_SECONDS = 30;
constexpr int MENU_LIMIT_SECONDS = 20;

// Speech alone is heard: the music (the menu's, the hall's and the movie's
// sound follow its volume) and the effects are silent, so the stretch before
// the line is silence and the line's is its voice.
const char* const SPEECH_ONLY_SETTINGS = "fullscreen=0\nvolume_music=0\nvolume_sfx=0\nvolume_speech=100\n";
const char* const OPENING_LINE = "gal_tam_intro_1";
const char* const RESULTS_FILE = "results.txt";
const char* const WAV_COPY = "run.wav";
// The user folder of the child's run, in the folder it shares with the parent.
const char* const USER_FOLDER = "user/";

// A line's voice as the recording holds it: well above the dither of a
// silent 16-bit output (about 1e-5 of full scale), and many times the
// stretch before it.
constexpr double VOICE_LEAST_RMS = 0.01;
constexpr double FULL_SCALE = 32768.0;  // of a 16-bit sample
constexpr double VOICE_OVER_SILENCE = 20.0;
constexpr double SILENCE_SECONDS = 1.0;
// The babble voice says the line ("Four thousand years old, and still no one
// can read you.") in about four seconds.
constexpr double LINE_LEAST_SECONDS = 1.0;

uint64_t diskFileSize(const std::string& path) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Where a spoken line lies in the recording, by the WAV file's size at frame
// ends: the last frame before it (its voice cannot come earlier), the first
// frame it played and the first frame after it.
struct HeardLine {
  std::string key;
  uint64_t before = 0;
  uint64_t start = 0;
  uint64_t end = 0;
};

class RealClockRun : public DemoStory {
 protected:
  RealClockRun() { m_run = RunOptions(); }  // the real clock, OpenAL, draws seeded from the clock

  // The child's whole run; what it saw goes to the shared folder.
  void playOnTheRealClock(const std::string& folder);

 private:
  void hearTheOpeningLine();
  void quitFromTheMenuOverTheGame();

  std::string m_wav;
  HeardLine m_line;
  uint64_t m_hallBytes = 0;  // the WAV's size once the hall shows
};

// The hall's opening heard without a click: Tamsel's first line from the
// frame its voice starts to the frame it stops. The rest of the opening is
// clicked through, as a player may.
void RealClockRun::hearTheOpeningLine() {
  m_skipLines = false;
  bool quiet = false;  // a frame without speech seen: a voice of the intro is over
  uint64_t last = 0;
  const bool heard = run(
      [&] {
        const uint64_t now = diskFileSize(m_wav);
        const bool speaking = g_audioManager->isSpeechPlaying();
        if (!m_line.start) {
          if (speaking && quiet) {
            const GameObject* tamsel = g_location->findObject("tamsel");
            m_line = {tamsel ? tamsel->m_speechKey : "", last, now, 0};
          }
          quiet = quiet || !speaking;
          last = now;
          return false;
        }
        if (speaking) return false;
        m_line.end = now;
        return true;
      },
      LINE_SECONDS);
  m_skipLines = true;
  ASSERT_TRUE(heard) << "the opening's first line, start and end; " << state();
  EXPECT_EQ(m_line.key, OPENING_LINE);
}

// Escape opens the menu over the game; Alt+Return there takes the window to
// full screen, a setting the Quit must write. The settings file goes before
// the Quit, so that the one the parent reads is the one the shutdown wrote.
void RealClockRun::quitFromTheMenuOverTheGame() {
  ASSERT_TRUE(untilPlayable(LINE_SECONDS)) << "the opening ends; " << state();
  key(SDLK_ESCAPE);
  const auto menuShows = [] { return g_modeStack->topMode() == MODE_MENU && onscreen::keyButton("main_menu_quit"); };
  ASSERT_TRUE(run(menuShows, MENU_LIMIT_SECONDS)) << "the menu over the game; " << state();
  ASSERT_TRUE(onscreen::keyButton("main_menu_save")) << "the menu over a game offers to save it";
  const int width = g_system->displayWidth();
  key(SDLK_RETURN, KMOD_LALT);
  ASSERT_TRUE(run([width] { return g_system->displayWidth() != width; }, MENU_LIMIT_SECONDS))
      << "to full screen; " << state();
  ASSERT_TRUE(run(menuShows, MENU_LIMIT_SECONDS)) << "the menu in full screen; " << state();

  const std::string settings = m_userFolder + CONFIG_FILE_NAME;
  ASSERT_EQ(std::remove(settings.c_str()), 0) << settings;
  ASSERT_TRUE(clickButton("main_menu_quit"));
  ASSERT_TRUE(run([] { return g_system->shouldQuit(); }, QUIT_SECONDS)) << "Quit; " << state();
  stop();
}

void RealClockRun::playOnTheRealClock(const std::string& folder) {
  m_userFolder = folder + USER_FOLDER;
  std::filesystem::create_directories(m_userFolder);
  writeFile(m_userFolder + CONFIG_FILE_NAME, SPEECH_ONLY_SETTINGS);
  m_wav = routeOpenALToWaveFile(m_user);
  start();
  if (!HasFatalFailure()) newGame();
  if (!HasFatalFailure()) m_hallBytes = diskFileSize(m_wav);
  if (!HasFatalFailure()) hearTheOpeningLine();
  if (!HasFatalFailure()) quitFromTheMenuOverTheGame();
  if (m_started) stop();  // closes the device, which completes the file

  std::ofstream results(folder + RESULTS_FILE);
  results << "hall " << m_hallBytes << "\nbefore " << m_line.before << "\nstart " << m_line.start << "\nend "
          << m_line.end << "\n";
  if (fileExists(m_wav)) std::filesystem::copy_file(m_wav, folder + WAV_COPY);
}

std::map<std::string, uint64_t> readResults(const std::string& path) {
  std::map<std::string, uint64_t> values;
  std::istringstream in(readFile(path));
  std::string key;
  uint64_t value = 0;
  while (in >> key >> value) values[key] = value;
  return values;
}

std::map<std::string, std::string> readSettings(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream in(readFile(path));
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// The line in the recording: its voice, from the frame before it started to
// the frame it had stopped, against the silence in the hall before it.
void expectTheLineHeard(const std::string& folder) {
  const std::string wave = readFile(folder + WAV_COPY);
  ASSERT_GE(wavLevel(wave, 0.0, 0.0), 0.0) << "OpenAL Soft's recording";
  std::map<std::string, uint64_t> at = readResults(folder + RESULTS_FILE);
  ASSERT_TRUE(at["start"] && at["end"]) << "the line's start and end noted";
  const double hall = wavSecondAtSize(wave, at["hall"]);
  const double from = wavSecondAtSize(wave, at["before"]);
  const double to = wavSecondAtSize(wave, at["end"]);
  ASSERT_LE(to, wavSecondAtSize(wave, wave.size())) << "recorded through the line";
  EXPECT_GT(to - from, LINE_LEAST_SECONDS) << "the line from " << from << " s to " << to << " s";
  const double quietFrom = std::max(hall, from - SILENCE_SECONDS);
  ASSERT_GT(from - quietFrom, 0.25) << "a quiet stretch in the hall before the line, from " << hall << " s to " << from;
  const double voice = wavLevel(wave, from, to) / FULL_SCALE;
  const double silence = wavLevel(wave, quietFrom, from) / FULL_SCALE;
  const std::string levels = "the line from " + std::to_string(from) + " s to " + std::to_string(to) + " s, rms " +
                             std::to_string(voice) + "; the silence before it " + std::to_string(silence);
  EXPECT_GT(voice, VOICE_LEAST_RMS) << levels;
  EXPECT_GT(voice, VOICE_OVER_SILENCE * silence) << levels;
}

// The settings the Quit wrote: the volumes the run read, the language it
// chose, and the full screen Alt+Return left.
void expectTheSettingsWritten(const std::string& folder) {
  const std::string settings = folder + USER_FOLDER + CONFIG_FILE_NAME;
  ASSERT_TRUE(fileExists(settings)) << "the Quit wrote no settings";
  const std::map<std::string, std::string> written = readSettings(settings);
  const std::map<std::string, std::string> expected = {{"fullscreen", "1"},       {"volume_music", "0"},
                                                       {"volume_sfx", "0"},       {"volume_speech", "100"},
                                                       {"text_language", "english"}};
  for (const auto& [key, value] : expected) {
    const auto found = written.find(key);
    EXPECT_TRUE(found != written.end() && found->second == value) << key << "=" << value << " in\n"
                                                                  << readFile(settings);
  }
}

TEST_F(RealClockRun, NewGameALineHeardInTheRecordingAndQuitWritesTheSettings) {
  const std::string inherited = playthroughChildFolder(REAL_CLOCK_FOLDER_VARIABLE);
  if (!inherited.empty()) return playOnTheRealClock(inherited);

  TempDir shared;
  const ChildRun child = runTestAsChild(REAL_CLOCK_FOLDER_VARIABLE, shared.path(), {}, CHILD_SECONDS);
  EXPECT_EQ(child.status, 0) << "New game to the hall's first line and Quit; " << childReport(child);
  // What the child heard and wrote is checked as far as its run got.
  expectTheLineHeard(shared.path());
  expectTheSettingsWritten(shared.path());
}

}  // namespace
}  // namespace kz8test
