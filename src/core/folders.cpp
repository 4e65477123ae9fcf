#include "core/folders.h"

#include <cstring>

#include "core/os.h"

namespace {

const char* const USER_FOLDER_NAME = "/Vantorel/";

std::string s_dataFolder = "./";
std::string s_userFolder = "./";
bool s_devTools = false;  // "--dev-tools" on the command line

// A folder named without its final separator ("--data-dir ../demo-data")
// would otherwise make every file name run on from the folder's name.
std::string withFinalSeparator(const char* folder) {
  std::string value = folder;
  if (!value.empty() && value.back() != '/' && value.back() != '\\') value += '/';
  return value;
}

}  // namespace

const char* getDataFolder() { return s_dataFolder.c_str(); }
const char* getUserDataFolder() { return s_userFolder.c_str(); }
void setDataFolder(const std::string& folder) { s_dataFolder = folder; }
void setUserDataFolder(const std::string& folder) { s_userFolder = folder; }

void initUserDataFolder() {
  s_userFolder = "./";
  std::string documents = kz8_os_documents_folder();
  if (documents.empty()) return;
  std::string folder = documents + USER_FOLDER_NAME;
  // A folder that cannot be made would lose every setting and save silently,
  // so it is used only once it exists.
  if (kz8_os_make_folders(folder)) s_userFolder = folder;
}

void kz8_apply_arguments(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      s_dataFolder = withFinalSeparator(argv[i + 1]);
      ++i;
    } else if (strcmp(argv[i], "--dev-tools") == 0) {
      s_devTools = true;
    }
  }
}

bool kz8_help_requested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--help") == 0) return true;
  return false;
}

const char* kz8_usage() {
  return "usage: kz8 [--data-dir FOLDER] [--dev-tools]\n"
         "  --data-dir FOLDER  the folder that holds the game's archives (default: the\n"
         "                     working directory)\n"
         "  --dev-tools        F5 to F11 open the developer tools while the game is idle\n"
         "  --help             this text\n";
}

bool kz8_dev_tools_enabled() { return s_devTools; }
void kz8_set_dev_tools_enabled(bool enabled) { s_devTools = enabled; }

int defaultLanguageFromOS() {
  std::string code = kz8_os_ui_language_code();
  if (code == "de") return 1;
  if (code == "fr") return 2;
  if (code == "it") return 3;
  if (code == "es") return 4;
  return 0;
}
