// The main menu: the column with and without a game, the page back-stack, the
// settings toggles writing "kz8.ini", profiles, languages, slots, new game and
// tutorial, driven through the menu manager with injected clicks. The game is
// the fixture's fake of the game's services; the saved games are slot files
// in the user folder, read by the real saved-game manager, and the intro plays
// on a recording movie player given to the platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/profile_manager.h"
#include "core/text_table.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_fixture.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "system/movie_player.h"

namespace kz8test {
namespace {

// Captions of the slots the tests save: location, percent, play time.
const std::string GALLERY_20 = "location_name_gallery - 20% - 0:00";
const std::string ARCHIVE_40 = "location_name_archive - 40% - 1:05";

// A movie that loads whatever it is asked for, in the fake game's call list.
class RecordingMovie : public MoviePlayer {
 public:
  explicit RecordingMovie(std::vector<std::string>* calls) : m_calls(calls) {}
  bool load(const char* name) override {
    m_calls->push_back(std::string("movie ") + name);
    return true;
  }

 private:
  std::vector<std::string>* m_calls;
};

class MainMenuTest : public MenuTest {
 protected:
  // With a game running the menu sits on top of the game mode.
  void startGame() {
    m_game.game = true;
    g_modeStack->push(MODE_GAME);
  }

  void press(const std::string& label) {
    MenuButton* b = button(label);
    ASSERT_NE(b, nullptr);
    click(b);
  }

  // The column may hold a button of the same label (Continue): this one is right of it.
  void pressInPanel(const std::string& label) {
    for (MenuElement* e : top()->elements())
      if (auto* b = dynamic_cast<MenuButton*>(e); b && b->getX() >= 360 && b->label().getText() == label)
        return click(b);
    ADD_FAILURE() << "no panel button \"" << label << "\"";
  }

  // Labels of the buttons on the top screen, in the order added.
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (MenuElement* e : top()->elements())
      if (MenuButton* b = dynamic_cast<MenuButton*>(e)) out.push_back(b->label().getText());
    return out;
  }

  // The slot row of a slot number on the save or restore page.
  MenuButton* slotRow(int slot) const {
    for (MenuElement* e : top()->elements())
      if (auto* b = dynamic_cast<MenuButtonTextual*>(e); b && b->getWidth() == 600 && b->getValue() == slot) return b;
    ADD_FAILURE() << "no row for slot " << slot;
    return nullptr;
  }

  MenuButtonGraphical* logo() const {
    for (MenuElement* e : top()->elements())
      if (MenuButtonGraphical* g = dynamic_cast<MenuButtonGraphical*>(e)) return g;
    return nullptr;
  }

  static void expectAt(const MenuElement* e, int x, int y) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getX(), x);
    EXPECT_EQ(e->getY(), y);
  }
};

// ---------------------------------------------------------------------------
// The column and the logo
// ---------------------------------------------------------------------------

TEST_F(MainMenuTest, FirstPageWithoutAGameShowsTheColumnAndTheLogo) {
  openMainMenu();
  EXPECT_EQ(labels(), (std::vector<std::string>{"main_menu_quit", "main_menu_options", "main_menu_restore",
                                                "main_menu_new_game", ""}));  // the logo has no label
  expectAt(button("main_menu_quit"), 60, 640);
  expectAt(button("main_menu_options"), 60, 580);
  expectAt(button("main_menu_restore"), 60, 520);
  expectAt(button("main_menu_new_game"), 60, 460);
  EXPECT_TRUE(button("main_menu_quit")->isEnabled());
  EXPECT_TRUE(button("main_menu_new_game")->isEnabled());
  // No saved game in the current profile: Restore is disabled even here.
  EXPECT_FALSE(button("main_menu_restore")->isEnabled());
  EXPECT_FALSE(hasButton("menu_button_back"));
  ASSERT_NE(logo(), nullptr);
  EXPECT_EQ(logo()->imageName(), "logo_english");
  expectAt(logo(), 60 - (LOGO_ENGLISH_WIDTH - 240) / 2, 32);
  EXPECT_EQ(dynamic_cast<MenuBackground*>(top()->elements().front())->imageName(), "background");
}

