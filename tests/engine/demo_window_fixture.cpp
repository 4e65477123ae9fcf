/*
 * Test helpers that drive the demo on a real window, and the fixture that starts and stops it.
 * Mouse and key events go into SDL's queue, and kz8_cycle handles them on the next frame. Every
 * wait runs frames through frame() and measures time with PlayClock, which uses the run's fixed
 * clock or SDL's ticks. Menu clicks look up a button on the top screen by its label, wait until no
 * fade is running, and then click a few pixels inside its corner. The fixture skips, boots,
 * reaches the menu and starts games, and TearDown resets the engine's global hooks.
 */
#include "engine/demo_window_fixture.h"

#include <algorithm>

#include "core/config_manager.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/run_clock.h"
#include "core/text_table.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/game.h"
#include "engine/hooked_sdl_system.h"
#include "graphics/screen_effects.h"
#include "menus/main_menu.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "ui/ui.h"
#include "world/location.h"

namespace kz8test {
namespace onscreen {

// A motion event fills only the motion fields and any other type fills the button fields, so a
// button event carries both the button and the position.
void pushMouse(Uint32 type, int x, int y, Uint8 button) {
  SDL_Event event = {};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
  }
  SDL_PushEvent(&event);
}

namespace {

void pushKeyEvent(Uint32 type, SDL_Keycode key, Uint16 modifiers) {
  SDL_Event event = {};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

}  // namespace

void pushKey(SDL_Keycode key, Uint16 modifiers) { pushKeyEvent(SDL_KEYDOWN, key, modifiers); }

void pushKeyRelease(SDL_Keycode key, Uint16 modifiers) { pushKeyEvent(SDL_KEYUP, key, modifiers); }

namespace {

// Uses the fixed run clock whenever it is set, so limits count fixed steps and not wall time.
uint32_t playNowMs() { return g_runClock.fixed() ? g_runClock.nowMs() : SDL_GetTicks(); }

}  // namespace

PlayClock::PlayClock() : m_last(playNowMs()) {}

uint32_t PlayClock::tick() {
  static constexpr uint32_t MAX_FRAME_MS = static_cast<uint32_t>(MAX_FRAME_SECONDS * 1000.0f);
  const uint32_t now = playNowMs();
  // A stalled frame adds at most MAX_FRAME_MS, so a long pause of the machine does not use up a
  // wait's limit at once.
  m_played += std::min(now - m_last, MAX_FRAME_MS);
  m_last = now;
  return m_played;
}

void frame() {
  kz8_cycle();
  if (!g_runClock.fixed()) SDL_Delay(2);  // the real clock moves on before the next frame
}

void frames(int count) {
  for (int i = 0; i < count; ++i) frame();
}

// Tests done once more after the loop, so the result reflects the last frame; with a limit of 0 no
// frame runs.
bool framesUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !done(); ++i) frame();
  return done();
}

bool runUntil(const std::function<bool()>& done, int seconds) {
  PlayClock clock;
  while (!done()) {
    // The condition is tested before the limit, so a condition that already holds returns true
    // without running a frame.
    if (clock.tick() > static_cast<uint32_t>(seconds) * 1000) return false;
    frame();
  }
  return true;
}

// The events are pushed from inside the condition, which runs before every frame, so each press is
// handled in the next frame. While the skip mode lasts, every frame sends a fresh press.
bool runSkippingLines(const std::function<bool()>& done, int seconds) {
  return runUntil(
      [&] {
        MoviePlayer* movie = g_system->moviePlayer();
        if (g_modeStack->topMode() == MODE_MOVIE && movie && movie->skipButtonWidth() > 0) {
          // A press on the skip button in each of two frames ends the movie.
          const int x = movie->skipButtonX() + movie->skipButtonWidth() / 2;
          const int y = movie->skipButtonY() + movie->skipButtonHeight() / 2;
          pushMouse(SDL_MOUSEMOTION, x, y);
          pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
          pushMouse(SDL_MOUSEBUTTONUP, x, y);
        } else if (g_ui && g_ui->m_mode == UI_MODE_SPEECH_SKIP) {
          // The centre of the 1280 x 720 logical screen.
          pushMouse(SDL_MOUSEBUTTONDOWN, 640, 360);
          pushMouse(SDL_MOUSEBUTTONUP, 640, 360);
        }
        return done();
      },
      seconds);
}

