// The "AUFS" speech archive: round trip through `kz8-data speech`, unsigned
// order of ids, and damaged archives refused at open.
#include "audio/speech_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <unistd.h>

#include "core/hash.h"
#include "support/test_support.h"

using kz8test::TempDir;

namespace {

// Each value goes out least significant byte first. For example, 0x80000000 becomes 00 00 00 80.
std::vector<uint8_t> u32le(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

// a is taken by value, so it can be extended and returned without touching the caller's vector.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies the characters without the terminating zero, which suits byte-exact file layouts.
std::vector<uint8_t> text(const char* t) { return std::vector<uint8_t>(t, t + strlen(t)); }

// The caller owns the returned archive. The death tests show that a damaged file makes the
// constructor exit with code 1.
SpeechArchive* openSpeechArchive(const std::string& path) {
  FILE* fp = fopen(path.c_str(), "rb");
  EXPECT_NE(fp, nullptr) << path;
  return new SpeechArchive(fp, path);
}

}  // namespace

TEST(SpeechArchive, RoundTripFindsIdsOnBothSidesOfTheSignBit) {
  TempDir dir;
  // Payloads only need to look like Ogg files to the writer.
  std::map<std::string, std::string> lines;
  // Record whether any key's id lands below 0x80000000 and whether any lands at or above it.
  bool low = false, high = false;
  for (int i = 0; i < 40; ++i) {
    std::string key = "line_" + std::to_string(i * 37);
    // Every payload starts with "OggS" and has i + 1 filler bytes, so the 40 payloads have
    // distinct lengths of 5 to 44 bytes.
    std::string payload = "OggS" + std::string(static_cast<size_t>(i + 1), static_cast<char>('a' + i % 26));
    lines[key] = payload;
    kz8test::writeFile(dir.file("lines/" + key + ".ogg"), payload);
    (kz8_hash(key.c_str()) >= 0x80000000u ? high : low) = true;
  }
  // Ids at or above 0x80000000 are negative when read as signed ints. Keys on both sides show that
  // the archive orders and searches ids as unsigned.
  ASSERT_TRUE(low && high) << "the keys should hash to both halves of the id range";
  kz8test::CommandResult result = kz8test::runTool({"speech", dir.file("lines"), dir.file("english.kzs")});
  ASSERT_EQ(result.status, 0) << result.output;

  std::unique_ptr<SpeechArchive> archive(openSpeechArchive(dir.file("english.kzs")));
  EXPECT_EQ(archive->count(), lines.size());
  for (const auto& [key, payload] : lines) {
    SCOPED_TRACE(key);
    const uint32_t id = kz8_hash(key.c_str());
    ASSERT_NE(archive->find(id), nullptr);
    EXPECT_EQ(archive->size(id), payload.size());
    // read returns a buffer the caller releases with free.
    char* bytes = archive->read(id);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, payload.size()), payload);
    free(bytes);
  }
  // An id that is not in the archive gives size 0 and a null read.
  EXPECT_EQ(archive->size(kz8_hash("not_recorded")), 0u);
  EXPECT_EQ(archive->read(kz8_hash("not_recorded")), nullptr);
}

TEST(SpeechArchive, AnEmptyArchiveOpensAndFindsNothing) {
  TempDir dir;
  // The smallest valid archive: the 4-byte magic and a count of zero, 8 bytes in all.
  kz8test::writeFile(dir.file("empty.kzs"), text("AUFS") + u32le({0}));
  std::unique_ptr<SpeechArchive> archive(openSpeechArchive(dir.file("empty.kzs")));
  EXPECT_EQ(archive->count(), 0u);
  // Probe ids at both ends of the range and on both sides of the sign bit.
  for (uint32_t id : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(archive->find(id), nullptr);
    EXPECT_EQ(archive->read(id), nullptr);
  }
}