TEST_F(MainMenuTest, ColumnWhileAGameRuns) {
  startGame();
  saveSlot(0, 0, GALLERY_KEY, 20);  // an autosave does not bring Continue back
  openMainMenu();
  EXPECT_EQ(labels(), (std::vector<std::string>{"main_menu_quit", "main_menu_options", "main_menu_restore",
                                                "main_menu_save", "main_menu_new_game",
                                                "menu_button_return_to_game", ""}));
  expectAt(button("menu_button_return_to_game"), 60, 340);
  EXPECT_TRUE(button("main_menu_save")->isEnabled());
  EXPECT_TRUE(button("main_menu_restore")->isEnabled());

  m_game.interfaceInput = false;  // a scene owns the game: no saving
  g_menuManager->requestRebuild();
  g_menuManager->render(0.0f);
  EXPECT_FALSE(button("main_menu_save")->isEnabled());

  press("menu_button_return_to_game");
  EXPECT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

TEST_F(MainMenuTest, ContinueIsOfferedForAnAutosaveThisVersionCanRestore) {
  struct Case {
    const char* name;
    bool used;
    int version;
    bool offered;
  } cases[] = {{"no autosave", false, 0, false}, {"version 2", true, 2, false}, {"version 1", true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.used)
      saveSlot(0, 0, GALLERY_KEY, 20, 0, c.version);
    else
      clearSlot(0, 0);
    g_menuManager->closeAll();
    openMainMenu();
    EXPECT_EQ(hasButton("main_menu_continue"), c.offered);
  }
  expectAt(button("main_menu_continue"), 60, 400);
}

TEST_F(MainMenuTest, ContinueRestoresTheAutosaveOrDisablesItself) {
  saveSlot(0, 0, GALLERY_KEY, 20);
  m_game.restoreSucceeds = false;
  openMainMenu();
  press("main_menu_continue");
  EXPECT_FALSE(button("main_menu_continue")->isEnabled());
  EXPECT_EQ(g_modeStack->topMode(), MODE_MENU);

  m_game.restoreSucceeds = true;
  button("main_menu_continue")->setEnabled(true);
  press("main_menu_continue");
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"restore autosave", "restore autosave"}));
  EXPECT_EQ(g_modeStack->topMode(), MODE_START_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

TEST_F(MainMenuTest, QuitAsksThePlatformToQuit) {
  openMainMenu();
  press("main_menu_quit");
  EXPECT_TRUE(m_system.shouldQuit());
}

TEST_F(MainMenuTest, LogoOfAnOddlyNarrowerImageIsPlacedRoundingDown) {
  TextTable::load("german");
  openMainMenu();
  ASSERT_NE(logo(), nullptr);
  EXPECT_EQ(logo()->imageName(), "logo_german");
  // 211 - 240 = -29: half of it rounded down is -15, so 60 + 15.
  expectAt(logo(), 75, 32);
  EXPECT_TRUE(hasButton("de:main_menu_quit"));
}

// ---------------------------------------------------------------------------
// Pages and the back-stack
// ---------------------------------------------------------------------------

TEST_F(MainMenuTest, BackReturnsAlongTheWayThePagesWereOpened) {
  openMainMenu();
  press("main_menu_options");
  EXPECT_EQ(mainMenuPage(), PAGE_OPTIONS);
  EXPECT_TRUE(button("main_menu_options")->isSelected());
  EXPECT_FALSE(button("main_menu_options")->isEnabled());  // the column works on the first page only
  EXPECT_FALSE(button("main_menu_new_game")->isEnabled());
  // The panel: wide buttons and small texts below each other from (360, 80).
  expectAt(button("main_menu_audio_settings"), 360, 80);
  expectAt(button("main_menu_visual_settings"), 360, 140);
  expectAt(button("main_menu_game_settings"), 360, 200);
  expectAt(findText("main_menu_text_language"), 360, 260);
  expectAt(button("menu_language_english"), 360, 290);  // 260 + 1.5 x 20
  expectAt(button("menu_button_back"), 360, 660);

  press("main_menu_game_settings");
  EXPECT_EQ(mainMenuPage(), PAGE_GAME_SETTINGS);
  EXPECT_TRUE(button("main_menu_options")->isSelected());
  press("menu_button_back");
  EXPECT_EQ(mainMenuPage(), PAGE_OPTIONS);
  press("main_menu_more");
  EXPECT_EQ(mainMenuPage(), PAGE_MORE);
  press("menu_button_back");
  press("menu_button_back");
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  EXPECT_FALSE(hasButton("menu_button_back"));
  EXPECT_FALSE(button("main_menu_options")->isSelected());
}

TEST_F(MainMenuTest, SetMainMenuPageMakesBackLeadToTheFirstPage) {
  startGame();
  setMainMenuPage(PAGE_SAVE);
  MenuManager::runMenu(MENU_TYPE_MAIN);
  EXPECT_TRUE(button("main_menu_save")->isSelected());
  press("menu_button_back");
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
}

TEST_F(MainMenuTest, MorePageShowsTheVersionInTheBottomRightCorner) {
  openMainMenu(PAGE_MORE);
  MenuText* version = findText(MAIN_MENU_VERSION);
  expectAt(version, 1280 - 5 * TEXT_ADVANCE, 720 - TEXT_LINE_HEIGHT);
  EXPECT_EQ(version->font(), 11);
  // The credits open over the page (here without their fonts, so they close
  // on their first frame) and the page is rebuilt after them.
  press("main_menu_credits");
  ASSERT_EQ(g_menuManager->screens().size(), 2u);
  EXPECT_EQ(top()->getType(), MENU_TYPE_CREDITS);
  frame(5, 5);
  frame(5, 5);
  ASSERT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(top()->getType(), MENU_TYPE_MAIN);
  EXPECT_EQ(mainMenuPage(), PAGE_MORE);
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

TEST_F(MainMenuTest, VisualTogglesFlipTheirKeyAndSaveTheSettingsFile) {
  struct Case {
    const char* key;
    const char* off;
    const char* on;
    bool recreatesUI;
  } cases[] = {
      {"classic_speech", "menu_speech_modern", "menu_speech_classic", true},
      {"no_speech_rendering", "menu_speech_render_on", "menu_speech_render_off", false},
      {"classic_inv", "menu_ui_modern", "menu_ui_classic", true},
      {"no_achievement_announce", "main_menu_achievements_on", "main_menu_achievements_off", false},
  };
  openMainMenu(PAGE_VISUAL_SETTINGS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    m_game.calls.clear();
    press(c.off);
    EXPECT_TRUE(g_configManager->hasKey(c.key));
    EXPECT_NE(iniFile().find(std::string(c.key) + "=1\n"), std::string::npos);
    EXPECT_EQ(m_game.calls, c.recreatesUI ? std::vector<std::string>{"recreateInterface"} : std::vector<std::string>{});
    press(c.on);
    EXPECT_FALSE(g_configManager->hasKey(c.key));
    EXPECT_EQ(iniFile().find(c.key), std::string::npos);
    EXPECT_TRUE(hasButton(c.off));
  }
  EXPECT_EQ(mainMenuPage(), PAGE_VISUAL_SETTINGS);
}

TEST_F(MainMenuTest, ToggledSettingsSurviveARestart) {
  openMainMenu(PAGE_VISUAL_SETTINGS);
  press("menu_ui_modern");
  press("menu_speech_render_on");
  stopMenuServices();  // as at shutdown; then start again from the same user folder
  startMenuServices(m_user.path());
  openMainMenu(PAGE_VISUAL_SETTINGS);
  EXPECT_TRUE(hasButton("menu_ui_classic"));
  EXPECT_TRUE(hasButton("menu_speech_render_off"));
  EXPECT_TRUE(hasButton("menu_speech_modern"));
}

TEST_F(MainMenuTest, DisplayToggleSwitchesFullScreenAndStoresTheMonitor) {
  g_configManager->setInt("fullscreen", 0);
  openMainMenu(PAGE_VISUAL_SETTINGS);
  m_system.setMonitor(1);
  press("main_menu_windowed");
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 1);
  EXPECT_NE(iniFile().find("fullscreen=1\n"), std::string::npos);
  // The monitor the window is on after the display was applied again.
  EXPECT_NE(iniFile().find("monitor=" + std::to_string(m_system.monitor()) + "\n"), std::string::npos);
  press("main_menu_full_screen");
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 0);
  // Any value but 1 counts as windowed and becomes 1.
  g_configManager->setInt("fullscreen", 7);
  g_menuManager->requestRebuild();
  g_menuManager->render(0.0f);
  press("main_menu_full_screen");
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 1);
}

