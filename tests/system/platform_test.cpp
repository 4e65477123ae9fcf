// The SDL back end: window placement, full screen, events pushed into SDL's
// queue and read back as the frame's InputState, the quit shortcuts and
// Alt+Return, under Xvfb (1920 x 1080).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/config_manager.h"
#include "core/folders.h"
#include "core/run_clock.h"
#include "gl_fixture.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

// Mouse events this test pushes carry this device id. The X server sends real
// ones too (a window appearing under the pointer); those are dropped, so they
// cannot race with the pushed ones.
constexpr Uint32 TEST_MOUSE = 0x4B5A;

int dropRealMouseEvents(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_MOUSEMOTION: return event->motion.which == TEST_MOUSE;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event->button.which == TEST_MOUSE;
    default: return 1;
  }
}

void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod, bool repeat = false) {
  SDL_Event event = {};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushButton(Uint32 type, Uint8 button) {
  SDL_Event event = {};
  event.type = type;
  event.button.which = TEST_MOUSE;
  event.button.button = button;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushMotion(int x, int y) {
  SDL_Event event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.which = TEST_MOUSE;
  event.motion.x = x;
  event.motion.y = y;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

class Platform : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    SDL_SetEventFilter(dropRealMouseEvents, nullptr);
    // Whatever the window system queued while the window opened is not ours.
    m_system->pollEvents();
  }
  void TearDown() override {
    SDL_SetEventFilter(nullptr, nullptr);
    GLTest::TearDown();
  }
};

// The settings store in a temporary user folder.
class PlatformWithSettings : public Platform {
 protected:
  void SetUp() override {
    setUserDataFolder(m_user.path());
    writeFile(m_user.file("kz8.ini"), "fullscreen=0\nmonitor=0\n");
    g_configManager = new ConfigManager();
    Platform::SetUp();
  }
  void TearDown() override {
    Platform::TearDown();
    delete g_configManager;
    g_configManager = nullptr;
  }
  TempDir m_user;
};

}  // namespace

TEST_F(Platform, QuitShortcutsAndClosingTheWindowRequestQuit) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    Uint16 mod;
    bool repeat;
    bool quits;
  };
  const Case cases[] = {
      {"Ctrl+Q", SDLK_q, KMOD_LCTRL, false, true},   {"right Ctrl+Q", SDLK_q, KMOD_RCTRL, false, true},
      {"Alt+F4", SDLK_F4, KMOD_LALT, false, true},   {"right Alt+F4", SDLK_F4, KMOD_RALT, false, true},
      {"Q", SDLK_q, KMOD_NONE, false, false},        {"Alt+Q", SDLK_q, KMOD_LALT, false, false},
      {"Ctrl+F4", SDLK_F4, KMOD_LCTRL, false, false}, {"repeated Ctrl+Q", SDLK_q, KMOD_LCTRL, true, false},
  };
  for (const Case& c : cases) {
    System_SDL_GL fresh;  // the quit flag is never cleared
    pushKey(SDL_KEYDOWN, c.key, c.mod, c.repeat);
    fresh.pollEvents();
    EXPECT_EQ(fresh.shouldQuit(), c.quits) << c.what;
    EXPECT_EQ(fresh.input().key, c.key) << c.what;
    EXPECT_TRUE(fresh.input().flags & INPUT_KEY_DOWN) << c.what;
  }
  EXPECT_FALSE(m_system->shouldQuit());
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  m_system->pollEvents();
  EXPECT_TRUE(m_system->shouldQuit());
}

