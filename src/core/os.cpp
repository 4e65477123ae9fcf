// Linux forms of the operating-system services (see os.h).
#include "core/os.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

const char* envOrNull(const char* name) {
  const char* value = getenv(name);
  return (value && value[0]) ? value : nullptr;
}

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

// "/a/b/" -> "/a/b", so the user folder name joins with a single separator.
std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Reads XDG_DOCUMENTS_DIR from "$XDG_CONFIG_HOME/user-dirs.dirs" (or ~/.config),
// a shell fragment of lines like XDG_DOCUMENTS_DIR="$HOME/Documents". Relative
// paths are ignored, as the desktop's own tools do.
std::string documentsFromUserDirsFile(const std::string& home) {
  const char* configHome = envOrNull("XDG_CONFIG_HOME");
  std::string file = isAbsolute(configHome) ? std::string(configHome) : home + "/.config";
  std::ifstream in(file + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') return "";
    return value;
  }
  return "";
}

}  // namespace

void kz8_os_show_error_box(const char* title, const char* text) {
  if (getenv("KZ8_NO_MESSAGE_BOX")) return;
  if (!envOrNull("DISPLAY") && !envOrNull("WAYLAND_DISPLAY")) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

std::string kz8_os_documents_folder() {
  const char* direct = envOrNull("XDG_DOCUMENTS_DIR");
  if (isAbsolute(direct)) return withoutTrailingSeparators(direct);
  const char* home = envOrNull("HOME");
  if (!isAbsolute(home)) return "";
  std::string fromFile = documentsFromUserDirsFile(home);
  if (!fromFile.empty()) return withoutTrailingSeparators(fromFile);
  return withoutTrailingSeparators(home) + "/Documents";
}

FILE* kz8_os_open_regular_file(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  // A regular file reads the same either way; the stream gets the usual blocking descriptor.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

bool kz8_os_make_folders(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), 0755);  // an existing folder is fine
    }
    if (i < path.size()) partial += path[i];
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string kz8_os_ui_language_code() {
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = envOrNull(name);
    if (!value) continue;
    std::string code(value);
    code = code.substr(0, code.find(':'));  // LANGUAGE lists several, best first
    if (code.empty()) continue;             // ":de" names no first language
    return code.substr(0, 2);
  }
  return "";
}

uint32_t kz8_os_ticks_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

bool kz8_os_open_url(const char* url) {
  // The address is the engine's own constant, never data; it is still passed as
  // one argument, without a shell, so nothing in it can change the command.
  // Forked twice so the browser launcher is never left behind as a zombie.
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", url, static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
