// The silent music player: the same cross-fading player, with fades, volumes,
// pauses and ducking run by the same code as the OpenAL one, whose two streams
// play nothing and keep their tracks' positions on the run's clock, writing
// what they do to a SoundRecord. Owned by the audio manager; main thread only.
#pragma once

#include "audio/music_stream_player.h"
#include "audio/sound_record.h"

class MusicPlayer_Silent : public MusicStreamPlayer {
 public:
  // which is SoundSource::GAME_MUSIC or MENU_MUSIC; the record may be null.
  MusicPlayer_Silent(SoundRecord* record, SoundSource which) : m_record(record), m_which(which) {}

 protected:
  MusicSource* makeSource(int stream) override;

 private:
  SoundRecord* m_record;
  SoundSource m_which;
};
