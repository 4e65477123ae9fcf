// kz8-data's archive and text-table commands, run as the program: pack, list
// and cat round trips, the refusals, hash output, and text tables read back
// through the engine's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/text_table.h"
#include "support/test_support.h"

namespace {

using kz8test::CommandResult;
using kz8test::readFile;
using kz8test::runTool;
using kz8test::TempDir;
using kz8test::writeFile;

// Runs the tool with its standard output into a file (binary-safe, apart from
// standard error); the result's output holds standard error only.
CommandResult runToolToFile(const std::vector<std::string>& args, const std::string& outFile) {
  // The shell receives the tool as $0 and the output file as $1, and the shift leaves only the
  // tool's own arguments in "$@". Because "2>&1" comes before "> $out", standard error is
  // duplicated onto the captured pipe before standard output moves to the file, so the two streams
  // never mix.
  std::vector<std::string> argv = {"sh", "-c", "out=$1; shift; \"$0\" \"$@\" 2>&1 > \"$out\"", KZ8_DATA_TOOL, outFile};
  argv.insert(argv.end(), args.begin(), args.end());
  return kz8test::run(argv);
}

// Gives the same bytes for the same seed on every run, taking the low byte of each 32-bit draw.
// Tests use it as content that compresses badly but stays reproducible.
std::string noise(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// One row of `list` output. A packed size of 0 marks an entry stored as is, which is how
// checkRoundTrip reads it.
struct ListedEntry {
  uint32_t hash;
  uint32_t size;
  uint32_t packed;
};

// Skips the title row, then reads each line as a hex hash followed by decimal size and packed
// size. A failing status is only recorded, so parsing still goes on over whatever was printed.
std::vector<ListedEntry> listArchive(const std::string& archive) {
  CommandResult result = runTool({"list", archive});
  EXPECT_EQ(result.status, 0) << result.output;
  std::istringstream lines(result.output);
  std::string line;
  std::getline(lines, line);  // column titles
  std::vector<ListedEntry> entries;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string hash;
    ListedEntry entry{};
    fields >> hash >> entry.size >> entry.packed;
    // Base 16 because `list` prints hashes in hex, for example 220a1bf3 for "key_yjvxth".
    entry.hash = static_cast<uint32_t>(std::stoul(hash, nullptr, 16));
    entries.push_back(entry);
  }
  return entries;
}

// ---------------------------------------------------------------------------
// pack, list, cat
// ---------------------------------------------------------------------------

class DataToolArchive : public ::testing::Test {
 protected:
  // The map keeps paths unique and visits them in path order. Subfolders such as deep/a/b are
  // created by writeFile under m_source.
  void SetUp() override {
    m_files = {
        {"globals/globals.xml", "<globals>\n" + std::string(200, ' ') + "<global name=\"x\" value=\"1\"/>\n</globals>\n"},
        {"sfx/noise.bin", noise(5000, 7)},  // incompressible: stored even when packing
        {"empty.txt", ""},
        {"deep/a/b/c.dat", std::string(3000, '\0') + noise(64, 8) + std::string(3000, 'c')},
        {"with space.txt", "spaces are part of the path"},
        // Compressed inside already (by their magic): stored, however well they would pack.
        {"location/hall/wall.tex", "RTEX" + std::string(3000, '\0')},
        {"location/hall/animation/clock.stream", "STRM" + std::string(3000, 's')},
        {"location/hall/shadowmap.sdw", std::string("sdw\0", 4) + std::string(3000, '\1')},
        {"audio/sfx/knock.ogg", "OggS" + std::string(3000, 'o')},
    };
    // The "sdw" entry is built with an explicit length so that its fourth byte, a NUL, stays part
    // of the magic.
    for (const auto& [path, bytes] : m_files) writeFile(m_source.file(path), bytes);
  }

