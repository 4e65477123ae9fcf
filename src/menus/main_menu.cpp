/*
 * Builds the main menu as one screen: a column of buttons along the left, a logo, and a panel for
 * the page in s_mainMenuPage, with a Back button on most pages. Callbacks never change the screen
 * in place; they change the page or a setting and ask the menu manager for a rebuild, after which
 * buildMainMenu reads that state again. s_pageBackStack holds the pages Back returns to:
 * pushAndGoTo adds to it, onBack takes from it, and setMainMenuPage resets it. s_chosenSlot
 * carries a slot from a slot page to its confirmation page. s_noGame, taken at each build, decides
 * between starting a game and returning to one. Game actions go through g_gameServices, and
 * settings through g_configManager, which most changes save at once.
 */
#include "menus/main_menu.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "core/os.h"
#include "core/play_statistics.h"
#include "core/profile_manager.h"
#include "core/text_table.h"
#include "graphics/screen_effects.h"
#include "graphics/size_picker.h"
#include "menus/game_services.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file_manager.h"
#include "system/system.h"
#include "ui/flow_functions.h"

namespace {

// ---------------------------------------------------------------------------
// Constants and tables
// ---------------------------------------------------------------------------

constexpr float FADE_SECONDS = 0.5f;
// One length serves both the success page's time-out and its ticker; see onSaveMessageShown.
constexpr float SAVE_MESSAGE_SECONDS = 2.0f;
constexpr int LOGO_Y = 32;
constexpr int SELECTED_MARK_GAP = 10;  // "menu_selected" beside the current profile's button
constexpr int STATISTICS_GAME_EVENT = 2;
constexpr int MAX_SLOT_VERSION = 1;  // slots written by a later version are listed but not restored

struct Language {
  const char* code;      // the language name of text tables and speech archives
  const char* labelKey;  // the button's label
};
// Button values are indices into this table. Both language buttons step through it cyclically, so
// its order is the order the buttons cycle through.
constexpr Language LANGUAGES[NUM_LANGUAGES] = {
    {"english", "menu_language_english"}, {"german", "menu_language_german"},
    {"french", "menu_language_french"},   {"italian", "menu_language_italian"},
    {"spanish", "menu_language_spanish"},
};

// A settings toggle of the game and visual pages.
struct Toggle {
  // The key's presence, not its value, is the on state: onToggle erases the key or sets it to 1.
  const char* key;
  const char* onLabel;   // shown while the key exists
  const char* offLabel;
  bool recreatesUI;      // the in-game interface reads the key when it is created
};
// The key is "hints_off", so hints are off while the key exists, and the button then reads
// main_menu_hints_off.
constexpr Toggle HINTS_TOGGLE = {"hints_off", "main_menu_hints_off", "main_menu_hints_on", true};
// The toggles' addresses become callback data that outlive the build, which works because
// namespace-scope arrays have static storage.
constexpr Toggle VISUAL_TOGGLES[] = {
    {"classic_speech", "menu_speech_classic", "menu_speech_modern", true},
    {"no_speech_rendering", "menu_speech_render_off", "menu_speech_render_on", false},
    {"classic_inv", "menu_ui_classic", "menu_ui_modern", true},
    {"no_achievement_announce", "main_menu_achievements_off", "main_menu_achievements_on", false},
};

// The values index SETTERS and the values array in addVolumeSlider, so their order must match
// those arrays.
enum Volume { VOLUME_MUSIC, VOLUME_SPEECH, VOLUME_SFX };

// ---------------------------------------------------------------------------
// State that outlives a screen
// ---------------------------------------------------------------------------

int s_mainMenuPage = PAGE_NONE;
// Pushed by pushAndGoTo, popped by onBack, and cleared by setMainMenuPage.
std::vector<int> s_pageBackStack;  // pages Back returns to
int s_chosenSlot = 0;              // picked on the save or restore page, read by the confirmations
// Set only at the start of buildMainMenu, so callbacks see whether a game existed when their page
// was built, not the present state.
bool s_noGame = true;              // no game existed when the current page was built

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

const char* text(const char* key) { return TextTable::get(key); }

// The running game's answers and actions (menus/game_services.h). Before the
// engine gives its services there is no game, and nothing to start, save or
// restore.
bool gameExists() { return g_gameServices && g_gameServices->gameExists(); }
bool interfaceTakesInput() { return g_gameServices && g_gameServices->interfaceTakesInput(); }

// Callbacks change their state first and call this last, so the new screen reflects the change.
void rebuild() {
  g_menuManager->requestRebuild();
}

void saveSettings() {
  g_configManager->save();
}

void fadeDown() {
  g_screenEffects->start(FADE_DOWN, FADE_SECONDS);
}

void pushMode(int mode) {
  g_modeStack->push(mode);
}

// Profile 0 before a profile manager exists.
int currentProfile() { return g_profileManager ? g_profileManager->currentProfile() : 0; }

// The saved slots as the saved-game manager read them; none before it exists.
bool hasAnySave(int profile) { return g_saveFileManager && g_saveFileManager->hasAnySave(profile); }

// A used slot's record, or null.
const SaveSlot* usedSlot(int profile, int slot) {
  // The answer points into the saved-game manager's own record.
  if (!g_saveFileManager || !g_saveFileManager->isProfileSlotUsed(profile, slot)) return nullptr;
  return &g_saveFileManager->profileSlot(profile, slot);
}

// Leaves the back stack as it is: confirmation and result pages replace the page that led to them
// without adding a Back entry.
void goToPage(int page) {
  s_mainMenuPage = page;
  rebuild();
}

// A move to a page that Back leads away from.
void pushAndGoTo(int from, int page) {
  s_pageBackStack.push_back(from);
  goToPage(page);
}

// A missing key counts as english.
int languageIndex(const char* key) {
  std::string code =
      g_configManager && g_configManager->hasKey(key) ? g_configManager->getString(key) : std::string("english");
  return kz8_language_index(code.c_str());
}

// Does nothing before the audio manager exists.
void stopAllAudio() {
  if (!g_audioManager) return;
  g_audioManager->stopMusic(0.0f);
  g_audioManager->stopAllSfx();
  g_audioManager->stopSpeech();
  g_audioManager->stopMenuMusic();
}

// ---------------------------------------------------------------------------
// Callbacks: the column
// ---------------------------------------------------------------------------

void onQuit(void*) {
  g_system->requestQuit();
}

// Column buttons are enabled only on the first page, so each one pushes PAGE_NONE for Back.
void onOptions(void*) { pushAndGoTo(PAGE_NONE, PAGE_OPTIONS); }
void onRestorePage(void*) { pushAndGoTo(PAGE_NONE, PAGE_RESTORE); }
void onSavePage(void*) { pushAndGoTo(PAGE_NONE, PAGE_SAVE); }
void onNewGamePage(void*) { pushAndGoTo(PAGE_NONE, PAGE_NEW_GAME); }

// data is the Continue button itself, as columnButton passes. On success the game starts through
// MODE_START_GAME behind a fade.
void onContinue(void* data) {
  if (g_gameServices && g_gameServices->restoreAutosave()) {
    pushMode(MODE_START_GAME);
    fadeDown();
  } else {
    // No rebuild follows, so the button stays disabled only until the next rebuild.
    static_cast<MenuButton*>(data)->setEnabled(false);
  }
}

void onBack(void*) {
  // Example: after setMainMenuPage(PAGE_SAVE) the stack holds PAGE_NONE, so Back pops it and
  // returns to the first page.
  int page = PAGE_NONE;  // an empty back-stack leads to the first page
  if (!s_pageBackStack.empty()) {
    page = s_pageBackStack.back();
    s_pageBackStack.pop_back();
  }
  goToPage(page);
}

// Saves the sliders' changes before leaving the audio page; see addBackButton.
void onSaveSettingsAndBack(void* data) {
  saveSettings();
  onBack(data);
}

// ---------------------------------------------------------------------------
// Callbacks: saving and restoring
// ---------------------------------------------------------------------------

void saveInto(int slot) {
  // Without services this counts as a failed save and shows the failure page.
  bool saved = g_gameServices && g_gameServices->saveToSlot(slot);
  goToPage(saved ? PAGE_SAVE_SUCCEEDED : PAGE_SAVE_FAILED);
}

void restoreFrom(int slot) {
  // The mode to push depends on whether a game existed when the page was built: restoring with
  // none starts a game, and restoring over one returns to it.
  bool noGameAtBuild = s_noGame;
  if (!g_gameServices || !g_gameServices->restoreSlot(slot)) {
    goToPage(PAGE_RESTORE_FAILED);
    return;
  }
  fadeDown();
  pushMode(noGameAtBuild ? MODE_START_GAME : MODE_RETURN_TO_GAME);
}

// Overwriting a used slot asks first; an empty slot saves at once (onEmptySaveSlot).
void onUsedSaveSlot(void* data) {
  s_chosenSlot = static_cast<MenuButton*>(data)->getValue();
  goToPage(PAGE_CONFIRM_SAVE);
}

void onEmptySaveSlot(void* data) { saveInto(static_cast<MenuButton*>(data)->getValue()); }

void onRestoreSlot(void* data) {
  int slot = static_cast<MenuButton*>(data)->getValue();
  // Without a running game the restore cannot replace anything, so it happens at once; with one it
  // asks for confirmation.
  if (s_noGame) {
    restoreFrom(slot);
  } else {
    s_chosenSlot = slot;
    goToPage(PAGE_CONFIRM_RESTORE);
  }
}

// The confirmations read s_chosenSlot, which the slot callbacks set just before.
void onConfirmRestore(void*) { restoreFrom(s_chosenSlot); }
void onConfirmSave(void*) { saveInto(s_chosenSlot); }
void toRestorePage(void*) { goToPage(PAGE_RESTORE); }
void toSavePage(void*) { goToPage(PAGE_SAVE); }
// Used by the save confirmation's "no", which leads to the first page rather than back to the slot
// list.
void toFirstPage(void*) { goToPage(PAGE_NONE); }

// ---------------------------------------------------------------------------
// Callbacks: settings, profiles, languages, more
// ---------------------------------------------------------------------------

void onToggle(void* data) {
  // data is one of the static Toggle entries. The interface is rebuilt before the save only for
  // toggles it reads at creation.
  const Toggle* toggle = static_cast<const Toggle*>(data);
  if (g_configManager->hasKey(toggle->key))
    g_configManager->erase(toggle->key);
  else
    g_configManager->setInt(toggle->key, 1);
  if (toggle->recreatesUI && g_gameServices) g_gameServices->recreateInterface();
  saveSettings();
  rebuild();
}

void onFullscreen(void*) {
  // Any value other than 1, including a missing key read as some other value, turns fullscreen on;
  // 1 turns it off. The monitor is stored after the display is reapplied.
  g_configManager->setInt("fullscreen", g_configManager->getInt("fullscreen") != 1 ? 1 : 0);
  g_system->reapplyDisplay();
  g_configManager->setInt("monitor", g_system->monitor());
  saveSettings();
  rebuild();
}

// The button's value is the profile index set in buildGameSettings.
void onProfile(void* data) {
  g_profileManager->setCurrentProfile(static_cast<MenuButton*>(data)->getValue());
  saveSettings();
  rebuild();
}

void onTextLanguage(void* data) {
  MenuButton* button = static_cast<MenuButton*>(data);
  // Steps cyclically: from index 4 the next is (4 + 1) % 5 = 0.
  int next = (button->getValue() + 1) % NUM_LANGUAGES;
  std::string path = std::string("languages/") + LANGUAGES[next].code + ".txa";
  // Loading drops the current table first, so a language without a table is
  // refused before the switch instead of leaving every label untranslated.
  if (DataManager::fileExists(path.c_str())) {
    // Kept so that a failed load can reload the old table; with no previous name nothing is
    // reloaded.
    std::string previous = g_textLanguage;
    if (TextTable::load(LANGUAGES[next].code)) {
      button->setValue(next);
      button->label().setText(text(LANGUAGES[next].labelKey));
      g_configManager->setString("text_language", g_textLanguage);
    } else if (!previous.empty()) {
      TextTable::load(previous.c_str());
    }
  }
  // The save and the rebuild happen even when the switch was refused.
  saveSettings();
  rebuild();
}

void onSpeechLanguage(void* data) {
  MenuButton* button = static_cast<MenuButton*>(data);
  int current = button->getValue();
  // The search ends after trying the current language again.
  for (int step = 1; step <= NUM_LANGUAGES && g_audioManager; ++step) {
    int index = (current + step) % NUM_LANGUAGES;
    if (!g_audioManager->hasSpeechLanguage(LANGUAGES[index].code)) continue;
    button->setValue(index);
    button->label().setText(text(LANGUAGES[index].labelKey));
    g_configManager->setString("speech_language", LANGUAGES[index].code);
    g_audioManager->setSpeechLanguage(LANGUAGES[index].code);
    break;
  }
  saveSettings();
  rebuild();
}

// The sliders change volumes as they move; only the audio page's Back saves them.
void onMusicVolume(float value) {
  g_audioManager->setMusicVolume(value);
}
void onSpeechVolume(float value) {
  g_audioManager->setSpeechVolume(value);
}
void onSfxVolume(float value) {
  g_audioManager->setSfxVolume(value);
}

void onCredits(void*) { MenuManager::runMenu(MENU_TYPE_CREDITS); }

void onWebPage(void*) { kz8_os_open_url(MAIN_MENU_WEB_PAGE); }

// ---------------------------------------------------------------------------
// Callbacks: new game and tutorial
// ---------------------------------------------------------------------------

void onStartGame(void*) {
  if (!g_gameServices) return;
  // When a game existed at build, the top mode is popped before the new game starts.
  if (!s_noGame && g_modeStack) g_modeStack->pop();
  g_gameServices->startGame(NEW_GAME_LOCATION, false);
  g_playStatistics->logEvent(STATISTICS_GAME_EVENT, "new game");
  stopAllAudio();
  fadeDown();
  kz8_play_movie("intro");
  // The intro movie is requested before MODE_MENU_FADE_OUT is pushed.
  pushMode(MODE_MENU_FADE_OUT);
}

void onStartTutorial(void*) {
  // Without a tutorial to start, the button must not fade the menu into a
  // black screen that nothing lifts.
  if (!g_gameServices || !DataManager::fileExists(TUTORIAL_DESCRIPTION)) return;
  // Set first, so the new-game page stops showing the mouse advice from now on.
  g_configManager->setInt("played_tutorial", 1);
  if (!s_noGame && g_modeStack) g_modeStack->pop();
  g_gameServices->startGame(TUTORIAL_LOCATION, true);
  // The tutorial teaches the modern interface; its end restores the player's
  // choice. Put aside after the new game: a tutorial game that it replaced has
  // given the player's layout back by then.
  if (g_configManager->getInt("classic_inv") != 0) {
    g_configManager->setInt("was_classic_inv", 1);
    g_configManager->erase("classic_inv");
  }
  g_playStatistics->logEvent(STATISTICS_GAME_EVENT, "tutorial");
  // The next opening of the menu shows the first page.
  s_mainMenuPage = PAGE_NONE;
  stopAllAudio();
  fadeDown();
}

// Only the page for the next opening: the message's time-out closes its
// screen. A rebuild here would put page 0, without a time-out, in place of the
// timed screen whenever the ticker runs out first, and the ticker counts from
// the render of the frame that built the screen, a frame ahead of the
// time-out: the menu then stayed open after the save.
void onSaveMessageShown(void*) { s_mainMenuPage = PAGE_NONE; }

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

// Places panel elements top to bottom: the first at the panel's corner, each
// further one below the previous.
class Panel {
 public:
  // Places elements one under another in a column starting at (x, top).
  Panel(MenuScreen* screen, int x, int top) : m_screen(screen), m_x(x), m_top(top) {}

