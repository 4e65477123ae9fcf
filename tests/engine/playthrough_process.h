// A play-through run as a process of its own: the test starts its own program
// again on its own test, with a variable in the environment that makes that
// run the child. The child starts the engine as the game's process does (a
// story that restarts the engine restarts the process), gets its own
// sanitizer options, and ends the way the game's process does; its exit
// status says whether it passed, and LeakSanitizer's report at its exit
// counts. The parent reads what the child left in the shared folder (its
// sound record, say).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kz8test {

// The shared folder the parent named in the variable, or empty in the parent.
std::string playthroughChildFolder(const char* variable);

struct ChildRun {
  int status = -1;        // the exit status; -1 when killed or not started
  bool timedOut = false;  // killed after the time limit
  // The child exited without playing its test: Google Test skipped it (no
  // demo data, no display) or found no test of that name. Its status is 0
  // then, so a parent checks this as well.
  bool skipped = false;
  std::string output;     // what it wrote to stdout and stderr
};

// Runs this program on the current test alone with the variable set to folder
// and the extra environment entries ("NAME", "value"), for at most seconds.
ChildRun runTestAsChild(const char* variable, const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& environment, int seconds);

// The end of the child's output where a failure shows: the lines that report
// one and the last lines; a skip first.
std::string childReport(const ChildRun& run);

// Keeps the OpenGL driver's libraries in the process once SDL has let them go
// (dlopen with RTLD_NODELETE), so that what the driver keeps at the exit still
// carries its module's name and LeakSanitizer's suppressions find it. Call
// before the engine starts.
void keepOpenGLDriverLoaded();

// The leak suppressions of the source tree.
std::string leakSuppressionsFile();

}  // namespace kz8test
