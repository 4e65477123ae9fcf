// The world the menu tests run in: a small data folder of their own (fonts with
// fixed glyph sizes, text tables whose English texts are their keys, a German
// table, menu images of chosen sizes, the pointer, the tutorial's location
// description), and every service the menus reach (settings and saved games in
// a temporary user folder, text table, caches, fonts, size picker, mode stack,
// fader, profiles, an audio manager without a device, the saved-game manager
// and the menu manager), on the headless System or, for screenshots, on a real
// window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menus/menu_element.h"
#include "support/fake_game_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"

class MenuScreen;

namespace kz8test {

// Glyph metrics of the fixture fonts: every printable ASCII character has the
// same advance, so a text's width is its length times the advance.
constexpr int TEXT_ADVANCE = 10;      // "century_gothic_24": menu texts and labels
constexpr int TEXT_LINE_HEIGHT = 24;
constexpr int SMALL_ADVANCE = 8;      // "century_gothic_italic_24": small menu texts
constexpr int SMALL_LINE_HEIGHT = 20;
constexpr int GLYPH_WIDTH = 6;        // drawn rectangle of every glyph
constexpr int GLYPH_HEIGHT = 14;
constexpr int GLYPH_Y_OFFSET = 4;

// Sizes of the fixture images ("menu/<name>").
constexpr int LOGO_ENGLISH_WIDTH = 320;  // wider than a standard button
constexpr int LOGO_GERMAN_WIDTH = 211;   // narrower, by an odd number of pixels
constexpr int BACKGROUND_WIDTH = 1400;   // wider than the 1280 logical pixels
constexpr int BACKGROUND_HEIGHT = 600;   // lower than the 720 logical lines

// The RGB colour of the background image and of the font pages.
constexpr Colour BACKGROUND_COLOUR = {20, 40, 100, 255};

// Builds the data folder once per test program. The tutorial's description
// is alone in its archive, "sfx.kz8a", so that a copy without it is data
// without the tutorial.
const std::string& menuDataFolder();
constexpr const char* TUTORIAL_ARCHIVE = "sfx.kz8a";

// Text keys of saved locations the fixture's tables hold.
constexpr const char* GALLERY_KEY = "location_name_gallery";
constexpr const char* ARCHIVE_KEY = "location_name_archive";

// Writes the saved game of a profile's slot into the user folder as a save
// leaves it, with the elements the menus read; the saved-game manager reads it
// at its next scan.
void writeSavedGame(const std::string& userFolder, int profile, int slot, const char* locationKey, int percent,
                    int playTimeMs = 0, int version = 1);

// An "RTEX" texture of one colour.
std::string rtexBytes(int width, int height, int bytesPerPixel, Colour colour);

// Every service the menus reach, on the platform object installed as g_system
// (the display must exist): folders, archives, settings (user folder given),
// English text table, caches, fonts, size picker, mode stack, fader, profiles,
// play statistics, an audio manager without a device, g_saveFileManager
// (scanning the user folder) and g_menuManager. The main menu starts on page
// 0. The game's services are not among them: MenuTest gives its fake.
void startMenuServices(const std::string& userFolder, const std::string& dataFolder = menuDataFolder());
// The demo game's data folder when it has been built, else empty.
std::string demoDataFolder();
void stopMenuServices();

// Finds elements on a screen.
MenuButton* findButton(const MenuScreen* screen, const std::string& label);
MenuText* findText(const MenuScreen* screen, const std::string& text);

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of input: the mouse at (x, y) with the flags, taken by pollEvents.
  void input(int x, int y, uint32_t flags = 0);
  // One frame of the menu mode: input, MenuManager::update, then render.
  bool frame(int x, int y, uint32_t flags = 0, float dt = 1.0f / 60);
  // A press and a release at the element's inside point, each a frame.
  void click(const MenuElement* element);
  void clickAt(int x, int y);

  // The top screen of the menu manager.
  MenuScreen* top() const;
  // The button of that label on the top screen; fails the test when absent.
  MenuButton* button(const std::string& label) const;
  bool hasButton(const std::string& label) const;
  // The first text element of that text on the top screen, or null.
  MenuText* findText(const std::string& text) const;
  // Opens the main menu (from an empty mode stack) on a page.
  void openMainMenu(int page = 0);
  // The settings file as written.
  std::string iniFile() const;
  // A saved game in a slot (see writeSavedGame), or none, as the saved-game
  // manager finds it from now on.
  void saveSlot(int profile, int slot, const char* locationKey, int percent, int playTimeMs = 0, int version = 1);
  void clearSlot(int profile, int slot);

  kz8test::HeadlessSystem m_system;
  kz8test::TempDir m_user;
  // The game the menus see: none until a test says otherwise.
  FakeGameServices m_game;
};

}  // namespace kz8test
