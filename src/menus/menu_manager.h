// The front-end menus: a stack of open menu screens, built by menu type. The
// engine runs the top screen each frame while it is in a menu mode. Menus are
// rebuilt, never resumed: a callback requests a rebuild and the next render
// deletes the top screen and builds it again from its type, and a screen that
// becomes the top again after another closes is rebuilt the same way, so every
// page shows the current settings, slots and game.
//
// One instance, g_menuManager, created and deleted by the life cycle; it owns
// every screen on its stack. Main thread only.
#pragma once

#include <vector>

class MenuScreen;

enum MenuType {
  MENU_TYPE_MAIN = 1,
  MENU_TYPE_HINTS = 2,
  MENU_TYPE_ACHIEVEMENTS = 8,
  MENU_TYPE_CREDITS = 9,
};

class MenuManager {
 public:
  MenuManager() = default;
  ~MenuManager();  // deletes every open screen
  MenuManager(const MenuManager&) = delete;
  MenuManager& operator=(const MenuManager&) = delete;

  // Opens a menu of g_menuManager (nothing without one): from a mode other than
  // the menu modes every open screen is dropped first; the new screen goes on top,
  // the menu music starts and MODE_MENU is pushed. An unknown type is fatal.
  static void runMenu(int type);

  // The top screen's frame; false means no menu is left.
  bool update(float dt);
  // Draws the top screen (rebuilding it first when asked) and the pointer; false
  // when no screen is open.
  bool render(float dt);
  // Ignored while no screen is open.
  void requestRebuild();
  // The display was applied again while the menus show (Alt+Return): a page of
  // the main menu shows the display setting, so it is built again. Not a timed
  // message (built again it would start its time anew), and only in the menu
  // mode: the modes that fade out of the menus draw the screen left to them.
  void displayChanged();
  bool isActive() const { return !m_stack.empty(); }
  // The "splash" menu image over an open menu; false when there is none.
  bool drawSplash();
  void closeAll();

  bool rebuildRequested() const { return m_rebuildRequested; }
  const std::vector<MenuScreen*>& screens() const { return m_stack; }
  MenuScreen* top() const { return m_stack.empty() ? nullptr : m_stack.back(); }

 private:
  // Builds a screen of that type on top of this manager's stack (see runMenu).
  void open(int type);
  void deleteAll();
  // Pops and deletes the top screen.
  void popTop();

  bool m_rebuildRequested = false;
  bool m_closeAll = false;            // drops every screen at the next update
  std::vector<MenuScreen*> m_stack;  // bottom first, owned
};

extern MenuManager* g_menuManager;
