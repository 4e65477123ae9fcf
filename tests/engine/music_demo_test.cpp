// The demo's game music heard through OpenAL Soft's wave output: a new game
// in the hall plays "gallery_night", and going to the archive cross-fades it
// into "archive_clock". Each track is followed at a frequency only it holds
// (the hall pad's A2 at 110 Hz, the archive drone's F1 at 43.65 Hz), so the
// WAV shows the old track fading out while the new one fades in. Under a
// speech line the music is ducked to 0.9 of its volume (under 1 dB), read on
// the music player's OpenAL source. A movie's sound plays at the music
// volume: its tone in the WAV halves when the volume does.
#include <AL/al.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "audio/audio_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/game_owners.h"
#include "graphics/screen_effects.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/flow_functions.h"
#include "world/game.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

constexpr double RATE = 44100.0;
constexpr double HALL_HZ = 110.0;     // A2, held by gallery_night's first two chords
constexpr double ARCHIVE_HZ = 43.65;  // F1, archive_clock's drone
constexpr double WINDOW = 0.5;        // seconds per measurement

System* makeHeadless() { return new HeadlessSystem(); }

// The left and right channels mixed, as floats, from OpenAL Soft's 16-bit
// stereo WAV.
std::vector<float> monoSamples(const std::string& bytes) {
  std::vector<float> out;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    memcpy(&size, &bytes[at + 4], 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 4;
      for (size_t i = 0; i < frames; ++i) {
        int16_t l, r;
        memcpy(&l, &bytes[at + 8 + 4 * i], 2);
        memcpy(&r, &bytes[at + 10 + 4 * i], 2);
        out.push_back((l + r) / 2.0f);
      }
      break;
    }
    at += 8 + size;
  }
  return out;
}

// Amplitude of one frequency over [first, first + count) (Goertzel).
double toneLevel(const std::vector<float>& s, size_t first, size_t count, double hz) {
  const double w = 2.0 * M_PI * hz / RATE, k = 2.0 * std::cos(w);
  double a = 0, b = 0;
  for (size_t i = first; i < first + count && i < s.size(); ++i) {
    double c = s[i] + k * a - b;
    b = a;
    a = c;
  }
  return 2.0 * std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / static_cast<double>(count);
}

// One frame of 20 ms, played in real time so the wave output keeps pace; the
// locations' own sounds (clock, rain, thunder) are kept out of the recording.
void realFrame(HeadlessSystem* system) {
  system->advanceTicks(20);
  kz8_cycle();
  if (g_audioManager) g_audioManager->stopAllSfx();
  usleep(20000);
}

// A new game from the main menu to the hall, with four seconds of the hall's
// music (its fade-in takes 2.5 s). Exits the process on a failure.
HeadlessSystem* startInTheHall(const std::string& data, const TempDir& user) {
  startDemoEngine(data, user.path(), makeHeadless);
  HeadlessSystem* system = static_cast<HeadlessSystem*>(g_system);
  const auto frame = [system] { realFrame(system); };
  frame();
  for (int i = 0; i < 100 && g_screenEffects->inEffect(); ++i) frame();
  if (!clickMenuButton("main_menu_new_game", frame) || !clickMenuButton("main_menu_straight_to_game", frame)) exit(5);
  for (int i = 0; i < 400 && !(g_modeStack->topMode() == MODE_GAME && g_location->objectCount() > 0); ++i) frame();
  if (g_modeStack->topMode() != MODE_GAME) exit(3);
  for (int i = 0; i < 200; ++i) frame();
  return system;
}

