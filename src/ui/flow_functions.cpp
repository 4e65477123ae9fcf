// The flow script functions (see flow_functions.h).
#include "ui/flow_functions.h"

#include <cstdint>

#include "audio/audio_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"

namespace {

constexpr float END_GAME_FADE_SECONDS = 0.5f;
constexpr float PERCENT = 0.01f;
constexpr float MS = 0.001f;

GameObject* findObject(const char* name, const char* format) {
  GameObject* object = g_location->findObjectByHash(kz8_hash(name));
  if (!object) scriptError(format, name);
  return object;
}

// (channel, sound, volume %, loop) at once; (object, channel, sound, volume %,
// loop) when the object's queue reaches it; any other count does nothing.
uint8_t playSfx(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 4) {
    g_audioManager->playSfx(strings[1], g_audioManager->mapSfxChannel(static_cast<unsigned>(ints[0])),
                            static_cast<float>(ints[2]) * PERCENT, ints[3] != 0);
  } else if (argc == 5) {
    GameObject* object = findObject(strings[0], "can't find object [%s] in #play_sfx\n");
    object->pushAction(ACTION_PLAY_SFX);
    object->addIntArg(ints[1]);
    object->addStringArg(strings[2]);
    object->addIntArg(ints[3]);
    object->addIntArg(ints[4]);
  }
  return 0;
}

// (channel) at once; (object, channel) when the object's queue reaches it.
uint8_t stopSfx(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 1) {
    g_audioManager->stopSfx(g_audioManager->mapSfxChannel(static_cast<unsigned>(ints[0])));
    return 0;
  }
  GameObject* object = findObject(strings[0], "can't find object [%s] in #stop_sfx");
  object->pushAction(ACTION_STOP_SFX);
  object->addIntArg(ints[1]);
  return 0;
}

uint8_t playMusic(unsigned argc, int32_t* ints, const char** strings) {
  float fade = argc == 4 ? static_cast<float>(ints[3]) * MS : 0.0f;
  g_audioManager->playMusic(strings[0], static_cast<float>(ints[1]) * PERCENT, ints[2] != 0, fade);
  return 0;
}

uint8_t stopMusic(unsigned argc, int32_t* ints, const char** strings) {
  float fade = argc == 1 ? static_cast<float>(ints[0]) * MS : 0.0f;
  g_audioManager->stopMusic(fade);
  return 0;
}

// With a parameter the ending with the credits, without one back to the menu.
// The fade starts even when the mode is already on top and is not pushed again.
uint8_t endGame(unsigned argc, int32_t* ints, const char** strings) {
  g_modeStack->push(argc > 0 ? MODE_END_GAME : MODE_QUIT_GAME);
  g_screenEffects->start(FADE_DOWN, END_GAME_FADE_SECONDS);
  return 1;
}

uint8_t playMovie(unsigned argc, int32_t* ints, const char** strings) {
  kz8_play_movie(strings[0]);
  return 1;
}

uint8_t autoSave(unsigned argc, int32_t* ints, const char** strings) {
  g_gameServices->autosave();
  return 0;
}

}  // namespace

// Only the movie mode unloads a movie when it ends: a movie left loaded
// without it would make the next load fatal.
bool kz8_play_movie(const char* name) {
  MoviePlayer* player = g_system->moviePlayer();
  if (!player || !player->load(name)) return false;
  if (g_modeStack->push(MODE_MOVIE)) return true;
  player->unload();
  kz8_log(kz8_format("Movie '%s' not played: the movie mode could not be entered", name), "WARNING: ");
  return false;
}

void kz8_install_flow_functions() {
  kz8_set_script_effect("play_sfx", playSfx);
  kz8_set_script_effect("stop_sfx", stopSfx);
  kz8_set_script_effect("play_music", playMusic);
  kz8_set_script_effect("stop_music", stopMusic);
  kz8_set_script_effect("end_game", endGame);
  kz8_set_script_effect("play_movie", playMovie);
  kz8_set_script_effect("auto_save", autoSave);
}