TEST_F(MainMenuTest, HintsToggleAndProfilesOnTheGameSettingsPage) {
  saveSlot(1, 3, ARCHIVE_KEY, 40);
  openMainMenu(PAGE_GAME_SETTINGS);
  press("main_menu_hints_on");
  EXPECT_NE(iniFile().find("hints_off=1\n"), std::string::npos);
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"recreateInterface"}));
  EXPECT_TRUE(hasButton("main_menu_hints_off"));

  // Profiles without a used slot say so; the current one is marked beside it.
  MenuButton* first = button("main_menu_profile 1 menu_unused");
  MenuButton* second = button("main_menu_profile 2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  MenuText* mark = findText("menu_selected");
  expectAt(mark, first->getX() + 380 + 10, first->getY() + 10);
  EXPECT_EQ(mark->font(), 13);

  press("main_menu_profile 4 menu_unused");
  EXPECT_EQ(g_profileManager->currentProfile(), 3);
  EXPECT_NE(iniFile().find("profile_number=3\n"), std::string::npos);
  MenuButton* fourth = button("main_menu_profile 4 menu_unused");
  expectAt(findText("menu_selected"), fourth->getX() + 390, fourth->getY() + 10);
}

TEST_F(MainMenuTest, ProfilesCannotBeChangedWhileAGameRuns) {
  startGame();
  openMainMenu(PAGE_GAME_SETTINGS);
  for (int p = 1; p <= 4; ++p)
    EXPECT_FALSE(button("main_menu_profile " + std::to_string(p) + " menu_unused")->isEnabled());
  press("main_menu_profile 2 menu_unused");
  EXPECT_EQ(g_profileManager->currentProfile(), 0);
}

