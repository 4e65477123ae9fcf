// Fixtures of the interface's speech tests: generated voices for the speech
// archive the data tool writes where the audio manager looks for it
// (writeSpeechArchive), so that lines really play through OpenAL Soft.
#pragma once

#include <string>

#include "support/test_support.h"

namespace kz8test {

// A steady 220 Hz voice of that length, as Ogg Vorbis bytes (`kz8-data ogg`);
// writeSpeechArchive (test_support.h) stores voices by key.
std::string speechVoiceOgg(int ms);

}  // namespace kz8test
