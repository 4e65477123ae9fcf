// kz8-data cuneform: the cuneform puzzle's built-in table, and a check that a
// data folder holds every tile picture and text the table names for a
// location.
#include <cstdio>
#include <set>
#include <string>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "tool.h"
#include "ui/minigame_cuneform.h"

namespace {

// Reads only the compiled-in tables, so it needs no data folder and runs without DataManager.
void printTable() {
  printf("tile word group answer slot connecting\n");
  for (int i = 0; i < MAX_CUNEFORM_TILES; ++i) {
    const CuneformTileData& tile = CUNEFORM_TILES[i];
    // connecting may be null; it is then printed as "-".
    printf("%d %s %d %s %d %s\n", i, tile.word, tile.group, tile.answer ? "yes" : "no", tile.solution,
           tile.connecting ? tile.connecting : "-");
  }
  printf("slot caption\n");
  for (int i = 0; i < MAX_CUNEFORM_SLOTS; ++i) printf("%d %s\n", i, CUNEFORM_CAPTIONS[i]);
  printf("placeholder %s\n", CUNEFORM_PLACEHOLDER);
}

// A picture as the graphics caches find it: texture pages, one texture, or a
// packed animation.
bool pictureExists(const std::string& path) {
  // The suffixes are tried in order and the first file found counts; "_0.tex" is the first page of
  // a paged texture.
  for (const char* suffix : {"_0.tex", ".tex", ".mega", ".stream"})
    if (DataManager::fileExists((path + suffix).c_str())) return true;
  return false;
}

int check(const std::string& folderArg, const std::string& location, const std::string& size,
          const std::string& language) {
  std::string folder = folderArg;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  setDataFolder(folder);
  DataManager::init();
  int missing = 0;
  // The set drops words shared by several tiles, so each picture is checked and reported once, in
  // sorted order.
  std::set<std::string> pictures;
  for (const CuneformTileData& tile : CUNEFORM_TILES) pictures.insert(tile.word);
  for (const std::string& word : pictures) {
    // size picks the resolution folder, e.g. "graphics/1280x720/" followed by the picture path for
    // this location and word.
    std::string path = "graphics/" + size + "/" + kz8_cuneform_picture(location.c_str(), word.c_str());
    if (pictureExists(path)) continue;
    fprintf(stderr, "missing picture %s\n", path.c_str());
    ++missing;
  }
  const std::string table = "languages/" + language + ".txa";
  // A table that does not load counts as one missing item, and its keys are then not checked.
  if (!TextTable::load(language.c_str())) {
    fprintf(stderr, "missing text table %s\n", table.c_str());
    ++missing;
  } else {
    // Captions, placeholder and connecting texts share one set, so a key used in several places is
    // reported only once.
    std::set<std::string> keys(CUNEFORM_CAPTIONS, CUNEFORM_CAPTIONS + MAX_CUNEFORM_SLOTS);
    keys.insert(CUNEFORM_PLACEHOLDER);
    for (const CuneformTileData& tile : CUNEFORM_TILES)
      if (tile.connecting) keys.insert(tile.connecting);
    for (const std::string& key : keys) {
      if (TextTable::has(key.c_str())) continue;
      fprintf(stderr, "missing text %s\n", key.c_str());
      ++missing;
    }
  }
  // Teardown runs on both paths; each missing item has already been printed to stderr before the
  // failure returns with the total.
  TextTable::unload();
  DataManager::shutdown();
  if (missing) return tool_fail("cuneform: " + std::to_string(missing) + " missing for " + location);
  printf("cuneform: every picture and text of %s is there\n", location.c_str());
  return 0;
}

int runCuneform(const ToolArgs& args) {
  std::string size = "1280x720", language = "english";
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--size" || arg == "--language") {
      // An option without a value is refused; otherwise the ternary writes the value into
      // whichever of size or language was named.
      if (i + 1 >= args.size()) return tool_fail("cuneform: " + arg + " needs a value");
      (arg == "--size" ? size : language) = args[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return tool_fail("cuneform: unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  // With no positionals the table is printed; --size and --language are then parsed but have no
  // effect.
  if (positional.empty()) {
    printTable();
    return 0;
  }
  if (positional.size() != 2) return tool_fail("cuneform takes nothing, or DATA_DIR LOCATION (see --help)");
  return check(positional[0], positional[1], size, language);
}

}  // namespace

KZ8DATA_COMMAND(cuneform, "cuneform", "print or check the cuneform puzzle's table",
                "usage: kz8-data cuneform [--size WxH] [--language NAME] [DATA_DIR LOCATION]\n"
                "\n"
                "Without arguments, prints the engine's built-in table: the 20 tiles (word,\n"
                "group, whether it answers, its solution slot, the connecting text before it),\n"
                "the 18 slot captions' text keys and the placeholder's.\n"
                "\n"
                "With DATA_DIR and LOCATION, checks the archives of DATA_DIR: every tile\n"
                "picture \"graphics/WxH/location/LOCATION/animation/cune_<word>\" (default size\n"
                "1280x720) and every text key in \"languages/NAME.txa\" (default english).\n"
                "Prints each missing one and fails when any is missing.\n",
                runCuneform);
