// What the silent sound back ends did, frame by frame: every start, stop,
// end, pause, resume, gain change, wrap and seek of every source (the ten
// effect and speech channels, the two streams of each music player, the
// movie's sound), with the run's frame number (core/run_clock.h), the gain the
// source has from then on and its position in the sound. A run on the fixed
// clock makes the same record every time, so tests read cross-fades, ducking
// and speech timing from it exactly. The engine owns one record per run and
// hands it to the silent back ends it makes. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SoundSource {
  CHANNEL,     // an effect or speech channel of the audio driver, index 0 to 9
  GAME_MUSIC,  // a stream of the game's music player, index 0 or 1
  MENU_MUSIC,  // a stream of the menu's music player, index 0 or 1
  MOVIE,       // the sound of the movie that plays, index 0
};

enum class SoundChange {
  START,   // a new sound from its beginning
  STOP,    // stopped (or closed) before its end
  END,     // a sound that does not loop reached its end
  PAUSE,
  RESUME,
  GAIN,    // the gain changed
  WRAP,    // a looping sound went back to its beginning
  SEEK,    // the position was set (a movie's clock)
};

struct SoundEvent {
  uint64_t frame = 0;  // g_runClock.frame() when it happened
  SoundSource source = SoundSource::CHANNEL;
  int index = 0;
  SoundChange change = SoundChange::START;
  float gain = 0.0f;      // the source's gain from this event on (music: volume × master volume)
  double position = 0.0;  // seconds into the sound
  double length = 0.0;    // seconds of the whole sound; 0 when unknown
  bool loop = false;
  std::string name;       // START of a music stream: the track's path
};

class SoundRecord {
 public:
  // Stamps the event with the run's frame and keeps it.
  void add(SoundEvent event);
  void clear() { m_events.clear(); }
  const std::vector<SoundEvent>& events() const { return m_events; }
  // The events of one source, in order.
  std::vector<SoundEvent> of(SoundSource source, int index) const;

  // One line of text for an event (failure messages, logs).
  static std::string describe(const SoundEvent& event);
  static const char* sourceName(SoundSource source);
  static const char* changeName(SoundChange change);

 private:
  std::vector<SoundEvent> m_events;
};
