/*
 * Builds cached data folders for the hint, achievement and credits menu tests, and starts those
 * menus with a small game around them. Each folder holds one archive with a text table, font files
 * for each font id, background and pointer images, a globals file, a compiled no-op script and an
 * optional credits file. progressMenuData builds one folder per credits text and font choice and
 * then reuses it. ProgressMenuTest::start installs a platform of the requested display size and
 * the menu services. startGame adds hints, process services, a game and the fixture's
 * achievements, and TearDown deletes them in reverse.
 */
#include "progress_menu_fixture.h"

#include <filesystem>
#include <map>

#include "engine/game.h"
#include "graphics/font.h"
#include "world/achievements.h"
#include "world/hints.h"

namespace kz8test {

namespace {

const char* const TEXTS =
    "menu_button_back\tmenu_button_back\n"
    "menu_button_return_to_game\tmenu_button_return_to_game\n"
    "menu_button_next_hint\tNext hint\n"
    "menu_no_hint\tNo hint right now\n"
    "main_menu_achievements\tAchievements\n"
    "H_DOOR_QUESTION\tWhere is the door?\n"
    "H_DOOR_ANSWER_001\tLook left.\n"
    "H_DOOR_ANSWER_002\tLook harder.\n"
    "H_DOOR_ANSWER_003\tIt is behind you.\n"
    "ACH_A_TITLE\tDoor\n"
    "ACH_A_DESCRIPTION\tOpened it\n"
    "ACH_B_TITLE\tZero\n"
    "ACH_B_DESCRIPTION\tNothing yet\n"
    "ACH_P_TITLE\tRooms\n"
    "ACH_P_DESCRIPTION\tSeen\n";

std::string progressFontXml(int lineHeight) {
  std::string xml = "<font><info face=\"fixture\" size=\"24\" outline=\"0\"/>";
  xml += "<common lineHeight=\"" + std::to_string(lineHeight) +
         "\" base=\"18\" scaleW=\"16\" scaleH=\"16\" pages=\"1\" packed=\"0\"/><chars count=\"95\">";
  for (int code = 32; code < 127; ++code) {
    // Every glyph has the same 6x14 box and PROGRESS_ADVANCE, so text widths are length times that
    // advance; only line heights differ between fonts.
    xml += "<char id=\"" + std::to_string(code) + "\" x=\"0\" y=\"0\" width=\"6\" height=\"14\" xoffset=\"0\" " +
           "yoffset=\"4\" xadvance=\"" + std::to_string(PROGRESS_ADVANCE) + "\"/>";
  }
  return xml + "</chars><kernings count=\"0\"/></font>";
}

int lineHeightOf(int id) {
  // Fonts 4, 5, 9 and 10 get their own line heights; every other id falls back to font 1's.
  switch (id) {
    case 4: return LINE_HEIGHT_FONT_4;
    case 5: return LINE_HEIGHT_FONT_5;
    case 9: return LINE_HEIGHT_CREDITS_NAME;
    case 10: return LINE_HEIGHT_CREDITS_HEADING;
    default: return LINE_HEIGHT_FONT_1;
  }
}

void build(const std::string& root, const char* credits, bool creditFonts) {
  namespace fs = std::filesystem;
  const std::string stage = root + "stage/";
  const std::string fonts = stage + "graphics/common/fonts/";
  const std::string menu = stage + "graphics/1280x720/menu/";
  const std::string ui = stage + "graphics/1280x720/ui/";
  for (const std::string& dir : {fonts, menu, ui, stage + "languages/", stage + "globals/"})
    fs::create_directories(dir);
  writeFile(root + "english.tsv", TEXTS);
  CommandResult result = runTool({"text", root + "english.tsv", stage + "languages/english.txa"});
  ASSERT_EQ(result.status, 0) << result.output;
  const Colour white = {255, 255, 255, 255};
  // Ids 0 to 13 each get a description and a page, except 9 and 10 without credit fonts; where two
  // ids share a file name, the later id's write is the one kept.
  for (int id = 0; id < 14; ++id) {
    if (!creditFonts && (id == 9 || id == 10)) continue;
    std::string name = FontManager::fileName(id);
    // Fonts 7 and 11, and 6 and 12, share their files; the menu-text font
    // keeps the menu fixture's metrics.
    writeFile(fonts + name + ".xml",
              progressFontXml(name == "century_gothic_24" ? TEXT_LINE_HEIGHT : lineHeightOf(id)));
    writeFile(fonts + name + "_0.tex", rtexBytes(16, 16, 4, white));
  }
  writeFile(menu + "background.tex", rtexBytes(BACKGROUND_WIDTH, BACKGROUND_HEIGHT, 3, BACKGROUND_COLOUR));
  writeFile(ui + "pointer.tex", rtexBytes(32, 32, 4, {246, 235, 208, 255}));
  writeFile(stage + "globals/globals.xml", "<globals><global name=\"door\" value=\"0\"/></globals>");
  writeFile(root + "noop.kasm", ".funct table\n.script \"noop\"\n.logic\n    end\n");
  // The tool compiles the no-op script and its three output files are copied into globals; a
  // failing tool fails the test with its output.
  result = runTool({"script", "-o", root + "script", root + "noop.kasm"});
  ASSERT_EQ(result.status, 0) << result.output;
  for (const char* suffix : {"", ".funct", ".funct.xml"})
    fs::copy_file(root + "script/compiled.kessa" + suffix, stage + "globals/compiled.kessa" + suffix);
  if (credits) writeFile(stage + "globals/credits.xml", credits);
  // The whole stage goes into the single general.kz8a.
  packArchive(root + "general.kz8a", stage);
  fs::remove_all(stage);
}

}  // namespace

const std::string& progressMenuData(const char* credits, bool creditFonts) {
  // The folders live until the program ends (never destroyed, as the menu
  // fixture's own).
  static auto* s_folders = new std::map<std::pair<std::string, bool>, TempDir*>();
  // A null credits text gets a fixed marker key of its own, so each credits text and font choice
  // is built once and then shared.
  auto key = std::make_pair(credits ? std::string(credits) : std::string("\x01none"), creditFonts);
  TempDir*& folder = (*s_folders)[key];
  if (!folder) {
    folder = new TempDir();
    build(folder->path(), credits, creditFonts);
  }
  return folder->path();
}

void ProgressMenuTest::start(const std::string& data, int displayWidth, int displayHeight) {
  // Any display other than 1280x720 runs on m_large at that size; the standard one runs on the
  // headless system.
  if (displayWidth != 1280 || displayHeight != 720) {
    m_large.setDisplaySize(displayWidth, displayHeight);
    m_large.install();
  } else {
    m_system.install();
  }
  startMenuServices(m_user.path(), data);
  m_started = true;
}

void ProgressMenuTest::startGame() {
  // The fixture's hints before the other process services, which would make empty ones.
  g_hints = new Hints(
      "<hints><hint id=\"H_DOOR\"><equals global=\"door\" value=\"0\"/></hint></hints>");
  m_process = std::make_unique<ProcessServices>();
  g_game = new Game(g_system);
  delete g_achievements;  // the game's own, from the game's data, replaced by these
  g_achievements = new Achievements(
      "<achievements><achievement id=\"ACH_A\" type=\"public\" graphic=\"a\"/>"
      "<achievement id=\"ACH_B\" type=\"public\" graphic=\"b\"/>"
      "<achievement id=\"ACH_P\" type=\"percent\" graphic=\"p\"/></achievements>");
}

void ProgressMenuTest::TearDown() {
  delete g_achievements;
  g_achievements = nullptr;
  delete g_hints;
  g_hints = nullptr;
  delete g_game;
  g_game = nullptr;
  m_process.reset();
  // Menu services are stopped only if start ran; both systems are uninstalled, whichever one was
  // installed.
  if (m_started) stopMenuServices();
  m_started = false;
  m_large.uninstall();
  m_system.uninstall();
}

}  // namespace kz8test