TEST_F(MainMenuTest, TextLanguageCyclesToTheNextTableAndStaysWhenItIsMissing) {
  openMainMenu(PAGE_OPTIONS);
  EXPECT_EQ(button("menu_language_english")->getValue(), 0);
  press("menu_language_english");
  EXPECT_EQ(g_textLanguage, "german");
  EXPECT_NE(iniFile().find("text_language=german\n"), std::string::npos);
  // The rebuilt page, logo included, is in the new language.
  EXPECT_EQ(button("de:menu_language_german")->getValue(), 1);
  EXPECT_TRUE(hasButton("de:main_menu_more"));
  EXPECT_EQ(logo()->imageName(), "logo_german");

  // No French table: the language and every label stay as they were.
  press("de:menu_language_german");
  EXPECT_EQ(g_textLanguage, "german");
  EXPECT_EQ(TextTable::get("main_menu_more"), std::string("de:main_menu_more"));
  EXPECT_EQ(g_configManager->getString("text_language"), "german");
  EXPECT_TRUE(hasButton("de:menu_language_german"));
}

TEST_F(MainMenuTest, SpeechLanguageStaysWithoutAnotherSpeechArchive) {
  openMainMenu(PAGE_OPTIONS);
  std::vector<std::string> before = labels();
  // The second language button is the speech one.
  std::vector<MenuButton*> languages;
  for (MenuElement* e : top()->elements())
    if (auto* b = dynamic_cast<MenuButton*>(e); b && b->label().getText() == "menu_language_english")
      languages.push_back(b);
  ASSERT_EQ(languages.size(), 2u);
  expectAt(findText("main_menu_speech_language"), 360, 350);  // 290 + 1.5 x 40
  click(languages[1]);
  EXPECT_FALSE(g_configManager->hasKey("speech_language"));
  EXPECT_EQ(labels(), before);
}

