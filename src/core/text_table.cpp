/*
 * Loads one language's text table into a NUL-terminated buffer, checks its header and entry table,
 * and keeps the entries in a vector searched by binary search on the key hash. load unloads first,
 * reads through DataManager, then readEntries checks every entry before the language name is
 * recorded; a damaged table ends in kz8_fatal. Lookups return pointers into the buffer, which go
 * stale on the next load or unload.
 */
#include "core/text_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text_format.h"

std::string g_textLanguage;

namespace {

struct TextEntry {
  uint32_t hash;
  uint32_t offset;
};

const char* const LANGUAGE_NAMES[NUM_LANGUAGES] = {"english", "german", "french", "italian", "spanish"};

FileBuffer s_textDataFile;
size_t s_textDataSize = 0;
std::vector<TextEntry> s_entries;

uint32_t readU32(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  // b[3] is widened first: as an int, a top byte of 0x80 or more would overflow the shift.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

[[noreturn]] void damaged(const std::string& path, const char* what) {
  kz8_fatal(kz8_format("Damaged text table '%s': %s", path.c_str(), what));
}

// Every entry must point inside the file. The loaded data carries one NUL byte
// past the file's end, so every text that starts inside the file is terminated,
// also a last text whose own NUL is missing.
void readEntries(const std::string& path) {
  const char* data = s_textDataFile.get();
  if (s_textDataSize < TEXT_HEADER_BYTES) damaged(path, "short header");
  if (memcmp(data, TEXT_FILE_MAGIC, 4) != 0) damaged(path, "not a text table (bad magic)");
  // In 64 bits, 12 + count * 8 cannot wrap even for the largest 32-bit count.
  uint64_t count = readU32(data + 8);
  if (TEXT_HEADER_BYTES + count * TEXT_ENTRY_BYTES > s_textDataSize) damaged(path, "entry table runs past the end");
  s_entries.resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    const char* p = data + TEXT_HEADER_BYTES + i * TEXT_ENTRY_BYTES;
    s_entries[i] = {readU32(p), readU32(p + 4)};
    if (s_entries[i].offset >= s_textDataSize) damaged(path, "text offset outside the file");
    // find relies on this order; equal hashes pass the check.
    if (i > 0 && s_entries[i - 1].hash > s_entries[i].hash) damaged(path, "entries not sorted");
  }
}

const TextEntry* find(uint32_t hash) {
  // lower_bound yields the first entry whose hash is not below h, so among duplicates the first
  // wins.
  auto it = std::lower_bound(s_entries.begin(), s_entries.end(), hash,
                             [](const TextEntry& entry, uint32_t h) { return entry.hash < h; });
  if (it == s_entries.end() || it->hash != hash) return nullptr;
  return &*it;
}

}  // namespace

namespace TextTable {

bool load(const char* language) {
  // Unloading first means a missing file leaves no table and an empty g_textLanguage.
  unload();
  if (!language) return false;
  std::string path = std::string("languages/") + language + ".txa";
  size_t size = 0;
  char* data = DataManager::loadFile(path.c_str(), &size);
  if (!data) return false;
  // One extra byte holds the NUL; on failure the original block is still valid and is freed.
  char* terminated = static_cast<char*>(realloc(data, size + 1));
  if (!terminated) {
    free(data);
    kz8_fatal(kz8_format("TextTable::load(%s) failed to allocate memory", language));
  }
  terminated[size] = 0;
  s_textDataFile.reset(terminated);
  s_textDataSize = size;
  // readEntries reads s_textDataSize, so it must run after the size is set.
  readEntries(path);
  g_textLanguage = language;
  return true;
}

void unload() {
  s_entries.clear();
  s_textDataFile.reset();
  s_textDataSize = 0;
  g_textLanguage.clear();
}

bool isLoaded() { return s_textDataFile != nullptr; }

bool hasHash(uint32_t hash) { return find(hash) != nullptr; }

bool has(const char* key) { return hasHash(kz8_hash(key)); }

const char* getByHash(uint32_t hash) {
  if (!isLoaded()) return "Text file not loaded!";
  const TextEntry* entry = find(hash);
  if (!entry) return "Line not found!";
  return s_textDataFile.get() + entry->offset;
}

const char* get(const char* key) { return getByHash(kz8_hash(key)); }

}  // namespace TextTable

const char* kz8_language_name(int index) {
  // Index 0 and any out-of-range index both give "english".
  if (index < 1 || index >= NUM_LANGUAGES) return LANGUAGE_NAMES[0];
  return LANGUAGE_NAMES[index];
}

int kz8_language_index(const char* name) {
  if (!name) return 0;
  // strcmp makes the match exact and case-sensitive.
  for (int i = 0; i < NUM_LANGUAGES; ++i)
    if (strcmp(LANGUAGE_NAMES[i], name) == 0) return i;
  return 0;
}