TEST(SpeechArchive, TheWriterRefusesCollidingKeysAndNonOggFiles) {
  TempDir dir;
  // 'b' * 131 + (signed char)0xEC == 'a' * 131 + 'o'
  ASSERT_EQ(kz8_hash("b\xEC"), kz8_hash("ao"));
  kz8test::writeFile(dir.file("clash/ao.ogg"), std::string("OggS1"));
  kz8test::writeFile(dir.file("clash/b\xEC.ogg"), std::string("OggS2"));
  kz8test::CommandResult result = kz8test::runTool({"speech", dir.file("clash"), dir.file("a.kzs")});
  EXPECT_NE(result.status, 0);
  // The tool's message must name the clash as the "same hash".
  EXPECT_NE(result.output.find("same hash"), std::string::npos) << result.output;
  // A refused build leaves no output file.
  EXPECT_FALSE(kz8test::fileExists(dir.file("a.kzs")));

  // This payload does not start with "OggS", so the writer must refuse it.
  kz8test::writeFile(dir.file("wav/line.ogg"), std::string("RIFF...."));
  result = kz8test::runTool({"speech", dir.file("wav"), dir.file("b.kzs")});
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(kz8test::fileExists(dir.file("b.kzs")));
}

TEST(SpeechArchiveDeathTest, DamagedArchivesAreRefusedWhenTheyOpen) {
  const std::vector<uint8_t> payload = text("OggS-payload");  // 12 bytes
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cases use this layout: the "AUFS" magic, a 32-bit count, then 12-byte entries of id,
  // offset and size. One entry puts its payload at 4 + 4 + 12 = 20, and two entries put theirs at
  // 32. "ids out of order" puts 0x90000000 before 0x10, which is out of order only when compared
  // unsigned.
  const std::vector<Case> cases = {
      {"short magic", text("AUF")},
      {"wrong magic", text("KZ8A") + u32le({0})},
      {"short count", text("AUFS") + std::vector<uint8_t>{1, 0}},
      {"count larger than the file", text("AUFS") + u32le({2, 5, 20, 4})},
      // 0x15555556 entries of 12 bytes wrap a 32-bit product to 8
      {"count whose directory size wraps", text("AUFS") + u32le({0x15555556u, 5, 20, 4}) + payload},
      {"payload past the end", text("AUFS") + u32le({1, 7, 20, 13}) + payload},
      {"4 GiB payload", text("AUFS") + u32le({1, 7, 20, 0xFFFFFFFFu}) + payload},
      {"offset past the end", text("AUFS") + u32le({1, 7, 0xFFFFFFF0u, 12}) + payload},
      {"payload inside the directory", text("AUFS") + u32le({1, 7, 4, 12}) + payload},
      {"empty payload", text("AUFS") + u32le({1, 7, 20, 0}) + payload},
      {"ids out of order", text("AUFS") + u32le({2, 0x90000000u, 32, 6, 0x10u, 38, 6}) + payload},
      {"duplicate ids", text("AUFS") + u32le({2, 9, 32, 6, 9, 38, 6}) + payload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, so no damaged file carries over to the next case.
    TempDir dir;
    kz8test::writeFile(dir.file("bad.kzs"), c.bytes);
    // The opening runs in a child process, which must exit with code 1 and print the file name.
    EXPECT_EXIT(delete openSpeechArchive(dir.file("bad.kzs")), testing::ExitedWithCode(1), "bad.kzs");
  }
}

TEST(SpeechArchiveDeathTest, ARecordingCutShortAfterOpeningIsFatal) {
  TempDir dir;
  // Larger than the stream's buffer, so the read goes to the file.
  const uint32_t size = 1 << 16;
  // The file is 20 bytes of header and directory followed by 65536 payload bytes, so it passes
  // every check at open.
  kz8test::writeFile(dir.file("cut.kzs"), text("AUFS") + u32le({1, 7, 20, size}) + std::vector<uint8_t>(size, 'x'));
  std::unique_ptr<SpeechArchive> archive(openSpeechArchive(dir.file("cut.kzs")));
  // Cut to 100 bytes after opening, so the payload the directory promised is mostly gone.
  ASSERT_EQ(truncate(dir.file("cut.kzs").c_str(), 100), 0);
  // read must exit with code 1 and name the file rather than return short data.
  EXPECT_EXIT(free(archive->read(7)), testing::ExitedWithCode(1), "cut.kzs");
}