// In a fresh process, so that OpenAL Soft reads the wave configuration. Prints
// the two tracks' levels per half second from the change on, and exits 0 when
// they cross-fade.
void hallToArchive(const std::string& data) {
  TempDir user;
  const std::string wav = routeOpenALToWaveFile(user);
  HeadlessSystem* system = startInTheHall(data, user);
  const std::string hallMusic = g_audioManager->currentMusic();
  const size_t changeAt = monoSamples(readFile(wav)).size();  // the wave output's length so far
  g_game->setLocation("scene_02_archive");
  for (int i = 0; i < 250; ++i) realFrame(system);  // five seconds: the 2 s cross-fade and the archive alone
  const std::string archiveMusic = g_audioManager->currentMusic();
  kz8_shutdown();  // closes the device, which completes the file

  const std::vector<float> s = monoSamples(readFile(wav));
  const size_t window = static_cast<size_t>(WINDOW * RATE);
  std::vector<double> hall, archive;
  for (size_t at = changeAt - 2 * window; at + window <= s.size(); at += window) {
    hall.push_back(toneLevel(s, at, window, HALL_HZ));
    archive.push_back(toneLevel(s, at, window, ARCHIVE_HZ));
  }
  fprintf(stderr, "music %s then %s\n", hallMusic.c_str(), archiveMusic.c_str());
  for (size_t i = 0; i < hall.size(); ++i)
    fprintf(stderr, "%4.1f s: hall %7.1f archive %7.1f\n", (i - 2.0) * WINDOW, hall[i], archive[i]);
  if (hall.size() < 10) exit(6);
  // Before the change the hall alone; at the end the archive alone; in between
  // a window where both sound (a cut or a gap between the tracks has none).
  const double hallFull = hall[0], archiveFull = archive.back();
  bool overlap = false;
  for (size_t i = 2; i < hall.size(); ++i)
    overlap = overlap || (hall[i] > 0.2 * hallFull && archive[i] > 0.2 * archiveFull);
  const bool ok = hallMusic == "gallery_night" && archiveMusic == "archive_clock" && hallFull > 4 * archive[0] &&
                  archiveFull > 4 * hall.back() && overlap;
  exit(ok ? 0 : 2);
}

TEST(MusicDemo, GoingFromTheHallToTheArchiveCrossFadesTheMusic) {
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "music.kz8a")) GTEST_SKIP() << "no demo data";
  runDeathTestsInAFreshProcess();
  EXPECT_EXIT(hallToArchive(KZ8_DEMO_DATA), ::testing::ExitedWithCode(0), "music gallery_night then archive_clock");
}

// The gain of every OpenAL source that streams and plays (the music player's).
std::vector<std::pair<ALuint, float>> streamingGains() {
  std::vector<std::pair<ALuint, float>> gains;
  for (ALuint id = 1; id < 256; ++id) {
    if (!alIsSource(id)) continue;
    ALint type = 0, state = 0;
    alGetSourcei(id, AL_SOURCE_TYPE, &type);
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    float gain = 0;
    alGetSourcef(id, AL_GAIN, &gain);
    if (type == AL_STREAMING && state == AL_PLAYING) gains.push_back({id, gain});
  }
  return gains;
}

float gainOf(ALuint id) {
  float gain = 0;
  alGetSourcef(id, AL_GAIN, &gain);
  return gain;
}

// In a fresh process. The hall's music plays; a recorded line on the speech
// channel lowers its source's gain to 0.9 of itself, and the end of the line
// brings it back.
void duckUnderSpeech(const std::string& data) {
  TempDir user;
  HeadlessSystem* system = startInTheHall(data, user);
  // The hall's opening may still be speaking: silence first.
  const auto steps = [system] {
    for (int i = 0; i < 5; ++i) {
      system->advanceTicks(20);
      kz8_cycle();
    }
  };
  g_audioManager->stopSpeech();
  steps();
  std::vector<std::pair<ALuint, float>> music = streamingGains();
  if (music.size() != 1 || !g_audioManager->isMusicPlaying()) exit(3);
  const ALuint source = music[0].first;
  const float full = music[0].second;
  if (!g_audioManager->playSpeech("intro_line_01", 1.0f)) exit(4);
  steps();
  const float ducked = gainOf(source);
  const bool speaking = g_audioManager->isSpeechPlaying();
  g_audioManager->stopSpeech();
  steps();
  const float after = gainOf(source);
  kz8_shutdown();
  const double db = 20.0 * std::log10(ducked / full);
  fprintf(stderr, "gain %.4f, under speech %.4f (%.2f dB, speech %s), after %.4f\n", full, ducked, db,
          speaking ? "playing" : "silent", after);
  const bool ok = full > 0.05f && speaking && std::fabs(ducked / full - 0.9f) < 0.002f && db > -1.0 &&
                  std::fabs(after - full) < 1e-4f;
  exit(ok ? 0 : 2);
}

