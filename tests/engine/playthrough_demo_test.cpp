// The demo's whole story played as a process of its own, as a player plays
// it on the real window with the sound recorded: New game from the main menu
// (the window to full screen and back with Alt+Return while the intro runs,
// then the intro skipped), the hall and the cat, the archive (saved there from
// the menu over the game, after Alt+Return twice in that menu; the engine
// restarted and the save restored from the main menu) and the telegram
// (Alt+Return twice during the cipher), the reading table's two puzzles, the
// roof as Zarin, the new label, the ending movie, the credits, the main menu
// and Quit, ended the way the game's process ends.
//
// The test runs its own program again on the same test as the child (OpenAL
// Soft reads its configuration once per process; the child records to a WAV
// file); the child's exit status says whether the story passed. The parent
// then reads the settings the shutdown wrote, the music's cross-fades from the
// recording and the ducking of the music under speech from the gains the child
// saw. A shorter run, New game to the archive door and Quit, checks the exit
// for leaks; the sanitizer build runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/music_stream.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/text_table.h"
#include "engine/chapter_fixture.h"
#include "engine/engine.h"
#include "engine/playthrough_process.h"
#include "engine/playthrough_sound.h"
#include "engine/playthrough_story.h"
#include "graphics/screen_effects.h"
#include "saves/save_file_manager.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/achievements.h"
#include "world/game.h"
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const HALL = STORY_HALL;
const char* const ARCHIVE = STORY_ARCHIVE;
const char* const CLOSEUP = STORY_CLOSEUP;
const char* const TELEGRAM = STORY_TELEGRAM;
const char* const ROOF = STORY_ROOF;

const char* const CHILD_FOLDER_VARIABLE = "KZ8_PLAYTHROUGH_FOLDER";
// Limits, not waits: the whole story takes a few minutes on a quiet machine.
constexpr int STORY_CHILD_SECONDS = 2400;
constexpr int SHORT_CHILD_SECONDS = 1200;
constexpr int QUIT_SECONDS = 20;
// The least sound a music stream has queued after a frame's refill: every
// buffer but the one playing, of the demo's 44.1 kHz stereo tracks.
constexpr double MUSIC_QUEUED_SECONDS = (MUSIC_STREAM_BUFFERS - 1) * MUSIC_BLOCK_BYTES / (44100.0 * 2 * 2);
// Of the story's five cross-fades, how many must be heard without such a
// frame (a stall as long is rare even on a loaded machine).
constexpr int MIN_JUDGED_CROSS_FADES = 3;

// The music alone is heard (and loud): effects and speech are set to silence.
const char* const QUIET_SETTINGS = "fullscreen=0\nvolume_music=100\nvolume_sfx=0\nvolume_speech=0\n";
const char* const SOUND_WATCH_FILE = "sound.txt";
const char* const SETTINGS_COPY = "kz8.ini";

