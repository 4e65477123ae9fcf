// Fixtures for the core tests: archive and text-table bytes written here,
// independently of the data tool (so a misreading shared by both would still
// show), environment variables set for one test, and engine folders pointed at
// temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kz8test {

struct FixtureEntry {
  uint32_t hash;
  std::string bytes;    // the resource as the engine returns it
  bool packed = false;  // zlib-wrapped in the archive
};
FixtureEntry entryFor(const std::string& path, const std::string& bytes, bool packed = false);

// Incompressible bytes, the same for the same seed.
std::string noise(size_t size, uint32_t seed);

// zlib-wrapped data (header, deflate, checksum) at the given level (0 = stored blocks).
std::string zlibWrap(const std::string& raw, int level = 9);

// A "KZ8A" archive: header, the table in the order given, then the data.
// Offsets count from the archive's first byte.
std::string archiveBytes(const std::vector<FixtureEntry>& entries);
// The same with the entries sorted by unsigned hash.
std::string sortedArchiveBytes(std::vector<FixtureEntry> entries);

// Byte offset of field f (0 hash, 1 offset, 2 size, 3 packed size) of table entry i.
constexpr size_t archiveField(size_t i, size_t f) { return 16 + 16 * i + 4 * f; }
uint32_t getU32(const std::string& bytes, size_t at);
void setU32(std::string& bytes, size_t at, uint32_t value);
// A copy of bytes with the 32-bit field at `at` replaced.
std::string withU32(std::string bytes, size_t at, uint32_t value);

// A ".txa" text table: header, the entries in the order given, then the texts.
std::string textTableBytes(const std::vector<std::pair<uint32_t, std::string>>& entries);
std::string sortedTextTableBytes(std::vector<std::pair<std::string, std::string>> keyedTexts);

// Sets (or with nullopt unsets) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_saved;
};

// Data and user folders in temporary folders; every archive and the text table
// are dropped and the folders reset to "./" afterwards.
class EngineFolders : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes data folder + name + ".kz8a".
  void writeArchive(const std::string& name, const std::string& bytes);
  std::string archivePath(const std::string& name) const;

  kz8test::TempDir m_data;
  kz8test::TempDir m_user;
};

}  // namespace kz8test
