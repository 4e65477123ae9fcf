// Safe replacement of user files: the new contents arrive whole, and every
// failure of the writer (short write, flush, sync, close) or of opening the
// temporary file leaves the old file as it was and nothing beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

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

// The temporary name is the engine's own: a FIFO there (which opening for
// writing would wait on for good) or a link (which it would follow) is
// replaced by a new file, and what the link points to stays as it was.
TEST_F(SafeFile, WhateverHoldsTheTemporaryNameIsReplacedNotWrittenThrough) {
  const std::string path = m_dir.file("slot");
  const std::string temp = path + SAFE_FILE_TEMP_SUFFIX;
  writeFile(m_dir.file("target"), "untouched");
  const std::function<bool()> makers[] = {
      [&] { return mkfifo(temp.c_str(), 0600) == 0; },
      [&] { return symlink(m_dir.file("target").c_str(), temp.c_str()) == 0; },
  };
  for (const auto& make : makers) {
    ASSERT_TRUE(make());
    EXPECT_EXIT(
        {
          alarm(60);
          exit(kz8_replace_file(path, "new", 3) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(m_dir.file("target")), "untouched");
    std::filesystem::remove(temp);
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace kz8test