int global(const char* name) { return storyGlobal(name); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAK_CHECKED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LEAK_CHECKED_BUILD = true;
#else
constexpr bool LEAK_CHECKED_BUILD = false;
#endif
#else
constexpr bool LEAK_CHECKED_BUILD = false;
#endif

// ---------------------------------------------------------------------------
// The child's play
// ---------------------------------------------------------------------------

class ProcessStory : public DemoStory {
 protected:
  // Alt+Return to full screen (a display size unlike the logical one) and
  // again back to the window, with what shows going on through both.
  void toggleFullScreenTwice(const char* where, const std::function<bool()>& goesOn);
  // Quit from the main menu's column and the frames on until the platform
  // says quit, as the process entry runs them; then the shutdown.
  void quitFromTheMenu();
};

void ProcessStory::toggleFullScreenTwice(const char* where, const std::function<bool()>& goesOn) {
  SCOPED_TRACE(where);
  const int width = g_system->displayWidth();
  key(SDLK_RETURN, KMOD_LALT);
  ASSERT_TRUE(run([width] { return g_system->displayWidth() != width; }, 10)) << "to full screen; " << state();
  EXPECT_TRUE(run(goesOn, 10)) << "goes on in full screen; " << state();
  key(SDLK_RETURN, KMOD_LALT);
  ASSERT_TRUE(run([width] { return g_system->displayWidth() == width; }, 10)) << "back to the window; " << state();
  EXPECT_TRUE(run(goesOn, 10)) << "goes on in the window; " << state();
}

void ProcessStory::quitFromTheMenu() {
  note("quit");
  ASSERT_TRUE(clickButton("main_menu_quit"));
  const uint32_t start = SDL_GetTicks();
  while (!g_system->shouldQuit() && SDL_GetTicks() - start < QUIT_SECONDS * 1000u) kz8_cycle();
  ASSERT_TRUE(g_system->shouldQuit()) << state();
  stop();
}

// The story in two processes: the first plays from New game to the lit
// archive, saves there from the menu over the game and quits; the second
// restores that save from the main menu and plays on to the credits and
// Quit. Each writes its recording, what it heard and, for the second, the
// settings its shutdown wrote, into the folder shared with the parent.
class DemoPlaythrough : public ProcessStory {
 protected:
  void playPart(const std::string& folder, int part);

  void atPoint(StoryPoint point) override {
    if (point == STORY_ARCHIVE_LIT) saveAndQuit();
  }
  // A few letters in, Alt+Return takes the window to full screen and a few
  // more letters back again: the puzzle goes on with what was guessed.
  void beforeCipherLetter(size_t i) override {
    if (i != 3 && i != 7) return;
    const int width = g_system->displayWidth();
    key(SDLK_RETURN, KMOD_LALT);
    ASSERT_TRUE(run([width] { return g_system->displayWidth() != width; }, 10)) << "Alt+Return; " << state();
    frames(3);
    EXPECT_TRUE(g_minigame_encryption->isActive());
    EXPECT_EQ(g_ui->m_mode, UI_MODE_CIPHER);
    for (size_t k = 0; k < i; ++k) EXPECT_TRUE(g_minigame_encryption->letters()[k].guessed) << k;
  }

 private:
  void toTheArchive();
  void fromTheArchive();
  void newGameTogglingInTheIntro();
  void saveAndQuit();
  void restoreTheArchive();
  void expectStorySteps(const std::vector<std::string>& completed, const std::vector<int>& whole);

  std::string m_folder;  // shared with the parent
  std::string m_wav;     // where OpenAL Soft writes
};

const char* const SAVED_GAME_FILE = "saved.txt";  // the first part's save: caption, feet, music
const char* const CHILD_PART_VARIABLE = "KZ8_PLAYTHROUGH_PART";

// New game as DemoStory plays it, with the intro watched a moment: Alt+Return
// twice while it runs, then its skip button.
void DemoPlaythrough::newGameTogglingInTheIntro() {
  m_skipMovies = false;
  ASSERT_TRUE(clickButton("main_menu_new_game"));
  ASSERT_TRUE(clickButton("main_menu_straight_to_game"));
  ASSERT_TRUE(run([] { return g_modeStack->topMode() == MODE_MOVIE && g_system->moviePlayer(); }, 20))
      << "the intro; " << state();
  MoviePlayer* movie = g_system->moviePlayer();
  int last = movie->getTimeMs();
  toggleFullScreenTwice("the intro", [movie, &last] {
    if (g_modeStack->topMode() != MODE_MOVIE || g_system->moviePlayer() != movie || movie->getTimeMs() <= last)
      return false;
    last = movie->getTimeMs();
    return true;
  });
  ASSERT_FALSE(HasFatalFailure());
  m_skipMovies = true;
  ASSERT_TRUE(run([this] { return inGame(); }, 60)) << state();
  EXPECT_EQ(g_location->name(), HALL);
}

// A save in the lit archive from the menu over the game (after the window
// went to full screen and back in that menu), what the next process must find
// noted down, and Quit from the same menu: the process ends here.
void DemoPlaythrough::saveAndQuit() {
  ASSERT_TRUE(untilPlayable()) << state();
  const WorldPoint at = *g_location->findObject("tamsel")->givePosition();
  const std::string music = g_audioManager->currentMusic();
  ASSERT_FALSE(music.empty());
  key(SDLK_ESCAPE);
  const auto menuShows = [] { return g_modeStack->topMode() == MODE_MENU && onscreen::keyButton("main_menu_save"); };
  ASSERT_TRUE(run(menuShows, 10)) << state();
  toggleFullScreenTwice("the menu over the game", menuShows);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(clickButton("main_menu_save"));
  ASSERT_TRUE(clickLabel(TextTable::get("menu_unused")));
  ASSERT_TRUE(run([] { return g_saveFileManager->isSlotUsed(1); }, 5)) << "slot 1 holds the game";
  const std::string caption = g_saveFileManager->slotCaption(1);
  EXPECT_EQ(caption.rfind("The Archive - 20%", 0), 0u) << caption;
  writeFile(m_folder + SAVED_GAME_FILE, caption + "\n" + std::to_string(std::lround(at.x)) + " " +
                                            std::to_string(std::lround(at.y)) + "\n" + music + "\n");

  ASSERT_TRUE(run([] { return playable(); }, 20)) << "the game again after the save; " << state();
  key(SDLK_ESCAPE);
  ASSERT_TRUE(run(menuShows, 10)) << state();
  quitFromTheMenu();
  endStory();
}

// The save of the first process restored from the main menu: the archive
// with Tamsel where she stood, her inventory, the globals, the return stack
// and the archive's music; and the awards the first process earned kept by
// the profile.
void DemoPlaythrough::restoreTheArchive() {
  std::istringstream saved(readFile(m_folder + SAVED_GAME_FILE));
  std::string caption, music;
  long x = 0, y = 0;
  std::getline(saved, caption);
  saved >> x >> y >> music;
  ASSERT_FALSE(caption.empty()) << "the first part's save";

  ASSERT_TRUE(clickButton("main_menu_restore"));
  ASSERT_TRUE(clickLabel(caption));
  ASSERT_TRUE(run([] { return playable(); }, 60)) << state();
  ASSERT_EQ(g_location->name(), ARCHIVE);
  ASSERT_NE(g_achievements, nullptr);
  for (const char* id : {"ACH_SECRET_MOUSEHOLE", "ACH_CAT_WHISPERER", "ACH_CURIOUS"})
    EXPECT_EQ(achievementPercent(id), 100) << id;
  const WorldPoint now = *g_location->findObject("tamsel")->givePosition();
  EXPECT_EQ(std::lround(now.x), x);
  EXPECT_EQ(std::lround(now.y), y);
  for (const char* item : {"pencil", "blank_label", "open_sardines"})
    EXPECT_EQ(g_inventory->playerHolds(item), item != std::string("open_sardines")) << item;
  EXPECT_FALSE(g_inventory->playerHolds("matches"));
  EXPECT_EQ(global("archive_lit"), 1);
  EXPECT_EQ(global("matches_state"), 2);
  EXPECT_EQ(global("seen_atlas"), 1);
  EXPECT_EQ(g_game->m_pushedLocations, std::vector<std::string>{HALL});
  EXPECT_EQ(g_game->m_percent, 20);
  EXPECT_TRUE(run([&music] { return g_audioManager->isMusicPlaying() && g_audioManager->currentMusic() == music; }, 10))
      << "the archive's music plays again: " << g_audioManager->currentMusic();
}

// The awards this process saw completed, in order, and the game's share.
void DemoPlaythrough::expectStorySteps(const std::vector<std::string>& completed, const std::vector<int>& whole) {
  std::vector<std::string> seenCompleted;
  std::vector<int> seenWhole;
  for (const AchievementStep& step : m_achievementSteps) {
    if (step.id == "ACHIEVEMENT_GAME_COMPLETE") seenWhole.push_back(step.to);
    else if (step.to == 100) seenCompleted.push_back(step.id);
  }
  EXPECT_EQ(seenCompleted, completed);
  EXPECT_EQ(seenWhole, whole);
}

// The first process: New game to the lit archive, every location and award
// of the way (the mouse hole and the cat in the hall, "Curious Mind" with the
// fifth exhibit in the archive, a fifth of the game), the save, Quit.
void DemoPlaythrough::toTheArchive() {
  newGameTogglingInTheIntro();
  ASSERT_FALSE(HasFatalFailure());
  wholeStory();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(m_locations, (std::vector<std::string>{HALL, ARCHIVE}));
  expectStorySteps({"ACH_SECRET_MOUSEHOLE", "ACH_CAT_WHISPERER", "ACH_CURIOUS"}, {20});
}

// The second process: the save restored, the rest of the story to the
// credits (each puzzle's and the star's award once, the game's share in the
// other four fifths), back to the windowed state, and Quit.
void DemoPlaythrough::fromTheArchive() {
  restoreTheArchive();
  ASSERT_FALSE(HasFatalFailure());
  storyFromTheLitArchive();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g_system->displayWidth(), g_system->logicalWidth()) << "windowed again";
  // The telegram's close-up goes back to the archive once decoded; the reading
  // table's loads again once its tablet is read.
  EXPECT_EQ(m_locations, (std::vector<std::string>{ARCHIVE, TELEGRAM, ARCHIVE, CLOSEUP, CLOSEUP, HALL, ROOF, HALL}));
  EXPECT_EQ(m_highestPercent, 100);
  expectStorySteps({"ACH_CODEBREAKER", "ACH_TABLET_READER", "ACH_STARGAZER"}, {40, 60, 80, 100});

  // The settings file goes before the Quit so that the parent sees the one
  // the shutdown writes.
  const std::string settings = m_userFolder + CONFIG_FILE_NAME;
  ASSERT_EQ(std::remove(settings.c_str()), 0);
  quitFromTheMenu();
  ASSERT_FALSE(HasFatalFailure());
  if (fileExists(settings)) std::filesystem::copy_file(settings, m_folder + SETTINGS_COPY);
}

