/*
 * Starts and stops the engine for tests on a platform made by a factory. EngineTest's SetUp
 * installs the headless factory, startEngine sets the data and user folders and calls kz8_init,
 * and TearDown shuts the engine down only when m_started records a start, then clears the factory.
 * Each frame moves the headless clock on before kz8_cycle, so the game's time is whatever the test
 * gives it. Menu clicks find a button on the top menu screen by its translated label, then feed a
 * move, a press and a release through the headless input queue, one frame each.
 */
#include "engine/engine_fixture.h"

#include <initializer_list>

#include "core/folders.h"
#include "core/text_table.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "world/location.h"

namespace kz8test {

namespace {

System* makeHeadless() { return new HeadlessSystem(); }

// kz8_init on the folders, with the default display request.
void initOn(const std::string& dataFolder, const std::string& userFolder) {
  setDataFolder(dataFolder);
  setUserDataFolder(userFolder);
  DisplayConfig request;
  kz8_init(&request);
}

}  // namespace

void EngineTest::SetUp() { kz8_set_system_factory(makeHeadless); }

void EngineTest::TearDown() {
  // A test skipped before starting, as DemoGameTest is without demo data, never sets m_started, so
  // no shutdown runs for an engine that was never initialised.
  if (m_started) kz8_shutdown();
  kz8_set_system_factory(nullptr);
}

void EngineTest::startEngine(const std::string& dataFolder) {
  initOn(dataFolder, m_user.path());
  m_started = true;
}

void startDemoEngine(const std::string& dataFolder, const std::string& userFolder, SystemFactory system) {
  kz8_set_system_factory(system);
  kz8_set_dev_tools_enabled(false);
  initOn(dataFolder, userFolder);
}

HeadlessSystem* EngineTest::system() const { return static_cast<HeadlessSystem*>(g_system); }

void EngineTest::frame(uint32_t ms) {
  system()->advanceTicks(ms);
  kz8_cycle();
}

void EngineTest::framesUntilBlack(int limit) {
  // Checks the fader before each frame, so at most limit frames run; the assertion fails if black
  // is never reached.
  for (int i = 0; i < limit && !g_screenEffects->isBlack(); ++i) frame();
  ASSERT_TRUE(g_screenEffects->isBlack());
}

std::vector<int> EngineTest::stack() const {
  std::vector<int> modes;
  // Index 0 is left out: modes are read from 1 up to top inclusive.
  for (int i = 1; i <= g_modeStack->top; ++i) modes.push_back(g_modeStack->modes[i]);
  return modes;
}

void EngineTest::startGameIn(const char* location) {
  newGame(location, 1);
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  // At most 200 frames, 3.2 s at 16 ms each, for the fade and the location load; the asserts below
  // report when that was not enough.
  for (int i = 0; i < 200 && !(g_modeStack->topMode() == MODE_GAME && g_location); ++i) frame();
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME);
  ASSERT_NE(g_location, nullptr);
}

float EngineTest::gameSecondsOfFrame(uint32_t ms) {
  const int32_t steps = g_game->m_logicFrames;
  const float accumulated = kz8_logic_accumulator();
  frame(ms);
  // Whole logic steps times the step length, plus the accumulator's change: one step, with the
  // accumulator going from 0.01 to 0.02, gives LOGIC_STEP_SECONDS + 0.01.
  return static_cast<float>(g_game->m_logicFrames - steps) * LOGIC_STEP_SECONDS + kz8_logic_accumulator() - accumulated;
}

MenuButton* menuButton(const char* key) {
  MenuScreen* screen = g_menuManager ? g_menuManager->top() : nullptr;
  if (!screen) return nullptr;
  const std::string label = TextTable::get(key);
  for (MenuElement* element : screen->elements()) {
    MenuButton* button = dynamic_cast<MenuButton*>(element);
    if (button && button->label().getText() == label) return button;
  }
  return nullptr;
}

void clickThroughFrames(int x, int y, const std::function<void()>& frame) {
  HeadlessSystem* platform = static_cast<HeadlessSystem*>(g_system);
  platform->queueMouseMove(x, y);
  frame();
  platform->queueInput({x, y, INPUT_LEFT_DOWN, 0});
  frame();
  platform->queueInput({x, y, INPUT_LEFT_UP, 0});
  frame();
}

bool clickMenuButton(const char* key, const std::function<void()>& frame) {
  MenuButton* button = menuButton(key);
  if (!button) return false;
  // The point is two pixels on from the button's position in each axis.
  clickThroughFrames(button->getX() + 2, button->getY() + 2, frame);
  return true;
}

void DemoGameTest::SetUp() {
  EngineTest::SetUp();
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  startDemoEngine(KZ8_DEMO_DATA, m_user.path(), makeHeadless);
  m_started = true;
}

void DemoGameTest::waitForMainMenu(uint32_t firstMs) {
  advance(firstMs);
  // Frames of 16 ms while a screen effect runs, at most 200 of them.
  for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) advance(16);
}

bool DemoGameTest::newGameFromMainMenu(const char* choice, uint32_t firstMs) {
  waitForMainMenu(firstMs);
  const auto next = [this] { advance(16); };
  // Returns at the first missing button, so the choice is never clicked when New game is absent.
  for (const char* key : {"main_menu_new_game", choice})
    if (!clickMenuButton(key, next)) {
      ADD_FAILURE() << "no button " << key;
      return false;
    }
  return true;
}

}  // namespace kz8test