TEST(MusicDemo, SpeechDucksTheMusicToNineTenthsOfItsVolume) {
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "music.kz8a")) GTEST_SKIP() << "no demo data";
  runDeathTestsInAFreshProcess();
  EXPECT_EXIT(duckUnderSpeech(KZ8_DEMO_DATA), ::testing::ExitedWithCode(0), "speech playing");
}

// ---------------------------------------------------------------------------
// A movie's tone at the music volume, on a real window
// ---------------------------------------------------------------------------

const char* const TONE_MOVIE = "tone";
constexpr double TONE_HZ = 330.0;
float s_movieMusicVolume = 1.0f;

void pushCtrlQ() {
  SDL_Event press = {};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_q;
  press.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&press);
}

// Runs first in every frame: once the menu is up, silences its music, sets
// the music volume and starts the movie; quits two seconds into it.
void playToneMovie(float dt) {
  static bool started = false, pressed = false;
  if (g_audioManager) g_audioManager->update(dt);
  if (!started && !g_screenEffects->inEffect() && g_modeStack->topMode() == MODE_MENU) {
    g_audioManager->stopMenuMusic();
    g_audioManager->setMusicVolume(s_movieMusicVolume);
    started = kz8_play_movie(TONE_MOVIE);
    if (!started) exit(4);
  }
  MoviePlayer* movie = g_system->moviePlayer();
  if (started && !pressed && movie && movie->getTimeMs() > 2000) {
    pushCtrlQ();
    pressed = true;
  }
}

void runTheEntryWithAToneMovie(const std::string& home, const std::string& data, float volume) {
  setenv("HOME", home.c_str(), 1);
  writeFile(home + "Documents/Vantorel/kz8.ini", "fullscreen=0\n");
  TempDir wave;
  const std::string wav = routeOpenALToWaveFile(wave);
  s_movieMusicVolume = volume;
  kz8_mode_owners().audioUpdate = playToneMovie;
  const char* argv[] = {"kz8", "--data-dir", data.c_str(), nullptr};
  int status = SDL_main(3, const_cast<char**>(argv));
  // The tone's loudest half second, printed for the parent.
  const std::vector<float> s = monoSamples(readFile(wav));
  const size_t window = static_cast<size_t>(WINDOW * RATE);
  double loudest = 0;
  for (size_t at = 0; at + window <= s.size(); at += window / 4)
    loudest = std::max(loudest, toneLevel(s, at, window, TONE_HZ));
  fprintf(stderr, "tone level %.1f\n", loudest);
  exit(status);
}

TEST(MusicDemo, AMoviesToneFollowsTheMusicVolume) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const std::string demo = KZ8_DEMO_DATA;
  if (!fileExists(demo + "general.kz8a")) GTEST_SKIP() << "no demo data";
  // The demo's data with a movie archive of this test's own: a steady tone.
  TempDir home, data;
  for (const auto& entry : std::filesystem::directory_iterator(demo)) {
    if (entry.path().filename() == "movie.kz8a") continue;
    std::filesystem::create_symlink(entry.path(), data.file(entry.path().filename().string()));
  }
  std::filesystem::create_directories(data.file("src/movie/1280x720"));
  CommandResult made = runTool({"movie", data.file(std::string("src/movie/1280x720/") + TONE_MOVIE + ".ogv"), "--size",
                                "64x64", "--fps", "15", "--frame", "pattern*90", "--tone", "330", "--volume", "0.4"});
  ASSERT_EQ(made.status, 0) << made.output;
  packArchive(data.file("movie.kz8a"), data.file("src"), true);

  runDeathTestsInAFreshProcess();
  // At the full music volume the tone keeps its own amplitude (0.4 of full
  // scale: 13,107), at half the volume half of it.
  EXPECT_EXIT(runTheEntryWithAToneMovie(home.path(), data.path(), 1.0f), ::testing::ExitedWithCode(0),
              "tone level 1[23][0-9]{3}\\.");
  EXPECT_EXIT(runTheEntryWithAToneMovie(home.path(), data.path(), 0.5f), ::testing::ExitedWithCode(0),
              "tone level 6[0-9]{3}\\.");
}

}  // namespace
}  // namespace kz8test
