// Safe replacement of user files: the new contents arrive whole, and every
// failure of the writer (short write, flush, sync, close) or of opening the
// temporary file leaves the old file as it was and nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/safe_file.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

size_t shortWrite(const void* data, size_t size, FILE* file) { return fwrite(data, 1, size - 1, file); }
int failFlush(FILE*) { return EOF; }
int failSync(FILE*) { return -1; }
int failClose(FILE* file) {
  fclose(file);
  return EOF;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

class SafeFile : public ::testing::Test {
 protected:
  void TearDown() override { kz8_reset_safe_file_ops(); }
  TempDir m_dir;
};

TEST_F(SafeFile, NewContentsReplaceTheOldWhole) {
  const std::string path = m_dir.file("slot");
  ASSERT_TRUE(kz8_replace_file(path, "first", 5));
  EXPECT_EQ(readFile(path), "first");
  ASSERT_TRUE(kz8_replace_file(path, "second, longer", 14));
  EXPECT_EQ(readFile(path), "second, longer");
  ASSERT_TRUE(kz8_replace_file(path, "", 0));
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(filesIn(m_dir.path()), std::vector<std::string>({"slot"}));
}

TEST_F(SafeFile, AnyFailureKeepsTheOldFileAndLeavesNoTemporaryOne) {
  const std::string path = m_dir.file("slot");
  writeFile(path, "old contents");
  const SafeFileOps real = kz8_safe_file_ops();
  const std::pair<const char*, SafeFileOps> faults[] = {
      {"short write", {shortWrite, real.flush, real.sync, real.close}},
      {"flush", {real.write, failFlush, real.sync, real.close}},
      {"sync", {real.write, real.flush, failSync, real.close}},
      {"close", {real.write, real.flush, real.sync, failClose}},
  };
  for (const auto& [name, ops] : faults) {
    kz8_safe_file_ops() = ops;
    EXPECT_FALSE(kz8_replace_file(path, "new contents!", 13)) << name;
    EXPECT_EQ(readFile(path), "old contents") << name;
    EXPECT_EQ(filesIn(m_dir.path()), std::vector<std::string>({"slot"})) << name;
  }
  kz8_reset_safe_file_ops();
  EXPECT_FALSE(kz8_replace_file(m_dir.file("no/such/folder/slot"), "x", 1));
}

}  // namespace
}  // namespace kz8test
