// kz8-soak: plays the game for a long time with random input and watches the
// process that plays it. The watcher (soak_main.cpp) forks the player
// (soak_play.cpp), samples its resident memory every minute and reports
// crashes, fatal errors and hangs. The player logs every input it gives with its
// frame number (soak_input.cpp), so a failure can be played again with
// --replay. The game runs on the real SDL/OpenGL platform on the run's fixed
// clock with silent sound and seeded random draws (engine/engine.h,
// RunOptions), so the same input at the same frames meets the same game: a
// replay of a log ends in the state the run ended in.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

constexpr int MAX_SOAK_LOCATION_NAME = 64;

// One input the player gives at a frame: the verbs of the log's lines.
//   move X Y | press X Y B | release X Y B   (logical pixels, B is L or R)
//   keydown K | keyup K                      (SDL key code)
//   altreturn                                (Alt+Return: full screen on or off)
//   save S | restore S                       (the main menu's save and restore, slot S)
//   segment S                                (the restore that starts a segment)
//   scene NAME                               (the click that opens a puzzle)
//   end                                      (the run's last frame: a replay stops there)
struct SoakEvent {
  uint64_t frame = 0;
  std::string verb;
  int a = 0, b = 0;     // X Y, the key code or the slot
  char button = 'L';
  std::string name;     // scene
};

// "frame verb args" and back; false for a line that is no event (comments,
// blanks, unknown verbs).
std::string kz8_soak_format(const SoakEvent& event);
bool kz8_soak_parse(const std::string& line, SoakEvent* event);
// Every event of a log, in its order.
std::vector<SoakEvent> kz8_soak_read_log(const char* path);

// A saved game the soak starts its segments from: slot, location, and the
// scene that opens a puzzle after the restore (empty for none).
struct SoakStart {
  int slot;
  const char* location;
  const char* puzzleScene;
  // Where the save is made and a restore comes back: the location, or the
  // close-up the puzzle's scene leads to.
  const char* savedIn;
};

// What the watcher and the player share (a page mapped before the fork).
struct SoakShared {
  std::atomic<uint64_t> frame{0};
  std::atomic<int> mode{0};
  // What the players did, over every player of the soak.
  std::atomic<uint64_t> frames{0};  // frames played after the saves were made
  std::atomic<int> segments{0};
  std::atomic<int> puzzles{0};      // a puzzle opened (by a segment's scene or by the input)
  std::atomic<int> saves{0};
  std::atomic<int> restores{0};     // the segments' and the input's own
  std::atomic<int> presses{0};      // mouse buttons pressed
  std::atomic<int> keys{0};         // keys pressed
  std::atomic<int> fullScreenToggles{0};
  char location[MAX_SOAK_LOCATION_NAME] = {};
  char failure[512] = {};  // why the player gave up, or the restore that got stuck
};

struct SoakOptions {
  std::string dataFolder;  // ends with '/'
  std::string userFolder;  // ends with '/'
  std::string logPath;     // the input log written (or read, when replaying)
  uint32_t seed = 1;
  double seconds = 60.0;   // wall time of the player
  bool replay = false;
  bool prepare = true;     // make the segments' saves first
  // The segments' saves as they were made (ends with '/'): each segment puts
  // its save back from here before restoring it, since the random input can
  // save over any slot through the main menu.
  std::string startsFolder;
};

// The player: the engine in this process with random (or replayed) input.
// Returns the process's exit status: 0 when the time ran out, 3 when the game
// asked to quit, 4 when the soak itself could not go on, 5 when a segment's
// restore never reached play (shared->failure says why or which). A fatal
// error of the engine ends the process with status 1.
int kz8_soak_play(const SoakOptions& options, SoakShared* shared);

// The player's exit statuses besides 0 and the engine's 1.
constexpr int SOAK_EXIT_QUIT = 3;
constexpr int SOAK_EXIT_FAILED = 4;
constexpr int SOAK_EXIT_STUCK = 5;
