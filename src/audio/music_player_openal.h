// The OpenAL music player: the cross-fading player whose two streams play
// through OpenAL sources. Needs the OpenAL context of the audio driver. Owned
// by the audio manager; main thread only.
#pragma once

#include "audio/music_stream_player.h"

class MusicPlayer_OpenAL : public MusicStreamPlayer {
 protected:
  MusicSource* makeSource(int stream) override;
};
