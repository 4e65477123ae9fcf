// How the movie subsystem joins the life cycle (see wiring.h): the movie
// mode's owners, the main menu's intro on New game, the movie hooks (sprites,
// recordings, the speech box for subtitles), the flow script functions, and
// the player the game's platform holds for the process lifetime.
#include <typeinfo>

#include "engine/engine.h"
#include "engine/wiring.h"
#include "menus/main_menu.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "system/system_sdl_gl.h"
#include "ui/flow_functions.h"
#include "video/movie_player_theora.h"
#include "world/speech_box.h"

namespace {

constexpr int SUBTITLE_STYLE = 2;  // a voiceover's monologue box
constexpr int SUBTITLE_TAIL = 1;
constexpr int SUBTITLE_BIAS = 0;

MoviePlayer* player() { return g_system ? g_system->moviePlayer() : nullptr; }

// Without a player the movie mode has nothing to show and ends at once.
bool movieUpdate(float dt) {
  MoviePlayer* movie = player();
  return movie && movie->update(dt);
}

void movieRender(float dt) {
  if (MoviePlayer* movie = player()) movie->render(dt);
}

void movieUnload() {
  if (MoviePlayer* movie = player()) movie->unload();
}

void playMenuMovie(const char* name) { kz8_play_movie(name); }

void drawSubtitle(const char* text, float x, float y) {
  drawSpeechBox(x, y, text, SUBTITLE_STYLE, SUBTITLE_TAIL, SUBTITLE_BIAS);
}

}  // namespace

void kz8_start_movies() {
  ModeOwners& owners = kz8_mode_owners();
  if (!owners.movieUpdate) owners.movieUpdate = movieUpdate;
  if (!owners.movieRender) owners.movieRender = movieRender;
  if (!owners.movieUnload) owners.movieUnload = movieUnload;
  MainMenuHooks& hooks = mainMenuHooks();
  if (!hooks.playMovie) hooks.playMovie = playMenuMovie;

  kz8_install_movie_hooks();
  MovieHooks& movieHooks = kz8_movie_hooks();
  if (!movieHooks.drawSubtitle) movieHooks.drawSubtitle = drawSubtitle;
  kz8_install_flow_functions();

  // Only the game's platform plays movies; a test's platform is given a player
  // by the test, or has none (a New game there starts without the intro).
  if (g_system && typeid(*g_system) == typeid(System_SDL_GL) && !g_system->moviePlayer())
    g_system->setMoviePlayer(new MoviePlayerTheora(
        kz8_run_options().silentSound ? MovieTiming::RUN_CLOCK : MovieTiming::OPENAL_SOUND, &kz8_sound_record()));
}

void kz8_unload_movie() {
  if (MoviePlayer* movie = player()) movie->unload();
}
