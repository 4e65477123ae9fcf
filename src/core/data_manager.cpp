/*
 * Mounts archives into a name-ordered registry and answers resource requests by hashing the path
 * once, then asking each mounted archive in turn for that hash; the first archive holding it
 * serves the load or the size. Data and user files are opened as folder + name with nothing
 * between. The path builders only join fixed folder names to their arguments.
 */
#include "core/data_manager.h"

#include <map>

#include "core/archive_file.h"
#include "core/archive_format.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/os.h"

namespace {

// Ordered by name, so lookups try "general", then "graphics", then "sfx".
std::map<std::string, std::unique_ptr<ArchiveFile>>& registry() {
  // A function-local static, so the registry exists on first use; clearing it destroys each
  // ArchiveFile and so closes its stream.
  static std::map<std::string, std::unique_ptr<ArchiveFile>> s_archives;
  return s_archives;
}

const char* const MOUNTED_ARCHIVES[] = {"general", "graphics", "sfx"};

ArchiveFile* archiveHolding(const char* path) {
  // Found by hash alone, without reading data; a hash present in two archives is served by the one
  // first in name order.
  uint32_t hash = kz8_hash(path);
  for (auto& [name, archive] : registry())
    if (archive->findHash(hash)) return archive.get();
  return nullptr;
}

}  // namespace

namespace DataManager {

void init() {
  // Cleared first, so a repeated init replaces the mounted set instead of adding to it.
  registry().clear();
  for (const char* name : MOUNTED_ARCHIVES) {
    // The registry takes ownership of openArchive's allocation; an archive that fails to open gets
    // no slot, which absence reports as missing.
    if (ArchiveFile* archive = openArchive(name)) registry()[name].reset(archive);
  }
}

void shutdown() { registry().clear(); }

FILE* openDataFile(const char* name) { return fopen((std::string(getDataFolder()) + name).c_str(), "rb"); }

ArchiveFile* openArchive(const char* name) {
  std::string file = std::string(name) + ARCHIVE_EXTENSION;
  FILE* fp = openDataFile(file.c_str());
  if (!fp) return nullptr;
  // Named by its whole path, so an error about it says which file to replace.
  return new ArchiveFile(fp, getDataFolder() + file);
}

bool fileExists(const char* path) { return archiveHolding(path) != nullptr; }

std::string absence(const char* path, const char* archive) {
  const std::string file = getDataFolder() + std::string(archive) + ARCHIVE_EXTENSION;
  auto mounted = registry().find(archive);
  // Checked from coarse to fine: with data folder "./", an unmounted "general" gives
  // "./general.kz8a is missing".
  if (mounted == registry().end()) return file + " is missing";
  if (mounted->second->entries().empty()) return file + " holds no entries";
  return file + " holds no " + path;
}

char* loadFile(const char* path, size_t* outSize) {
  ArchiveFile* archive = archiveHolding(path);
  return archive ? archive->getFileByName(path, outSize) : nullptr;
}

uint32_t fileSize(const char* path) {
  ArchiveFile* archive = archiveHolding(path);
  return archive ? archive->fileSize(path) : 0;
}

FILE* openUserFile(const char* name, int mode) {
  const std::string path = std::string(getUserDataFolder()) + name;
  // "wb" creates the file or empties an existing one.
  return mode == 1 ? fopen(path.c_str(), "wb") : kz8_os_open_regular_file(path.c_str());
}

std::string iconPath(const char* name) { return std::string(ICON_FOLDER) + name; }
std::string uiPath(const char* name) { return std::string(UI_FOLDER) + name; }
std::string megaPath(const char* name) { return std::string("mega/") + name; }
std::string menuPath(const char* name) { return std::string(MENU_FOLDER) + name; }

std::string moviePath(int renderWidth, int renderHeight, const char* name) {
  return "movie/" + std::to_string(renderWidth) + "x" + std::to_string(renderHeight) + "/" + name;
}

std::string locationPath(const char* location, const char* item) {
  std::string path;
  // Built by the three-argument form, so both forms give the same path.
  locationPath(location, item, &path);
  return path;
}

void locationPath(const char* location, const char* item, std::string* into) {
  into->assign("location/").append(location).append("/").append(item);
}

std::string locationAnimationPath(const char* location, const char* animation) {
  return std::string("location/") + location + "/animation/" + animation;
}

}  // namespace DataManager