// One process's run, in the user folder the parent shares between the two
// (the profile, its saves and awards go from the first to the second). What
// it heard is written out however far it got, so that a failure shows its
// sound as well.
void DemoPlaythrough::playPart(const std::string& folder, int part) {
  m_folder = folder;
  m_userFolder = folder + "user/";
  m_wav = routeOpenALToWaveFile(m_user);
  if (part == 0) writeFile(m_userFolder + CONFIG_FILE_NAME, QUIET_SETTINGS);
  start();
  if (!HasFatalFailure()) {
    soundWatchStart(m_wav);
    if (part == 0) toTheArchive();
    else fromTheArchive();
  }
  if (m_started) stop();
  if (fileExists(m_wav))
    std::filesystem::copy_file(m_wav, m_folder + "part" + std::to_string(part) + ".wav",
                               std::filesystem::copy_options::overwrite_existing);
  soundWatchWrite(m_folder + "sound" + std::to_string(part) + ".txt");
}

// ---------------------------------------------------------------------------
// The parent's checks
// ---------------------------------------------------------------------------

// The cross-fades at the story's location changes, from the locations'
// audio scripts: each new track fades in over this many seconds while the
// old one fades out.
struct ExpectedCrossFade {
  const char* from;
  const char* to;
  double seconds;
};
const ExpectedCrossFade STORY_CROSS_FADES[] = {
    {"gallery_night", "archive_clock", 2.0},  // the hall's door to the archive
    {"archive_clock", "gallery_night", 2.5},  // the pin on the map, back to the hall
    {"gallery_night", "roof_wind", 2.5},      // Zarin up the ladder
    {"roof_wind", "lantern_star", 3.0},       // the star in the telescope
    {"lantern_star", "gallery_night", 2.5},   // down to the hall
};

