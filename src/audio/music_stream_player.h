// The cross-fading music player: two MusicStreams, so that a new track fades
// in while the previous one fades out. Each stream reads the "music" archive
// through an archive object of its own (entries are stored unpacked and read in
// place). A back end gives the streams their sources: MusicPlayer_OpenAL or
// MusicPlayer_Silent. Owned by the audio manager; main thread only.
#pragma once

#include "audio/music_player.h"

class ArchiveFile;
class MusicSource;
class MusicStream;

class MusicStreamPlayer : public MusicPlayer {
 public:
  MusicStreamPlayer();  // opens the "music" archive twice; a missing one stays null
  ~MusicStreamPlayer() override;
  MusicStreamPlayer(const MusicStreamPlayer&) = delete;
  MusicStreamPlayer& operator=(const MusicStreamPlayer&) = delete;

  bool init() override;
  bool play(const char* path, float volume, bool loop, float fadeSeconds) override;
  bool stop(float fadeSeconds) override;
  bool update(float dt) override;
  void setVolume(float volume) override;
  void setMasterVolume(float volume) override;
  void setDuck(float share) override;
  bool isPlaying() override;
  void pause() override;
  void resume() override;

 protected:
  // The source of stream 0 or 1, made by init; the stream owns it.
  virtual MusicSource* makeSource(int stream) = 0;

 private:
  int m_current = 0;  // index of the stream that plays the latest track
  MusicStream* m_streams[2] = {};
  ArchiveFile* m_archives[2] = {};
};
