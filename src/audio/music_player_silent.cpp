// The silent music player (see music_player_silent.h).
#include "audio/music_player_silent.h"

#include "audio/music_source_silent.h"

MusicSource* MusicPlayer_Silent::makeSource(int stream) { return new MusicSource_Silent(m_record, m_which, stream); }