// The services on a copy of the menu fixture's data that the suite's
// SetUpTestSuite changes.
class MainMenuOwnDataTest : public MainMenuTest {
 protected:
  static void copyData() {
    s_data = new kz8test::TempDir();
    std::filesystem::copy(menuDataFolder(), s_data->path(), std::filesystem::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }

  void SetUp() override {
    MenuTest::SetUp();
    stopMenuServices();
    startMenuServices(m_user.path(), s_data->path());
  }

  static kz8test::TempDir* s_data;
};

kz8test::TempDir* MainMenuOwnDataTest::s_data = nullptr;

// The menu fixture's data with speech archives for English and French only:
// the switch has to skip German on the way out and Italian and Spanish on the
// way back. Each archive holds "line", half a second long in English and a
// whole second in French, which tells the open archive apart.
class MainMenuSpeechTest : public MainMenuOwnDataTest {
 protected:
  static void SetUpTestSuite() {
    copyData();
    std::filesystem::create_directories(s_data->file("audio/speech"));
    for (const auto& [language, seconds] : {std::pair{"english", "0.5"}, std::pair{"french", "1"}}) {
      const std::string lines = s_data->file(std::string("lines_") + language + "/");
      std::filesystem::create_directories(lines);
      kz8test::writeFile(lines + "line.txt", std::string("format rate=22050 channels=1 length=") + seconds +
                                                 "\ntone at=0 dur=" + seconds + " freq=440 amp=0.5\n");
      kz8test::CommandResult result = kz8test::runTool({"ogg", lines + "line.txt", lines + "line.ogg"});
      ASSERT_EQ(result.status, 0) << result.output;
      std::filesystem::remove(lines + "line.txt");
      result = kz8test::runTool({"speech", lines, s_data->file(std::string("audio/speech/") + language + ".kzs")});
      ASSERT_EQ(result.status, 0) << result.output;
    }
  }

  // The options page has two language buttons: text, then speech.
  MenuButton* speechButton() const {
    std::vector<MenuButton*> languages;
    for (MenuElement* e : top()->elements())
      if (auto* b = dynamic_cast<MenuButton*>(e); b && b->label().getText().rfind("menu_language_", 0) == 0)
        languages.push_back(b);
    EXPECT_EQ(languages.size(), 2u);
    return languages.size() == 2 ? languages[1] : nullptr;
  }