void expectCrossFades(const std::string& folder, const std::vector<MusicChange>& changes) {
  std::vector<WaveRecording> parts;
  for (int i = 0; fileExists(folder + "part" + std::to_string(i) + ".wav"); ++i)
    parts.emplace_back(readFile(folder + "part" + std::to_string(i) + ".wav"));
  ASSERT_EQ(parts.size(), 2u) << "one recording for each engine start";
  for (const WaveRecording& part : parts) ASSERT_TRUE(part.valid());

  size_t next = 0;
  int judged = 0;
  for (size_t i = 1; i < changes.size() && next < std::size(STORY_CROSS_FADES); ++i) {
    const ExpectedCrossFade& fade = STORY_CROSS_FADES[next];
    const MusicChange& change = changes[i];
    if (changes[i - 1].segment != change.segment || changes[i - 1].track != fade.from || change.track != fade.to)
      continue;
    ++next;
    SCOPED_TRACE(std::string(fade.from) + " to " + fade.to);
    const WaveRecording& wave = parts.at(change.segment);
    const double at = wave.secondAt(change.bytes);
    // The fade as the recording holds it: as long as its seconds on a free
    // machine, longer where slow frames drew it out.
    const double span = change.fadeEnd ? wave.secondAt(change.fadeEnd) - at : fade.seconds;
    EXPECT_GT(span, 0.8 * fade.seconds) << "the fade lasts its time; at " << at << " s, " << span << " s";
    ASSERT_LT(at + span + 1.5, wave.seconds()) << "recorded through";
    // A frame longer than the music keeps queued lets both streams run dry,
    // whatever the fade does: the engine streams on its main thread, and a
    // location loading on a loaded machine can hold it that long. The
    // recording then shows the machine's stall, not the fade.
    const double longest = at - wave.secondAt(change.bytes - change.longestFrame);
    if (longest >= MUSIC_QUEUED_SECONDS) {
      std::printf("the fade from %s to %s not judged: a frame of %.2f s\n", fade.from, fade.to, longest);
      continue;
    }
    ++judged;
    const CrossFadeLevels l = measureCrossFade(wave, at, span, fade.from, fade.to);
    const std::string levels = "at " + std::to_string(at) + " s over " + std::to_string(span) + " s; old " +
                               std::to_string(l.oldBefore) + " " +
                               std::to_string(l.oldEarly) + " " + std::to_string(l.oldMiddle) + " " +
                               std::to_string(l.oldLate) + " " + std::to_string(l.oldAfter) + "; new " +
                               std::to_string(l.newBefore) + " " + std::to_string(l.newEarly) + " " +
                               std::to_string(l.newMiddle) + " " + std::to_string(l.newLate) + " " +
                               std::to_string(l.newAfter) + "; quietest " + std::to_string(l.quietest);
    // Each track heard, alone on its side of the change (a sine at 0.002 of
    // full scale has a power of 2e-6).
    EXPECT_GT(l.oldBefore, 2e-6) << levels;
    EXPECT_GT(l.newAfter, 2e-6) << levels;
    EXPECT_GT(l.oldBefore, 10 * l.newBefore) << levels;
    EXPECT_GT(l.newAfter, 10 * l.oldAfter) << levels;
    // Both heard in the overlap, the old one going and the new one coming.
    EXPECT_GT(l.oldMiddle, 0.03 * l.oldBefore) << "the old track still heard; " << levels;
    EXPECT_GT(l.newMiddle, 0.03 * l.newAfter) << "the new track already heard; " << levels;
    // A linear fade leaves a track about a sixteenth of its power in the
    // stretch at its quiet end (the old one late, the new one early); a
    // track that keeps its volume or starts at full keeps most of it. Its
    // loudest stretch is the measure: a track may swell by itself meanwhile
    // (the star's low chord comes in after thirteen seconds). Measured, the
    // quiet end holds up to about a fifth (the wind's own swells, and the
    // other track leaking into the pitches at the edge of its rise), so the
    // bound sits between that and the whole.
    EXPECT_LT(l.oldLate, 0.35 * std::max(l.oldBefore, l.oldEarly)) << "the old track fades out; " << levels;
    EXPECT_LT(l.newEarly, 0.35 * std::max(l.newAfter, l.newLate)) << "the new track fades in; " << levels;
    // No silent gap between them.
    EXPECT_GT(l.quietest, 0.25) << levels;
  }
  EXPECT_EQ(next, std::size(STORY_CROSS_FADES)) << "the cross-fades found in order";
  EXPECT_GE(judged, MIN_JUDGED_CROSS_FADES) << "cross-fades heard without a stall";
}

