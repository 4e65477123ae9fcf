// The OpenAL music player: two MusicStreams, so that a new track fades in while
// the previous one fades out. Each stream reads the "music" archive through an
// archive object of its own (entries are stored unpacked and read in place).
// Owned by the audio manager; main thread only.
#pragma once

#include "audio/music_player.h"

class ArchiveFile;
class MusicStream;

class MusicPlayer_OpenAL : public MusicPlayer {
 public:
  MusicPlayer_OpenAL();  // opens the "music" archive twice; a missing one stays null
  ~MusicPlayer_OpenAL() override;
  MusicPlayer_OpenAL(const MusicPlayer_OpenAL&) = delete;
  MusicPlayer_OpenAL& operator=(const MusicPlayer_OpenAL&) = delete;

  bool init() override;
  bool play(const char* path, float volume, bool loop, float fadeSeconds) override;
  bool stop(float fadeSeconds) override;
  bool update(float dt) override;
  void setVolume(float volume) override;
  void setMasterVolume(float volume) override;
  bool isPlaying() override;
  void pause() override;
  void resume() override;

 private:
  int m_current = 0;  // index of the stream that plays the latest track
  MusicStream* m_streams[2] = {};
  ArchiveFile* m_archives[2] = {};
};