  // With storeAll, every entry must be stored. Otherwise only the two files with long runs must
  // shrink: the XML's 200 spaces, and c.dat's 3000 NULs and 3000 'c's. The noise, the empty file,
  // the short text and the magic-prefixed files must stay stored.
  void checkRoundTrip(const std::string& archive, bool storeAll) {
    std::vector<ListedEntry> listed = listArchive(archive);
    ASSERT_EQ(listed.size(), m_files.size());
    // Entries are listed in ascending hash order, not path order.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(),
                               [](const ListedEntry& a, const ListedEntry& b) { return a.hash < b.hash; }));
    for (const auto& [path, bytes] : m_files) {
      auto found = std::find_if(listed.begin(), listed.end(),
                                [&](const ListedEntry& e) { return e.hash == kz8_hash(path.c_str()); });
      ASSERT_NE(found, listed.end()) << path;
      EXPECT_EQ(found->size, bytes.size()) << path;
      bool shrinks = path == "globals/globals.xml" || path == "deep/a/b/c.dat";
      if (storeAll || !shrinks) {
        EXPECT_EQ(found->packed, 0u) << path;
      } else {
        EXPECT_GT(found->packed, 0u) << path;
        EXPECT_LT(found->packed, bytes.size()) << path;
      }
      // One output file is shared and overwritten by each cat.
      std::string out = m_work.file("cat.out");
      CommandResult cat = runToolToFile({"cat", archive, path}, out);
      EXPECT_EQ(cat.status, 0) << cat.output;
      // Comparing whole strings also checks length, so a single extra trailing byte fails.
      EXPECT_EQ(readFile(out), bytes) << path;  // no extra NUL after ".xml"
    }
  }

  std::map<std::string, std::string> m_files;
  TempDir m_source;
  TempDir m_work;
};

// packArchive without its third argument gives compressed entries. StoredArchive passes true and
// expects every entry stored.
TEST_F(DataToolArchive, PackedArchive) {
  std::string archive = m_work.file("general.kz8a");
  kz8test::packArchive(archive, m_source.path());
  checkRoundTrip(archive, false);

  // The engine mounts what the tool wrote.
  setDataFolder(m_work.path());
  // init finds the archive through the data folder set just above. The data folder is put back to
  // "./" at the end so later tests start from the default.
  DataManager::init();
  for (const auto& [path, bytes] : m_files) {
    size_t size = 0;
    // loadFile reports the byte count through size. FileBuffer holds the returned bytes for the
    // comparison.
    FileBuffer data(DataManager::loadFile(path.c_str(), &size));
    ASSERT_NE(data, nullptr) << path;
    EXPECT_EQ(std::string(data.get(), size), bytes) << path;
  }
  DataManager::shutdown();
  setDataFolder("./");
}

TEST_F(DataToolArchive, StoredArchive) {
  std::string archive = m_work.file("music.kz8a");
  kz8test::packArchive(archive, m_source.path(), true);
  checkRoundTrip(archive, true);
}

