// kz8-data achievements: the achievements of a data folder as the engine reads
// them (elements it skips are not listed). Fails when an entry's title or
// description text is missing, or its icon ("icons/<graphic>") is not among
// the graphics of the resolution.
#include <cstdio>
#include <string>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "tool.h"
#include "world/achievements.h"

namespace {

const char* const USAGE =
    "usage: kz8-data achievements [--language NAME] [--resolution WxH] DATA\n"
    "\n"
    "Reads \"globals/achievements.xml\" from the archives of the data folder DATA\n"
    "the way the engine does and prints one line per achievement:\n"
    "  <id> <public|hidden|percent> <graphic>: <title> / <description>\n"
    "Fails when the text table of NAME (english) lacks <id>_TITLE or\n"
    "<id>_DESCRIPTION, or when \"graphics/<WxH>/icons/<graphic>\" (1280x720) has\n"
    "no texture (\".tex\" or \"_0.tex\").\n";

// Indexed by entry.type, so the order follows the type numbering: public, hidden, percent.
const char* const TYPE_NAMES[] = {"public", "hidden", "percent"};

// A graphic counts as present when either a single texture or the first numbered page ("_0.tex")
// exists under the resolution folder.
bool iconExists(const std::string& folder, const std::string& graphic) {
  std::string base = folder + DataManager::iconPath(graphic.c_str());
  return DataManager::fileExists((base + ".tex").c_str()) || DataManager::fileExists((base + "_0.tex").c_str());
}

// A missing text prints as "?" so the line still appears; the loop below reports the missing key
// separately.
const char* text(const std::string& key) { return TextTable::has(key.c_str()) ? TextTable::get(key.c_str()) : "?"; }

int run(const ToolArgs& args) {
  std::string language = "english";
  std::string resolution = "1280x720";
  std::string data;
  // The first argument that is not a recognised option becomes DATA, and any further one fails. An
  // option given last, without its value, is taken as DATA or rejected.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--language" && i + 1 < args.size()) {
      language = args[++i];
    } else if (args[i] == "--resolution" && i + 1 < args.size()) {
      resolution = args[++i];
    } else if (data.empty()) {
      data = args[i];
    } else {
      return tool_fail("achievements: unexpected argument " + args[i]);
    }
  }
  if (data.empty()) return tool_fail("achievements: no data folder (see --help)");
  // DATA gets a trailing '/' before it becomes the data folder.
  if (data.back() != '/') data += '/';
  setDataFolder(data);
  DataManager::init();
  if (!TextTable::load(language.c_str())) return tool_fail("achievements: no text table for " + language);
  const std::string folder = "graphics/" + resolution + "/";
  // Constructed only after the archives are mounted and the text table is loaded.
  Achievements achievements;
  int problems = 0;
  for (int i = 0; i < achievements.count(); ++i) {
    const Achievement& entry = achievements.entry(i);
    printf("%s %s %s: %s / %s\n", entry.id.c_str(), TYPE_NAMES[entry.type], entry.graphic.c_str(),
           text(entry.title), text(entry.description));
    // Each missing title or description key counts as one problem, and checking goes on.
    for (const std::string& key : {entry.title, entry.description}) {
      if (TextTable::has(key.c_str())) continue;
      fprintf(stderr, "kz8-data: achievements: %s has no text %s\n", entry.id.c_str(), key.c_str());
      ++problems;
    }
    if (!iconExists(folder, entry.graphic)) {
      fprintf(stderr, "kz8-data: achievements: %s: no icon %s%s\n", entry.id.c_str(), folder.c_str(),
              DataManager::iconPath(entry.graphic.c_str()).c_str());
      ++problems;
    }
  }
  // Every entry is listed and checked before the exit status is chosen: 1 if anything was missing,
  // 0 otherwise.
  return problems ? 1 : 0;
}

}  // namespace

KZ8DATA_COMMAND(achievements, "achievements",
                "list the achievements of a data folder as the engine reads them; check texts and icons", USAGE, run);
