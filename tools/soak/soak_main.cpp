// kz8-soak's watcher: parses the command line, forks the player, samples its
// resident memory every minute, and reports how it ended. A crash (a signal),
// a fatal error (status 1, "ERROR: ..." in its output), a hang (no frame for
// two minutes) or a stuck restore (a segment's saved game that never reached
// play, as the player tells) ends the soak with status 1 and the command that
// replays the input. When the game itself quits (a path the input should not find), a new
// player carries on with the next seed.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "soak.h"

namespace {

// The interval between memory samples, and how long the frame counter may stay unchanged before
// the player counts as hung.
constexpr double SAMPLE_SECONDS = 60.0;
constexpr double HANG_SECONDS = 120.0;

const char* const USAGE =
    "usage: kz8-soak [--data-dir DIR/] [--seconds S] [--seed N] [--out DIR] [--replay LOG]\n"
    "Plays the game in DIR (default: demo-data beside this program) with random input\n"
    "for S seconds (default 60) from the seed N (default 1), starting segments from\n"
    "saves in every location and puzzle, and reports crashes, fatal errors, hangs and\n"
    "the resident memory every minute. Every input is logged with its frame number in\n"
    "OUT/input-K.log (OUT: a new folder under /tmp unless given); --replay LOG plays a\n"
    "log's input again. Exit status: 0 clean, 1 crash, fatal error, hang or a restored\n"
    "segment that never reached play, 2 usage or the soak could not run.\n";

// A monotonic clock in seconds, so changes to the wall clock do not move the deadline, the
// sampling schedule or the hang timer.
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Finds the folder called name next to the running executable through /proc/self/exe. If that link
// cannot be read, it falls back to name relative to the working directory. Both results end with
// '/'.
std::string besideProgram(const char* name) {
  char exe[PATH_MAX] = {};
  // readlink does not add a terminator; the zeroed buffer with one byte held back keeps exe
  // terminated.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return std::string(name) + "/";
  return (std::filesystem::path(exe).parent_path() / name).string() + "/";
}

// Resident memory of a process in KiB (0 when it is gone).
long residentKiB(pid_t pid) {
  // Reads the VmRSS line of /proc/PID/status: "VmRSS:   123456 kB" gives 123456, because strtol
  // skips the spaces and stops at " kB". A missing file or line gives 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// The last lines of a file that carry the engine's error.
std::string errorLines(const std::string& path) {
  // Collects every line containing ERROR or Sanitizer, in file order.
  std::ifstream in(path);
  std::string line, found;
  while (std::getline(in, line))
    if (line.find("ERROR") != std::string::npos || line.find("Sanitizer") != std::string::npos) found += line + "\n";
  return found;
}

// One memory sample: the minute since the soak started, the resident KiB, and the frame and
// location at that moment.
struct Sample {
  int minute;
  long kib;
  uint64_t frame;
  std::string location;
};

// Runs the players one after another and keeps the samples across all of them. started and
// nextSample span the whole soak, so sampling stays on schedule through player restarts. shared
// points at the page mapped in main, which both processes see after the fork.
struct Watcher {
  SoakOptions options;
  std::string out;
  std::vector<Sample> samples;
  double started = 0.0;
  double nextSample = 0.0;
  int players = 0;
  SoakShared* shared = nullptr;

  // Runs one player to its end; the result is the wait status.
  int runPlayer(const SoakOptions& playerOptions, const std::string& output) {
    // Resets the frame and failure before the fork, so the hang timer and the reports do not pick
    // up the previous player's values.
    shared->frame = 0;
    shared->failure[0] = 0;
    // Flushing before the fork keeps buffered output from being written twice, once by each
    // process.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      // The player ends with the watcher (a timeout or Ctrl+C on the soak).
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The child's stdout goes to the engine log, and stderr is duplicated onto it only when
      // freopen succeeded, so the engine's errors land in the file that errorLines scans.
      FILE* sink = freopen(output.c_str(), "w", stdout);
      if (sink) dup2(fileno(stdout), fileno(stderr));
      int status = kz8_soak_play(playerOptions, shared);
      fflush(stdout);
      fflush(stderr);
      // _exit does not flush stdio, so the two flushes above are what get the player's last output
      // into the log.
      _exit(status);
    }
    uint64_t lastFrame = 0;
    double lastProgress = now();
    for (;;) {
      int status = 0;
      // Polls four times a second. A reaped child returns its raw wait status; otherwise any
      // change of the shared frame counter counts as progress.
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      const double t = now();
      if (shared->frame != lastFrame) {
        lastFrame = shared->frame;
        lastProgress = t;
      }
      // A hang is a frame counter unchanged for more than HANG_SECONDS. The child is killed and
      // reaped, and -2 tells reportEnd that the hang message is already printed.
      if (t - lastProgress > HANG_SECONDS) {
        printf("kz8-soak: HANG: no frame for %.0f s at frame %llu in %s\n", HANG_SECONDS,
               static_cast<unsigned long long>(lastFrame), shared->location);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -2;
      }
      // Samples are taken only inside this polling loop, so one can come up to about 250 ms late
      // and none is taken between players.
      if (t >= nextSample) sample(pid, t);
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }

  void sample(pid_t pid, double t) {
    // The minute is rounded from the real elapsed time: a sample 121.2 s in gives 121.2/60 + 0.5 =
    // 2.52, so minute 2.
    const int minute = static_cast<int>((t - started) / SAMPLE_SECONDS + 0.5);
    Sample s{minute, residentKiB(pid), shared->frame.load(), shared->location};
    samples.push_back(s);
    printf("kz8-soak: minute %d: resident %.1f MiB, frame %llu, %s\n", s.minute, s.kib / 1024.0,
           static_cast<unsigned long long>(s.frame), s.location.empty() ? "(no location)" : s.location.c_str());
    fflush(stdout);
    // Advances by a fixed step instead of restarting from t, so late samples do not make the
    // schedule drift.
    nextSample += SAMPLE_SECONDS;
  }

  // Prints what ended the player; true when it was an error of the game.
  bool reportEnd(int status, const SoakOptions& playerOptions, const std::string& output) {
    // The replay command names the data folder and this player's input log; in replay mode that is
    // the log that was given.
    const std::string replay = "kz8-soak --data-dir " + options.dataFolder + " --replay " + playerOptions.logPath;
    // -2 (a hang, already printed) and -1 (fork failed) both count as errors of the game for run.
    if (status == -2) {
      printf("kz8-soak: replay: %s\n", replay.c_str());
      return true;
    }
    if (status == -1) {
      printf("kz8-soak: could not fork\n");
      return true;
    }
    if (WIFSIGNALED(status)) {
      printf("kz8-soak: CRASH: signal %d (%s) at frame %llu in %s\n%s", WTERMSIG(status), strsignal(WTERMSIG(status)),
             static_cast<unsigned long long>(shared->frame.load()), shared->location, errorLines(output).c_str());
      printf("kz8-soak: engine output %s\nkz8-soak: replay: %s\n", output.c_str(), replay.c_str());
      return true;
    }
    // Exit code 1 and SOAK_EXIT_STUCK are errors. 0, SOAK_EXIT_QUIT and SOAK_EXIT_FAILED return
    // false and leave the decision to run. Any other code is an error, printed with the engine's
    // error lines.
    const int code = WEXITSTATUS(status);
    if (code == 1) {
      printf("kz8-soak: FATAL ERROR at frame %llu in %s:\n%s", static_cast<unsigned long long>(shared->frame.load()),
             shared->location, errorLines(output).c_str());
      printf("kz8-soak: engine output %s\nkz8-soak: replay: %s\n", output.c_str(), replay.c_str());
      return true;
    }
    if (code == SOAK_EXIT_STUCK) {
      printf("kz8-soak: STUCK RESTORE at frame %llu in %s: %s\n", static_cast<unsigned long long>(shared->frame.load()),
             shared->location[0] ? shared->location : "(no location)", shared->failure);
      printf("kz8-soak: engine output %s\nkz8-soak: replay: %s\n", output.c_str(), replay.c_str());
      return true;
    }
    if (code == SOAK_EXIT_FAILED) printf("kz8-soak: the soak could not go on: %s\n", shared->failure);
    if (code == SOAK_EXIT_QUIT) printf("kz8-soak: the game quit at frame %llu\n", (unsigned long long)shared->frame.load());
    if (code != 0 && code != SOAK_EXIT_QUIT && code != SOAK_EXIT_FAILED) {
      printf("kz8-soak: the player ended with status %d\n%s", code, errorLines(output).c_str());
      return true;
    }
    return false;
  }

  void summary() {
    printf("kz8-soak: %llu frames after the saves were made, %d segments, %d puzzles opened, %d saves, %d restores, "
           "%d full-screen toggles, %d presses of a button and %d keys\n",
           static_cast<unsigned long long>(shared->frames.load()), shared->segments.load(), shared->puzzles.load(),
           shared->saves.load(), shared->restores.load(), shared->fullScreenToggles.load(), shared->presses.load(),
           shared->keys.load());
    if (samples.empty()) return;
    // low and high start at the first sample, and the loop skips readings of 0 from a process that
    // was gone; if the first sample itself was 0, the lowest stays 0.
    long low = samples.front().kib, high = low;
    printf("kz8-soak: resident memory per minute (MiB):");
    for (const Sample& s : samples) {
      printf(" %.1f", s.kib / 1024.0);
      if (s.kib > 0) low = std::min(low, s.kib), high = std::max(high, s.kib);
    }
    printf("\nkz8-soak: lowest %.1f MiB, highest %.1f MiB\n", low / 1024.0, high / 1024.0);
  }

  // 0 clean, 1 an error of the game, 2 the soak could not run.
  int run() {
    // The deadline is fixed once for the whole soak. Each player gets only the time that is left,
    // so restarts do not lengthen the run.
    started = now();
    nextSample = started + SAMPLE_SECONDS;
    const double deadline = started + options.seconds;
    int result = 0;
    // Each player after a quit uses the next seed, so --seed 7 runs seeds 7, 8 and so on. Only the
    // first player prepares the segments' saves; later players use the ones already in
    // startsFolder.
    for (int seed = static_cast<int>(options.seed);; ++seed) {
      SoakOptions playerOptions = options;
      playerOptions.seed = static_cast<uint32_t>(seed);
      playerOptions.seconds = deadline - now();
      playerOptions.prepare = players == 0;
      // Logs are numbered by player, engine-0.log alongside input-0.log. In a replay no input log
      // is written, because logPath stays the replayed log.
      const std::string output = out + "/engine-" + std::to_string(players) + ".log";
      if (!options.replay) playerOptions.logPath = out + "/input-" + std::to_string(players) + ".log";
      ++players;
      const int status = runPlayer(playerOptions, output);
      if (reportEnd(status, playerOptions, output)) {
        result = 1;
        break;
      }
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
      if (code == SOAK_EXIT_FAILED) {
        result = 2;
        break;
      }
      // Only a quit of the game starts another player, and never in a replay or once the deadline
      // has passed.
      if (code != SOAK_EXIT_QUIT || options.replay || now() >= deadline) break;
    }
    summary();
    printf("kz8-soak: %s after %.0f s (%d player process%s); logs in %s\n", result == 0 ? "clean" : "FAILED",
           now() - started, players, players == 1 ? "" : "es", out.c_str());
    return result;
  }
};

// An option that needs a value but comes last falls through to the unknown-argument error.
// --seconds uses atof and --seed uses strtoul, so a non-number gives 0 for either.
bool parse(int argc, char** argv, SoakOptions* options, std::string* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      fputs(USAGE, stdout);
      // --help exits at once with status 0, before any later arguments are checked.
      exit(0);
    } else if (arg == "--data-dir" && hasValue) {
      options->dataFolder = argv[++i];
    } else if (arg == "--seconds" && hasValue) {
      options->seconds = atof(argv[++i]);
    } else if (arg == "--seed" && hasValue) {
      options->seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--out" && hasValue) {
      *out = argv[++i];
    } else if (arg == "--replay" && hasValue) {
      options->replay = true;
      options->logPath = argv[++i];
    } else {
      fprintf(stderr, "kz8-soak: unknown argument %s\n%s", arg.c_str(), USAGE);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Watcher watcher;
  // The default data folder, which --data-dir replaces.
  watcher.options.dataFolder = besideProgram("demo-data");
  if (!parse(argc, argv, &watcher.options, &watcher.out)) return 2;
  SoakOptions& options = watcher.options;
  // A trailing '/' is added and the path made absolute, so the player and the printed replay
  // command do not depend on the working directory.
  if (options.dataFolder.empty() || options.dataFolder.back() != '/') options.dataFolder += '/';
  options.dataFolder = std::filesystem::absolute(options.dataFolder).string();
  // The presence of general.kz8a is what counts as game data.
  if (!std::filesystem::exists(options.dataFolder + "general.kz8a")) {
    fprintf(stderr, "kz8-soak: no game data in %s\n", options.dataFolder.c_str());
    return 2;
  }
  // The replay log is made absolute as well, so the printed replay command works from any folder.
  if (options.replay) options.logPath = std::filesystem::absolute(options.logPath).string();
  if (watcher.out.empty()) {
    // mkdtemp replaces the XXXXXX in place and creates a new, unique folder for this run.
    char folder[] = "/tmp/kz8-soak-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    watcher.out = folder;
  }
  // The user and starts subfolders under OUT hold the game's user data and the segments' saves as
  // they were first made.
  std::filesystem::create_directories(watcher.out + "/user");
  options.userFolder = std::filesystem::absolute(watcher.out + "/user").string() + "/";
  std::filesystem::create_directories(watcher.out + "/starts");
  options.startsFolder = std::filesystem::absolute(watcher.out + "/starts").string() + "/";

  // An anonymous shared mapping stays the same memory in both processes after the fork, so the
  // counters the player writes are the ones the watcher reads.
  void* page = mmap(nullptr, sizeof(SoakShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return 2;
  // Placement new constructs SoakShared in the page, running its member initializers for the
  // atomics and the zeroed arrays.
  watcher.shared = new (page) SoakShared();
  printf("kz8-soak: %s %.0f s, seed %u, data %s\n", options.replay ? "replaying" : "playing", options.seconds,
         options.seed, options.dataFolder.c_str());
  return watcher.run();
}
