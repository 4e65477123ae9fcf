#include "engine/engine_fixture.h"

#include <algorithm>
#include <initializer_list>

#include "core/folders.h"
#include "core/text_table.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"

namespace kz8test {

namespace {

ModeLog s_log;

void note(const std::string& call) { s_log.calls.push_back(call); }

void fakeGameUpdate(float dt) {
  s_log.lastGameDt = dt;
  note("gameUpdate");
}
void fakeGameRender(float) { note("gameRender"); }
bool fakeRenderMessage(float) {
  note("renderMessage");
  return s_log.prologueShowing;
}
void fakeDeleteGame() {
  note("deleteGame");
  s_log.gameExists = false;
}
bool fakeGameExists() { return s_log.gameExists; }
bool fakeMenuUpdate(float) {
  ++s_log.menuUpdates;
  return s_log.menuKeepsOpen;
}
void fakeMenuRender(float) { note("menuRender"); }
bool fakeMenuIsActive() { return s_log.menuActive; }
void fakeRunMenu(int type) {
  note("runMenu " + std::to_string(type));
  s_log.menuActive = true;
  g_modeStack->push(MODE_MENU);
}
void fakeSetMainMenuPage(int page) { note("setMainMenuPage " + std::to_string(page)); }
bool fakeMovieUpdate(float) { return s_log.movieKeepsPlaying; }
void fakeMovieRender(float) { note("movieRender"); }
void fakeMovieUnload() {
  // The movie must be unloaded while its mode is still on top.
  note(g_modeStack->topMode() == MODE_MOVIE ? "movieUnload (movie on top)" : "movieUnload (movie gone)");
}
void fakeStopMenuMusic() { note("stopMenuMusic"); }

System* makeHeadless() { return new HeadlessSystem(); }

// kz8_init on the folders, with the default display request.
void initOn(const std::string& dataFolder, const std::string& userFolder) {
  setDataFolder(dataFolder);
  setUserDataFolder(userFolder);
  DisplayConfig request;
  kz8_init(&request);
}

}  // namespace

bool ModeLog::contains(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

ModeLog& modeLog() { return s_log; }

void EngineTest::SetUp() {
  s_log = ModeLog();
  ModeOwners& owners = kz8_mode_owners();
  owners = ModeOwners();
  owners.gameUpdate = fakeGameUpdate;
  owners.gameRender = fakeGameRender;
  owners.gameRenderMessage = fakeRenderMessage;
  owners.deleteGame = fakeDeleteGame;
  owners.gameExists = fakeGameExists;
  owners.menuUpdate = fakeMenuUpdate;
  owners.menuRender = fakeMenuRender;
  owners.menuIsActive = fakeMenuIsActive;
  owners.runMenu = fakeRunMenu;
  owners.setMainMenuPage = fakeSetMainMenuPage;
  owners.movieUpdate = fakeMovieUpdate;
  owners.movieRender = fakeMovieRender;
  owners.movieUnload = fakeMovieUnload;
  owners.stopMenuMusic = fakeStopMenuMusic;
  kz8_set_system_factory(makeHeadless);
}

void EngineTest::TearDown() {
  if (m_started) kz8_shutdown();
  kz8_set_system_factory(nullptr);
  kz8_mode_owners() = ModeOwners();
}

void EngineTest::startEngine(const std::string& dataFolder) {
  initOn(dataFolder, m_user.path());
  m_started = true;
}

void startDemoEngine(const std::string& dataFolder, const std::string& userFolder, SystemFactory system) {
  kz8_set_system_factory(system);
  kz8_mode_owners() = ModeOwners();  // start-up installs the game's own
  resetMainMenuHooks();
  kz8_set_dev_tools_enabled(false);
  initOn(dataFolder, userFolder);
}

HeadlessSystem* EngineTest::system() const { return static_cast<HeadlessSystem*>(g_system); }

void EngineTest::frame(uint32_t ms) {
  system()->advanceTicks(ms);
  kz8_cycle();
}

void EngineTest::framesUntilBlack(int limit) {
  for (int i = 0; i < limit && !g_screenEffects->isBlack(); ++i) frame();
  ASSERT_TRUE(g_screenEffects->isBlack());
}

std::vector<int> EngineTest::stack() const {
  std::vector<int> modes;
  for (int i = 1; i <= g_modeStack->top; ++i) modes.push_back(g_modeStack->modes[i]);
  return modes;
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

bool clickMenuButton(const char* key, const std::function<void()>& frame) {
  MenuButton* button = menuButton(key);
  if (!button) return false;
  HeadlessSystem* platform = static_cast<HeadlessSystem*>(g_system);
  const int x = button->getX() + 2, y = button->getY() + 2;
  platform->queueMouseMove(x, y);
  frame();
  platform->queueInput({x, y, INPUT_LEFT_DOWN, 0});
  frame();
  platform->queueInput({x, y, INPUT_LEFT_UP, 0});
  frame();
  return true;
}

void DemoGameTest::SetUp() {
  EngineTest::SetUp();
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  startDemoEngine(KZ8_DEMO_DATA, m_user.path(), makeHeadless);
  m_started = true;
}

void DemoGameTest::TearDown() {
  EngineTest::TearDown();
  // The game's own owners leave the main menu's hooks set for the next test.
  resetMainMenuHooks();
}

void DemoGameTest::waitForMainMenu(uint32_t firstMs) {
  advance(firstMs);
  for (int i = 0; i < 200 && g_screenEffects->inEffect(); ++i) advance(16);
}

bool DemoGameTest::newGameFromMainMenu(const char* choice, uint32_t firstMs) {
  waitForMainMenu(firstMs);
  const auto next = [this] { advance(16); };
  for (const char* key : {"main_menu_new_game", choice})
    if (!clickMenuButton(key, next)) {
      ADD_FAILURE() << "no button " << key;
      return false;
    }
  return true;
}

}  // namespace kz8test
