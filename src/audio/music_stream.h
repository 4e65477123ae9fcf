// One music stream: a track's fade-in, fade-out, volume, master volume and
// pause, over the MusicSource that plays it (OpenAL's, or the silent one on the
// run's clock). The music players run every fade and volume change through
// here whatever the source, so a silent run's record shows the engine's own
// cross-fades and ducking. Owned by a MusicStreamPlayer; main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "audio/music_source.h"

class MusicStream {
 public:
  explicit MusicStream(MusicSource* source);  // owns the source
  ~MusicStream();  // closes the track
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Opens the track of size bytes at file's current position; closed on
  // failure. name is the track's path (the silent source records it).
  void open(FILE* file, uint32_t size, const char* name = "");
  bool start(float volume, bool loop, float fadeSeconds);
  void update(float dt);
  void close();
  // Begins a fade-out after which the stream closes (0 seconds: silent at once).
  void fadeOutAndStop(float fadeSeconds);
  void pause();
  void resume();
  void setGain(float volume);
  void setMasterVolume(float volume);
  // The share of the volume the stream plays at, over its fades (ducking).
  void setDuck(float share);

  bool isOpen() const { return m_source->isOpen(); }
  bool isSourcePlaying() const { return m_source->isPlaying(); }
  bool isFadingIn() const { return m_fadingIn; }
  bool isFadingOut() const { return m_fadingOut; }
  bool isPaused() const { return m_paused; }
  float volume() const { return m_volume; }

 private:
  MusicSource* m_source;  // owned
  float m_masterVolume = 1.0f;  // the music volume setting
  float m_duck = 1.0f;          // the share of the volume under speech
  bool m_fadingIn = false;
  bool m_fadingOut = false;
  bool m_stopAfterFade = false;
  float m_fadeInRate = 1.0f;   // volume units per second
  float m_fadeOutRate = 1.0f;  // volume units per second
  float m_volume = 0.0f;       // 0..1, before the master volume
  float m_targetVolume = 0.0f;
  bool m_paused = false;
};