  template <typename T>
  T* add(T* element) {
    if (m_last)
      element->placeRelativeTo(MENU_SIDE_BELOW, m_last);
    else
      element->setPosition(m_x, m_top);
    m_screen->addElement(element);
    m_last = element;
    return element;
  }

  MenuText* addText(const char* key, int wrapWidth = -1) {
    MenuText* label = new MenuText(text(key));
    label->setFont(SizePicker::menuSmallFont());
    if (wrapWidth >= 0) label->setWrapWidth(wrapWidth);
    return add(label);
  }

  // A wide button unless another is given; its callback gets data, or without
  // data the button itself (for callbacks that read its value).
  MenuButtonTextual* addButton(const std::string& label, MenuCallback callback, void* data = nullptr,
                               MenuButtonTextual* button = nullptr) {
    // Slot rows pass their own save-slot button; other callers get a wide one.
    if (!button) button = createWideMenuButton();
    button->label().setText(label);
    button->setCallback(callback, data ? data : button);
    return add(button);
  }

 private:
  MenuScreen* m_screen;
  int m_x;
  int m_top;
  MenuElement* m_last = nullptr;
};

struct Layout {
  int width;         // logical screen
  int height;
  int buttonWidth;   // standard button
  int buttonHeight;
  int columnX;
  int panelX;
  int panelTop;
};

// Example: a button width of 200 gives a column at x 50 and a panel at x 300. The audio page on
// screens 540 high or less starts one button height down instead of two.
Layout layoutFor(int page) {
  Layout l;
  l.width = g_system ? g_system->logicalWidth() : 0;
  l.height = g_system ? g_system->logicalHeight() : 0;
  l.buttonWidth = SizePicker::smallButtonWidth();
  l.buttonHeight = SizePicker::smallButtonHeight();
  l.columnX = static_cast<int>(0.25f * l.buttonWidth);
  l.panelX = static_cast<int>(1.5f * l.buttonWidth);
  l.panelTop = (page == PAGE_AUDIO_SETTINGS && l.height <= 540) ? l.buttonHeight : 2 * l.buttonHeight;
  return l;
}

// The column grows upward: the first button sits two button heights above the bottom edge, and
// each later one above the one before it, so Quit ends up lowest.
MenuButtonTextual* columnButton(MenuScreen* screen, MenuElement* below, const Layout& l, const char* key,
                                MenuCallback callback, bool enabled) {
  MenuButtonTextual* button = createMenuButton();
  if (below)
    button->placeRelativeTo(MENU_SIDE_ABOVE, below);
  else
    button->setPosition(l.columnX, l.height - 2 * l.buttonHeight);
  button->label().setText(text(key));
  button->setCallback(callback, button);
  button->setEnabled(enabled);
  screen->addElement(button);
  return button;
}

void buildColumn(MenuScreen* screen, const Layout& l, int page) {
  // Off the first page the column buttons stay visible but disabled, and setSelected marks the one
  // whose page is open.
  bool first = page == PAGE_NONE;
  bool hasSave = hasAnySave(currentProfile());
  MenuButtonTextual* button = columnButton(screen, nullptr, l, "main_menu_quit", onQuit, first);
  button = columnButton(screen, button, l, "main_menu_options", onOptions, first);
  // Relies on the settings pages being numbered from PAGE_GAME_SETTINGS to PAGE_OPTIONS.
  button->setSelected(page >= PAGE_GAME_SETTINGS && page <= PAGE_OPTIONS);
  button = columnButton(screen, button, l, "main_menu_restore", onRestorePage, first && hasSave);
  button->setSelected(hasSave && page == PAGE_RESTORE);
  if (!s_noGame) {
    // Saving is offered only with a game whose interface takes input.
    button = columnButton(screen, button, l, "main_menu_save", onSavePage, first && interfaceTakesInput());
    button->setSelected(page == PAGE_SAVE);
  }
  button = columnButton(screen, button, l, "main_menu_new_game", onNewGamePage, first);
  button->setSelected(page == PAGE_NEW_GAME);
  if (!s_noGame) {
    button = columnButton(screen, button, l, "menu_button_return_to_game", kz8_menu_return_to_game, first);
  } else {
    const SaveSlot* autosave = usedSlot(currentProfile(), AUTOSAVE_SLOT_NUMBER);
    // Continue appears only with an autosave that is restorable, that is, of version
    // MAX_SLOT_VERSION or lower.
    if (autosave && autosave->m_version <= MAX_SLOT_VERSION)
      columnButton(screen, button, l, "main_menu_continue", onContinue, first);
  }
}

void addLogo(MenuScreen* screen, const Layout& l) {
  // One logo image per text language.
  MenuButtonGraphical* logo = new MenuButtonGraphical("logo_" + g_textLanguage);
  // Centred over the column, rounded down when the difference is odd.
  int over = logo->getWidth() - l.buttonWidth;
  // Example: a logo 250 wide over a 200-wide button gives over = 50 and x = columnX − 25; over =
  // 51 also gives 25.
  logo->setPosition(l.columnX - static_cast<int>(std::floor(over / 2.0)), LOGO_Y);
  screen->addElement(logo);
}

// The label follows the key's presence, as onToggle sets it.
std::string toggleLabel(const Toggle& toggle) {
  return text(g_configManager->hasKey(toggle.key) ? toggle.onLabel : toggle.offLabel);
}

void addToggle(Panel& panel, const Toggle& toggle) {
  // The const_cast is needed only because callback data is void*; onToggle reads the toggle
  // through a const pointer.
  panel.addButton(toggleLabel(toggle), onToggle, const_cast<Toggle*>(&toggle));
}

void buildSlotRows(Panel& panel, bool savePage) {
  int profile = currentProfile();
  // Rows are slots 0 up to saveSlotRows() − 1; each row's value is its slot number.
  for (int slot = 0; slot < SizePicker::saveSlotRows(); ++slot) {
    MenuButtonTextual* row = createSaveSlotButton();
    row->setValue(slot);
    const SaveSlot* saved = usedSlot(profile, slot);
    if (!saved) {
      // On the restore page an unused row gets no callback and is disabled.
      panel.addButton(text("menu_unused"), savePage ? onEmptySaveSlot : nullptr, nullptr, row);
      if (!savePage) row->setEnabled(false);
    } else {
      std::string caption = kz8_slot_caption(*saved);
      if (slot == AUTOSAVE_SLOT_NUMBER) caption += std::string(" (") + text("main_menu_autosave") + ")";
      panel.addButton(caption, savePage ? onUsedSaveSlot : onRestoreSlot, nullptr, row);
      // Slots from a later version are listed on the restore page but cannot be chosen.
      if (!savePage && saved->m_version > MAX_SLOT_VERSION) row->setEnabled(false);
    }
    // The autosave is never overwritten by hand.
    if (savePage && slot == AUTOSAVE_SLOT_NUMBER) row->setEnabled(false);
  }
}

void buildGameSettings(MenuScreen* screen, Panel& panel) {
  addToggle(panel, HINTS_TOGGLE);
  panel.addText("main_menu_profile");
  // Profiles can be switched only while no game runs.
  for (int p = 0; p < MAX_PROFILES; ++p) {
    std::string label = std::string(text("main_menu_profile")) + " " + std::to_string(p + 1);
    if (!hasAnySave(p)) label += std::string(" ") + text("menu_unused");
    MenuButtonTextual* button = panel.addButton(label, onProfile);
    button->setValue(p);
    button->setEnabled(s_noGame);
    if (p == currentProfile()) {
      MenuText* mark = new MenuText(text("menu_selected"));
      mark->setFont(SizePicker::menuSmallFont());
      // The mark sits SELECTED_MARK_GAP to the right of the button and the same distance below its
      // top.
      mark->setPosition(button->getX() + button->getWidth() + SELECTED_MARK_GAP, button->getY() + SELECTED_MARK_GAP);
      screen->addElement(mark);
    }
  }
}

void buildVisualSettings(Panel& panel) {
  for (const Toggle& toggle : VISUAL_TOGGLES) addToggle(panel, toggle);
  const char* display = g_configManager->getInt("fullscreen") == 0 ? "main_menu_windowed" : "main_menu_full_screen";
  panel.addButton(text(display), onFullscreen);
}

void addVolumeSlider(Panel& panel, const char* key, Volume volume) {
  // Indexed by Volume, as are the values below.
  static constexpr MenuValueCallback SETTERS[] = {onMusicVolume, onSpeechVolume, onSfxVolume};
  panel.addText(key);
  MenuSlider* slider = panel.add(new MenuSlider());
  float values[] = {g_audioManager->musicVolume(), g_audioManager->speechVolume(), g_audioManager->sfxVolume()};
  slider->setValue(values[volume]);
  slider->setChangeCallback(SETTERS[volume]);
}

void buildOptions(Panel& panel) {
  // Capture-free lambdas convert to MenuCallback. Each pushes PAGE_OPTIONS, so Back on the
  // sub-page returns here.
  panel.addButton(text("main_menu_audio_settings"), [](void*) { pushAndGoTo(PAGE_OPTIONS, PAGE_AUDIO_SETTINGS); });
  panel.addButton(text("main_menu_visual_settings"), [](void*) { pushAndGoTo(PAGE_OPTIONS, PAGE_VISUAL_SETTINGS); });
  panel.addButton(text("main_menu_game_settings"), [](void*) { pushAndGoTo(PAGE_OPTIONS, PAGE_GAME_SETTINGS); });
  panel.addText("main_menu_text_language");
  int textIndex = languageIndex("text_language");
  // The button's value is the index the language callback steps from.
  panel.addButton(text(LANGUAGES[textIndex].labelKey), onTextLanguage)->setValue(textIndex);
  panel.addText("main_menu_speech_language");
  int speechIndex = languageIndex("speech_language");
  panel.addButton(text(LANGUAGES[speechIndex].labelKey), onSpeechLanguage)->setValue(speechIndex);
  panel.addButton(text("main_menu_more"), [](void*) { pushAndGoTo(PAGE_OPTIONS, PAGE_MORE); });
}

void buildMore(MenuScreen* screen, Panel& panel, const Layout& l) {
  panel.addButton(text("main_menu_credits"), onCredits);
  panel.addButton(text("main_menu_quellport"), onWebPage);
  MenuText* version = new MenuText(MAIN_MENU_VERSION);
  // Placed in the bottom-right corner of the logical screen, outside the panel.
  version->setPosition(l.width - version->getWidth(), l.height - version->getHeight());
  screen->addElement(version);
}

void buildNewGame(Panel& panel, const Layout& l) {
  // 90% of the width right of the panel: a width of 1280 with the panel at x 300 wraps at 882.
  int wrap = static_cast<int>(0.9f * (l.width - l.panelX));
  // The warning appears only when a running game would be replaced.
  if (!s_noGame) panel.addText("menu_newgame_warning", wrap);
  if (!g_configManager->hasKey("played_tutorial")) panel.addText("menu_newgame_info_mouse", wrap);
  panel.addText("menu_newgame_tutorial_yesno", wrap);
  panel.addButton(text("main_menu_straight_to_tutorial"), onStartTutorial);
  panel.addButton(text("main_menu_straight_to_game"), onStartGame);
}

// The panel of the page; answers whether the page has a Back button.
bool buildPanel(MenuScreen* screen, const Layout& l, int page) {
  Panel panel(screen, l.panelX, l.panelTop);
  switch (page) {
    case PAGE_SAVE:
    case PAGE_RESTORE:
      buildSlotRows(panel, page == PAGE_SAVE);
      return true;
    case PAGE_GAME_SETTINGS:
      buildGameSettings(screen, panel);
      return true;
    case PAGE_VISUAL_SETTINGS:
      buildVisualSettings(panel);
      return true;
    case PAGE_AUDIO_SETTINGS:
      addVolumeSlider(panel, "menu_volume_music", VOLUME_MUSIC);
      addVolumeSlider(panel, "menu_volume_speech", VOLUME_SPEECH);
      addVolumeSlider(panel, "menu_volume_sfx", VOLUME_SFX);
      return true;
    case PAGE_MORE:
      buildMore(screen, panel, l);
      return true;
    case PAGE_OPTIONS:
      buildOptions(panel);
      return true;
    case PAGE_NEW_GAME:
      buildNewGame(panel, l);
      return true;
    case PAGE_CONFIRM_RESTORE:
      panel.addText("menu_restore_yesno");
      panel.addButton(text("main_menu_yes"), onConfirmRestore);
      panel.addButton(text("main_menu_no"), toRestorePage);
      return false;
    case PAGE_CONFIRM_SAVE:
      panel.addText("menu_save_yesno");
      panel.addButton(text("main_menu_yes"), onConfirmSave);
      // "No" here leads to the first page, while the restore confirmation's leads back to the slot
      // list.
      panel.addButton(text("main_menu_no"), toFirstPage);
      return false;
    case PAGE_SAVE_SUCCEEDED:
      panel.addText("menu_save_succeed");
      // The time-out closes the screen, and the ticker resets the page for the next opening.
      screen->setTimeout(SAVE_MESSAGE_SECONDS);
      screen->addElement(new MenuTicker(onSaveMessageShown, nullptr, SAVE_MESSAGE_SECONDS));
      return false;
    case PAGE_SAVE_FAILED:
      panel.addText("menu_save_failed");
      panel.addButton(text("main_menu_continue"), toSavePage);
      return false;
    case PAGE_RESTORE_FAILED:
      panel.addText("menu_restore_failed");
      panel.addButton(text("main_menu_continue"), toRestorePage);
      return false;
    // Includes PAGE_NONE, whose panel stays empty.
    default:
      return false;
  }
}

void addBackButton(MenuScreen* screen, const Layout& l, int page) {
  MenuButtonTextual* back = createMenuButton();
  // Placed 1.5 button heights above the bottom edge, in line with the panel.
  back->setPosition(l.panelX, static_cast<int>(l.height - 1.5f * l.buttonHeight));
  back->label().setText(text("menu_button_back"));
  // The sliders change the settings without saving them; leaving the page does.
  back->setCallback(page == PAGE_AUDIO_SETTINGS ? onSaveSettingsAndBack : onBack, nullptr);
  screen->addElement(back);
}

}  // namespace

// ---------------------------------------------------------------------------
// Interface
// ---------------------------------------------------------------------------

MenuScreen* buildMainMenu() {
  // The builders and callbacks use g_configManager without null checks.
  KZ8_CHECK(g_configManager);
  // Refreshed on every build, so each page reflects whether a game exists now.
  s_noGame = !gameExists();
  int page = s_mainMenuPage;
  Layout l = layoutFor(page);
  MenuScreen* screen = new MenuScreen();
  screen->addElement(new MenuBackground("background"));
  buildColumn(screen, l, page);
  addLogo(screen, l);
  if (buildPanel(screen, l, page)) addBackButton(screen, l, page);
  return screen;
}

void setMainMenuPage(int page) {
  // Pages other than the first get PAGE_NONE as their only back entry, so Back leads to the first
  // page.
  KZ8_CHECK(page >= 0 && page < NUM_MAIN_MENU_PAGES);
  s_mainMenuPage = page;
  s_pageBackStack.clear();
  if (page != PAGE_NONE) s_pageBackStack.push_back(PAGE_NONE);
}

int mainMenuPage() { return s_mainMenuPage; }
