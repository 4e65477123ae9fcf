/*
 * Builds one temporary data folder per test program and starts and stops the global services the
 * menus use. The folder holds packed archives of text tables, fonts with fixed glyph metrics,
 * single-colour textures and a tutorial description. MenuTest installs the headless system before
 * starting the services and removes both in reverse order. Its helpers drive the menu manager one
 * frame at a time, and saveSlot and clearSlot rescan a slot after changing its file.
 */
#include "menus/menu_fixture.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "core/profile_manager.h"
#include "core/text_table.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "menus/main_menu.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file.h"
#include "saves/save_file_manager.h"

namespace kz8test {

namespace {

// Every key the menus show. The English table answers each key with itself, the
// German one with "de:" and the key.
const char* const TEXT_KEYS[] = {
    "menu_button_back", "main_menu_quit", "main_menu_options", "main_menu_restore", "main_menu_save",
    "main_menu_new_game", "menu_button_return_to_game", "main_menu_continue", "main_menu_autosave",
    "menu_unused", "main_menu_hints_off", "main_menu_hints_on", "main_menu_profile", "menu_selected",
    "menu_speech_classic", "menu_speech_modern", "menu_speech_render_off", "menu_speech_render_on",
    "menu_ui_classic", "menu_ui_modern", "main_menu_achievements_off", "main_menu_achievements_on",
    "main_menu_windowed", "main_menu_full_screen", "menu_volume_music", "menu_volume_speech", "menu_volume_sfx",
    "main_menu_credits", "main_menu_quellport", "main_menu_audio_settings", "main_menu_visual_settings",
    "main_menu_game_settings", "main_menu_text_language", "main_menu_speech_language", "main_menu_more",
    "menu_language_english", "menu_language_german", "menu_language_french", "menu_language_italian",
    "menu_language_spanish", "menu_newgame_warning", "menu_newgame_info_mouse", "menu_newgame_tutorial_yesno",
    "main_menu_straight_to_tutorial", "main_menu_straight_to_game", "menu_restore_yesno", "main_menu_yes",
    "main_menu_no", "menu_save_yesno", "menu_save_succeed", "menu_save_failed", "menu_restore_failed",
    GALLERY_KEY, ARCHIVE_KEY,
};

// A font description: printable ASCII, each glyph GLYPH_WIDTH x GLYPH_HEIGHT
// from the corner of an all-white page, advancing by `advance`.
std::string fontXml(int advance, int lineHeight) {
  std::string xml = "<font><info face=\"fixture\" size=\"24\" outline=\"0\"/>";
  xml += "<common lineHeight=\"" + std::to_string(lineHeight) +
         "\" base=\"18\" scaleW=\"16\" scaleH=\"16\" pages=\"1\" packed=\"0\"/><chars count=\"95\">";
  // All 95 glyphs, codes 32 to 126, share one box at the corner of the white page and one advance,
  // so a text is its length times the advance wide: "menu_button_back" at TEXT_ADVANCE 10 is 16 x
  // 10 = 160 pixels.
  for (int code = 32; code < 127; ++code) {
    xml += "<char id=\"" + std::to_string(code) + "\" x=\"0\" y=\"0\" width=\"" + std::to_string(GLYPH_WIDTH) +
           "\" height=\"" + std::to_string(GLYPH_HEIGHT) + "\" xoffset=\"0\" yoffset=\"" +
           std::to_string(GLYPH_Y_OFFSET) + "\" xadvance=\"" + std::to_string(advance) + "\"/>";
  }
  return xml + "</chars><kernings count=\"0\"/></font>";
}

void writeText(const std::string& tsvPath, const std::string& txaPath, const std::string& prefix) {
  std::string tsv;
  // One row per key, key then tab then prefix plus key; with "de:" the row for main_menu_quit
  // reads main_menu_quit, tab, de:main_menu_quit.
  for (const char* key : TEXT_KEYS) tsv += std::string(key) + "\t" + prefix + key + "\n";
  kz8test::writeFile(tsvPath, tsv);
  // The text tool turns the TSV into the .txa table; a non-zero status fails the test and prints
  // the tool's output.
  kz8test::CommandResult result = kz8test::runTool({"text", tsvPath, txaPath});
  ASSERT_EQ(result.status, 0) << result.output;
}

void buildData(const std::string& root) {
  namespace fs = std::filesystem;
  // Files are staged under root/stage, packed into archives beside it, and the stage is then
  // removed, so the folder keeps only the archives and the TSV sources.
  const std::string stage = root + "stage/";
  const std::string languages = stage + "general/languages/";
  const std::string fonts = stage + "graphics/graphics/common/fonts/";
  const std::string menu = stage + "graphics/graphics/1280x720/menu/";
  const std::string ui = stage + "graphics/graphics/1280x720/ui/";
  const std::string tutorial = stage + "tutorial/";
  for (const std::string& dir : {languages, fonts, menu, ui}) fs::create_directories(dir);

  writeText(root + "english.tsv", languages + "english.txa", "");
  writeText(root + "german.tsv", languages + "german.txa", "de:");

  const Colour white = {255, 255, 255, 255};
  kz8test::writeFile(fonts + "century_gothic_24.xml", fontXml(TEXT_ADVANCE, TEXT_LINE_HEIGHT));
  kz8test::writeFile(fonts + "century_gothic_24_0.tex", rtexBytes(16, 16, 4, white));
  kz8test::writeFile(fonts + "century_gothic_italic_24.xml", fontXml(SMALL_ADVANCE, SMALL_LINE_HEIGHT));
  kz8test::writeFile(fonts + "century_gothic_italic_24_0.tex", rtexBytes(16, 16, 4, white));

  // Three bytes per pixel keeps only the RGB channels of BACKGROUND_COLOUR.
  kz8test::writeFile(menu + "background.tex", rtexBytes(BACKGROUND_WIDTH, BACKGROUND_HEIGHT, 3, BACKGROUND_COLOUR));
  kz8test::writeFile(menu + "logo_english.tex", rtexBytes(LOGO_ENGLISH_WIDTH, 140, 4, {224, 179, 60, 255}));
  kz8test::writeFile(menu + "logo_german.tex", rtexBytes(LOGO_GERMAN_WIDTH, 50, 4, {224, 179, 60, 255}));
  kz8test::writeFile(menu + "button.tex", rtexBytes(100, 40, 4, {0, 128, 0, 255}));
  kz8test::writeFile(menu + "button_glow.tex", rtexBytes(100, 40, 4, {0, 255, 0, 255}));
  // One frame whose rectangle lies 10 right and 5 down of the position.
  kz8test::writeFile(menu + "offset_button.tex", rtexBytes(64, 64, 4, {0, 128, 0, 255}));
  kz8test::writeFile(menu + "offset_button.xml",
                     "<animation><frame x=\"0\" y=\"0\" width=\"30\" height=\"20\" xOffset=\"10\" "
                     "yOffset=\"5\"/></animation>");
  kz8test::writeFile(ui + "pointer.tex", rtexBytes(32, 32, 4, {246, 235, 208, 255}));

  kz8test::writeFile(tutorial + TUTORIAL_DESCRIPTION, "<location></location>");

  kz8test::packArchive(root + "general.kz8a", stage + "general");
  kz8test::packArchive(root + "graphics.kz8a", stage + "graphics");
  kz8test::packArchive(root + TUTORIAL_ARCHIVE, tutorial);
  fs::remove_all(stage);
}

}  // namespace

std::string rtexBytes(int width, int height, int bytesPerPixel, Colour colour) {
  std::string pixels;
  pixels.reserve(size_t(width) * height * bytesPerPixel);
  const uint8_t channels[4] = {colour.r, colour.g, colour.b, colour.a};
  for (int i = 0; i < width * height; ++i) pixels.append(reinterpret_cast<const char*>(channels), bytesPerPixel);
  // compressBound is zlib's worst case; the buffer is cut back to the size compress2 reports at
  // level 9.
  uLongf packedSize = compressBound(pixels.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()),
            pixels.size(), 9);
  packed.resize(packedSize);
  // Header: "RTEX", then bytes per pixel, width, height, raw size and packed size as 32-bit
  // little-endian words, then the zlib data; a 16x16 texture at 4 bytes per pixel has raw size
  // 1024 and a 24-byte header.
  std::string out = "RTEX";
  for (uint32_t field : {uint32_t(bytesPerPixel), uint32_t(width), uint32_t(height), uint32_t(pixels.size()),
                         uint32_t(packed.size())}) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((field >> (8 * b)) & 0xFF));
  }
  return out + packed;
}

