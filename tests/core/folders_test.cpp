// The data and user folders: the "--data-dir" rules, the documents folder
// lookup, the user-interface language, "--help", and the game's refusal to
// start without its assets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core_fixtures.h"

namespace {

using kz8test::ScopedEnv;

// ---------------------------------------------------------------------------
// "--data-dir"
// ---------------------------------------------------------------------------

TEST(DataDirArgument, Rules) {
  // Each case reads its arguments into a folder freshly reset to "./", so a case that expects "./"
  // shows the option was not taken.
  struct Case {
    const char* what;
    std::vector<const char*> args;  // after the program name
    std::string folder;
  };
  // A 3000-character value shows the folder is not cut to the size of a fixed buffer.
  const std::string longFolder = std::string(3000, 'd') + "/";
  const Case cases[] = {
      {"no arguments", {}, "./"},
      {"a value is taken as given", {"--data-dir", "../data/"}, "../data/"},
      {"a value without its final separator gets one", {"--data-dir", "../data"}, "../data/"},
      {"a backslash is a final separator too", {"--data-dir", "C:\\data\\"}, "C:\\data\\"},
      {"an empty value stays empty (the working directory)", {"--data-dir", ""}, ""},
      {"the last pair wins", {"--data-dir", "first/", "--data-dir", "second/"}, "second/"},
      {"a trailing --data-dir is ignored", {"--data-dir", "first/", "--data-dir"}, "first/"},
      {"alone it leaves ./", {"--data-dir"}, "./"},
      {"a prefix is not the option", {"--data-dir=x/", "--data-dirs", "y/"}, "./"},
      {"other arguments are ignored", {"-v", "game", "--data-dir", "d/", "--fullscreen"}, "d/"},
      {"the value is consumed with the option", {"--data-dir", "--data-dir", "z/"}, "--data-dir/"},
      {"a value longer than any buffer is kept whole", {"--data-dir", longFolder.c_str()}, longFolder},
  };
  for (const Case& c : cases) {
    // "kz8" takes index 0, so the case's arguments begin at index 1, where options are read.
    std::vector<const char*> argv = {"kz8"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The reset keeps one case's folder from carrying into the next.
    setDataFolder("./");
    kz8_apply_arguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(getDataFolder(), c.folder) << c.what;
  }
  // The program name is never read as an option.
  const char* argv[] = {"--data-dir", "x/"};
  // Both option and value are passed, but index 0 is the program name, so neither counts and the
  // folder keeps "./".
  setDataFolder("./");
  kz8_apply_arguments(2, argv);
  EXPECT_STREQ(getDataFolder(), "./");
}

// ---------------------------------------------------------------------------
// The user-interface language
// ---------------------------------------------------------------------------

TEST(LanguageFromEnvironment, FirstSetVariableGivesTheIndex) {
  // Each pointer is one variable's value, with nullptr meaning unset. The cases fix the order
  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG. Empty values are skipped, only LANGUAGE's first
  // colon-separated item counts, and an unlisted language gives 0. For example "pt_BR:de" gives 0
  // even though "de" alone would give 1.
  struct Case {
    const char* what;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int index;
  };
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, nullptr, 0},
      {"LANG German", nullptr, nullptr, nullptr, "de_DE.UTF-8", 1},
      {"LANG French", nullptr, nullptr, nullptr, "fr_FR", 2},
      {"LANG Italian", nullptr, nullptr, nullptr, "it_IT.UTF-8", 3},
      {"LANG Spanish", nullptr, nullptr, nullptr, "es_ES@euro", 4},
      {"LANG English", nullptr, nullptr, nullptr, "en_GB.UTF-8", 0},
      {"LANG Portuguese", nullptr, nullptr, nullptr, "pt_BR.UTF-8", 0},
      {"the C locale", nullptr, nullptr, nullptr, "C.UTF-8", 0},
      {"a bare code", nullptr, nullptr, nullptr, "es", 4},
      {"LC_MESSAGES before LANG", nullptr, nullptr, "it_IT", "de_DE", 3},
      {"LC_ALL before LC_MESSAGES", nullptr, "fr_FR", "it_IT", "de_DE", 2},
      {"LANGUAGE first", "es_ES", "fr_FR", "it_IT", "de_DE", 4},
      {"only LANGUAGE's first item", "pt_BR:de", nullptr, nullptr, nullptr, 0},
      {"LANGUAGE list starting German", "de:en", nullptr, nullptr, "fr_FR", 1},
      {"empty values are not set", "", "", "", "it_IT", 3},
      {"a LANGUAGE list without a first item", ":fr", nullptr, nullptr, "it_IT", 3},
  };
  // nullptr becomes nullopt, so ScopedEnv unsets the variable. An empty string instead stays set
  // but empty, which is what the "empty values" case needs.
  auto opt = [](const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; };
  for (const Case& c : cases) {
    // All four variables are overridden in every case. They are restored in reverse order when the
    // loop body ends, so the next case starts from the real environment.
    ScopedEnv language("LANGUAGE", opt(c.language));
    ScopedEnv lcAll("LC_ALL", opt(c.lcAll));
    ScopedEnv lcMessages("LC_MESSAGES", opt(c.lcMessages));
    ScopedEnv lang("LANG", opt(c.lang));
    EXPECT_EQ(defaultLanguageFromOS(), c.index) << c.what;
  }
}

