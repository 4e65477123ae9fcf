// The demo game's menu data as the main menu uses it: every page, with and
// without a game, finds each of its texts in the English table and the pictures
// it names, and the tutorial it starts. Skipped until the demo data has been
// built.
#include <gtest/gtest.h>

#include <string>

#include "core/data_manager.h"
#include "graphics/resource_manager.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_fixture.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file_manager.h"
#include "support/fake_game_services.h"

namespace kz8test {
namespace {

class DemoMenuDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_data = demoDataFolder();
    if (m_data.empty()) GTEST_SKIP() << "the demo data has not been built";
    m_system.install();
    // Every slot of the first profile is used (the captions name a demo
    // location); the other profiles have none.
    for (int slot = 0; slot < NUM_SLOTS; ++slot)
      writeSavedGame(m_user.path(), 0, slot, "location_name_scene_01_gallery_interior", 10 * slot);
    startMenuServices(m_user.path(), m_data);
  }

  void TearDown() override {
    if (m_data.empty()) return;
    stopMenuServices();
    m_system.uninstall();
  }

  std::string m_data;
  kz8test::HeadlessSystem m_system;
  kz8test::TempDir m_user;
  FakeGameServices m_game;
};

TEST_F(DemoMenuDataTest, EveryPageFindsItsTexts) {
  for (bool game : {false, true}) {
    m_game.game = game;
    for (int page = 0; page < NUM_MAIN_MENU_PAGES; ++page) {
      SCOPED_TRACE(testing::Message() << "page " << page << (game ? " with a game" : ""));
      g_menuManager->closeAll();
      setMainMenuPage(page);
      MenuManager::runMenu(MENU_TYPE_MAIN);
      for (MenuElement* element : g_menuManager->top()->elements()) {
        std::string text;
        if (auto* label = dynamic_cast<MenuText*>(element)) text = label->getText();
        if (auto* button = dynamic_cast<MenuButton*>(element)) text = button->label().getText();
        EXPECT_EQ(text.find("Line not found!"), std::string::npos) << text;
        EXPECT_EQ(text.find("Text file not loaded!"), std::string::npos) << text;
      }
    }
  }
}

TEST_F(DemoMenuDataTest, MenuPicturesAndThePointerExist) {
  for (const char* name : {"menu/background", "menu/logo_english", "menu/button_back"})
    EXPECT_NE(g_resourceCaches->getImage(name, 0), nullptr) << name;
  for (const char* name : {"menu/button_back", "ui/pointer"})
    EXPECT_NE(g_resourceCaches->getAnimation(name, 0), nullptr) << name;
  for (const char* name : {"menu/button_tamsel_inventory", "menu/button_zarin_inventory"}) {
    MenuButtonGraphical button(name + 5);  // without "menu/"
    EXPECT_EQ(button.getFrameCount(), 4) << name;
    EXPECT_EQ(button.getHeight(), 96) << name;  // one frame high: the frames lie side by side
  }
  // The background fills the screen; the logo fits above the column.
  MenuBackground background("background");
  EXPECT_EQ(background.getWidth(), 1280);
  EXPECT_EQ(background.getHeight(), 720);
  MenuButtonGraphical logo("logo_english");
  EXPECT_EQ(logo.getWidth(), 320);
  EXPECT_LE(32 + logo.getHeight(), 720 - 2 * 40 - 5 * 60);  // above the column's top button
}

// The main menu's Tutorial button starts only when the data holds this file.
TEST_F(DemoMenuDataTest, TheTutorialsDescriptionIsWhereTheMenuLooksForIt) {
  EXPECT_TRUE(DataManager::fileExists(TUTORIAL_DESCRIPTION));
}

}  // namespace
}  // namespace kz8test