const std::string& menuDataFolder() {
  static kz8test::TempDir* folder = nullptr;  // lives until the program ends
  // The first call builds the folder; later calls return the same path, which stays valid because
  // the TempDir is never deleted.
  if (!folder) {
    folder = new kz8test::TempDir();
    buildData(folder->path());
  }
  return folder->path();
}

void writeSavedGame(const std::string& userFolder, int profile, int slot, const char* locationKey, int percent,
                    int playTimeMs, int version) {
  // The body holds version, location text key, percent and play time in milliseconds; it is packed
  // and written under the name SAVE_FILE_NAME_FORMAT gives for that profile and slot.
  const std::string body = kz8_format(
      "<?xml version=\"1.0\" ?>\n<tl3_save_game>\n\t<version>%d</version>\n\t<location-name-ref>%s</location-name-ref>\n"
      "\t<percent>%d</percent>\n\t<time>%d</time>\n</tl3_save_game>\n",
      version, locationKey, percent, playTimeMs);
  kz8test::writeFile(userFolder + kz8_format(SAVE_FILE_NAME_FORMAT, profile, slot), kz8_pack_save_game(body, 1));
}

std::string demoDataFolder() {
  std::string folder = KZ8_DEMO_DATA;
  return kz8test::fileExists(folder + "graphics.kz8a") ? folder : std::string();
}

