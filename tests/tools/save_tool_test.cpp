// kz8-data save, run as the program: a file packed by the tool is read by the
// engine's own reader and is byte for byte what the engine writes; a file the
// engine writes is dumped with its fields, passing checks and body; the
// options build damaged files whose failing check the dump names.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "saves/save_file.h"
#include "support/test_support.h"

namespace kz8test {
namespace {

// The body packed in every case; its byte count is what the dump must report as length (L).
const std::string BODY =
    "<?xml version=\"1.0\" ?>\n<tl3_save_game>\n\t<version>1</version>\n\t<percent>12</percent>\n"
    "\t<location>scene_01_gallery_interior</location>\n</tl3_save_game>\n";

// The dump's "check <name> pass|FAIL" lines, by name.
std::map<std::string, std::string> checks(const std::string& output) {
  std::map<std::string, std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("check ", 0) != 0) continue;
    // Splitting at the last space keeps names with spaces whole: "check L check word   pass" gives
    // name "L check word   ", trimmed to "L check word", and verdict "pass".
    size_t last = line.find_last_of(' ');
    std::string name = line.substr(6, last - 6);
    name.erase(name.find_last_not_of(' ') + 1);
    // A repeated name keeps only its last verdict.
    found[name] = line.substr(last + 1);
  }
  return found;
}

class SaveTool : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(m_dir.file("body.xml"), BODY); }
  // Always writes out.sav and returns its path even if packing failed, since the status check is
  // non-fatal.
  std::string pack(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"save", "pack", m_dir.file("body.xml"), m_dir.file("out.sav")};
    args.insert(args.end(), options.begin(), options.end());
    CommandResult result = runTool(args);
    EXPECT_EQ(result.status, 0) << result.output;
    return m_dir.file("out.sav");
  }
  TempDir m_dir;
};

TEST_F(SaveTool, PackedFilesAreWhatTheEngineWritesAndReads) {
  const std::string file = pack({"--key", "0x01020304"});
  EXPECT_EQ(kz8_read_save_file(file), BODY);
  // The engine's packer with the same key must give identical bytes, not just a readable file.
  std::vector<uint8_t> engine = kz8_pack_save_game(BODY, 0x01020304);
  EXPECT_EQ(readFile(file), std::string(engine.begin(), engine.end()));
}

TEST_F(SaveTool, DumpShowsTheFieldsTheChecksAndTheBodyOfAnEngineFile) {
  writeFile(m_dir.file("engine.sav"), kz8_pack_save_game(BODY, 0xCAFE));
  CommandResult result = runTool({"save", "dump", m_dir.file("engine.sav")});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("magic         TL3S\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("length (L)    " + std::to_string(BODY.size()) + "\n"), std::string::npos);
  // The key is shown as eight zero-padded hex digits.
  EXPECT_NE(result.output.find("key (K)       0x0000cafe\n"), std::string::npos);
  for (const auto& [name, verdict] : checks(result.output)) EXPECT_EQ(verdict, "pass") << name;
  // The count makes sure no check is missing, which the all-pass loop alone would not notice.
  EXPECT_EQ(checks(result.output).size(), 11u);
  EXPECT_NE(result.output.find("body:\n" + BODY), std::string::npos);
}

TEST_F(SaveTool, OptionsBuildDamagedFilesWhoseFailingCheckTheDumpNames) {
  struct Case {
    std::vector<std::string> options;
    std::string failing;
  };
  const Case cases[] = {
      {{"--version", "2"}, "version"},
      {{"--key", "5", "--packed-check", "0"}, "P check word"},
      {{"--key", "5", "--length-check", "0"}, "L check word"},
      {{"--key", "5", "--length", "0xFFFFFFFF"}, "L within cap"},
      {{"--length", "3"}, "body inflates"},
  };
  for (const Case& c : cases) {
    const std::string file = pack(c.options);
    // The engine's reader yields an empty string for every damaged file.
    EXPECT_EQ(kz8_read_save_file(file), "") << c.failing;
    CommandResult result = runTool({"save", "dump", file});
    EXPECT_EQ(result.status, 1) << c.failing;
    std::map<std::string, std::string> found = checks(result.output);
    EXPECT_EQ(found[c.failing], "FAIL") << result.output;
    // Any second failing check is reported, so each option must break exactly one check.
    for (const auto& [name, verdict] : found) {
      if (name != c.failing && verdict == "FAIL") ADD_FAILURE() << c.failing << ": also " << name;
    }
  }
}

// 60 000 elements inside a comment whose "<" a UTF-8 sequence swallows: TinyXML
// parses them, and its recursion once ended the dump with a segmentation fault.
TEST_F(SaveTool, DumpOfABodyNestedPastTheStackSaysItDoesNotParse) {
  std::string body = "<?xml version=\"1.0\" ?>\n<tl3_save_game>\xe2<!--";
  for (int i = 0; i < 60000; ++i) body += "<a>";
  body += "--></tl3_save_game>\n";
  writeFile(m_dir.file("body.xml"), body);
  CommandResult result = runTool({"save", "dump", pack({})});
  EXPECT_EQ(result.status, 1);
  // Inflation must pass so the failure is pinned to parsing, not to packing.
  EXPECT_EQ(checks(result.output)["body inflates"], "pass");
  EXPECT_EQ(checks(result.output)["body parses"], "FAIL");
}

TEST_F(SaveTool, BadArgumentsAreRefused) {
  // No subcommand, an unknown one, a missing output, --key without a value, a non-numeric key, a
  // missing input, and a dump of a missing file; only a non-zero status is required.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"save"}, {"save", "frob"}, {"save", "pack", m_dir.file("body.xml")},
           {"save", "pack", m_dir.file("body.xml"), m_dir.file("x"), "--key"},
           {"save", "pack", m_dir.file("body.xml"), m_dir.file("x"), "--key", "ten"},
           {"save", "pack", m_dir.file("missing.xml"), m_dir.file("x")}, {"save", "dump", m_dir.file("missing")}}) {
    // The last argument names the case in a failure.
    EXPECT_NE(runTool(args).status, 0) << args.back();
  }
}

}  // namespace
}  // namespace kz8test