// Under each speech line the game music plays at nine tenths of its track's
// volume, and at the whole of it again once the line ends. A line counts when
// one track alone played at its volume in the frame before it, through it and
// in the two frames after it (a line that starts in a cross-fade is left
// alone: a fading track is not ducked). The first frame after it may still be
// ducked: a line that ends by itself can end between the frame's update and
// the look at it.
void expectDucking(const std::vector<MusicFrame>& frames) {
  int lines = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (!frames[i].speech || frames[i - 1].speech || frames[i - 1].frame != frames[i].frame - 1) continue;
    size_t end = i;
    while (end < frames.size() && frames[end].speech && frames[end].frame == frames[i].frame + int(end - i)) ++end;
    if (end + 1 >= frames.size() || frames[end + 1].frame != frames[end - 1].frame + 2 || frames[end + 1].speech)
      continue;
    const MusicFrame& before = frames[i - 1];
    if (std::fabs(before.gain - before.full) > 1e-4f || frames[end + 1].full != before.full) continue;
    ++lines;
    SCOPED_TRACE("the line from frame " + std::to_string(frames[i].frame));
    for (size_t k = i; k < end; ++k) EXPECT_NEAR(frames[k].gain, 0.9f * before.full, 1e-4f) << "ducked";
    EXPECT_NEAR(frames[end + 1].gain, before.full, 1e-4f) << "back after";
  }
  EXPECT_GE(lines, 10) << "lines spoken over steady music";
}

