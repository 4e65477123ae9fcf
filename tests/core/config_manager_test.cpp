// The settings store ("kz8.ini") and the settings rules of start-up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/display_config.h"
#include "core/folders.h"
#include "core/safe_file.h"
#include "core/text_table.h"
#include "core_fixtures.h"

namespace {

using kz8test::entryFor;
using kz8test::ScopedEnv;
using kz8test::sortedArchiveBytes;
using kz8test::sortedTextTableBytes;
using Settings = std::map<std::string, std::string>;

class SettingsStore : public kz8test::EngineFolders {
 protected:
  // The settings store lives in the user folder as "kz8.ini".
  std::string iniPath() const { return m_user.file("kz8.ini"); }
  void writeIni(const std::string& text) { kz8test::writeFile(iniPath(), text); }
  // Writes the text and loads it into a fresh manager. The manager's destructor runs on return,
  // and the next call overwrites whatever that destructor saved.
  Settings loadIni(const std::string& text) {
    writeIni(text);
    ConfigManager config;
    Settings values = config.values();
    return values;
  }
};
using ConfigFile = SettingsStore;

// ---------------------------------------------------------------------------
// Loading and saving
// ---------------------------------------------------------------------------

TEST_F(ConfigFile, LoadingFollowsTheLineRules) {
  struct Case {
    const char* what;
    std::string file;
    Settings values;
  };
  const std::string x125(125, 'x');
  const Case cases[] = {
      {"plain lines", "fullscreen=0\nmonitor=2\n", {{"fullscreen", "0"}, {"monitor", "2"}}},
      // Each line that is no setting is skipped, and loading reads on.
      {"an empty line", "fullscreen=0\n\nmonitor=1\n", {{"fullscreen", "0"}, {"monitor", "1"}}},
      {"an empty first line", "\nfullscreen=0\nmonitor=1\n", {{"fullscreen", "0"}, {"monitor", "1"}}},
      {"a line not starting with a letter", "a=1\n#b=2\nc=3\n", {{"a", "1"}, {"c", "3"}}},
      {"a leading space", "a=1\n b=2\nc=3\n", {{"a", "1"}, {"c", "3"}}},
      {"a line without =", "a=1\nnoequals\nc=3\n", {{"a", "1"}, {"c", "3"}}},
      {"a line holding a NUL", std::string("a=1\nb=2\0x\nc=3\n", 14), {{"a", "1"}, {"c", "3"}}},
      // 127 characters are one line; a longer one is skipped whole.
      {"a line of 127 characters", "a=" + x125 + "\nb=2\n", {{"a", x125}, {"b", "2"}}},
      {"a line of 128 characters", "a=" + x125 + "y\nb=2\n", {{"b", "2"}}},
      {"a line of 128 characters before its carriage return", "a=" + x125 + "y\r\nb=2\n", {{"b", "2"}}},
      {"spaces before = belong to the key", "key =v\n", {{"key ", "v"}}},
      {"the value runs to the end of the line", "k=a=b c\n", {{"k", "a=b c"}}},
      {"an empty value", "k=\n", {{"k", ""}}},
      {"carriage returns end the line", "a=1\r\nb=2\rtail\n", {{"a", "1"}, {"b", "2"}}},
      {"no final newline", "a=1", {{"a", "1"}}},
      {"a later line replaces an earlier one", "a=1\na=2\n", {{"a", "2"}}},
      {"an empty file", "", {}},
  };
  // Each case is loaded on its own, so a skipped line in one case cannot affect another.
  for (const Case& c : cases) EXPECT_EQ(loadIni(c.file), c.values) << c.what;
}

TEST_F(ConfigFile, NoFileGivesAnEmptyStoreAndTheDestructorWritesIt) {
  {
    // Construction writes no file; the setting reaches the disk only when the destructor runs at
    // the end of this scope.
    ConfigManager config;
    EXPECT_TRUE(config.values().empty());
    EXPECT_FALSE(kz8test::fileExists(iniPath()));
    config.setInt("monitor", 0);
  }
  EXPECT_EQ(kz8test::readFile(iniPath()), "monitor=0\n");
}

TEST_F(ConfigFile, SavingWritesEveryKeyInByteOrder) {
  // Keys are saved in byte order, so "Zeta" (uppercase 'Z' is 0x5A) comes before "classic_inv"
  // (lowercase 'c' is 0x63). The negative int keeps its sign.
  ConfigManager config;
  config.setInt("monitor", 0);
  config.setInt("fullscreen", 1);
  config.setString("classic_inv", "1");
  config.setString("Zeta", "upper case sorts first");
  config.setInt("volume_sfx", -5);
  config.save();
  EXPECT_EQ(kz8test::readFile(iniPath()),
            "Zeta=upper case sorts first\nclassic_inv=1\nfullscreen=1\nmonitor=0\nvolume_sfx=-5\n");
  // What was saved loads back the same.
  ConfigManager again;
  // A second manager reads the file just saved and must see the same map.
  EXPECT_EQ(again.values(), config.values());
}

TEST_F(ConfigFile, TypedQueries) {
  // getInt reads a leading number as atoi does: " 42" gives 42, "-12x" gives -12 and "abc" gives
  // 0.
  writeIni("hints_off=0\nvolume_music=abc\nvolume_sfx= 42\nvolume_speech=-12x\n");
  ConfigManager config;
  EXPECT_TRUE(config.hasKey("hints_off"));  // present means on, whatever the value
  EXPECT_EQ(config.getInt("volume_music"), 0);
  EXPECT_EQ(config.getInt("volume_sfx"), 42);
  EXPECT_EQ(config.getInt("volume_speech"), -12);
  // A missing key reads as the string "<empty>", not as an empty string, while getInt on it gives
  // 0.
  EXPECT_EQ(config.getString("missing"), "<empty>");
  EXPECT_EQ(config.getInt("missing"), 0);
  EXPECT_FALSE(config.hasKey("missing"));
  config.erase("hints_off");
  // Erasing a key that was never present is a no-op.
  config.erase("never_there");
  EXPECT_FALSE(config.hasKey("hints_off"));
}

TEST_F(ConfigFile, AFailedSaveIsSilentAndKeepsTheValues) {
  // The user folder points at a path that does not exist, so save cannot create the file. It
  // returns without ending the process, and the values stay in memory.
  setUserDataFolder(m_user.file("no/such/folder/"));
  ConfigManager config;
  config.setInt("monitor", 3);
  config.save();
  EXPECT_EQ(config.getInt("monitor"), 3);
}

// A bad line once ended loading, and the save at shutdown then wrote the
// file without every setting after it.
TEST_F(ConfigFile, ABadLineLosesNoSettingAtTheNextSave) {
  // The 200-character line is over the limit and has no '=', so it is skipped. The destructor's
  // save keeps every setting around it, written in byte order.
  writeIni("fullscreen=0\n\nmonitor=1\n" + std::string(200, 'z') + "\nclassic_inv=42\n");
  { ConfigManager config; }
  EXPECT_EQ(kz8test::readFile(iniPath()), "classic_inv=42\nfullscreen=0\nmonitor=1\n");
}

TEST_F(ConfigFile, AFailingWriteKeepsThePreviousFileWhole) {
  writeIni("fullscreen=0\nmonitor=1\n");
  ConfigManager config;
  config.setInt("monitor", 2);
  // Replaces the write operation with one that writes nothing, so this save fails partway. The old
  // file must stay as it was, and no temp file may remain.
  kz8_safe_file_ops().write = [](const void*, size_t, FILE*) -> size_t { return 0; };
  config.save();
  // The operations are restored before the second save, which then succeeds and replaces the file.
  kz8_reset_safe_file_ops();
  EXPECT_EQ(kz8test::readFile(iniPath()), "fullscreen=0\nmonitor=1\n");
  EXPECT_FALSE(kz8test::fileExists(iniPath() + SAFE_FILE_TEMP_SUFFIX));
  config.save();
  EXPECT_EQ(kz8test::readFile(iniPath()), "fullscreen=0\nmonitor=2\n");
}

// A FIFO, a folder or a device where the settings file should be gives the
// default settings, at once: opening a FIFO for reading used to wait for a
// writer for good, at every start. (The limit only turns such a wait into a
// failure; a sound run never comes near it.)
TEST_F(ConfigFile, ASettingsFileThatIsNoRegularFileGivesTheDefaults) {
  // A FIFO, a directory, and a symlink to /dev/zero, each created at the settings path in turn.
  const std::function<bool(const std::string&)> makers[] = {
      [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
      [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; },
      [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; },
  };
  for (const auto& make : makers) {
    ASSERT_TRUE(make(iniPath()));
    // The child exits 0 only when the store came up empty; alarm ends it with a signal instead,
    // which fails the expected exit code.
    EXPECT_EXIT(
        {
          alarm(60);
          ConfigManager config;
          exit(config.values().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Removed before the next maker, since mkfifo, mkdir and symlink each fail on an existing
    // path.
    std::filesystem::remove(iniPath());
  }
}

// ---------------------------------------------------------------------------
// Start-up rules
// ---------------------------------------------------------------------------

class StartupSettings : public SettingsStore {
 protected:
  // Mounts an archive holding only the English and German tables, so the language rule can find or
  // miss a table.
  void SetUp() override {
    SettingsStore::SetUp();
    // English and German tables exist; no other language does.
    writeArchive("general", sortedArchiveBytes({
                                entryFor("languages/english.txa", sortedTextTableBytes({{"hello", "Hello"}})),
                                entryFor("languages/german.txa", sortedTextTableBytes({{"hello", "Hallo"}})),
                            }));
    DataManager::init();
  }

  // Runs the rules over a store holding `before`; returns the store afterwards.
  Settings apply(const Settings& before, DisplayConfig* request) {
    std::remove(iniPath().c_str());  // left by the previous store's destructor
    ConfigManager config;
    for (const auto& [key, value] : before) config.setString(key, value);
    // The rules change the store in memory; the file is written later by the destructor.
    kz8_apply_startup_settings(&config, request);
    return config.values();
  }

  // The language environment, cleared for each test.
  ScopedEnv m_language{"LANGUAGE", std::nullopt};
  ScopedEnv m_lcAll{"LC_ALL", std::nullopt};
  ScopedEnv m_lcMessages{"LC_MESSAGES", std::nullopt};
  ScopedEnv m_lang{"LANG", std::nullopt};
};

TEST_F(StartupSettings, DefaultsObsoleteKeysAndVolumes) {
  struct Case {
    const char* what;
    Settings before;
    Settings after;  // "fullscreen", "monitor" and "text_language" are added below unless given
  };
  const Case cases[] = {
      {"an empty store gets its defaults", {}, {}},
      {"present values stay", {{"fullscreen", "0"}, {"monitor", "2"}}, {{"fullscreen", "0"}, {"monitor", "2"}}},
      {"a non-numeric value still counts as present", {{"fullscreen", "yes"}}, {{"fullscreen", "yes"}}},
      {"metrics_uid and boot_num go", {{"metrics_uid", "abc"}, {"boot_num", "7"}}, {}},
      {"metrics_uid alone goes", {{"metrics_uid", "abc"}}, {}},
      {"boot_num alone goes", {{"boot_num", "7"}}, {}},
      {"volumes of 75 go, others stay",
       {{"volume_music", "75"}, {"volume_sfx", "74"}, {"volume_speech", "75"}},
       {{"volume_sfx", "74"}}},
      {"a volume reading 75 through atoi goes", {{"volume_music", "75abc"}}, {}},
      {"a volume that reads 0 stays", {{"volume_music", "abc"}}, {{"volume_music", "abc"}}},
      {"other keys stay", {{"classic_inv", "1"}, {"hints_off", "0"}}, {{"classic_inv", "1"}, {"hints_off", "0"}}},
  };
  for (const Case& c : cases) {
    Settings before = c.before;
    // text_language is pinned to english, so the language rule leaves this test's results
    // unchanged.
    before["text_language"] = "english";
    Settings expected = c.after;
    // emplace adds the defaults only where the case gave no value, which matches "present values
    // stay".
    expected.emplace("fullscreen", "1");
    expected.emplace("monitor", "0");
    expected["text_language"] = "english";
    DisplayConfig request;
    EXPECT_EQ(apply(before, &request), expected) << c.what;
  }
}

TEST_F(StartupSettings, DisplaySizeIsKeptOnlyWhenPlausible) {
  struct Case {
    const char* width;
    const char* height;
    bool kept;
  };
  // Against the default request, logical width 1280: 640 to 2560, exactly 16:9.
  const Case cases[] = {
      {"1920", "1080", true},  {"640", "360", true},    {"2560", "1440", true},  {"1280", "720", true},
      {"1920", "1200", false}, {"600", "338", false},   {"624", "351", false},   {"2576", "1449", false},
      {"1920", "1081", false}, {"abc", "1080", false},  {"0", "0", false},       {"-1920", "-1080", false},
  };
  // A kept width must lie from 640 to 2560, half and double the logical 1280, with height exactly
  // width * 9 / 16. 624x351 is 16:9 but below 640, and 1920x1081 misses the ratio by one. A
  // rejected pair loses both keys, and the request keeps 1280x720.
  for (const Case& c : cases) {
    DisplayConfig request;
    Settings after = apply({{"display_width", c.width}, {"display_height", c.height}, {"text_language", "english"}},
                           &request);
    std::string what = std::string(c.width) + "x" + c.height;
    EXPECT_EQ(after.count("display_width") == 1, c.kept) << what;
    EXPECT_EQ(after.count("display_height") == 1, c.kept) << what;
    if (c.kept) {
      EXPECT_EQ(request.displayWidth, atoi(c.width)) << what;
      EXPECT_EQ(request.displayHeight, atoi(c.height)) << what;
    } else {
      EXPECT_EQ(request.displayWidth, 1280) << what;
      EXPECT_EQ(request.displayHeight, 720) << what;
    }
    // Only the display size changes.
    EXPECT_EQ(request.logicalWidth, 1280);
    EXPECT_EQ(request.renderHeight, 720);
  }

  // The range follows the request's logical width (integer halving).
  DisplayConfig narrow;
  // 1281 / 2 is 640 in integer division, so 640 stays at the lower bound and is kept.
  narrow.logicalWidth = 1281;
  Settings kept = apply({{"display_width", "640"}, {"display_height", "360"}, {"text_language", "english"}}, &narrow);
  EXPECT_EQ(kept.count("display_width"), 1u);

  // A single key is left alone.
  DisplayConfig request;
  // Without display_height no check runs, so even an implausible width of 5 stays stored and the
  // request is unchanged.
  Settings single = apply({{"display_width", "5"}, {"text_language", "english"}}, &request);
  EXPECT_EQ(single.at("display_width"), "5");
  EXPECT_EQ(request.displayWidth, 1280);
}

TEST_F(StartupSettings, TextLanguageIsTheTableActuallyLoaded) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;  // "text_language" before
    const char* lang;                   // LANG
    const char* loaded;
  };
  const Case cases[] = {
      {"stored language with a table", "german", nullptr, "german"},
      {"stored language wins over the system's", "english", "de_DE.UTF-8", "english"},
      {"stored language without a table falls back to English", "klingon", "de_DE.UTF-8", "english"},
      {"names are exact", "German", nullptr, "english"},
      {"no setting: the system's language", std::nullopt, "de_DE.UTF-8", "german"},
      {"no setting: system language without a table", std::nullopt, "fr_FR.UTF-8", "english"},
      {"no setting, no system language", std::nullopt, nullptr, "english"},
  };
  for (const Case& c : cases) {
    // Only LANG varies; LANGUAGE, LC_ALL and LC_MESSAGES stay cleared by the fixture.
    // "de_DE.UTF-8" leads to german, while a stored "German" matches no table because names are
    // compared exactly.
    ScopedEnv lang("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
    Settings before;
    if (c.stored) before["text_language"] = *c.stored;
    DisplayConfig request;
    Settings after = apply(before, &request);
    EXPECT_EQ(after["text_language"], c.loaded) << c.what;
    // The global language and the loaded table must agree with what is stored.
    EXPECT_EQ(g_textLanguage, c.loaded) << c.what;
    EXPECT_STREQ(TextTable::get("hello"), std::string(c.loaded) == "german" ? "Hallo" : "Hello") << c.what;
  }
}

TEST_F(StartupSettings, NoTableAtAllLeavesTheLanguageEmpty) {
  // Unmounting every archive leaves no table to load, so the stored german is replaced by an empty
  // name and TextTable returns its placeholder text.
  DataManager::shutdown();
  DisplayConfig request;
  Settings after = apply({{"text_language", "german"}}, &request);
  EXPECT_EQ(after.at("text_language"), "");
  EXPECT_EQ(g_textLanguage, "");
  EXPECT_STREQ(TextTable::get("hello"), "Text file not loaded!");
}

TEST_F(StartupSettings, RulesReachTheFileAtTheNextSave) {
  // boot_num and a volume of 75 are dropped, and the defaults are added. The destructor then
  // writes the result in byte order.
  writeIni("boot_num=3\nvolume_music=75\n");
  {
    ConfigManager config;
    DisplayConfig request;
    kz8_apply_startup_settings(&config, &request);
  }
  EXPECT_EQ(kz8test::readFile(iniPath()), "fullscreen=1\nmonitor=0\ntext_language=english\n");
}

}  // namespace
