#include "support/demo_bench.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/folders.h"

namespace kz8bench {
namespace {
std::string s_user;
}  // namespace

std::string demoData() {
  if (const char* folder = getenv("KZ8_DEMO_DATA")) return std::string(folder) + "/";
  char exe[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return "";
  return (std::filesystem::path(exe).parent_path().parent_path() / "demo-data").string() + "/";
}

bool useDemoFolders(const char* archive, bool needsDisplay, std::string* error) {
  if (needsDisplay && !getenv("DISPLAY")) {
    *error = "no X display";
    return false;
  }
  const std::string data = demoData();
  if (!std::filesystem::exists(data + archive)) {
    *error = "no demo data in " + data;
    return false;
  }
  if (s_user.empty()) {
    char folder[] = "/tmp/kz8-bench-XXXXXX";
    if (!mkdtemp(folder)) {
      *error = "no temporary user folder";
      return false;
    }
    s_user = std::string(folder) + "/";
    atexit([] { std::filesystem::remove_all(s_user); });
  }
  setDataFolder(data);
  setUserDataFolder(s_user);
  return true;
}

const std::string& userFolder() { return s_user; }

}  // namespace kz8bench