// What both processes heard, as one run: the second one's recording is the
// second part, and its frames never follow the first one's.
void readBothParts(const std::string& folder, std::vector<MusicChange>* changes, std::vector<MusicFrame>* frames) {
  constexpr int SECOND_PART_FRAMES = 10000000;
  for (int part = 0; part < 2; ++part) {
    std::vector<MusicChange> partChanges;
    std::vector<MusicFrame> partFrames;
    readSoundWatch(folder + "sound" + std::to_string(part) + ".txt", &partChanges, &partFrames);
    for (MusicChange& change : partChanges) change.segment += part;
    for (MusicFrame& frame : partFrames) frame.frame += part * SECOND_PART_FRAMES;
    changes->insert(changes->end(), partChanges.begin(), partChanges.end());
    frames->insert(frames->end(), partFrames.begin(), partFrames.end());
  }
}

TEST_F(DemoPlaythrough, TheStoryFromNewGameToTheMainMenuAfterTheCredits) {
  const std::string inherited = playthroughChildFolder(CHILD_FOLDER_VARIABLE);
  if (!inherited.empty()) {
    const char* part = getenv(CHILD_PART_VARIABLE);
    return playPart(inherited, part ? atoi(part) : 0);
  }

  TempDir shared;
  const ChildRun first = runTestAsChild(CHILD_FOLDER_VARIABLE, shared.path(), {{CHILD_PART_VARIABLE, "0"}},
                                        STORY_CHILD_SECONDS);
  EXPECT_EQ(first.status, 0) << "New game to the archive's save and Quit; " << childReport(first);
  ASSERT_TRUE(fileExists(shared.file(SAVED_GAME_FILE))) << "the first process saved no game";
  const ChildRun second = runTestAsChild(CHILD_FOLDER_VARIABLE, shared.path(), {{CHILD_PART_VARIABLE, "1"}},
                                         STORY_CHILD_SECONDS);
  EXPECT_EQ(second.status, 0) << "the archive restored, to the credits and Quit; " << childReport(second);

  // What the processes heard is checked as far as their story got.
  std::vector<MusicChange> changes;
  std::vector<MusicFrame> frames;
  readBothParts(shared.path(), &changes, &frames);
  expectCrossFades(shared.path(), changes);
  expectDucking(frames);

  // A clean Quit: the shutdown wrote the settings, with the window's state
  // after the Alt+Returns.
  EXPECT_TRUE(fileExists(shared.file(SETTINGS_COPY))) << "kz8.ini written";
  EXPECT_NE(("\n" + readFile(shared.file(SETTINGS_COPY))).find("\nfullscreen=0\n"), std::string::npos)
      << readFile(shared.file(SETTINGS_COPY));

  // A failure keeps what the processes left (recordings, what they heard,
  // the user folder with its saves) for a look afterwards.
  if (HasFailure()) {
    const std::string kept = shared.path().substr(0, shared.path().size() - 1) + "-kept";
    std::error_code ignored;
    std::filesystem::copy(shared.path(), kept, std::filesystem::copy_options::recursive, ignored);
    printf("What the play-through left is kept in %s\n", kept.c_str());
  }
}

// ---------------------------------------------------------------------------
// The shorter run, with the leak check at the exit
// ---------------------------------------------------------------------------

class PlaythroughExit : public ProcessStory {};

// New game, chapter one to the archive, and Quit from the menu over the
// game; the child's LeakSanitizer reports anything the engine left at the
// process's exit (the OpenGL driver kept loaded, so that only its own
// allocations are suppressed by its modules' names).
TEST_F(PlaythroughExit, ChapterOneAndQuitLeaveNothingBehind) {
  if (!LEAK_CHECKED_BUILD) GTEST_SKIP() << "no LeakSanitizer in this build";
  const std::string inherited = playthroughChildFolder(CHILD_FOLDER_VARIABLE);
  if (!inherited.empty()) {
    keepOpenGLDriverLoaded();
    start();
    ASSERT_FALSE(HasFatalFailure());
    newGame();
    ASSERT_FALSE(HasFatalFailure());
    chapterOne();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(untilPlayable(90)) << state();
    key(SDLK_ESCAPE);
    quitFromTheMenu();
    return;
  }

  TempDir shared;
  const std::string suppressions = leakSuppressionsFile();
  ASSERT_TRUE(fileExists(suppressions)) << suppressions;
  const ChildRun child = runTestAsChild(
      CHILD_FOLDER_VARIABLE, shared.path(),
      {{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0"},
       {"LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=0"}},
      SHORT_CHILD_SECONDS);
  EXPECT_EQ(child.status, 0) << childReport(child);
  EXPECT_EQ(child.output.find("LeakSanitizer"), std::string::npos) << "a leak reported (the child's report above)";
}

}  // namespace
}  // namespace kz8test