// These two names share the hash 220a1bf3, so packing must fail with status 1. It must neither
// create the new archive nor overwrite an existing one, as the "OLD" check below shows.
TEST(DataToolPack, RefusesCollidingPathsAndWritesNothing) {
  TempDir source, work;
  writeFile(source.file("key_adezhs"), "one");
  writeFile(source.file("key_yjvxth"), "two");
  writeFile(source.file("other"), "three");
  std::string fresh = work.file("fresh.kz8a");
  CommandResult result = runTool({"pack", fresh, source.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("'key_adezhs' and 'key_yjvxth' have the same hash 220a1bf3"), std::string::npos)
      << result.output;
  EXPECT_FALSE(kz8test::fileExists(fresh));

  std::string existing = work.file("existing.kz8a");
  writeFile(existing, "OLD");
  EXPECT_EQ(runTool({"pack", existing, source.path()}).status, 1);
  EXPECT_EQ(readFile(existing), "OLD");
}

// Covers missing arguments, a missing folder or archive, an unknown option, an extra argument and
// an unknown command. Every case must exit with 1 and print a message naming kz8-data.
TEST(DataToolPack, ArgumentErrors) {
  TempDir work;
  const std::vector<std::vector<std::string>> cases = {
      {"pack"},
      {"pack", work.file("a.kz8a")},
      {"pack", work.file("a.kz8a"), work.file("no-such-folder")},
      {"pack", "--fast", work.file("a.kz8a"), work.path()},
      {"list"},
      {"list", work.file("missing.kz8a")},
      {"cat", work.file("missing.kz8a"), "x"},
      {"hash"},
      {"hash", "a", "b"},
      {"nonsense"},
  };
  for (const auto& args : cases) {
    CommandResult result = runTool(args);
    // The first two arguments identify the failing case in the report.
    EXPECT_EQ(result.status, 1) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_NE(result.output.find("kz8-data"), std::string::npos) << result.output;
  }
}

TEST(DataToolCat, MissingEntryAndDamagedArchive) {
  TempDir source, work;
  writeFile(source.file("present"), "here");
  std::string archive = work.file("general.kz8a");
  kz8test::packArchive(archive, source.path());
  CommandResult missing = runTool({"cat", archive, "absent"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("absent is not in"), std::string::npos) << missing.output;

  std::string damaged = readFile(archive);
  damaged[4] = 9;  // version
  writeFile(archive, damaged);
  const std::vector<std::vector<std::string>> commands = {{"cat", archive, "present"}, {"list", archive}};
  // Both commands must reject the changed version byte with the same message before doing anything
  // else with the archive.
  for (const auto& command : commands) {
    CommandResult result = runTool(command);
    EXPECT_EQ(result.status, 1) << command[0];
    EXPECT_NE(result.output.find("ERROR: Damaged archive '" + archive + "': version 9"), std::string::npos)
        << result.output;
  }
}

// ---------------------------------------------------------------------------
// hash and --help
// ---------------------------------------------------------------------------

TEST(DataToolHash, PrintsEightLowerCaseHexDigits) {
  // Output is always eight zero-padded lower-case hex digits and a newline. For example, "a"
  // prints 00000061 and the empty string prints 00000000.
  const std::pair<const char*, const char*> cases[] = {
      {"", "00000000\n"},
      {"a", "00000061\n"},
      {"globals/globals.xml", "a00454aa\n"},
      {"languages/english.txa", "dead15eb\n"},
      {"key_yjvxth", "220a1bf3\n"},
  };
  for (auto [text, printed] : cases) {
    CommandResult result = runTool({"hash", text});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, printed) << text;
  }
}

TEST(DataToolHelp, EveryCommandExplainsItself) {
  for (const char* command : {"hash", "pack", "list", "cat", "text"}) {
    CommandResult result = runTool({command, "--help"});
    EXPECT_EQ(result.status, 0) << command;
    // rfind with start position 0 only matches at the beginning, so this checks that the help text
    // starts with the usage line.
    EXPECT_EQ(result.output.rfind(std::string("usage: kz8-data ") + command, 0), 0u) << result.output;
  }
  CommandResult list = runTool({"--help"});
  EXPECT_EQ(list.status, 0);
  // The top-level help must list each command indented by two spaces and followed by a space.
  for (const char* command : {"hash", "pack", "list", "cat", "text"})
    EXPECT_NE(list.output.find(std::string("  ") + command + " "), std::string::npos) << command;
}

// ---------------------------------------------------------------------------
// text
// ---------------------------------------------------------------------------

TEST(DataToolText, RoundTripsThroughTheEnginesTextTable) {
  // The source covers a byte-order mark, a comment line, a blank line, a CRLF ending, escapes, an
  // empty text, a key with spaces and a second tab. The expectations show that only the first tab
  // splits key from text, and that the CR is dropped.
  TempDir source, stage, data;
  writeFile(source.file("english.tsv"),
            "\xEF\xBB\xBFgame_title\tThe Lantern Star of Velmo\n"
            "# a comment\n"
            "\n"
            "greeting\tHello, \xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x9F\r\n"
            "escapes\tline one\\nline two\\tcolumn \\\\ back \\x41\\x7e\n"
            "silence\t\n"
            "key with spaces\tspaces in keys are kept\n"
            "tab_inside\tleft\tright\n");
  // The staged layout becomes the archive path, languages/english.txa, which is where
  // TextTable::load("english") reads from.
  std::filesystem::create_directories(stage.file("languages"));
  CommandResult result = runTool({"text", source.file("english.tsv"), stage.file("languages/english.txa")});
  ASSERT_EQ(result.status, 0) << result.output;
  kz8test::packArchive(data.file("general.kz8a"), stage.path());

  setDataFolder(data.path());
  DataManager::init();
  // A comment line produces no key, so looking it up returns the table's "Line not found!" text.
  ASSERT_TRUE(TextTable::load("english"));
  const std::pair<const char*, const char*> expected[] = {
      {"game_title", "The Lantern Star of Velmo"},  // the byte-order mark is not part of the key
      {"greeting", "Hello, \xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x9F"},
      {"escapes", "line one\nline two\tcolumn \\ back A~"},
      {"silence", ""},
      {"key with spaces", "spaces in keys are kept"},
      {"tab_inside", "left\tright"},
      {"# a comment", "Line not found!"},
  };
  for (auto [key, text] : expected) EXPECT_STREQ(TextTable::get(key), text) << key;
  // Teardown runs in the reverse order of setup, and the default data folder is restored.
  TextTable::unload();
  DataManager::shutdown();
  setDataFolder("./");
}

TEST(DataToolText, RefusesBadSources) {
  struct Case {
    const char* what;
    std::string source;
    const char* message;
  };
  // Line numbers point at the offending line. The duplicate 'a' is reported at :3, its second
  // occurrence, and the colliding pair at :2. The NUL case uses an explicit length of 6 so the
  // embedded NUL is kept.
  const Case cases[] = {
      {"duplicate key", "a\tone\nb\ttwo\na\tthree\n", ":3: duplicate key 'a'"},
      {"colliding keys", "key_adezhs\tone\nkey_yjvxth\ttwo\n", ":2: keys 'key_adezhs' and 'key_yjvxth' have the same hash"},
      {"invalid UTF-8 in a text", "a\tcaf\xE9\n", ":1: invalid UTF-8"},
      {"overlong UTF-8", "a\t\xC0\xAF\n", ":1: invalid UTF-8"},
      {"invalid UTF-8 in a key", "k\xFF\tx\n", ":1: invalid UTF-8"},
      {"an escape forming invalid UTF-8", "a\t\\xC3\n", ":1: invalid UTF-8"},
      {"no tab", "a text without a key\n", ":1: expected KEY<TAB>TEXT"},
      {"empty key", "\ttext\n", ":1: expected KEY<TAB>TEXT"},
      {"unknown escape", "a\t\\q\n", ":1: unknown escape \\q"},
      {"short \\x", "a\tx\\x4\n", ":1: short \\x escape"},
      {"bad \\x", "a\t\\xZZ\n", ":1: bad \\x escape"},
      {"signed \\x", "a\t\\x+1\n", ":1: bad \\x escape"},
      {"\\x00", "a\t\\x00\n", ":1: \\x00 cannot be in a text"},
      {"trailing backslash", "a\tend\\\n", ":1: a '\\' ends the line"},
      {"NUL byte", std::string("a\tx\0y\n", 6), ":1: NUL byte"},
  };
  TempDir work;
  for (const Case& c : cases) {
    // The input and output paths are reused, and every case must leave no output file behind. A
    // rejected conversion therefore writes nothing, even partly.
    writeFile(work.file("in.tsv"), c.source);
    std::string out = work.file("out.txa");
    CommandResult result = runTool({"text", work.file("in.tsv"), out});
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << ": " << result.output;
    EXPECT_FALSE(kz8test::fileExists(out)) << c.what;
  }
}

}  // namespace
