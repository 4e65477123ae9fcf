// The play-through's child process (see playthrough_process.h).
#include "engine/playthrough_process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "support/test_support.h"

extern char** environ;

namespace kz8test {
namespace {

constexpr size_t REPORT_TAIL_LINES = 80;

// The libraries the OpenGL driver is made of under Xvfb with Mesa: the
// dispatching libraries of libglvnd, Mesa's GLX and the software driver.
const char* const GL_DRIVER_LIBRARIES[] = {"libGL.so.1", "libGLX.so.0", "libGLdispatch.so.0", "libGLX_mesa.so.0",
                                           "libglapi.so.0"};
const char* const DRI_FOLDERS[] = {"/usr/lib/x86_64-linux-gnu/dri/", "/usr/lib/aarch64-linux-gnu/dri/",
                                   "/usr/lib64/dri/", "/usr/lib/dri/"};

// Google Test's sharding of the parent's run: a child that kept it would take
// its one test for another shard's and run nothing.
const char* const SHARDING_VARIABLES[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"};

// "NAME=value" entries of this process's environment with the given ones
// put in or replaced, and without the sharding.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : extra) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    for (const char* name : SHARDING_VARIABLES) replaced = replaced || entry.rfind(std::string(name) + "=", 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace

std::string playthroughChildFolder(const char* variable) {
  const char* folder = getenv(variable);
  return folder ? folder : "";
}

ChildRun runTestAsChild(const char* variable, const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& environment, int seconds) {
  ChildRun result;
  std::vector<std::pair<std::string, std::string>> extra = environment;
  extra.emplace_back(variable, folder);
  const std::vector<std::string> entries = childEnvironment(extra);
  const std::string filter = "--gtest_filter=" + currentTestName();
  const std::string logPath = folder + "child.log";

  // Everything the exec needs is made before the fork: the child only
  // redirects its output and replaces itself.
  std::vector<char*> envp;
  for (const std::string& entry : entries) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log < 0) return result;
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    execve("/proc/self/exe", argv, envp.data());
    _exit(127);
  }
  close(log);
  if (pid < 0) return result;

  int status = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (!result.timedOut && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.output = readFile(logPath);
  // Google Test's lines for the test: a start, and an end that says how it went.
  const std::string name = currentTestName();
  result.skipped = result.status == 0 && (result.output.find("[ RUN      ] " + name) == std::string::npos ||
                                          result.output.find("[  SKIPPED ] " + name) != std::string::npos);
  return result;
}

std::string childReport(const ChildRun& run) {
  // The child's own report first (the inputs it printed follow it), then the
  // last lines, where the inputs before a failure and a sanitizer's report are.
  std::vector<std::string> lines;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string report = run.timedOut ? "the child ran out of time\n" : "";
  if (run.skipped) report += "the child skipped its test (or ran none)\n";
  const size_t tail = lines.size() > REPORT_TAIL_LINES ? lines.size() - REPORT_TAIL_LINES : 0;
  size_t i = 0;
  for (; i < tail && lines[i].rfind("The inputs, by frame", 0) != 0; ++i)
    if (lines[i].rfind("GL_", 0) != 0) report += lines[i] + "\n";
  report += "... the child's last lines:\n";
  for (i = std::max(i, tail); i < lines.size(); ++i) report += lines[i] + "\n";
  return report;
}

void keepOpenGLDriverLoaded() {
  // SDL's shutdown closes libGL, which closes Mesa's GLX and the DRI driver;
  // their frames in a leak report would then have no module name. A second
  // reference opened with RTLD_NODELETE keeps each one (and what it needs)
  // mapped to the end of the process.
  for (const char* library : GL_DRIVER_LIBRARIES) dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  for (const char* folder : DRI_FOLDERS) {
    const std::string driver = std::string(folder) + "swrast_dri.so";
    if (access(driver.c_str(), R_OK) == 0 && dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) break;
  }
}

std::string leakSuppressionsFile() { return sourcePath("scripts/lsan.supp"); }

}  // namespace kz8test
