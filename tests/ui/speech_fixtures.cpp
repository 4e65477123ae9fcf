// Fixtures of the interface's speech tests (see speech_fixtures.h).
#include "speech_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace kz8test {

namespace {

// One folder for the whole program, removed at its end (TempDir leaves it to
// the process that made it).
const std::string& buildFolder() {
  static TempDir s_folder;
  return s_folder.path();
}

}  // namespace

std::string speechVoiceOgg(int ms) {
  const std::string stem = buildFolder() + "voice" + std::to_string(ms);
  if (!std::filesystem::exists(stem + ".ogg")) {
    writeFile(stem + ".sound", "format rate=22050 length=" + std::to_string(ms / 1000.0) + "\ntone at=0 dur=" +
                                   std::to_string(ms / 1000.0) + " freq=220 wave=saw amp=0.8\n");
    CommandResult result = runTool({"ogg", stem + ".sound", stem + ".ogg"});
    EXPECT_EQ(result.status, 0) << result.output;
  }
  return readFile(stem + ".ogg");
}

}  // namespace kz8test
