// kz8-data hints and achievements, run as the program on packed data folders:
// what they list, and the problems that make them fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

using kz8test::CommandResult;
using kz8test::runTool;
using kz8test::TempDir;
using kz8test::writeFile;

// The text table every data folder packs: first answers for H_DOOR and H_KEY, a second answer for
// H_DOOR only, title and description for ACH_A and ACH_P, and a description but no title for
// ACH_T.
const char* const TEXTS =
    "H_DOOR_ANSWER_001\ta\n"
    "H_DOOR_ANSWER_002\tb\n"
    "H_KEY_ANSWER_001\tc\n"
    "ACH_A_TITLE\tDoor opener\n"
    "ACH_A_DESCRIPTION\tOpened it\n"
    "ACH_P_TITLE\tRooms\n"
    "ACH_P_DESCRIPTION\tSeen\n"
    "ACH_T_DESCRIPTION\tNo title\n";

// Defines exactly two globals, door and key, so a hint that tests any other name, such as window,
// has nothing to match.
const char* const GLOBALS = "<globals><global name=\"door\" value=\"0\"/><global name=\"key\" value=\"0\"/></globals>";

// A data folder with these files in "general" (icons as empty entries: the
// command only looks them up).
class DataFolder {
 public:
  // Files are written under stage/ and then packed into data/general.kz8a, so the commands see
  // them only through the archive, never as loose files.
  DataFolder(const std::string& hints, const std::string& achievements) {
    const std::string stage = m_dir.file("stage/");
    writeFile(m_dir.file("english.tsv"), TEXTS);
    std::filesystem::create_directories(stage + "languages");
    // The text table is compiled by the tool's own text command; the check is non-fatal, so the
    // folder is still packed if it fails.
    CommandResult text = runTool({"text", m_dir.file("english.tsv"), stage + "languages/english.txa"});
    EXPECT_EQ(text.status, 0) << text.output;
    writeFile(stage + "globals/globals.xml", GLOBALS);
    writeFile(stage + "globals/hints.xml", hints);
    writeFile(stage + "globals/achievements.xml", achievements);
    // Only ach_p_0.tex exists for ACH_P, whose graphic is ach_p, and the listing still accepts it,
    // so a percent achievement's icon is found under the _0 name.
    writeFile(stage + "graphics/1280x720/icons/ach_a.tex", "x");
    writeFile(stage + "graphics/1280x720/icons/ach_p_0.tex", "x");
    m_folder = m_dir.file("data/");
    std::filesystem::create_directories(m_folder);
    kz8test::packArchive(m_folder + "general.kz8a", stage);
  }
  // Ends in a slash, as it was built from m_dir.file("data/").
  const std::string& path() const { return m_folder; }

 private:
  // The packed folder lies inside this directory, so path() is only meaningful while this object
  // lives.
  TempDir m_dir;
  std::string m_folder;
};

// H_KEY's equals has no value and is listed as key == 0, so a missing value reads as 0.
const char* const GOOD_HINTS =
    "<hints><hint id=\"H_DOOR\"><equals global=\"door\" value=\"0\"/><not-equals global=\"key\" value=\"2\"/>"
    "</hint><hint id=\"H_KEY\"><equals global=\"key\"/></hint></hints>";
// ACH_SKIPPED has no graphic and no texts, yet the listing passes without it, so an entry without
// a graphic is dropped rather than checked.
const char* const GOOD_ACHIEVEMENTS =
    "<achievements><achievement id=\"ACH_A\" type=\"public\" graphic=\"ach_a\"/>"
    "<achievement id=\"ACH_SKIPPED\" type=\"public\"/>"
    "<achievement id=\"ACH_P\" type=\"percent\" graphic=\"ach_p\"/></achievements>";

// H_DOOR shows 2 answers because both H_DOOR_ANSWER_001 and _002 exist; H_KEY has only _001.
TEST(ProgressTools, HintsListsEachHintAsTheEngineReadsIt) {
  DataFolder data(GOOD_HINTS, GOOD_ACHIEVEMENTS);
  CommandResult result = runTool({"hints", data.path()});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output,
            "H_DOOR: door == 0, key != 2; 2 answers\n"
            "H_KEY: key == 0; 1 answers\n");
}

// Each case packs a fresh folder with only the hints replaced, so each run meets exactly one
// fault.
TEST(ProgressTools, HintsFailsOnAMissingFirstAnswerOrAnUnknownGlobal) {
  const struct {
    const char* hints;
    const char* message;
  } cases[] = {
      {"<hints><hint id=\"H_LAMP\"><equals global=\"door\" value=\"1\"/></hint></hints>",
       "H_LAMP has no text H_LAMP_ANSWER_001"},
      {"<hints><hint id=\"H_DOOR\"><equals global=\"window\" value=\"1\"/></hint></hints>",
       "H_DOOR tests window, which globals/globals.xml does not define"},
      {"<hints><tip id=\"H_DOOR\"/></hints>", "illegal element in hints - tip"},
  };
  for (const auto& c : cases) {
    DataFolder data(c.hints, GOOD_ACHIEVEMENTS);
    CommandResult result = runTool({"hints", data.path()});
    EXPECT_EQ(result.status, 1) << c.hints;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// Output follows file order and leaves out ACH_SKIPPED.
TEST(ProgressTools, AchievementsListsTheEntriesTheEngineKeeps) {
  DataFolder data(GOOD_HINTS, GOOD_ACHIEVEMENTS);
  CommandResult result = runTool({"achievements", data.path()});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output,
            "ACH_A public ach_a: Door opener / Opened it\n"
            "ACH_P percent ach_p: Rooms / Seen\n");
}

// ACH_T has a description but no title, so the title is the text named; ACH_X has neither, and its
// expected message names the description.
TEST(ProgressTools, AchievementsFailsOnAMissingTextOrIcon) {
  const struct {
    const char* entry;
    const char* message;
  } cases[] = {
      {"<achievement id=\"ACH_T\" type=\"public\" graphic=\"ach_a\"/>", "ACH_T has no text ACH_T_TITLE"},
      {"<achievement id=\"ACH_X\" type=\"hidden\" graphic=\"ach_a\"/>", "ACH_X has no text ACH_X_DESCRIPTION"},
      {"<achievement id=\"ACH_A\" type=\"public\" graphic=\"ach_gone\"/>",
       "ACH_A: no icon graphics/1280x720/icons/ach_gone"},
  };
  for (const auto& c : cases) {
    // Each entry is wrapped alone in the root element, so no good achievement sits beside it.
    DataFolder data(GOOD_HINTS, std::string("<achievements>") + c.entry + "</achievements>");
    CommandResult result = runTool({"achievements", data.path()});
    EXPECT_EQ(result.status, 1) << c.entry;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

}  // namespace