void runFor(int ms) {
  PlayClock clock;
  // Past 30 seconds, runUntil's default limit ends the wait early, and that result is ignored.
  runUntil([&] { return clock.tick() >= static_cast<uint32_t>(ms); });
}

MenuButton* findButton(const std::function<bool(const std::string&)>& wanted) {
  // Only the topmost screen is searched, and it is null when there is no menu manager.
  MenuScreen* screen = g_menuManager ? g_menuManager->top() : nullptr;
  if (!screen) return nullptr;
  for (MenuElement* element : screen->elements()) {
    auto* button = dynamic_cast<MenuButton*>(element);
    if (button && button->isEnabled() && wanted(button->label().getText())) return button;
  }
  return nullptr;
}

MenuButton* keyButton(const char* key) {
  const std::string label = TextTable::get(key);
  return findButton([&](const std::string& text) { return text == label; });
}

bool click(const std::function<MenuButton*()>& find) {
  MenuButton* button = nullptr;
  // The lambda stores the button it finds, so the click uses the button seen in the frame the wait
  // ended.
  if (!runUntil([&] { return (button = find()) != nullptr && !g_screenEffects->inEffect(); }, 20)) return false;
  clickAt(button->getX() + 4, button->getY() + 4);
  return true;
}

bool click(const char* key) {
  return click([key] { return keyButton(key); });
}

void clickAt(int x, int y) {
  pushMouse(SDL_MOUSEMOTION, x, y);
  // After each event, 60 ms of play pass so that move, press and release are each handled in their
  // own frames.
  runFor(60);
  pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
  runFor(60);
  pushMouse(SDL_MOUSEBUTTONUP, x, y);
  runFor(60);
}

// The pointer takes ownership of the screenshot buffer and frees it with free().
Pixels readFrame() { return Pixels(g_system->screenshot()); }

Pixels drawGame() {
  g_system->beginFrame();
  g_system->clear(Colour{0, 0, 0, 0});
  g_game->render(0.0f);
  return readFrame();
}

}  // namespace onscreen

void DemoWindowTest::SetUp() {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!fileExists(std::string(KZ8_DEMO_DATA) + "general.kz8a")) GTEST_SKIP() << "no demo data";
  // The settings file has to exist before boot(), because the engine reads it at start-up.
  if (m_display == DemoDisplay::WINDOWED) writeFile(m_user.file(CONFIG_FILE_NAME), "fullscreen=0\n");
  m_userFolder = m_user.path();
}

void DemoWindowTest::TearDown() {
  // Hooks set by one test are global, so they are cleared here to give the next test the engine's
  // defaults.
  if (m_started) kz8_shutdown();
  m_started = false;
  kz8_set_dev_tools_enabled(false);
  setFrameSteps(nullptr);
  kz8_set_system_factory(nullptr);
}

void DemoWindowTest::boot() {
  kz8_set_run_options(m_run);
  startDemoEngine(m_dataFolder, m_userFolder, makeHookedSdlSystem);  // the real window
  m_started = true;
}

void DemoWindowTest::start() {
  boot();
  setMainMenuPage(0);
  ASSERT_TRUE(onscreen::runUntil([] { return g_modeStack->topMode() == MODE_MENU && !g_screenEffects->inEffect(); }))
      << "the main menu";
}

void DemoWindowTest::stop() {
  kz8_shutdown();
  m_started = false;
}

void DemoWindowTest::newGameIn(const char* location, int debug) {
  newGame(location, debug);
  // The fade is started after newGame, so the game mode appears under the fade down, as it does
  // from the menu.
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
}

bool DemoWindowTest::inGame() const {
  return g_modeStack->topMode() == MODE_GAME && g_location && !g_screenEffects->inEffect();
}

}  // namespace kz8test
