/*
 * Builds test inputs byte by byte, independently of the engine's readers. Archives and text tables
 * are a little-endian header and entry table followed by their payloads, and entries marked packed
 * are compressed with zlib first. getU32, setU32 and withU32 read or patch one 32-bit field so a
 * test can corrupt a single value. ScopedEnv changes an environment variable for one scope, and
 * EngineFolders aims the engine's data and user folders at temporary folders for each test, then
 * unloads everything and resets them.
 */
#include "core_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/text_table.h"

namespace kz8test {

namespace {

// A fatal error must never wait on a message box while the tests run, also
// when the program is started by hand on a desktop.
struct NoMessageBox {
  // This runs during static initialisation, before main and any test, and the final 1 overwrites a
  // value already present.
  NoMessageBox() { setenv("KZ8_NO_MESSAGE_BOX", "1", 1); }
} s_noMessageBox;

void putU32(std::string& out, uint32_t value) {
  // Writes the low byte first: 0x12345678 appends the bytes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string noise(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Only the low byte of each 32-bit draw is kept, and std::mt19937 is fully specified, so one
  // seed gives the same bytes everywhere.
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

FixtureEntry entryFor(const std::string& path, const std::string& bytes, bool packed) {
  return {kz8_hash(path.c_str()), bytes, packed};
}

std::string zlibWrap(const std::string& raw, int level) {
  // compressBound is zlib's worst-case size, so compress2 always has room, and it then writes the
  // real length into size for the resize below.
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                         raw.size(), level);
  // A failure here is reported without stopping the test, and the bytes are still returned.
  EXPECT_EQ(status, Z_OK);
  out.resize(size);
  return out;
}

std::string archiveBytes(const std::vector<FixtureEntry>& entries) {
  std::string header = "KZ8A";
  putU32(header, 2);
  putU32(header, 0);
  putU32(header, static_cast<uint32_t>(entries.size()));
  std::string data;
  // The header and each table entry take 16 bytes, so with three entries the first payload starts
  // at 16 + 48 = 64.
  size_t dataStart = 16 + 16 * entries.size();
  for (const FixtureEntry& entry : entries) {
    std::string stored = entry.packed ? zlibWrap(entry.bytes) : entry.bytes;
    putU32(header, entry.hash);
    putU32(header, static_cast<uint32_t>(dataStart + data.size()));
    putU32(header, static_cast<uint32_t>(entry.bytes.size()));
    // Packed entries record their stored length here, and unpacked ones write 0.
    putU32(header, entry.packed ? static_cast<uint32_t>(stored.size()) : 0);
    data += stored;
  }
  return header + data;
}

std::string sortedArchiveBytes(std::vector<FixtureEntry> entries) {
  // Hashes are uint32_t, so they sort unsigned: 0x80000000 comes after 0x7FFFFFFF.
  std::sort(entries.begin(), entries.end(), [](const FixtureEntry& a, const FixtureEntry& b) { return a.hash < b.hash; });
  return archiveBytes(entries);
}

uint32_t getU32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // The unsigned char cast stops bytes of 0x80 or more from sign-extending into the upper bits.
  // Nothing checks that at + 4 stays within bytes.
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

void setU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string withU32(std::string bytes, size_t at, uint32_t value) {
  setU32(bytes, at, value);
  return bytes;
}

std::string textTableBytes(const std::vector<std::pair<uint32_t, std::string>>& entries) {
  std::string header = "TEXT";
  putU32(header, 0);
  putU32(header, static_cast<uint32_t>(entries.size()));
  std::string texts;
  // The header is 12 bytes and each entry 8. With one entry the text "ab" starts at 20, and its
  // NUL puts the next text at 23.
  size_t textStart = 12 + 8 * entries.size();
  for (const auto& [hash, text] : entries) {
    putU32(header, hash);
    putU32(header, static_cast<uint32_t>(textStart + texts.size()));
    texts += text;
    texts += '\0';
  }
  return header + texts;
}

std::string sortedTextTableBytes(std::vector<std::pair<std::string, std::string>> keyedTexts) {
  std::vector<std::pair<uint32_t, std::string>> entries;
  for (const auto& [key, text] : keyedTexts) entries.emplace_back(kz8_hash(key.c_str()), text);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return textTableBytes(entries);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
  // The value is copied now, because a later setenv may invalidate the pointer getenv returns.
  if (const char* old = getenv(name)) m_saved = old;
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (m_saved) setenv(m_name.c_str(), m_saved->c_str(), 1);
  else unsetenv(m_name.c_str());
}

void EngineFolders::SetUp() {
  setDataFolder(m_data.path());
  setUserDataFolder(m_user.path());
}

void EngineFolders::TearDown() {
  // Loaded data is dropped before the folders are reset, so nothing from this test's folders
  // carries into the next test.
  TextTable::unload();
  DataManager::shutdown();
  setDataFolder("./");
  setUserDataFolder("./");
}

void EngineFolders::writeArchive(const std::string& name, const std::string& bytes) {
  kz8test::writeFile(archivePath(name), bytes);
}

std::string EngineFolders::archivePath(const std::string& name) const { return m_data.file(name + ".kz8a"); }

}  // namespace kz8test