void startMenuServices(const std::string& userFolder, const std::string& dataFolder) {
  // Folders are set before DataManager::init, and the display is read from g_system, so the
  // platform object must already be installed.
  setDataFolder(dataFolder);
  setUserDataFolder(userFolder);
  DataManager::init();
  const DisplayConfig& display = g_system->displayConfig();
  // Art is laid out for 1920x1080: a 1280x720 render gives a scale of 0.6667 on both axes.
  setGraphicsScale(display.renderWidth / 1920.0f, display.renderHeight / 1080.0f);
  setGraphicsOffset(0.0f, 0.0f);
  g_configManager = new ConfigManager();
  TextTable::load("english");
  g_configManager->setString("text_language", g_textLanguage);
  g_resourceCaches = new ResourceCaches(display.renderWidth, display.renderHeight);
  FontManager::init();
  SizePicker::init();
  g_playStatistics = new PlayStatistics([] { return g_system->ticks(); });
  g_profileManager = new ProfileManager();
  g_screenEffects = new ScreenEffects();
  g_modeStack = new ModeStack();
  g_menuManager = new MenuManager();
  g_audioManager = new AudioManager(nullptr, nullptr, nullptr);
  g_saveFileManager = new SaveFileManager();
  // The page is cleared to PAGE_NONE; openMainMenu sets the page it wants before each run.
  setMainMenuPage(PAGE_NONE);
}

void stopMenuServices() {
  // Services go in roughly the reverse of their start, each global nulled after deletion; fonts
  // are unloaded before the caches go.
  delete g_saveFileManager;
  g_saveFileManager = nullptr;
  delete g_audioManager;
  g_audioManager = nullptr;
  delete g_menuManager;
  g_menuManager = nullptr;
  delete g_modeStack;
  g_modeStack = nullptr;
  delete g_screenEffects;
  g_screenEffects = nullptr;
  delete g_profileManager;
  g_profileManager = nullptr;
  delete g_playStatistics;
  g_playStatistics = nullptr;
  FontManager::unloadAll();
  delete g_resourceCaches;
  g_resourceCaches = nullptr;
  delete g_configManager;
  g_configManager = nullptr;
  TextTable::unload();
  DataManager::shutdown();
  // Page, folders and graphics scale return to their defaults so the next test starts from the
  // same state.
  setMainMenuPage(PAGE_NONE);
  setDataFolder("./");
  setUserDataFolder("./");
  setGraphicsScale(1.0f, 1.0f);
}

