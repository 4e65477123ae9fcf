// Fixtures of the interface's speech tests: a speech archive ("AUFS") of
// generated voices written where the audio manager looks for it, so that lines
// really play through OpenAL Soft.
#pragma once

#include <map>
#include <string>

namespace kz8test {

// A steady 220 Hz voice of that length, as Ogg Vorbis bytes (`kz8-data ogg`).
std::string speechVoiceOgg(int ms);
// Writes "<dataFolder>audio/speech/english.kzs" holding the voices by key.
void writeSpeechArchive(const std::string& dataFolder, const std::map<std::string, std::string>& voices);

}  // namespace kz8test