  // The switch's effects: the button of the rebuilt page, the settings value
  // (also in the settings file), and the archive the audio manager opened.
  void expectSpeechLanguage(const std::string& language, int index, int lineMs) {
    SCOPED_TRACE(language);
    MenuButton* speech = speechButton();
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(speech->label().getText(), "menu_language_" + language);
    EXPECT_EQ(speech->getValue(), index);
    EXPECT_EQ(g_configManager->getString("speech_language"), language);
    EXPECT_NE(iniFile().find("speech_language=" + language + "\n"), std::string::npos);
    EXPECT_EQ(g_audioManager->speechLanguage(), language);
    EXPECT_EQ(g_audioManager->speechDurationMs("line"), lineMs);
  }
};

TEST_F(MainMenuSpeechTest, SpeechLanguageGoesToTheNextArchiveAndWrapsBackToTheFirst) {
  openMainMenu(PAGE_OPTIONS);
  EXPECT_EQ(g_audioManager->speechDurationMs("line"), 500);
  click(speechButton());
  expectSpeechLanguage("french", 2, 1000);
  // Only the speech changed: the text language and its button stay.
  EXPECT_EQ(g_textLanguage, "english");
  EXPECT_EQ(button("menu_language_english")->getValue(), 0);

  click(speechButton());
  expectSpeechLanguage("english", 0, 500);
}

TEST_F(MainMenuSpeechTest, SpeechLanguageStoredWithoutAnArchiveMovesOnToOneThatHasIt) {
  g_configManager->setString("speech_language", "spanish");
  openMainMenu(PAGE_OPTIONS);
  MenuButton* speech = speechButton();
  ASSERT_NE(speech, nullptr);
  EXPECT_EQ(speech->label().getText(), "menu_language_spanish");
  click(speech);
  expectSpeechLanguage("english", 0, 500);
}

TEST_F(MainMenuTest, AudioSlidersSetTheVolumesAndBackSavesThem) {
  openMainMenu(PAGE_OPTIONS);
  press("main_menu_audio_settings");
  std::vector<MenuSlider*> sliders;
  for (MenuElement* e : top()->elements())
    if (auto* s = dynamic_cast<MenuSlider*>(e)) sliders.push_back(s);
  ASSERT_EQ(sliders.size(), 3u);
  EXPECT_FLOAT_EQ(sliders[0]->getValue(), g_audioManager->musicVolume());
  EXPECT_FLOAT_EQ(sliders[1]->getValue(), g_audioManager->speechVolume());
  EXPECT_FLOAT_EQ(sliders[2]->getValue(), g_audioManager->sfxVolume());
  expectAt(findText("menu_volume_music"), 360, 80);
  expectAt(sliders[0], 360, 110);

  // Drag the music knob to the track's left end.
  MenuSlider* music = sliders[0];
  int knobX = music->knobLeft() + 5, knobY = music->knobTop() + 5;
  frame(knobX, knobY, INPUT_LEFT_DOWN);
  frame(music->trackLeft(), knobY);
  frame(music->trackLeft(), knobY, INPUT_LEFT_UP);
  EXPECT_FLOAT_EQ(g_audioManager->musicVolume(), 0.0f);
  EXPECT_EQ(iniFile().find("volume_music=0\n"), std::string::npos);  // not saved while dragging
  press("menu_button_back");
  EXPECT_EQ(mainMenuPage(), PAGE_OPTIONS);
  EXPECT_NE(iniFile().find("volume_music=0\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// New game and tutorial
// ---------------------------------------------------------------------------

TEST_F(MainMenuTest, NewGamePageTextsDependOnTheGameAndTheTutorial) {
  openMainMenu();
  press("main_menu_new_game");
  EXPECT_EQ(findText("menu_newgame_warning"), nullptr);
  MenuText* info = findText("menu_newgame_info_mouse");
  expectAt(info, 360, 80);
  EXPECT_EQ(info->wrapWidth(), static_cast<int>(0.9f * (1280 - 360)));
  EXPECT_NE(findText("menu_newgame_tutorial_yesno"), nullptr);

  g_configManager->setInt("played_tutorial", 1);
  startGame();
  g_menuManager->requestRebuild();
  g_menuManager->render(0.0f);
  EXPECT_EQ(findText("menu_newgame_info_mouse"), nullptr);
  expectAt(findText("menu_newgame_warning"), 360, 80);
  EXPECT_TRUE(button("main_menu_new_game")->isSelected());
}

TEST_F(MainMenuTest, StartingTheStoryRunsTheIntroAndFadesTheMenuOut) {
  m_system.setMoviePlayer(new RecordingMovie(&m_game.calls));  // the platform owns it
  startGame();  // the running game's mode is popped first
  g_modeStack->push(MODE_MENU);
  openMainMenu(PAGE_NEW_GAME);
  ASSERT_EQ(g_modeStack->top, 2);
  press("main_menu_straight_to_game");
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"start scene_01_gallery_interior", "movie intro"}));
  // MODE_MENU popped, then MODE_START_GAME (from the new game), the intro's
  // MODE_MOVIE over it, then the fade-out.
  EXPECT_EQ(g_modeStack->top, 4);
  EXPECT_EQ(g_modeStack->modes[1], MODE_GAME);
  EXPECT_EQ(g_modeStack->modes[2], MODE_START_GAME);
  EXPECT_EQ(g_modeStack->modes[3], MODE_MOVIE);
  EXPECT_EQ(g_modeStack->modes[4], MODE_MENU_FADE_OUT);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

TEST_F(MainMenuTest, TutorialRunsWithTheModernInterfaceAndRemembersTheClassicOne) {
  g_configManager->setString("classic_inv", "42");
  openMainMenu();
  press("main_menu_new_game");
  press("main_menu_straight_to_tutorial");
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"start tutorial_mouse_1 tutorial"}));
  EXPECT_EQ(g_configManager->getInt("played_tutorial"), 1);
  EXPECT_EQ(g_configManager->getInt("was_classic_inv"), 1);
  EXPECT_FALSE(g_configManager->hasKey("classic_inv"));
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  EXPECT_EQ(g_modeStack->topMode(), MODE_START_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

// The fixture's data without the archive that holds the tutorial's location
// description.
class MainMenuWithoutTutorialTest : public MainMenuOwnDataTest {
 protected:
  static void SetUpTestSuite() {
    copyData();
    std::filesystem::remove(s_data->file(TUTORIAL_ARCHIVE));
  }
};

// The button must not fade the menu into a black screen that nothing lifts.
TEST_F(MainMenuWithoutTutorialTest, TheTutorialButtonStartsNothing) {
  openMainMenu(PAGE_NEW_GAME);
  press("main_menu_straight_to_tutorial");
  EXPECT_TRUE(m_game.calls.empty());
  EXPECT_FALSE(g_configManager->hasKey("played_tutorial"));
  EXPECT_EQ(g_modeStack->top, 1);
  EXPECT_FALSE(g_screenEffects->inEffect());
  // The story still starts.
  press("main_menu_straight_to_game");
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"start scene_01_gallery_interior"}));
}

