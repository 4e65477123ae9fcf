// The engine's spine: process entry, start-up, the frame cycle and shutdown.
// Start-up creates every long-lived service in one fixed order and shutdown
// releases them in another; each frame dispatches on the top of the game-mode
// stack. Main thread only.
#pragma once

#include <cstdint>

struct DisplayConfig;
class System;

// The engine's main routine, called by the process entry with its arguments.
// Sets the data and user folders, runs the engine, returns the exit status 0.
extern "C" int SDL_main(int argc, char* argv[]);

int kz8_run();
void kz8_init(const DisplayConfig* request);
void kz8_cycle();
void kz8_shutdown();
bool kz8_initialised();

// Applies a display request, or with null the platform's current display again:
// world scale, full screen and monitor from the settings, window and context,
// cache budgets and fonts.
void kz8_apply_display(const DisplayConfig* request);
void kz8_set_screen_scale(const DisplayConfig* config);
// Seeds the C runtime's rand, which a few callers use besides g_randomState,
// from the operating system's millisecond clock.
void kz8_seed_crt_rand();

// True while a game (g_game) exists. The menus ask it to enable their buttons.
bool kz8_game_exists();

// The platform object kz8_init creates: a System_SDL_GL unless a test installs
// a factory of its own (a headless System, say). The engine owns the result.
using SystemFactory = System* (*)();
void kz8_set_system_factory(SystemFactory factory);

// The calls the frame cycle makes into the subsystems that own the game modes.
// Each entry is set by its subsystem when it exists; an empty entry does nothing
// (answers keep / false). Tests replace entries with fakes.
struct ModeOwners {
  // The game state (game, prologue, quit and end modes).
  void (*gameUpdate)(float dt) = nullptr;
  void (*gameRender)(float dt) = nullptr;
  bool (*gameRenderMessage)(float dt) = nullptr;  // false once the prologue text has expired
  void (*deleteGame)() = nullptr;
  bool (*gameExists)() = nullptr;
  // The menus.
  bool (*menuUpdate)(float dt) = nullptr;  // false when the last screen closed
  void (*menuRender)(float dt) = nullptr;
  bool (*menuIsActive)() = nullptr;        // a menu screen is open
  void (*runMenu)(int type) = nullptr;
  void (*setMainMenuPage)(int page) = nullptr;
  // The movie player.
  bool (*movieUpdate)(float dt) = nullptr;
  void (*movieRender)(float dt) = nullptr;
  void (*movieUnload)() = nullptr;
  // Sound and notices.
  void (*audioUpdate)(float dt) = nullptr;
  void (*stopMenuMusic)() = nullptr;
  void (*updateNotices)(float dt) = nullptr;
};
ModeOwners& kz8_mode_owners();

// The update and render steps of one mode, as kz8_cycle runs them (exposed for
// tests of the mode transitions). A mode of 0 or above 13 is fatal.
bool kz8_mode_update(int32_t mode, float dt);
void kz8_mode_render(int32_t mode, float dt);

constexpr float MAX_FRAME_SECONDS = 1.0f / 15.0f;
constexpr float MODE_FADE_SECONDS = 0.5f;
constexpr float STARTUP_FADE_SECONDS = 0.75f;
