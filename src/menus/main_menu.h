// The main menu: one screen (MENU_TYPE_MAIN) with a fixed column of main
// buttons on the left and, to its right, the panel of the current page (saving,
// restoring, the option pages, the new-game choice, confirmations and results).
// Every press changes the settings, the game or the page and asks the menu
// manager for a rebuild, so the page is built from scratch each time and always
// shows the current state. The current page and the pages Back returns to live
// as long as the process. Main thread only.
#pragma once

class MenuScreen;

enum MainMenuPage {
  PAGE_NONE = 0,
  PAGE_SAVE = 1,
  PAGE_RESTORE = 2,
  PAGE_GAME_SETTINGS = 3,
  PAGE_VISUAL_SETTINGS = 4,
  PAGE_AUDIO_SETTINGS = 5,
  PAGE_MORE = 6,
  PAGE_OPTIONS = 7,
  PAGE_NEW_GAME = 8,
  PAGE_CONFIRM_RESTORE = 9,
  PAGE_CONFIRM_SAVE = 10,
  PAGE_SAVE_SUCCEEDED = 11,
  PAGE_SAVE_FAILED = 12,
  PAGE_RESTORE_FAILED = 13,
  NUM_MAIN_MENU_PAGES = 14,
};

constexpr const char* MAIN_MENU_WEB_PAGE = "https://example.org/lantern-star";
constexpr const char* MAIN_MENU_VERSION = "v0.99";
constexpr const char* NEW_GAME_LOCATION = "scene_01_gallery_interior";
constexpr const char* TUTORIAL_LOCATION = "tutorial_mouse_1";
// The tutorial's location description; without it in the data the Tutorial
// button starts nothing.
constexpr const char* TUTORIAL_DESCRIPTION = "locations/tutorial_mouse_1/tutorial_mouse_1.xml";

// Builds the screen of the current page (MenuManager::runMenu with MENU_TYPE_MAIN).
MenuScreen* buildMainMenu();
// Opens the main menu on that page next time; Back then leads to page 0.
void setMainMenuPage(int page);
int mainMenuPage();