// Until the engine gives the game's services there is nothing to start.
TEST_F(MainMenuTest, NewGameButtonsDoNothingWithoutTheGamesServices) {
  g_gameServices = nullptr;  // the fixture's fake puts itself back when it goes
  openMainMenu(PAGE_NEW_GAME);
  press("main_menu_straight_to_tutorial");
  press("main_menu_straight_to_game");
  EXPECT_FALSE(g_configManager->hasKey("played_tutorial"));
  EXPECT_EQ(g_modeStack->top, 1);
  EXPECT_FALSE(g_screenEffects->inEffect());
}

// ---------------------------------------------------------------------------
// Saving and restoring
// ---------------------------------------------------------------------------

TEST_F(MainMenuTest, SavePageRowsConfirmationsAndResults) {
  startGame();
  saveSlot(0, 0, GALLERY_KEY, 20);
  saveSlot(0, 3, ARCHIVE_KEY, 40, 3900000);
  openMainMenu();
  press("main_menu_save");
  std::vector<std::string> expected;
  for (int slot = 0; slot < 9; ++slot)
    expected.push_back(slot == 0 ? GALLERY_20 + " (main_menu_autosave)" : slot == 3 ? ARCHIVE_40 : "menu_unused");
  std::vector<std::string> all = labels();  // the column and the logo come first
  std::vector<std::string> rows(all.begin() + 7, all.begin() + 16);
  EXPECT_EQ(rows, expected);
  MenuButton* autosave = button(GALLERY_20 + " (main_menu_autosave)");
  expectAt(autosave, 360, 80);
  EXPECT_EQ(autosave->getWidth(), 600);
  EXPECT_FALSE(autosave->isEnabled());  // never a target here
  expectAt(button(ARCHIVE_40), 360, 260);
  EXPECT_EQ(button(ARCHIVE_40)->getValue(), 3);

  // A used slot asks first; No returns to the first page.
  press(ARCHIVE_40);
  EXPECT_EQ(mainMenuPage(), PAGE_CONFIRM_SAVE);
  EXPECT_FALSE(hasButton("menu_button_back"));
  press("main_menu_no");
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
  EXPECT_TRUE(m_game.calls.empty());

  // An empty slot saves at once; a failure offers the way back to the save page.
  press("main_menu_save");
  m_game.saveSucceeds = false;
  click(slotRow(1));
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"save 1"}));
  EXPECT_EQ(mainMenuPage(), PAGE_SAVE_FAILED);
  EXPECT_NE(findText("menu_save_failed"), nullptr);
  pressInPanel("main_menu_continue");
  EXPECT_EQ(mainMenuPage(), PAGE_SAVE);

  m_game.saveSucceeds = true;
  press(ARCHIVE_40);
  press("main_menu_yes");
  EXPECT_EQ(m_game.calls.back(), "save 3");
  EXPECT_EQ(mainMenuPage(), PAGE_SAVE_SUCCEEDED);
  EXPECT_TRUE(top()->hasTimeout());
}

