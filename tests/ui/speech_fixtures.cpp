// Fixtures of the interface's speech tests (see speech_fixtures.h).
#include "speech_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>


#include "audio/speech_format.h"
#include "core/hash.h"
#include "support/test_support.h"

namespace kz8test {

namespace {

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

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

void writeSpeechArchive(const std::string& dataFolder, const std::map<std::string, std::string>& voices) {
  std::vector<std::pair<uint32_t, const std::string*>> entries;
  for (const auto& [key, bytes] : voices) entries.emplace_back(kz8_hash(key.c_str()), &bytes);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out(SPEECH_ARCHIVE_MAGIC, 4);
  putU32(out, static_cast<uint32_t>(entries.size()));
  uint32_t offset = SPEECH_HEADER_BYTES + SPEECH_ENTRY_BYTES * static_cast<uint32_t>(entries.size());
  for (const auto& [id, bytes] : entries) {
    putU32(out, id);
    putU32(out, offset);
    putU32(out, static_cast<uint32_t>(bytes->size()));
    offset += static_cast<uint32_t>(bytes->size());
  }
  for (const auto& entry : entries) out += *entry.second;
  std::filesystem::create_directories(dataFolder + "audio/speech");
  writeFile(dataFolder + "audio/speech/english" + SPEECH_ARCHIVE_EXTENSION, out);
}

}  // namespace kz8test
