#include "menus/menu_manager.h"

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "menus/achievements_menu.h"
#include "menus/credits_menu.h"
#include "menus/hint_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_screen.h"
#include "system/system.h"

MenuManager* g_menuManager = nullptr;

namespace {

constexpr const char* POINTER_ANIMATION = "pointer";  // "ui/pointer"
constexpr const char* SPLASH_IMAGE = "splash";        // "menu/splash"

bool inMenuMode() {
  int top = g_modeStack ? g_modeStack->topMode() : MODE_NONE;
  return top == MODE_MENU || top == MODE_MENU_OVER_GAME;
}

MenuScreen* buildScreen(int type) {
  switch (type) {
    case MENU_TYPE_MAIN:
      return buildMainMenu();
    case MENU_TYPE_HINTS:
      return buildHintMenu();
    case MENU_TYPE_ACHIEVEMENTS:
      return buildAchievementsMenu();
    case MENU_TYPE_CREDITS:
      return buildCreditsMenu();
    default:
      kz8_fatal("MenuManager::runMenu(): unknown menu type");
  }
}

void drawPointer() {
  if (!g_resourceCaches || !g_system) return;
  Animation* pointer = g_resourceCaches->getAnimation(DataManager::uiPath(POINTER_ANIMATION).c_str(), 0);
  if (!pointer) return;
  InputState input = g_system->input();
  pointer->setFrame(0);
  pointer->setColour(255, 255, 255, 255);
  pointer->setPosition(kz8_screen_to_world_x(static_cast<float>(input.mouseX)),
                       kz8_screen_to_world_y(static_cast<float>(input.mouseY)));
  pointer->draw();
}

}  // namespace

MenuManager::~MenuManager() { deleteAll(); }

// Without a manager (the interface run on its own) nothing opens and the
// caller's own mode change is all that happens.
void MenuManager::runMenu(int type) {
  if (g_menuManager) g_menuManager->open(type);
}

void MenuManager::open(int type) {
  if (!inMenuMode()) {
    deleteAll();
    m_closeAll = false;
  }
  MenuScreen* screen = buildScreen(type);
  screen->setType(type);
  m_stack.push_back(screen);
  g_audioManager->startMenuMusic();
  g_modeStack->push(MODE_MENU);
}

bool MenuManager::update(float dt) {
  if (m_stack.empty()) return false;
  if (m_closeAll) {
    deleteAll();
    m_closeAll = false;
    return false;
  }
  if (m_stack.back()->update(dt)) return true;
  popTop();
  // The engine learns of an empty stack on the next frame.
  if (m_stack.empty()) return true;
  // Menus are not resumed: the screen beneath is built again from its type.
  int type = m_stack.back()->getType();
  popTop();
  open(type);
  return true;
}

bool MenuManager::render(float dt) {
  if (m_stack.empty()) return false;
  // A timed message is shown over the page beneath it.
  if (m_stack.back()->hasTimeout() && m_stack.size() >= 2) m_stack[m_stack.size() - 2]->render(dt);
  if (m_rebuildRequested) {
    int type = m_stack.back()->getType();
    popTop();
    open(type);
    m_rebuildRequested = false;
  }
  m_stack.back()->render(dt);
  drawPointer();
  return true;
}

void MenuManager::requestRebuild() {
  if (!m_stack.empty()) m_rebuildRequested = true;
}

void MenuManager::displayChanged() {
  MenuScreen* screen = top();
  if (!screen || screen->getType() != MENU_TYPE_MAIN || screen->hasTimeout()) return;
  if (g_modeStack && g_modeStack->topMode() == MODE_MENU) m_rebuildRequested = true;
}

bool MenuManager::drawSplash() { return !m_stack.empty() && kz8_draw_menu_image(SPLASH_IMAGE); }

void MenuManager::closeAll() {
  deleteAll();
  m_closeAll = false;
}

void MenuManager::deleteAll() {
  while (!m_stack.empty()) popTop();
}

void MenuManager::popTop() {
  delete m_stack.back();
  m_stack.pop_back();
  // A rebuild asked for by a screen that has gone has nothing left to rebuild.
  if (m_stack.empty()) m_rebuildRequested = false;
}
