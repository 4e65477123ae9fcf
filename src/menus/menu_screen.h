// One menu page on screen: an ordered list of elements (drawn and updated in
// insertion order) with a menu type, an optional time-out and an optional back
// button. The screen owns its elements. The menu manager owns the screens of the
// front-end menus; the in-game interface builds, runs and deletes screens of its
// own (type 0). Main thread only.
#pragma once

#include <vector>

class MenuButtonTextual;
class MenuElement;

class MenuScreen {
 public:
  MenuScreen() = default;
  virtual ~MenuScreen();
  MenuScreen(const MenuScreen&) = delete;
  MenuScreen& operator=(const MenuScreen&) = delete;

  // Takes ownership; null is ignored.
  virtual void addElement(MenuElement* element);
  // A standard button, centred near the bottom, that closes this screen.
  virtual void addBackButton();
  // The back button, but it fades to black and returns to the game instead.
  virtual void addReturnToGameButton();
  virtual void close() { m_closed = true; }
  virtual void render(float dt);
  // False when the screen is done: it has no elements, its time-out ran out or
  // it was closed.
  virtual bool update(float dt);
  virtual void setTimeout(float seconds);
  virtual bool hasTimeout() const { return m_hasTimeout; }
  virtual int getType() const { return m_type; }
  virtual void setType(int type) { m_type = type; }
  virtual MenuButtonTextual* getBackButton() const { return m_backButton; }

  bool isClosed() const { return m_closed; }
  float timeLeft() const { return m_timeout; }
  const std::vector<MenuElement*>& elements() const { return m_elements; }

 private:
  bool m_closed = false;
  bool m_hasTimeout = false;
  float m_timeout = 0.0f;  // seconds left before the screen closes itself
  int m_type = 0;          // MenuType, used to rebuild the screen
  MenuButtonTextual* m_backButton = nullptr;  // also in m_elements
  std::vector<MenuElement*> m_elements;       // owned
};

// The return-to-game action of menu buttons: a fade to black and
// MODE_RETURN_TO_GAME, whose transition leaves the menu. The data is not used.
void kz8_menu_return_to_game(void* unused);
