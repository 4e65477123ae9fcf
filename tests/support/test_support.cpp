#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kz8test {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/kz8test-XXXXXX";
  std::vector<char> buffer(base.begin(), base.end());
  buffer.push_back(0);
  if (!mkdtemp(buffer.data())) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  m_path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

namespace {

std::string shellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace

CommandResult run(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) command += shellQuote(arg) + " ";
  command += "2>&1";
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CommandResult runTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {KZ8_DATA_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv);
}

void packArchive(const std::string& archivePath, const std::string& dir, bool storeAll) {
  std::vector<std::string> args = {"pack"};
  if (storeAll) args.push_back("--store");
  args.push_back(archivePath);
  args.push_back(dir);
  CommandResult result = runTool(args);
  ASSERT_EQ(result.status, 0) << result.output;
}

}  // namespace kz8test
