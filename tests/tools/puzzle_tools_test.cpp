// kz8-data cipher and cuneform, run as the program over data folders built
// with the tool itself: the cipher table of a message (the engine's golden
// cipher), the fallback report, the refusals; the cuneform table and the check
// of a location's pictures and texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using kz8test::packArchive;
using kz8test::runTool;
using kz8test::TempDir;
using kz8test::writeFile;

// The message whose table must list 18 plain letters, 26 keys and a draw that ends without the
// fallback.
const char* const TELEGRAM =
    "the tablet is a star map stop read it tonight stop the lantern star returns at one stop oskavendrill";

// A data folder whose general archive holds a text table of the given lines.
void buildTexts(const TempDir& data, const std::string& tsv) {
  // Only writes the table under work/ and compiles it into stage/languages; the caller packs stage
  // into general.kz8a afterwards. A failing ASSERT here returns from this helper only, not from
  // the calling test.
  writeFile(data.file("work/english.tsv"), tsv);
  std::filesystem::create_directories(data.file("stage/languages"));
  ASSERT_EQ(runTool({"text", data.file("work/english.tsv"), data.file("stage/languages/english.txa")}).status, 0);
}

TEST(CipherTool, PrintsTheEnginesCipherOfAMessageAndWhetherItNeededTheFallback) {
  TempDir data;
  // "cab cab" has three distinct letters, and for it the draw alone never ends, so the fallback is
  // reported.
  buildTexts(data, std::string("telegram\t") + TELEGRAM + "\nthree\tcab cab\n");
  packArchive(data.file("general.kz8a"), data.file("stage"));
  struct Row {
    const char* key;
    std::vector<std::string> lines;
  };
  // Each line is searched as a substring followed by a newline, so other output lines and their
  // order are not checked.
  const Row rows[] = {
      {"telegram", {"18 letters (plain -> cipher)", "t -> b", "h -> t", "v -> o", "26 keys",
                    "draw: ends without the fallback"}},
      {"three", {"3 letters (plain -> cipher)", "c -> b", "a -> c", "b -> a",
                 "fallback: the draw alone does not end for this message"}},
  };
  for (const Row& row : rows) {
    kz8test::CommandResult result = runTool({"cipher", data.path(), row.key});
    ASSERT_EQ(result.status, 0) << result.output;
    for (const std::string& line : row.lines)
      EXPECT_NE(result.output.find(line + "\n"), std::string::npos) << row.key << ": " << line << "\n" << result.output;
  }
}

TEST(CipherTool, RefusesAMissingTableOrKey) {
  TempDir data;
  buildTexts(data, "other\tword\n");
  // Before packing, general.kz8a does not exist; only a non-zero status is required.
  EXPECT_NE(runTool({"cipher", data.path(), "telegram"}).status, 0);  // no archive yet
  packArchive(data.file("general.kz8a"), data.file("stage"));
  // After packing, the table exists but lacks the key, and the message quotes the key asked for.
  kz8test::CommandResult result = runTool({"cipher", data.path(), "telegram"});
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("no text 'telegram'"), std::string::npos) << result.output;
}

TEST(CuneformTool, PrintsTheBuiltInTable) {
  kz8test::CommandResult result = runTool({"cuneform"});
  ASSERT_EQ(result.status, 0) << result.output;
  // Rows from the built-in table, matched anywhere in the output, each with its trailing newline.
  for (const char* line : {"0 when 0 yes 3 -\n", "8 star 6 no -1 -\n", "18 night 14 yes 4 cune_conn_of_night\n",
                           "17 cune_cap_look\n", "placeholder cune_placeholder\n"})
    EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
}

TEST(CuneformTool, ChecksEveryPictureAndTextOfALocation) {
  TempDir data;
  // The placeholder plus 28 caption and connector texts; cune_conn_of_night is left out on
  // purpose.
  std::string tsv = "cune_placeholder\t...\n";
  for (const char* key : {"cune_cap_sea", "cune_cap_above", "cune_cap_fish", "cune_cap_when", "cune_cap_night",
                          "cune_cap_lamp", "cune_cap_below", "cune_cap_wing", "cune_cap_star", "cune_cap_hour",
                          "cune_cap_left", "cune_cap_gull", "cune_cap_moon", "cune_cap_return", "cune_cap_sky",
                          "cune_cap_lantern", "cune_cap_first", "cune_cap_look", "cune_conn_the", "cune_conn_spreads",
                          "cune_conn_over", "cune_conn_of", "cune_conn_comma_the", "cune_conn_will", "cune_conn_so",
                          "cune_conn_to_the", "cune_conn_the_lamp", "cune_conn_of_the_gull"})
    tsv += std::string(key) + "\tx\n";
  buildTexts(data, tsv);  // cune_conn_of_night is missing
  // Pictures go under graphics/graphics/ and the outer graphics folder is packed as graphics.kz8a,
  // so entries start at graphics/1280x720/..., the path the error names.
  const std::string folder = data.file("graphics/graphics/1280x720/location/closeup/animation/");
  std::filesystem::create_directories(folder);
  for (const char* word : {"when", "gull", "wing", "lamp", "sea", "lantern", "star", "return", "look", "sky",
                           "above", "left", "first", "hour"})  // "night" is missing
    writeFile(folder + "cune_" + word + "_0.tex", "x");
  packArchive(data.file("general.kz8a"), data.file("stage"));
  packArchive(data.file("graphics.kz8a"), data.file("graphics"));
  kz8test::CommandResult result = runTool({"cuneform", data.path(), "closeup"});
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("missing picture graphics/1280x720/location/closeup/animation/cune_night"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("missing text cune_conn_of_night"), std::string::npos) << result.output;
  // The total counts the one missing picture and the one missing text.
  EXPECT_NE(result.output.find("2 missing"), std::string::npos) << result.output;

  // The second pass adds the picture, rebuilds english.txa from the same lines plus the missing
  // text, and repacks both archives; the check must then succeed.
  writeFile(folder + "cune_night_0.tex", "x");
  writeFile(data.file("work/more.tsv"), tsv + "cune_conn_of_night\tof\n");
  ASSERT_EQ(runTool({"text", data.file("work/more.tsv"), data.file("stage/languages/english.txa")}).status, 0);
  packArchive(data.file("general.kz8a"), data.file("stage"));
  packArchive(data.file("graphics.kz8a"), data.file("graphics"));
  result = runTool({"cuneform", data.path(), "closeup"});
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
