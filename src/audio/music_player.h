// Streamed music: the interface of a player that plays one track at a time from
// the "music" archive, cross-fading from the previous one. One back end per
// sound library (MusicPlayer_OpenAL). Main thread only; all streaming work is
// done inside update, once per frame.
#pragma once

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;

  virtual bool init() = 0;
  // path is the music archive's entry ("audio/music/<name>.ogg").
  virtual bool play(const char* path, float volume, bool loop, float fadeSeconds) = 0;
  virtual bool stop(float fadeSeconds) = 0;
  virtual bool update(float dt) = 0;
  virtual void setVolume(float volume) = 0;
  virtual void setMasterVolume(float volume) = 0;
  // The share of their volume every track plays at, fading or not, until
  // told otherwise: the ducking under speech (1 is the whole volume).
  virtual void setDuck(float share) {}
  virtual bool isPlaying() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
};