TEST_F(Platform, EventsBecomeTheFrameInputFlags) {
  struct Case {
    const char* what;
    void (*push)();
    uint32_t flags;
  };
  const Case cases[] = {
      {"left press", [] { pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT); }, INPUT_LEFT_DOWN},
      {"left release", [] { pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT); }, INPUT_LEFT_UP},
      {"right press", [] { pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT); }, INPUT_RIGHT_DOWN},
      {"right release", [] { pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT); }, INPUT_RIGHT_UP},
      {"middle press", [] { pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE); }, 0},
      {"middle release", [] { pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE); }, 0},
      {"key release", [] { pushKey(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE); }, INPUT_KEY_UP},
      {"two presses", [] {
         pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
         pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
       }, INPUT_LEFT_DOWN},
      {"press and release", [] {
         pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
         pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
       }, INPUT_LEFT_DOWN | INPUT_LEFT_UP},
  };
  for (const Case& c : cases) {
    c.push();
    m_system->pollEvents();
    EXPECT_EQ(m_system->input().flags, c.flags) << c.what;
  }
  // The key of a frame is its last press's: a key that comes up after it (or
  // the pressed key's own release) does not hide it. A frame of releases
  // alone names the last released key.
  const struct {
    SDL_Keycode first, then;
    Uint32 firstType, thenType;
    SDL_Keycode key;
  } keys[] = {
      {SDLK_i, SDLK_b, SDL_KEYDOWN, SDL_KEYUP, SDLK_i},
      {SDLK_i, SDLK_i, SDL_KEYDOWN, SDL_KEYUP, SDLK_i},
      {SDLK_b, SDLK_i, SDL_KEYUP, SDL_KEYDOWN, SDLK_i},
      {SDLK_a, SDLK_i, SDL_KEYDOWN, SDL_KEYDOWN, SDLK_i},
      {SDLK_a, SDLK_b, SDL_KEYUP, SDL_KEYUP, SDLK_b},
  };
  for (const auto& k : keys) {
    pushKey(k.firstType, k.first, KMOD_NONE);
    pushKey(k.thenType, k.then, KMOD_NONE);
    m_system->pollEvents();
    EXPECT_EQ(m_system->input().key, k.key) << SDL_GetKeyName(k.first) << " then " << SDL_GetKeyName(k.then);
  }
  pushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
  pushKey(SDL_KEYUP, SDLK_b, KMOD_NONE);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().flags, INPUT_KEY_DOWN | INPUT_KEY_UP);
}

// A press and its release in one frame stay in that frame (a tap, press
// first); a press that follows a release of its button waits for the next
// frame, with what comes after it, so that no frame holds a release before a
// press of the same button.
TEST_F(Platform, EachButtonChangesOnceAFrameAfterAPressAndItsRelease) {
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);  // a double tap in one frame
  pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  pushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().flags, INPUT_LEFT_DOWN | INPUT_LEFT_UP);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().flags, INPUT_LEFT_DOWN | INPUT_LEFT_UP | INPUT_KEY_DOWN);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().flags, 0u);

  pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);  // the end of an earlier press
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().flags, INPUT_RIGHT_UP);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().flags, INPUT_RIGHT_DOWN | INPUT_LEFT_DOWN);
}

TEST_F(Platform, AFrameWithoutEventsKeepsOnlyTheMousePosition) {
  pushMotion(123, 45);
  pushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().mouseX, 123);
  m_system->pollEvents();
  InputState input = m_system->input();
  EXPECT_EQ(input.flags, 0u);
  EXPECT_EQ(input.key, 0);
  EXPECT_EQ(input.mouseX, 123);
  EXPECT_EQ(input.mouseY, 45);
}

