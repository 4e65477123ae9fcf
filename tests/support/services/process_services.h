// The services a started engine keeps for the whole process, made for a test
// that runs engine code without kz8_init. The engine uses them without asking
// whether they exist (start-up stops when one is missing), so a fixture that
// runs world, interface or game code holds one of these.
// The hints read "globals/hints.xml" as they are made: mount data that has
// one (an empty file will do), or make g_hints first.
#pragma once
#include <vector>

#include "audio/sound_record.h"

namespace kz8test {

class ProcessServices {
 public:
  // Makes each service that is not there yet; those a fixture made itself
  // (an audio manager with a recording driver, say) stay the fixture's.
  ProcessServices();
  // Frees the service in each slot it filled, last filled first; a test that
  // put its own service in such a slot hands it over. Slots the fixture
  // filled itself are left alone.
  ~ProcessServices();
  ProcessServices(const ProcessServices&) = delete;
  ProcessServices& operator=(const ProcessServices&) = delete;

 private:
  SoundRecord m_sound;  // what the silent sound made here plays into
  std::vector<void (*)()> m_release;  // one entry per service made here
};

}  // namespace kz8test
