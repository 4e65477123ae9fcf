// The engine's spine: process entry, start-up, the frame cycle and shutdown.
#pragma once

struct DisplayConfig;

// The engine's main routine, called by the process entry with its arguments.
// Sets the data and user folders, runs the engine, returns the exit status 0.
int SDL_main(int argc, char* argv[]);

int kz8_run();
void kz8_init(const DisplayConfig* request);
void kz8_cycle();
void kz8_shutdown();

// Applies a display request, or with null the platform's current display again:
// world scale, full screen and monitor from the settings, window and context,
// cache budgets and fonts.
void kz8_apply_display(const DisplayConfig* request);
void kz8_set_screen_scale(const DisplayConfig* config);

// True while a game (g_game) exists. The menus ask it to enable their buttons.
bool kz8_game_exists();
