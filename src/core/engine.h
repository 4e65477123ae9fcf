// The engine's spine: process entry, start-up, the frame cycle and shutdown.
#pragma once

struct DisplayConfig;

// The engine's main routine, called by the process entry with its arguments.
// Sets the data and user folders, runs the engine, returns the exit status 0.
int SDL_main(int argc, char* argv[]);

int kz8_run();
void kz8_init(const DisplayConfig* request);
void kz8_shutdown();
