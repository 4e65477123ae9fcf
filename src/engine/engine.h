// The engine's spine: process entry, start-up, the frame cycle and shutdown.
// Start-up creates every long-lived service in one fixed order and shutdown
// releases them in another; each frame dispatches on the top of the game-mode
// stack. Main thread only.
#pragma once

#include <cstdint>

struct DisplayConfig;
class SoundRecord;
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

// How a run keeps time, makes sound and draws its random numbers: a plain
// record of choices that kz8_init reads. The game's process keeps the defaults
// (the real clock, OpenAL, draws seeded from the clock); a test or the soak
// sets other choices before kz8_init, and they hold for that run only
// (kz8_shutdown puts the defaults back).
struct RunOptions {
  // The clock moves this many milliseconds each frame (core/run_clock.h); 0
  // is the real clock. FIXED_STEP_MS is the step of the tests and the soak.
  uint32_t fixedStepMs = 0;
  // Silent sound back ends for effects and speech, both music players and the
  // movies: they play nothing, keep every sound's position on the run's clock
  // and write what they do to kz8_sound_record(). Movies then run on the
  // run's clock too (video/movie_player_theora.h). With the fixed step as
  // well, a run repeats itself frame for frame.
  bool silentSound = false;
  // Both random generators (the C runtime's and g_randomState) start from the
  // seed; otherwise from the clock.
  bool seeded = false;
  uint32_t seed = 0;
  // Off, kz8_cycle draws and shows no frame: each still runs its render pass
  // (which also moves modes on and lays out text), and the platform skips the
  // drawing (System::setDrawing). A test then draws the frames it reads back
  // itself; on Mesa's software renderer the tests spent most of their time
  // drawing frames that no check read.
  bool drawEveryFrame = true;
  // On the real clock each frame lasts at least one display refresh, also
  // where the swap does not wait for it (System_SDL_GL); off for benchmarks,
  // which time the engine's own work.
  bool paceFrames = true;
};
void kz8_set_run_options(const RunOptions& options);
const RunOptions& kz8_run_options();
// The record of the silent sound back ends of the current (or last) run,
// emptied by kz8_init.
SoundRecord& kz8_sound_record();

// The fixed step of the tests and the soak: the largest whole millisecond
// under the engine's own cap of a frame's time (MAX_FRAME_SECONDS, 66.7 ms),
// so that no frame's time is cut and the logic, the platform's ticks and the
// sound keep the same time. A frame on Mesa's software renderer takes 36 to 54
// ms of wall time, so on this step a run plays at least as fast as on the real
// clock, where such frames count their own 36 to 54 ms.
constexpr uint32_t FIXED_STEP_MS = 66;

// The platform object kz8_init creates: a System_SDL_GL unless a test installs
// a factory of its own (a headless System, say). The engine owns the result.
using SystemFactory = System* (*)();
void kz8_set_system_factory(SystemFactory factory);

// The update and render steps of one mode, as kz8_cycle runs them (exposed for
// tests of the mode transitions). A mode of 0 or above 13 is fatal.
bool kz8_mode_update(int32_t mode, float dt);
void kz8_mode_render(int32_t mode, float dt);

constexpr float MAX_FRAME_SECONDS = 1.0f / 15.0f;
constexpr float MODE_FADE_SECONDS = 0.5f;
constexpr float STARTUP_FADE_SECONDS = 0.75f;
