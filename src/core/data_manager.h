// Mounts the resource archives "general", "graphics" and "sfx" from the data
// folder and answers every resource request from them (tried in that order);
// opens files of the data and user folders; builds the standard resource paths.
// The "music" and "movie" archives are opened separately by their players.
// Main thread only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

class ArchiveFile;

// Owner of a buffer from DataManager::loadFile.
struct FreeDeleter {
  void operator()(void* p) const { free(p); }
};
using FileBuffer = std::unique_ptr<char, FreeDeleter>;

namespace DataManager {

// Drops every mounted archive, then mounts "general", "graphics" and "sfx";
// a missing archive is skipped.
void init();
// Drops every mounted archive.
void shutdown();

// Opens data folder + name + ".kz8a"; null when it cannot be opened. The caller
// owns the result.
ArchiveFile* openArchive(const char* name);
FILE* openDataFile(const char* name);

bool fileExists(const char* path);
// Why the data lacks a resource the engine cannot start without, naming the
// archive it belongs in, for the error: "<data folder>general.kz8a is missing",
// "... holds no entries" or "... holds no globals/globals.xml".
std::string absence(const char* path, const char* archive);
// The whole resource in a malloc'd buffer the caller frees (see FileBuffer); null
// when no archive holds it. A path containing ".xml" gets a terminating 0 byte.
char* loadFile(const char* path, size_t* outSize = nullptr);
uint32_t fileSize(const char* path);

// A file of the user folder: mode 1 opens for writing ("wb"), any other for
// reading, and then only a regular file, without waiting (see
// kz8_os_open_regular_file): anything else there is as good as missing.
FILE* openUserFile(const char* name, int mode);

// The folders of the graphics paths below, for lookups that take a path in
// two parts instead of building it.
constexpr const char* ICON_FOLDER = "icons/";
constexpr const char* UI_FOLDER = "ui/";
constexpr const char* MENU_FOLDER = "menu/";

std::string iconPath(const char* name);                                // "icons/%s"
std::string uiPath(const char* name);                                  // "ui/%s"
std::string megaPath(const char* name);                                // "mega/%s"
std::string menuPath(const char* name);                                // "menu/%s"
std::string moviePath(int renderWidth, int renderHeight, const char* name);  // "movie/%dx%d/%s"
std::string locationPath(const char* location, const char* item);     // "location/%s/%s"
// The same path written into an existing string, reusing its storage.
void locationPath(const char* location, const char* item, std::string* into);
std::string locationAnimationPath(const char* location, const char* animation);  // "location/%s/animation/%s"

}  // namespace DataManager
