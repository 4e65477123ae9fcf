// The record of the silent sound back ends (see sound_record.h).
#include "audio/sound_record.h"

#include <cstdio>

#include "core/run_clock.h"

void SoundRecord::add(SoundEvent event) {
  // Any frame the caller set is overwritten, so each event carries the clock's frame at the moment
  // it is added.
  event.frame = g_runClock.frame();
  m_events.push_back(std::move(event));
}

// A linear scan that returns copies in the order the events were added; an unknown source or index
// gives an empty vector.
std::vector<SoundEvent> SoundRecord::of(SoundSource source, int index) const {
  std::vector<SoundEvent> found;
  for (const SoundEvent& event : m_events)
    if (event.source == source && event.index == index) found.push_back(event);
  return found;
}

const char* SoundRecord::sourceName(SoundSource source) {
  switch (source) {
    case SoundSource::CHANNEL: return "channel";
    case SoundSource::GAME_MUSIC: return "game music";
    case SoundSource::MENU_MUSIC: return "menu music";
    case SoundSource::MOVIE: return "movie";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to the enum.
  return "?";
}

const char* SoundRecord::changeName(SoundChange change) {
  switch (change) {
    case SoundChange::START: return "start";
    case SoundChange::STOP: return "stop";
    case SoundChange::END: return "end";
    case SoundChange::PAUSE: return "pause";
    case SoundChange::RESUME: return "resume";
    case SoundChange::GAIN: return "gain";
    case SoundChange::WRAP: return "wrap";
    case SoundChange::SEEK: return "seek";
  }
  return "?";
}

std::string SoundRecord::describe(const SoundEvent& event) {
  char text[160];
  // The 160-byte buffer holds the fixed part, for example "frame 12: game music 1 start, gain
  // 0.5000, at 0.000 s of 3.000 s, looping"; the name is appended afterwards as a std::string, so
  // a long path is not cut off.
  snprintf(text, sizeof(text), "frame %llu: %s %d %s, gain %.4f, at %.3f s of %.3f s%s",
           static_cast<unsigned long long>(event.frame), sourceName(event.source), event.index,
           changeName(event.change), static_cast<double>(event.gain), event.position, event.length,
           event.loop ? ", looping" : "");
  std::string line = text;
  if (!event.name.empty()) line += ", " + event.name;
  return line;
}
