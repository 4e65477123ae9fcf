// The script functions for sound, music, movies and the game's flow: effects
// at once or queued on an object, music with fades, movies, the end of the
// game and the autosave (the game installs "prologue" itself). The function table has
// checked the counts and the context before an effect runs. Main thread only.
#pragma once

// Installs "play_sfx", "stop_sfx", "play_music", "stop_music", "end_game",
// "play_movie" and "auto_save".
void kz8_install_flow_functions();

// Loads the movie through the platform's player and, when it loads, pushes the
// movie mode; false (nothing pushed) without a player or a movie, and false
// with the movie unloaded again (and a warning logged) when the mode stack
// refuses the push. The script function "play_movie" and the main menu's New
// game share it.
bool kz8_play_movie(const char* name);
