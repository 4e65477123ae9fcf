// Menu screens and the menu manager: the screen's update rules, the screen
// stack, rebuilds in the render step, the screen beneath rebuilt when the top
// closes, and runMenu from menu and non-menu modes.
#include <gtest/gtest.h>

#include "core/mode_stack.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_fixture.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"

using kz8test::DrawCall;
using kz8test::DrawKind;

namespace kz8test {
namespace {

int s_buttonFires = 0;
void countButtonFire(void*) { ++s_buttonFires; }

using MenuScreenTest = MenuTest;
using MenuManagerTest = MenuTest;

// ---------------------------------------------------------------------------
// MenuScreen
// ---------------------------------------------------------------------------

TEST_F(MenuScreenTest, EmptyScreenClosesAtItsFirstUpdate) {
  MenuScreen screen;
  screen.addElement(nullptr);  // ignored
  EXPECT_TRUE(screen.elements().empty());
  EXPECT_FALSE(screen.update(0.0f));
}

TEST_F(MenuScreenTest, TimeoutEndsTheScreenOnceItHasRunDown) {
  MenuScreen screen;
  screen.addElement(new MenuText("x"));
  screen.setTimeout(0.5f);
  EXPECT_TRUE(screen.hasTimeout());
  EXPECT_TRUE(screen.update(0.25f));  // 0.5 left before this frame
  EXPECT_TRUE(screen.update(0.25f));  // 0.25 left
  EXPECT_FLOAT_EQ(screen.timeLeft(), 0.0f);
  EXPECT_FALSE(screen.update(0.25f));  // nothing left
}

TEST_F(MenuScreenTest, UpdateStopsAtTheFirstElementThatTakesTheInputAndSkipsDisabledOnes) {
  MenuScreen screen;
  MenuButtonTextual* disabled = createMenuButton();
  disabled->setCallback(countButtonFire, nullptr);
  disabled->setEnabled(false);
  MenuButtonTextual* first = createMenuButton();  // same place: both are under the mouse
  first->setCallback(countButtonFire, nullptr);
  MenuButtonTextual* second = createMenuButton();
  second->setCallback(countButtonFire, nullptr);
  for (MenuElement* e : {static_cast<MenuElement*>(disabled), static_cast<MenuElement*>(first),
                         static_cast<MenuElement*>(second)})
    screen.addElement(e);
  EXPECT_EQ(first->getScreen(), &screen);

  s_buttonFires = 0;
  input(10, 10, INPUT_LEFT_UP);
  EXPECT_TRUE(screen.update(0.0f));
  EXPECT_EQ(s_buttonFires, 1);
  EXPECT_TRUE(first->isHovered());
  EXPECT_FALSE(second->isHovered());  // not updated this frame
  screen.close();
  EXPECT_FALSE(screen.update(0.0f));
}

TEST_F(MenuScreenTest, BackButtonIsCentredNearTheBottomAndClosesItsScreen) {
  MenuScreen screen;
  screen.addBackButton();
  MenuButtonTextual* back = screen.getBackButton();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getX(), 520);
  EXPECT_EQ(back->getY(), 660);
  EXPECT_EQ(back->label().getText(), "menu_button_back");
  input(530, 670, INPUT_LEFT_UP);
  EXPECT_FALSE(screen.update(0.0f));
  EXPECT_TRUE(screen.isClosed());
}

TEST_F(MenuScreenTest, ReturnToGameButtonFadesAndPushesTheReturnModeOnce) {
  MenuScreen screen;
  screen.addReturnToGameButton();
  g_modeStack->push(MODE_GAME);
  g_modeStack->push(MODE_MENU);
  for (int i = 0; i < 2; ++i) {
    input(530, 670, INPUT_LEFT_UP);
    EXPECT_TRUE(screen.update(0.0f));  // the screen stays open
  }
  EXPECT_EQ(g_modeStack->top, 3);
  EXPECT_EQ(g_modeStack->topMode(), MODE_RETURN_TO_GAME);
  EXPECT_EQ(g_screenEffects->state(), ScreenEffects::STATE_FADING_DOWN);
}

// ---------------------------------------------------------------------------
// MenuManager
// ---------------------------------------------------------------------------

TEST_F(MenuManagerTest, RunMenuFromAnEmptyModeStackPushesTheMenuMode) {
  EXPECT_FALSE(g_menuManager->isActive());
  EXPECT_FALSE(g_menuManager->update(0.0f));
  EXPECT_FALSE(g_menuManager->render(0.0f));
  MenuManager::runMenu(MENU_TYPE_MAIN);
  EXPECT_TRUE(g_menuManager->isActive());
  EXPECT_EQ(top()->getType(), MENU_TYPE_MAIN);
  EXPECT_EQ(g_modeStack->top, 1);
  EXPECT_EQ(g_modeStack->topMode(), MODE_MENU);
}

TEST_F(MenuManagerTest, RunMenuInAMenuModeStacksAndFromAnotherModeStartsAfresh) {
  openMainMenu();
  MenuManager::runMenu(MENU_TYPE_MAIN);  // still in MODE_MENU: on top
  EXPECT_EQ(g_menuManager->screens().size(), 2u);
  EXPECT_EQ(g_modeStack->top, 1);  // MODE_MENU is not pushed twice

  g_modeStack->push(MODE_GAME);
  MenuManager::runMenu(MENU_TYPE_MAIN);
  EXPECT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(g_modeStack->top, 3);
  EXPECT_EQ(g_modeStack->topMode(), MODE_MENU);
}

TEST_F(MenuManagerTest, RunMenuWithoutAManagerDoesNothing) {
  MenuManager* manager = g_menuManager;
  g_menuManager = nullptr;
  MenuManager::runMenu(MENU_TYPE_MAIN);
  EXPECT_EQ(g_modeStack->top, 0);
  g_menuManager = manager;
}

TEST_F(MenuManagerTest, UnknownMenuTypeIsFatal) {
  for (int type : {0, 3, 7, 10}) {
    EXPECT_EXIT(MenuManager::runMenu(type), ::testing::ExitedWithCode(1),
                "MenuManager::runMenu\\(\\): unknown menu type");
  }
}

TEST_F(MenuManagerTest, ClosingTheLastScreenAnswersTrueForThatFrameAndFalseAfter) {
  openMainMenu();
  g_menuManager->requestRebuild();
  EXPECT_TRUE(g_menuManager->rebuildRequested());
  top()->close();
  EXPECT_TRUE(frame(5, 5));
  EXPECT_FALSE(g_menuManager->isActive());
  // The rebuild asked for by the screen that went does not outlive it.
  EXPECT_FALSE(g_menuManager->rebuildRequested());
  EXPECT_FALSE(g_menuManager->update(0.0f));

  g_menuManager->requestRebuild();  // no screen: ignored
  EXPECT_FALSE(g_menuManager->rebuildRequested());
  // The next menu opens on the page it is given, not rebuilt at once.
  openMainMenu(PAGE_OPTIONS);
  MenuScreen* screen = top();
  g_menuManager->render(0.0f);
  EXPECT_EQ(top(), screen);
}

TEST_F(MenuManagerTest, RebuildHappensInTheRenderStepFromTheTopsType) {
  openMainMenu();
  top()->addElement(new MenuText("marker"));  // only the screen built first has it
  // Options: the callback changes the page and requests a rebuild; the screen
  // that ran it is still alive until the render.
  input(70, 590, INPUT_LEFT_UP);
  EXPECT_TRUE(g_menuManager->update(0.0f));
  EXPECT_TRUE(g_menuManager->rebuildRequested());
  EXPECT_NE(findText("marker"), nullptr);
  g_menuManager->render(0.0f);
  MenuScreen* after = top();
  EXPECT_EQ(findText("marker"), nullptr);
  EXPECT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(after->getType(), MENU_TYPE_MAIN);
  EXPECT_FALSE(g_menuManager->rebuildRequested());
  EXPECT_EQ(mainMenuPage(), PAGE_OPTIONS);
  EXPECT_NE(findButton(after, "main_menu_more"), nullptr);
}

TEST_F(MenuManagerTest, ScreenBeneathIsRebuiltWhenTheTopCloses) {
  openMainMenu(PAGE_OPTIONS);
  MenuScreen* beneath = top();
  setMainMenuPage(PAGE_MORE);  // a screen over it, built on another page
  MenuManager::runMenu(MENU_TYPE_MAIN);
  ASSERT_EQ(g_menuManager->screens().size(), 2u);
  beneath->addElement(new MenuText("marker"));
  setMainMenuPage(PAGE_GAME_SETTINGS);
  top()->close();
  EXPECT_TRUE(g_menuManager->update(0.0f));
  ASSERT_EQ(g_menuManager->screens().size(), 1u);
  EXPECT_EQ(findText("marker"), nullptr);  // built anew, on the page now current
  EXPECT_NE(findButton(top(), "main_menu_hints_on"), nullptr);
}

// A display applied again under the menus (Alt+Return) rebuilds a page of the
// main menu, which shows the display setting; not a timed message, whose time
// would start anew, nor a menu the engine is fading out of, whose rebuild
// would push the menu mode over the fade.
TEST_F(MenuManagerTest, ADisplayChangeRebuildsTheMainMenusPageOnly) {
  const struct {
    const char* what;
    int page;
    int modeOnTop;  // MODE_NONE: the menu's own
    bool rebuilt;
  } cases[] = {
      {"the visual settings", PAGE_VISUAL_SETTINGS, MODE_NONE, true},
      {"\"Game saved.\"", PAGE_SAVE_SUCCEEDED, MODE_NONE, false},
      {"the menu fading back to the game", PAGE_VISUAL_SETTINGS, MODE_RETURN_TO_GAME, false},
      {"the menu fading into a new game", PAGE_VISUAL_SETTINGS, MODE_START_GAME, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_menuManager->closeAll();
    *g_modeStack = ModeStack();
    openMainMenu(c.page);
    if (c.modeOnTop != MODE_NONE) g_modeStack->push(c.modeOnTop);
    g_menuManager->displayChanged();
    EXPECT_EQ(g_menuManager->rebuildRequested(), c.rebuilt);
  }
}

TEST_F(MenuManagerTest, TimedScreenIsDrawnOverThePageBeneathIt) {
  openMainMenu();
  setMainMenuPage(PAGE_SAVE_SUCCEEDED);
  MenuManager::runMenu(MENU_TYPE_MAIN);
  m_system.clearRecord();
  g_menuManager->render(0.0f);
  // Both screens draw their background.
  size_t backgrounds = 0;
  for (const DrawCall& call : m_system.drawsOf(DrawKind::Quad))
    if (call.params.w == BACKGROUND_WIDTH) ++backgrounds;
  EXPECT_EQ(backgrounds, 2u);
}

TEST_F(MenuManagerTest, PointerIsDrawnLastAtTheMouse) {
  openMainMenu();
  input(333, 222);
  m_system.clearRecord();
  EXPECT_TRUE(g_menuManager->render(0.0f));
  const DrawCall& last = m_system.draws().back();
  ASSERT_EQ(last.kind, DrawKind::Quad);
  EXPECT_EQ(last.params.w, 32);
  EXPECT_NEAR(last.positions[0], 333, 0.01);
  EXPECT_NEAR(last.positions[1], 222, 0.01);
  EXPECT_FALSE(g_menuManager->drawSplash());  // the fixture has no "splash" image
}

TEST_F(MenuManagerTest, CloseAllAndTheDestructorDeleteEveryScreen) {
  openMainMenu();
  MenuManager::runMenu(MENU_TYPE_MAIN);
  g_menuManager->closeAll();
  EXPECT_FALSE(g_menuManager->isActive());
  openMainMenu();
  MenuManager::runMenu(MENU_TYPE_MAIN);
  delete g_menuManager;  // the sanitizer build reports what is left behind
  g_menuManager = new MenuManager();
}

}  // namespace
}  // namespace kz8test
