// How the movie subsystem joins the life cycle (see wiring.h): the movie
// hooks (sprites, recordings, the speech box for subtitles), the flow script
// functions, and the player the game's platform holds for the process
// lifetime.
#include "engine/engine.h"
#include "engine/wiring.h"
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

void drawSubtitle(const char* text, float x, float y) {
  drawSpeechBox(x, y, text, SUBTITLE_STYLE, SUBTITLE_TAIL, SUBTITLE_BIAS);
}

}  // namespace

void kz8_start_movies() {
  kz8_install_movie_hooks();
  MovieHooks& movieHooks = kz8_movie_hooks();
  if (!movieHooks.drawSubtitle) movieHooks.drawSubtitle = drawSubtitle;
  kz8_install_flow_functions();

  // Only the game's SDL platform (or a test's kind of it) plays movies; a
  // headless platform is given a player by the test, or has none (a New game
  // there starts without the intro).
  if (dynamic_cast<System_SDL_GL*>(g_system) && !g_system->moviePlayer())
    g_system->setMoviePlayer(new MoviePlayerTheora(
        kz8_run_options().silentSound ? MovieTiming::RUN_CLOCK : MovieTiming::OPENAL_SOUND, &kz8_sound_record()));
}