TEST_F(MainMenuTest, SavedMessageShowsForTwoSecondsThenTheMenuCloses) {
  startGame();
  openMainMenu(PAGE_SAVE);
  click(slotRow(1));
  ASSERT_EQ(mainMenuPage(), PAGE_SAVE_SUCCEEDED);
  int frames = 0;
  while (frame(0, 0, 0, 0.1f) && frames < 100) ++frames;
  // 2 s of 0.1 s frames, one more to close, one to learn that nothing is left.
  EXPECT_NEAR(frames, 21, 1);
  EXPECT_FALSE(g_menuManager->isActive());
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
}

// The message's ticker starts counting in the render of the frame that built
// the page (the click's), so it runs out up to a frame before the time-out.
// Frames of 0.199 s: after ten the time-out has 0.01 s left while the ticker
// has run out; the menu must still close, not stay open on page 0.
TEST_F(MainMenuTest, SavedMessageClosesTheMenuWhenItsTickerRunsOutFirst) {
  startGame();
  openMainMenu(PAGE_SAVE);
  click(slotRow(1));
  ASSERT_EQ(mainMenuPage(), PAGE_SAVE_SUCCEEDED);
  int frames = 0;
  while (frame(0, 0, 0, 0.199f) && frames < 100) ++frames;
  // Eleven frames to pass 2 s, one more to close.
  EXPECT_NEAR(frames, 12, 1);
  EXPECT_FALSE(g_menuManager->isActive());
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
}

TEST_F(MainMenuTest, RestorePageWithoutAGameRestoresAtOnce) {
  saveSlot(0, 0, GALLERY_KEY, 20);
  saveSlot(0, 2, ARCHIVE_KEY, 40, 3900000, 2);  // from a later version
  const std::string autosave = GALLERY_20 + " (main_menu_autosave)";
  openMainMenu();
  press("main_menu_restore");
  EXPECT_TRUE(button("main_menu_restore")->isSelected());
  EXPECT_TRUE(button(autosave)->isEnabled());
  EXPECT_FALSE(button(ARCHIVE_40)->isEnabled());
  EXPECT_FALSE(button("menu_unused")->isEnabled());

  m_game.restoreSucceeds = false;
  press(autosave);
  EXPECT_EQ(mainMenuPage(), PAGE_RESTORE_FAILED);
  EXPECT_NE(findText("menu_restore_failed"), nullptr);
  pressInPanel("main_menu_continue");
  EXPECT_EQ(mainMenuPage(), PAGE_RESTORE);

  m_game.restoreSucceeds = true;
  press(autosave);
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"restore 0", "restore 0"}));
  EXPECT_EQ(g_modeStack->topMode(), MODE_START_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
  // The result pages left the back-stack alone: Back still leads home.
  press("menu_button_back");
  EXPECT_EQ(mainMenuPage(), PAGE_NONE);
}

TEST_F(MainMenuTest, RestoreWhileAGameRunsAsksFirst) {
  startGame();
  saveSlot(0, 4, ARCHIVE_KEY, 40, 3900000);
  openMainMenu(PAGE_RESTORE);
  press(ARCHIVE_40);
  EXPECT_EQ(mainMenuPage(), PAGE_CONFIRM_RESTORE);
  EXPECT_NE(findText("menu_restore_yesno"), nullptr);
  press("main_menu_no");
  EXPECT_EQ(mainMenuPage(), PAGE_RESTORE);
  EXPECT_TRUE(m_game.calls.empty());
  press(ARCHIVE_40);
  press("main_menu_yes");
  EXPECT_EQ(m_game.calls, (std::vector<std::string>{"restore 4"}));
  EXPECT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

}  // namespace
}  // namespace kz8test