TEST_F(Platform, WindowedDisplayIsCentredOnTheMonitor) {
  openDisplay(1280, 720);
  int x = 0, y = 0, w = 0, h = 0;
  // The X server places a new window asynchronously: give it a moment.
  for (int i = 0; i < 100; ++i) {
    SDL_PumpEvents();
    SDL_GetWindowPosition(m_system->window(), &x, &y);
    if (x == 320 && y == 180) break;
    SDL_Delay(10);
  }
  SDL_GetWindowSize(m_system->window(), &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 180);

  struct Case {
    bool haveBounds;
    SDL_Rect bounds;
    bool fullscreen;
    int wantX, wantY;
  };
  const Case cases[] = {{true, {0, 0, 1920, 1080}, false, 320, 180},
                        {true, {1920, 0, 2560, 1440}, false, 1920 + 640, 360},
                        {true, {1920, 0, 2560, 1440}, true, 1920, 0},
                        {false, {}, false, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED}};
  for (const Case& c : cases) {
    kz8_window_position(c.haveBounds ? &c.bounds : nullptr, c.fullscreen, 1280, 720, &x, &y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST_F(Platform, FullScreenUsesTheDesktopAndScalesTheMouse) {
  openDisplay(1280, 720, true);
  EXPECT_EQ(m_system->displayWidth(), 1920);
  EXPECT_EQ(m_system->displayHeight(), 1080);
  EXPECT_EQ(m_system->logicalWidth(), 1280);
  EXPECT_FLOAT_EQ(m_system->mouseScaleX(), 1.5f);
  m_system->pollEvents();
  pushMotion(1000, 1000);
  m_system->pollEvents();
  EXPECT_EQ(m_system->input().mouseX, 666);
  EXPECT_EQ(m_system->input().mouseY, 666);
  EXPECT_TRUE(m_system->input().flags & INPUT_MOUSE_MOVED);
}

// A frame that ends early waits out the rest of its display's refresh, in
// whole milliseconds rounded down; one that took a refresh or more goes on.
TEST(FramePacing, AFrameWaitsOutTheRestOfItsRefresh) {
  const struct {
    uint64_t elapsedUs;
    int refreshHz;
    uint32_t waitMs;
  } cases[] = {
      {0, 60, 16},     {10000, 60, 6},  {15900, 60, 0}, {16667, 60, 0}, {40000, 60, 0},
      {0, 144, 6},     {5000, 30, 28},  {0, 0, 16},     {0, -1, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsedUs << " us at " << c.refreshHz << " Hz");
    EXPECT_EQ(kz8_frame_wait_ms(c.elapsedUs, c.refreshHz), c.waitMs);
  }
}

// On the real clock the frame cycle keeps to the display's refresh even where
// the swap does not wait for it (Xvfb has no vertical sync): the frames after
// the first last a refresh each, short of the wait's rounding. A loaded
// machine can only make them slower.
TEST_F(Platform, FramesOnTheRealClockLastARefreshEach) {
  openDisplay(1280, 720, false);
  ASSERT_FALSE(g_runClock.fixed());
  SDL_DisplayMode mode;
  const int refreshHz = SDL_GetWindowDisplayMode(m_system->window(), &mode) == 0 && mode.refresh_rate > 0
                            ? mode.refresh_rate
                            : DEFAULT_REFRESH_HZ;
  constexpr int FRAMES = 20;
  m_system->beginFrame();
  m_system->swapBuffers();
  const Uint64 start = SDL_GetPerformanceCounter();
  for (int i = 0; i < FRAMES; ++i) {
    m_system->beginFrame();
    m_system->clear(Colour{0, 0, 0, 0});
    m_system->swapBuffers();
  }
  const double elapsedMs =
      static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  EXPECT_GE(elapsedMs, FRAMES * (1000.0 / refreshHz - 1.0)) << "at " << refreshHz << " Hz";
}

TEST_F(Platform, AStaleMonitorIndexFallsBackToTheFirstDisplay) {
  for (int stale : {5, -1}) {
    // The first display of a platform object takes the setting as it is (later
    // ones take the window's own screen).
    System_SDL_GL fresh;
    fresh.setMonitor(stale);
    fresh.setFullscreen(true);
    DisplayConfig request;
    fresh.initDisplay(&request);
    EXPECT_EQ(fresh.monitor(), 0);
    EXPECT_EQ(fresh.displayWidth(), 1920);
    EXPECT_FLOAT_EQ(fresh.mouseScaleX(), 1.5f);
  }
}

TEST_F(PlatformWithSettings, AltReturnTwiceLeavesFullscreenAsItWasAndTheWindowUsable) {
  pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  m_system->pollEvents();
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 1);
  EXPECT_EQ(m_system->displayWidth(), 1920);

  pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT);
  m_system->pollEvents();
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 0);
  EXPECT_EQ(g_configManager->getInt("monitor"), 0);
  EXPECT_EQ(m_system->displayWidth(), GL_TEST_WIDTH);

  m_system->clear(Colour{0, 0, 0, 0});
  m_system->fillRect(0, 0, 10, 10, Colour{255, 255, 255, 255});
  EXPECT_EQ(pixel(5, 5).r, 255);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A held Alt+Return repeats: the repeats change nothing.
  pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, true);
  m_system->pollEvents();
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 0);
  EXPECT_EQ(m_system->displayWidth(), GL_TEST_WIDTH);
  EXPECT_TRUE(m_system->input().flags & INPUT_KEY_DOWN);
}

namespace {
int s_reapplied = 0;
const DisplayConfig* s_reappliedWith = reinterpret_cast<const DisplayConfig*>(1);
}  // namespace

TEST_F(PlatformWithSettings, AltReturnGoesThroughTheInstalledDisplayRoutine) {
  m_system->setDisplayReapplyHook([](const DisplayConfig* request) {
    ++s_reapplied;
    s_reappliedWith = request;
  });
  pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  m_system->pollEvents();
  EXPECT_EQ(s_reapplied, 1);
  EXPECT_EQ(s_reappliedWith, nullptr);
  EXPECT_EQ(g_configManager->getInt("fullscreen"), 1);
}

TEST(PlatformStart, NoVideoIsAFatalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", ":9999", 1);
        System_SDL_GL system;
        DisplayConfig request;
        system.initDisplay(&request);
      },
      ::testing::ExitedWithCode(1), "ERROR: Couldn't initialize SDL: ");
}

TEST(PlatformStart, NothingHappensBeforeTheFirstDisplay) {
  System_SDL_GL system;
  EXPECT_EQ(system.displayWidth(), 0);
  EXPECT_EQ(system.window(), nullptr);
  EXPECT_STREQ(system.platformName(), "linux");
  EXPECT_EQ(system.moviePlayer(), nullptr);
  EXPECT_FALSE(system.hasFeature(0));
}
