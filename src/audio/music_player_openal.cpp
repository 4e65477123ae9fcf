// The OpenAL music player (see music_player_openal.h).
#include "audio/music_player_openal.h"

#include "audio/music_source_openal.h"

MusicSource* MusicPlayer_OpenAL::makeSource(int) { return new MusicSource_OpenAL(); }
