// The services a started engine keeps for the whole process, made for a test
// that runs engine code without kz8_init. The engine uses them without asking
// whether they exist (start-up stops when one is missing), so a fixture that
// runs world, interface or game code holds one of these.
#pragma once
#include <vector>

#include "audio/sound_record.h"

namespace kz8test {

class ProcessParts {
 public:
  // Makes each service that is not there yet; those a fixture made itself
  // (an audio manager with a recording driver, say) stay the fixture's.
  ProcessParts();
  // Frees what this object made, last made first, and leaves the others.
  ~ProcessParts();
  ProcessParts(const ProcessParts&) = delete;
  ProcessParts& operator=(const ProcessParts&) = delete;

  // What the silent sound made here played (empty when the fixture brought
  // its own audio manager).
  SoundRecord& sound() { return m_sound; }

 private:
  SoundRecord m_sound;
  std::vector<void (*)()> m_release;  // one entry per service made here
};

}  // namespace kz8test
