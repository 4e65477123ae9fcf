// Text tables (".txa") and the language names and indexes.
#include <gtest/gtest.h>

#include <string>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/text_table.h"
#include "core_fixtures.h"

namespace {

using kz8test::entryFor;
using kz8test::getU32;
using kz8test::withU32;
using kz8test::sortedArchiveBytes;
using kz8test::sortedTextTableBytes;
using kz8test::textTableBytes;

// Checks the text-table loader against archives built in memory. Each test mounts a "general"
// archive holding languages/<name>.txa, calls TextTable::load with a language name, and reads
// texts back by key or by kz8_hash value. Lookups answer fixed strings when no table is loaded or
// a key is absent, and a failed load clears both the table and g_textLanguage. A damaged table
// ends the process with status 1 and a message naming the file. The language helpers map indexes
// to names and back, falling back to english and 0.
class TextTables : public kz8test::EngineFolders {
 protected:
  // Mounts "general" holding languages/<name>.txa for each table given.
  void mountTables(const std::vector<std::pair<std::string, std::string>>& tables) {
    std::vector<kz8test::FixtureEntry> entries;
    for (const auto& [language, bytes] : tables) entries.push_back(entryFor("languages/" + language + ".txa", bytes, true));
    writeArchive("general", sortedArchiveBytes(entries));
    // DataManager::init runs after the archive is written so that it sees the new entries; each
    // call replaces the "general" archive, which is how every death-test case gets its own bytes.
    DataManager::init();
  }
};
using TextTablesDeathTest = TextTables;

TEST_F(TextTables, LooksTextsUpByKey) {
  mountTables({{"english", sortedTextTableBytes({{"game_title", "The Lantern Star of Velmo"},
                                                 {"greeting", "Hello, \xC3\xA9t\xC3\xA9!"},
                                                 {"silence", ""},
                                                 {"multi", "line one\nline two"}})}});
  ASSERT_TRUE(TextTable::load("english"));
  EXPECT_EQ(g_textLanguage, "english");
  EXPECT_STREQ(TextTable::get("game_title"), "The Lantern Star of Velmo");
  EXPECT_STREQ(TextTable::get("greeting"), "Hello, \xC3\xA9t\xC3\xA9!");
  EXPECT_STREQ(TextTable::get("multi"), "line one\nline two");
  // An empty text is a text, not a missing line.
  EXPECT_STREQ(TextTable::get("silence"), "");
  EXPECT_TRUE(TextTable::has("silence"));
  EXPECT_STREQ(TextTable::get("nothing"), "Line not found!");
  EXPECT_FALSE(TextTable::has("nothing"));
  // hasHash and getByHash take the hash that get and has compute from the key, so both paths reach
  // the same entry.
  EXPECT_TRUE(TextTable::hasHash(kz8_hash("greeting")));
  EXPECT_STREQ(TextTable::getByHash(kz8_hash("game_title")), "The Lantern Star of Velmo");
}

TEST_F(TextTables, EntriesOnBothSidesOfTheSignBitAreFound) {
  // The four hashes sit at both ends of each signed half, so they are found only if the lookup
  // orders hashes as unsigned values, where 0x80000000 and 0xFFFFFFFF come after 0x7FFFFFFF.
  const uint32_t hashes[] = {0x1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  std::vector<std::pair<uint32_t, std::string>> entries;
  for (uint32_t hash : hashes) entries.emplace_back(hash, "text " + std::to_string(hash));
  // textTableBytes is given the hashes themselves, already in ascending unsigned order, rather
  // than keys.
  mountTables({{"english", textTableBytes(entries)}});
  ASSERT_TRUE(TextTable::load("english"));
  for (uint32_t hash : hashes) EXPECT_EQ(TextTable::getByHash(hash), "text " + std::to_string(hash));
  // 0x80000001 lies between two stored hashes, so the search must end without a match.
  EXPECT_STREQ(TextTable::getByHash(0x80000001u), "Line not found!");
}

TEST_F(TextTables, CollidingKeysReachOneText) {
  // This guards the premise: both keys hash to 0x220a1bf3, so the table cannot tell them apart and
  // the second key reaches the first key's text.
  ASSERT_EQ(kz8_hash("key_adezhs"), kz8_hash("key_yjvxth"));
  mountTables({{"english", sortedTextTableBytes({{"key_adezhs", "first"}})}});
  ASSERT_TRUE(TextTable::load("english"));
  EXPECT_STREQ(TextTable::get("key_yjvxth"), "first");
}

TEST_F(TextTables, WithoutATableEveryLookupSaysSo) {
  mountTables({{"english", sortedTextTableBytes({{"hello", "Hello"}})}});
  // Before any load, every lookup answers "Text file not loaded!", a text distinct from the one
  // for a missing line.
  EXPECT_STREQ(TextTable::get("hello"), "Text file not loaded!");
  ASSERT_TRUE(TextTable::load("english"));
  EXPECT_STREQ(TextTable::get("hello"), "Hello");

  // A failed load drops the table that was loaded.
  EXPECT_FALSE(TextTable::load("klingon"));
  EXPECT_EQ(g_textLanguage, "");
  EXPECT_FALSE(TextTable::isLoaded());
  EXPECT_STREQ(TextTable::get("hello"), "Text file not loaded!");
  EXPECT_STREQ(TextTable::getByHash(0), "Text file not loaded!");
  EXPECT_FALSE(TextTable::has("hello"));

  ASSERT_TRUE(TextTable::load("english"));
  // unload has the same effect on the table and on g_textLanguage as the failed load above.
  TextTable::unload();
  EXPECT_STREQ(TextTable::get("hello"), "Text file not loaded!");
  EXPECT_EQ(g_textLanguage, "");
}

TEST_F(TextTables, LoadingAnotherLanguageReplacesTheTable) {
  mountTables({{"english", sortedTextTableBytes({{"hello", "Hello"}, {"only_en", "x"}})},
               {"german", sortedTextTableBytes({{"hello", "Hallo"}})}});
  ASSERT_TRUE(TextTable::load("english"));
  ASSERT_TRUE(TextTable::load("german"));
  EXPECT_EQ(g_textLanguage, "german");
  EXPECT_STREQ(TextTable::get("hello"), "Hallo");
  // only_en exists only in the english table; its absence shows that the german load replaced the
  // table rather than merging into it.
  EXPECT_STREQ(TextTable::get("only_en"), "Line not found!");
}

TEST_F(TextTables, ALastTextWithoutItsNulIsStillTerminated) {
  std::string bytes = sortedTextTableBytes({{"last", "unterminated"}});
  // pop_back drops the final NUL of the last text, so that text runs to the end of the file, yet
  // get must still return it terminated.
  bytes.pop_back();
  mountTables({{"english", bytes}});
  ASSERT_TRUE(TextTable::load("english"));
  EXPECT_STREQ(TextTable::get("last"), "unterminated");
}

TEST_F(TextTablesDeathTest, DamagedTablesAreFatalErrorsNamingTheFile) {
  const std::string good = sortedTextTableBytes({{"a", "alpha"}, {"b", "beta"}});
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::string badMagic = good;
  badMagic[1] = 'X';
  // The two entries' hashes swapped.
  const std::string unsorted = withU32(withU32(good, 12, getU32(good, 20)), 20, getU32(good, 12));
  // The cases read the header as a count at byte 8, then 8-byte entries of hash and text offset:
  // the first at 12 and 16, the second at 20 and 24. A count of 0x20000000 entries of 8 bytes
  // makes 2^32 bytes, which wraps to zero in a 32-bit product, and an offset equal to the file
  // size points one byte past the end.
  const Case cases[] = {
      {"short header", good.substr(0, 8), "short header"},
      {"bad magic", badMagic, "bad magic"},
      {"count past the end", withU32(good, 8, 0x20000000), "entry table runs past the end"},
      {"offset past the end", withU32(good, 16, static_cast<uint32_t>(good.size())), "text offset outside the file"},
      {"offset far outside", withU32(good, 24, 0xFFFFFFFFu), "text offset outside the file"},
      {"entries out of order", unsorted, "not sorted"},
  };
  for (const Case& c : cases) {
    mountTables({{"english", c.bytes}});
    // Each load runs in a child process; the pattern escapes the dot in ".txa" and lets any text
    // stand between the path and the case's reason.
    EXPECT_EXIT(TextTable::load("english"), testing::ExitedWithCode(1),
                std::string("ERROR: Damaged text table 'languages/english\\.txa': .*") + c.message)
        << c.what;
  }
}

// ---------------------------------------------------------------------------
// Language names and indexes
// ---------------------------------------------------------------------------

TEST(Languages, NamesAndIndexes) {
  const char* names[] = {"english", "german", "french", "italian", "spanish"};
  // The order of names fixes the indexes 0 to NUM_LANGUAGES - 1.
  for (int i = 0; i < NUM_LANGUAGES; ++i) {
    EXPECT_STREQ(kz8_language_name(i), names[i]);
    EXPECT_EQ(kz8_language_index(names[i]), i);
  }
  // Any index outside that range, negative or large, answers the name of index 0.
  for (int outside : {-1, 5, 7, 1000}) EXPECT_STREQ(kz8_language_name(outside), "english") << outside;
  // Matching is exact: other case, another language's word, the empty string and a trailing space
  // all answer index 0, as does a null name.
  for (const char* other : {"German", "deutsch", "", "english ", "klingon"})
    EXPECT_EQ(kz8_language_index(other), 0) << other;
  EXPECT_EQ(kz8_language_index(nullptr), 0);
}

}  // namespace