MenuButton* findButton(const MenuScreen* screen, const std::string& label) {
  if (!screen) return nullptr;
  // Non-buttons are skipped by the dynamic_cast; the first button whose label text matches wins,
  // and a null screen or no match gives null.
  for (MenuElement* element : screen->elements()) {
    MenuButton* b = dynamic_cast<MenuButton*>(element);
    if (b && b->label().getText() == label) return b;
  }
  return nullptr;
}

MenuText* findText(const MenuScreen* screen, const std::string& text) {
  if (!screen) return nullptr;
  for (MenuElement* element : screen->elements()) {
    MenuText* t = dynamic_cast<MenuText*>(element);
    if (t && t->getText() == text) return t;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// MenuTest
// ---------------------------------------------------------------------------

void MenuTest::SetUp() {
  // The system goes in first because startMenuServices reads its display configuration; TearDown
  // undoes both in reverse.
  m_system.install();
  startMenuServices(m_user.path());
}

void MenuTest::TearDown() {
  stopMenuServices();
  m_system.uninstall();
}

void MenuTest::input(int x, int y, uint32_t flags) {
  InputState state;
  state.mouseX = x;
  state.mouseY = y;
  state.flags = flags;
  // Polling right after queueing makes this state the current input before the next update.
  m_system.queueInput(state);
  m_system.pollEvents();
}

bool MenuTest::frame(int x, int y, uint32_t flags, float dt) {
  input(x, y, flags);
  // Returns update's answer, true even in the frame the last screen closes; render follows so that
  // rebuilds requested during update happen in the same frame.
  bool open = g_menuManager->update(dt);
  g_menuManager->render(dt);
  return open;
}

void MenuTest::click(const MenuElement* element) {
  ASSERT_NE(element, nullptr);
  // Two pixels in from the element's top-left corner, so the point lies inside it.
  clickAt(element->getX() + 2, element->getY() + 2);
}

void MenuTest::clickAt(int x, int y) {
  // Press and release in separate frames; buttons act on the release.
  frame(x, y, INPUT_LEFT_DOWN);
  frame(x, y, INPUT_LEFT_UP);
}

MenuScreen* MenuTest::top() const { return g_menuManager->top(); }

MenuButton* MenuTest::button(const std::string& label) const {
  MenuButton* b = findButton(top(), label);
  // A non-fatal check: the test goes on, and the caller gets null when the label is absent.
  EXPECT_NE(b, nullptr) << "no button \"" << label << "\"";
  return b;
}

bool MenuTest::hasButton(const std::string& label) const { return findButton(top(), label) != nullptr; }

MenuText* MenuTest::findText(const std::string& text) const { return kz8test::findText(top(), text); }

void MenuTest::openMainMenu(int page) {
  // The page is set first because the main menu is built from the current page.
  setMainMenuPage(page);
  MenuManager::runMenu(MENU_TYPE_MAIN);
  ASSERT_NE(top(), nullptr);
}

void MenuTest::saveSlot(int profile, int slot, const char* locationKey, int percent, int playTimeMs, int version) {
  writeSavedGame(m_user.path(), profile, slot, locationKey, percent, playTimeMs, version);
  // Rescanning now lets the saved-game manager see the new file at once.
  g_saveFileManager->profileSlot(profile, slot).scan(profile, slot);
}

void MenuTest::clearSlot(int profile, int slot) {
  // Removing an absent file is not an error, so clearing an empty slot only rescans it.
  std::filesystem::remove(m_user.file(kz8_format(SAVE_FILE_NAME_FORMAT, profile, slot)));
  g_saveFileManager->profileSlot(profile, slot).scan(profile, slot);
}

std::string MenuTest::iniFile() const {
  std::string path = m_user.file(CONFIG_FILE_NAME);
  return kz8test::fileExists(path) ? kz8test::readFile(path) : std::string();
}

}  // namespace kz8test
