// The text table of the current language: every text the player reads, looked
// up by the hash of its key in "languages/<language>.txa". One table is loaded
// at a time; returned texts stay valid until the next load. Main thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr int NUM_LANGUAGES = 5;

// The name of the loaded table's language; empty when none is loaded.
extern std::string g_textLanguage;

namespace TextTable {

// Unloads the current table, then loads "languages/<language>.txa"; false when
// the file is missing. A damaged file is a fatal error.
bool load(const char* language);
void unload();
bool isLoaded();

bool hasHash(uint32_t hash);
bool has(const char* key);
// "Text file not loaded!" without a table; "Line not found!" for a missing key.
const char* getByHash(uint32_t hash);
const char* get(const char* key);

}  // namespace TextTable

// 0 "english", 1 "german", 2 "french", 3 "italian", 4 "spanish"; any other
// index gives "english".
const char* kz8_language_name(int index);
// The index of the exactly matching name; 0 for any other name.
int kz8_language_index(const char* name);
