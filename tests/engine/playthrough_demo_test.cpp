// The demo's whole story played as a process of its own, as a player plays
// it on the real window on the fixed step with the silent sound: New game from
// the main menu (the window to full screen and back with Alt+Return while the
// intro runs, then the intro skipped), the hall and the cat, the archive
// (saved there from the menu over the game, after Alt+Return twice in that
// menu; the engine restarted and the save restored from the main menu) and the
// telegram (Alt+Return twice during the cipher), the reading table's two
// puzzles, the roof as Zarin, the new label, the ending movie, the credits, the
// main menu and Quit, ended the way the game's process ends.
//
// The test runs its own program again on the same test as the child, once for
// each engine start of the story; the child's exit status says whether the
// story passed, and it writes its run's sound record out. The parent then reads
// the settings the shutdown wrote and checks, from the two records, the
// music's cross-fades at the story's changes of track and the ducking of the
// music under every spoken line, frame by frame. A shorter run, New game to
// the archive door and Quit, checks the exit for leaks; the sanitizer build
// runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/sound_record.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "core/text_table.h"
#include "engine/chapter_fixture.h"
#include "engine/demo_places.h"
#include "engine/engine.h"
#include "engine/game.h"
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
#include "world/game_object.h"
#include "world/location.h"

namespace kz8test {
namespace {

const char* const PLAYTHROUGH_FOLDER_VARIABLE = "KZ8_PLAYTHROUGH_FOLDER";
// Limits, not waits: the whole story takes a few minutes on a quiet machine.
constexpr int STORY_CHILD_SECONDS = 2400;
constexpr int SHORT_CHILD_SECONDS = 1200;
constexpr int QUIT_FRAMES = 300;  // 20 s of the fixed step

// The music at its full volume (the record's gains are the tracks' own
// volumes), effects and speech at none.
const char* const FULL_MUSIC_SETTINGS = "fullscreen=0\nvolume_music=100\nvolume_sfx=0\nvolume_speech=0\n";
const char* const SETTINGS_COPY = "kz8.ini";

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
  for (int i = 0; i < QUIT_FRAMES && !g_system->shouldQuit(); ++i) kz8_cycle();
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

std::string soundFile(const std::string& folder, int part) { return folder + "sound" + std::to_string(part) + ".txt"; }

// One process's run, in the user folder the parent shares between the two
// (the profile, its saves and awards go from the first to the second). Its
// sound record is written out however far it got, so that a failure shows its
// sound as well.
void DemoPlaythrough::playPart(const std::string& folder, int part) {
  m_folder = folder;
  m_userFolder = folder + "user/";
  if (part == 0) writeFile(m_userFolder + CONFIG_FILE_NAME, FULL_MUSIC_SETTINGS);
  start();
  if (!HasFatalFailure()) {
    if (part == 0) toTheArchive();
    else fromTheArchive();
  }
  if (m_started) stop();
  writeFile(soundFile(m_folder, part), soundEventsText(kz8_sound_record().events()));
}

// ---------------------------------------------------------------------------
// The parent's checks
// ---------------------------------------------------------------------------

// The cross-fades at the story's changes of track, from the locations'
// audio scripts, with the engine start whose record holds each: the new track
// fades in to its volume over this many seconds while the old one fades out
// from its own.
struct StoryCrossFade {
  int part;
  CrossFade fade;
};
const StoryCrossFade STORY_CROSS_FADES[] = {
    {0, {"gallery_night", 0.8f, "archive_clock", 0.7f, 2.0}},  // the hall's door to the archive
    {1, {"archive_clock", 0.7f, "gallery_night", 0.8f, 2.5}},  // the pin on the map, back to the hall
    {1, {"gallery_night", 0.8f, "roof_wind", 0.7f, 2.5}},      // Zarin up the ladder
    {1, {"roof_wind", 0.7f, "lantern_star", 0.9f, 3.0}},       // the star in the telescope
    {1, {"lantern_star", 0.9f, "gallery_night", 0.8f, 2.5}},   // down to the hall
};
// The tracks' volumes in the scripts.
const std::map<std::string, float> TRACK_VOLUMES = {
    {"gallery_night", 0.8f}, {"archive_clock", 0.7f}, {"roof_wind", 0.7f}, {"lantern_star", 0.9f}};

// One engine start's record: the cross-fades it holds, found in order; the
// game music at its volume, and at 0.9 of it under speech, in every frame
// outside them; and every line that played to its end as long as its
// recording. Answers the lines spoken over the game music.
int expectPartSound(const std::vector<SoundEvent>& events, int part) {
  SCOPED_TRACE("engine start " + std::to_string(part + 1));
  if (events.empty()) {
    ADD_FAILURE() << "no sound record";
    return 0;
  }
  printSoundDigest(part == 0 ? "the first engine start" : "the second engine start", events);
  uint64_t after = 0;
  for (const StoryCrossFade& fade : STORY_CROSS_FADES)
    if (fade.part == part) after = expectCrossFade(events, fade.fade, after, 1.0f, FIXED_STEP_MS);
  const int ducked = expectDucking(events, TRACK_VOLUMES, 1.0f, 1, events.back().frame);
  EXPECT_GT(ducked, 0) << "frames of game music under speech";
  int ended = 0, overMusic = 0;
  for (const SpokenLine& line : spokenLines(events)) {
    overMusic += sourceAt(events, SoundSource::GAME_MUSIC, 0, line.start).started ||
                 sourceAt(events, SoundSource::GAME_MUSIC, 1, line.start).started;
    if (!line.ended) continue;
    ++ended;
    expectPlayedItsLength(line, FIXED_STEP_MS);
  }
  EXPECT_GT(ended, 0) << "lines played to their end";
  return overMusic;
}

TEST_F(DemoPlaythrough, TheStoryFromNewGameToTheMainMenuAfterTheCredits) {
  const std::string inherited = playthroughChildFolder(PLAYTHROUGH_FOLDER_VARIABLE);
  if (!inherited.empty()) {
    const char* part = getenv(CHILD_PART_VARIABLE);
    return playPart(inherited, part ? atoi(part) : 0);
  }

  TempDir shared;
  const ChildRun first = runTestAsChild(PLAYTHROUGH_FOLDER_VARIABLE, shared.path(), {{CHILD_PART_VARIABLE, "0"}},
                                        STORY_CHILD_SECONDS);
  ASSERT_FALSE(first.skipped) << "the first process played nothing; " << childReport(first);
  EXPECT_EQ(first.status, 0) << "New game to the archive's save and Quit; " << childReport(first);
  ASSERT_TRUE(fileExists(shared.file(SAVED_GAME_FILE))) << "the first process saved no game";
  const ChildRun second = runTestAsChild(PLAYTHROUGH_FOLDER_VARIABLE, shared.path(), {{CHILD_PART_VARIABLE, "1"}},
                                         STORY_CHILD_SECONDS);
  ASSERT_FALSE(second.skipped) << "the second process played nothing; " << childReport(second);
  EXPECT_EQ(second.status, 0) << "the archive restored, to the credits and Quit; " << childReport(second);

  // The story's digest: both processes' digests in order.
  const auto childDigest = [](const ChildRun& child) {
    const size_t at = child.output.rfind(DIGEST_LINE);
    return at == std::string::npos ? std::string("none") : child.output.substr(at + strlen(DIGEST_LINE), 16);
  };
  printf("the processes' digests: %s %s\n", childDigest(first).c_str(), childDigest(second).c_str());
  printf("%s%s\n", DIGEST_LINE, digestOf(childDigest(first) + " " + childDigest(second)).c_str());

  // What the processes heard is checked as far as their story got.
  int linesOverMusic = 0;
  for (int part = 0; part < 2; ++part)
    linesOverMusic += expectPartSound(readSoundEvents(readFile(soundFile(shared.path(), part))), part);
  EXPECT_GE(linesOverMusic, 10) << "lines spoken over the game music";

  // A clean Quit: the shutdown wrote the settings, with the window's state
  // after the Alt+Returns.
  EXPECT_TRUE(fileExists(shared.file(SETTINGS_COPY))) << "kz8.ini written";
  EXPECT_NE(("\n" + readFile(shared.file(SETTINGS_COPY))).find("\nfullscreen=0\n"), std::string::npos)
      << readFile(shared.file(SETTINGS_COPY));

  // A failure keeps what the processes left (their sound records, the user
  // folder with its saves) for a look afterwards.
  if (HasFailure()) {
    const std::string kept = shared.path().substr(0, shared.path().size() - 1) + "-kept";
    std::error_code ignored;
    std::filesystem::copy(shared.path(), kept, std::filesystem::copy_options::recursive, ignored);
    printf("What the play-through left is kept in %s\n", kept.c_str());
  }
}

// ---------------------------------------------------------------------------
// A child that skips its test
// ---------------------------------------------------------------------------

// A child exits 0 whether it played its test or skipped it (the demo data
// or the display missing where it runs); the parent tells the two apart.
TEST(PlaythroughChild, ASkippedTestIsToldFromAPassedOne) {
  const std::string inherited = playthroughChildFolder(PLAYTHROUGH_FOLDER_VARIABLE);
  if (!inherited.empty()) {
    if (std::string(getenv(CHILD_PART_VARIABLE)) == "skip") GTEST_SKIP() << "as a child without the demo data does";
    return;
  }
  for (const char* part : {"skip", "pass"}) {
    SCOPED_TRACE(part);
    TempDir shared;
    const ChildRun child =
        runTestAsChild(PLAYTHROUGH_FOLDER_VARIABLE, shared.path(), {{CHILD_PART_VARIABLE, part}}, 60);
    EXPECT_EQ(child.status, 0) << childReport(child);
    EXPECT_EQ(child.skipped, std::string(part) == "skip") << childReport(child);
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
  const std::string inherited = playthroughChildFolder(PLAYTHROUGH_FOLDER_VARIABLE);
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
      PLAYTHROUGH_FOLDER_VARIABLE, shared.path(),
      {{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0"},
       {"LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=0"}},
      SHORT_CHILD_SECONDS);
  ASSERT_FALSE(child.skipped) << childReport(child);
  EXPECT_EQ(child.status, 0) << childReport(child);
  EXPECT_EQ(child.output.find("LeakSanitizer"), std::string::npos) << "a leak reported (the child's report above)";
}

}  // namespace
}  // namespace kz8test
