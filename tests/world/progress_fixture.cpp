/*
 * Builds the data and services the achievement and notice tests share. addProgressData turns a
 * text table, a tone description and one-colour pictures into engine files with the data tool
 * inside a scratch folder, and hands each file's bytes with its archive path to the caller's
 * addFile. startProgressServices must run after the mount: it loads what was added, puts a fresh
 * audio manager and notice queue in place of the globals, and empties the report list.
 * stopProgressServices deletes those globals and unloads fonts and text. ProgressTest::SetUp calls
 * these in order, and ReportingSystem appends each platform report to the list that
 * reportedAchievements returns.
 */
#include "progress_fixture.h"

#include <filesystem>

#include "audio/audio_manager.h"
#include "audio/music_player_openal.h"
#include "core/config_manager.h"
#include "core/text_table.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/size_picker.h"
#include "system/gl_fixture.h"
#include "world/achievements.h"
#include "world/notices.h"

namespace kz8test {

namespace {

// Tab-separated key and text lines, which addProgressData turns into "english.txa" with the tool's
// "text" command.
const char* const TEXTS =
    "ACH_A_TITLE\tDoor opener\n"
    "ACH_A_DESCRIPTION\tOpened a door\n"
    "ACH_H_TITLE\tHidden one\n"
    "ACH_H_DESCRIPTION\tFound it\n"
    "ACH_P_TITLE\tExplorer\n"
    "ACH_P_DESCRIPTION\tSaw the rooms\n"
    "ACHIEVEMENT_GAME_COMPLETE_TITLE\tThe end\n"
    "ACHIEVEMENT_GAME_COMPLETE_DESCRIPTION\tPlayed through\n"
    "main_menu_achievements\tAchievements\n";

// Only the graphics "ach_a" and "ach_p" get icon files below, so "ach_nowhere" and the entry with
// no graphic have none; "missing_icon" is also added.
const char* const ACHIEVEMENTS =
    "<achievements>\n"
    "  <!-- three kinds -->\n"
    "  <achievement id=\"ACH_A\" type=\"public\" graphic=\"ach_a\"/>\n"
    "  <achievement id=\"ACH_NOGRAPHIC\" type=\"public\"/>\n"
    "  <achievement id=\"ACH_H\" type=\"secret\" graphic=\"ach_nowhere\"/>\n"
    "  <trophy id=\"ACH_T\" type=\"public\" graphic=\"ach_a\"/>\n"
    "  <achievement id=\"ACH_P\" type=\"percent\" graphic=\"ach_p\"/>\n"
    "  <achievement id=\"ACHIEVEMENT_GAME_COMPLETE\" type=\"percent\" graphic=\"ach_a\"/>\n"
    "</achievements>\n";

// Codes 32 to 126 give the 95 glyphs the count attribute declares, each advancing LABEL_ADVANCE.
std::string fontXml() {
  std::string xml = "<font><info face=\"fixture\" size=\"24\" outline=\"0\"/>";
  // scaleW and scaleH of 16 match the 16 by 16 font page texture added below.
  xml += "<common lineHeight=\"" + std::to_string(LABEL_LINE_HEIGHT) +
         "\" base=\"18\" scaleW=\"16\" scaleH=\"16\" pages=\"1\" packed=\"0\"/><chars count=\"95\">";
  for (int code = 32; code < 127; ++code) {
    xml += "<char id=\"" + std::to_string(code) +
           "\" x=\"0\" y=\"0\" width=\"6\" height=\"14\" xoffset=\"0\" yoffset=\"4\" xadvance=\"" +
           std::to_string(LABEL_ADVANCE) + "\"/>";
  }
  return xml + "</chars><kernings count=\"0\"/></font>";
}

// A texture file made by the data tool from a picture of one colour.
std::string texture(const TempDir& work, const std::string& name, int width, int height, Colour colour) {
  std::vector<uint8_t> rgba;
  // Four bytes per pixel, repeated for each pixel: a 60 by 40 icon gives 2400 pixels and 9600
  // bytes.
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
  writeFile(work.file(name + ".png"), makePng(width, height, 4, rgba));
  CommandResult result = runTool({"texture", work.file(name + ".png"), work.file(name + ".tex")});
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
  // void.
  EXPECT_EQ(result.status, 0) << result.output;
  return readFile(work.file(name + ".tex"));
}

std::string sound(const TempDir& work) {
  // A 0.1 second tone at 22050 samples a second, played as the banner's sound.
  writeFile(work.file("banner.desc"), "format rate=22050 length=0.1\ntone at=0 dur=0.1 freq=660 amp=0.3\n");
  CommandResult result = runTool({"ogg", work.file("banner.desc"), work.file("banner.ogg")});
  EXPECT_EQ(result.status, 0) << result.output;
  return readFile(work.file("banner.ogg"));
}

// Written by ReportingSystem and read through reportedAchievements; startProgressServices empties
// it.
std::vector<std::pair<std::string, int>> s_reports;

}  // namespace

std::vector<std::pair<std::string, int>>& reportedAchievements() { return s_reports; }

void addProgressData(const AddFile& addFile, const std::string& achievementsXml) {
  TempDir work;
  writeFile(work.file("english.tsv"), TEXTS);
  CommandResult result = runTool({"text", work.file("english.tsv"), work.file("english.txa")});
  ASSERT_EQ(result.status, 0) << result.output;
  addFile("languages/english.txa", readFile(work.file("english.txa")));
  // An empty argument selects the standard ACHIEVEMENTS table.
  addFile("globals/achievements.xml", achievementsXml.empty() ? ACHIEVEMENTS : achievementsXml);
  addFile("graphics/common/fonts/bonobo_24.xml", fontXml());
  addFile("graphics/common/fonts/bonobo_24_0.tex", texture(work, "font", 16, 16, {255, 255, 255, 255}));
  // The icons live under the resource caches' folder; the other files use fixed archive paths.
  const std::string graphics = g_resourceCaches->folder();
  addFile(graphics + "icons/ach_a.tex", texture(work, "ach_a", ICON_WIDTH, ICON_HEIGHT, ICON_COLOUR));
  addFile(graphics + "icons/ach_p.tex", texture(work, "ach_p", ICON_WIDTH, ICON_HEIGHT, ICON_COLOUR));
  addFile(graphics + "icons/missing_icon.tex",
               texture(work, "missing", MISSING_ICON_WIDTH, MISSING_ICON_HEIGHT, MISSING_ICON_COLOUR));
  addFile("audio/sfx/UI_achievement_unlocked.ogg", sound(work));
}

void startProgressServices(RecordingDriver* driver) {
  // Fonts and the size picker are started only once the text table has loaded.
  ASSERT_TRUE(TextTable::load("english"));
  FontManager::init();
  SizePicker::init();
  // In place of those a world's services may have made.
  delete g_audioManager;
  // The fixture's driver receives the played sounds, which bannerSounds counts.
  g_audioManager = new AudioManager(driver, new MusicPlayer_OpenAL(), new MusicPlayer_OpenAL());
  delete g_notices;
  g_notices = new NoticeQueue();
  // Each test starts with no reports from an earlier one.
  s_reports.clear();
}

void stopProgressServices() {
  // Each pointer is set to null after its delete, so a later delete of the same global does
  // nothing.
  delete g_achievements;
  g_achievements = nullptr;
  delete g_notices;
  g_notices = nullptr;
  delete g_audioManager;
  g_audioManager = nullptr;
  FontManager::unloadAll();
  TextTable::unload();
}

namespace {

// The headless platform with the achievement reports recorded.
class ReportingSystem : public HeadlessSystem {
 public:
  // Each report is kept in call order as its name and percent.
  void reportAchievement(const char* name, int percent) override { s_reports.emplace_back(name, percent); }
};

}  // namespace

void ProgressTest::SetUp() {
  // OpenAL's threads run by now: a death test's child must start afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  m_system = new ReportingSystem();
  // The platform must be installed before the world services are set up.
  m_system->install();
  setUpServices(1280, 720);
  addGlobals();
  addGlobalsScript(".funct table\n.script \"noop\"\n.logic\n    end\n");
  // Forwards each file to this fixture's own addFile so it lands in the archive before mount().
  addProgressData([this](const std::string& path, const std::string& bytes) { addFile(path, bytes); });
  mount();
  m_driver = new RecordingDriver();
  // After mount(), so the text table, fonts and sound can be read from the archive.
  startProgressServices(m_driver);
}

void ProgressTest::TearDown() {
  stopProgressServices();
  WorldTest::TearDown();
}

int ProgressTest::bannerSounds() const {
  int count = 0;
  // The comparison counts as 1 for each sound played on the UI effects channel.
  for (const PlayedSound& played : m_driver->played) count += played.channel == UI_SFX_CHANNEL;
  return count;
}

}  // namespace kz8test