// ---------------------------------------------------------------------------
// The documents folder
// ---------------------------------------------------------------------------

bool isFolder(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so this is true for a link to a directory as well.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class UserFolder : public ::testing::Test {
 protected:
  // initUserDataFolder changes the global folder, so it is reset after every test.
  void TearDown() override { setUserDataFolder("./"); }

  kz8test::TempDir m_home;
  // Members initialise in declaration order, so m_home exists before this reads its path. HOME
  // gets that path without its last character, the final separator, because the expectations
  // append "Documents/..." directly to path(). The two XDG variables are unset so the tester's own
  // environment cannot steer the lookup.
  ScopedEnv m_homeEnv{"HOME", m_home.path().substr(0, m_home.path().size() - 1)};
  ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", std::nullopt};
  ScopedEnv m_config{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(UserFolder, DefaultsToDocumentsInHomeAndCreatesIt) {
  // With no user-dirs file and no XDG variables, the default under HOME is used.
  initUserDataFolder();
  EXPECT_EQ(getUserDataFolder(), m_home.path() + "Documents/Vantorel/");
  EXPECT_TRUE(isFolder(m_home.path() + "Documents/Vantorel"));
}

TEST_F(UserFolder, TheUserDirsFileNamesTheDocumentsFolder) {
  // The file's comment and desktop line must be skipped. "$HOME" in the documents entry expands to
  // the test's home.
  kz8test::writeFile(m_home.file(".config/user-dirs.dirs"),
                     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Mine\"\n");
  initUserDataFolder();
  EXPECT_EQ(getUserDataFolder(), m_home.path() + "Papers/Mine/Vantorel/");
  EXPECT_TRUE(isFolder(m_home.path() + "Papers/Mine/Vantorel"));  // parents made too
}

TEST_F(UserFolder, XdgConfigHomeHoldsTheUserDirsFile) {
  kz8test::TempDir config;
  // With XDG_CONFIG_HOME set, user-dirs.dirs is read directly inside it rather than from
  // HOME/.config. The entry here is an absolute path without "$HOME".
  ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
  kz8test::writeFile(config.file("user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + m_home.path() + "abs\"\n");
  initUserDataFolder();
  EXPECT_EQ(getUserDataFolder(), m_home.path() + "abs/Vantorel/");
}

TEST_F(UserFolder, ARelativeEntryInTheUserDirsFileIsIgnored) {
  // A relative value is rejected and the default under HOME applies.
  kz8test::writeFile(m_home.file(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"Documents2\"\n");
  initUserDataFolder();
  EXPECT_EQ(getUserDataFolder(), m_home.path() + "Documents/Vantorel/");
}

TEST_F(UserFolder, TheEnvironmentVariableComesFirst) {
  kz8test::writeFile(m_home.file(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/FromFile\"\n");
  // This value ends in "/", and the expected result still has a single separator before
  // "Vantorel".
  ScopedEnv documents("XDG_DOCUMENTS_DIR", m_home.path() + "from/env/");
  initUserDataFolder();
  EXPECT_EQ(getUserDataFolder(), m_home.path() + "from/env/Vantorel/");
  EXPECT_TRUE(isFolder(m_home.path() + "from/env/Vantorel"));
}

TEST_F(UserFolder, StaysDotSlashWithoutADocumentsFolder) {
  {
    // Without HOME there is no documents folder, so the folder stays "./".
    ScopedEnv noHome("HOME", std::nullopt);
    initUserDataFolder();
    EXPECT_STREQ(getUserDataFolder(), "./");
  }
  // A folder that cannot be made is not used: settings would be lost silently.
  kz8test::writeFile(m_home.file("Documents"), "a file where the folder should be");
  // Starting from "elsewhere/" shows that the failed lookup sets "./" rather than keeping the
  // previous value.
  setUserDataFolder("elsewhere/");
  initUserDataFolder();
  EXPECT_STREQ(getUserDataFolder(), "./");
}

// ---------------------------------------------------------------------------
// The game without assets
// ---------------------------------------------------------------------------

TEST(HelpArgument, AnywhereAfterTheProgramName) {
  const char* alone[] = {"kz8", "--help"};
  const char* later[] = {"kz8", "--data-dir", "x", "--help"};
  // Neither "--helps" nor "-h" counts; only the exact "--help" does.
  const char* none[] = {"kz8", "--data-dir", "x", "--helps", "-h"};
  // "--help" sits at index 0, the program name, so it is not read.
  const char* name[] = {"--help", "--dev-tools"};
  EXPECT_TRUE(kz8_help_requested(2, alone));
  EXPECT_TRUE(kz8_help_requested(4, later));
  EXPECT_FALSE(kz8_help_requested(5, none));
  EXPECT_FALSE(kz8_help_requested(2, name)) << "the program name is not an option";
}

TEST(GameBinary, HelpPrintsTheUsageAndEndsWithStatusZero) {
  kz8test::TempDir home;
  // Standard output only; the engine does not start, so no asset is looked for.
  kz8test::CommandResult result = kz8test::run(
      {"sh", "-c", "cd \"$1\" && HOME=\"$1\" KZ8_NO_MESSAGE_BOX=1 \"$0\" --help 2>/dev/null", KZ8_GAME, home.path()});
  EXPECT_EQ(result.status, 0) << result.output;
  // The output must equal kz8_usage() exactly. The two searches below also check that the usage
  // text names both options.
  EXPECT_EQ(result.output, kz8_usage());
  EXPECT_NE(result.output.find("--data-dir FOLDER"), std::string::npos);
  EXPECT_NE(result.output.find("--dev-tools"), std::string::npos);
}

TEST(GameBinary, RefusesAnEmptyDataFolder) {
  kz8test::TempDir empty;
  kz8test::TempDir home;
  // Standard error only, so the message is known to go there.
  kz8test::CommandResult result =
      kz8test::run({"sh", "-c", "HOME=\"$1\" KZ8_NO_MESSAGE_BOX=1 \"$0\" --data-dir \"$2\" 2>&1 >/dev/null", KZ8_GAME,
                    home.path(), empty.path()});
  // Exit status 1 is expected; on failure the captured text is printed with it.
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("ERROR: Couldn't find game assets! (" + empty.path() + "general.kz8a is missing)\n"),
            std::string::npos)
      << result.output;
}

}  // namespace
