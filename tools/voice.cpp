// The voice generator's front: the voices file, the choice between espeak-ng
// and the synthesisers, and running espeak-ng (a child process writing a WAV
// file that is read back and resampled to the archive's rate).
#include "voice.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

const char* const ESPEAK = "espeak-ng";

// The whole string must parse to a finite value in [low, high]: "12abc" fails on the leftover
// text, "nan" on isfinite, and "" on the empty check.
bool number(const std::string& text, float low, float high, float* out) {
  char* end = nullptr;
  *out = strtof(text.c_str(), &end);
  return !text.empty() && *end == 0 && std::isfinite(*out) && *out >= low && *out <= high;
}

bool setting(VoiceSpec& v, const std::string& name, const std::string& value) {
  float f;
  if (name == "kind") {
    if (value == "speech") v.kind = VOICE_SPEECH;
    else if (value == "chirp") v.kind = VOICE_CHIRP;
    else if (value == "purr") v.kind = VOICE_PURR;
    else return false;
    return true;
  }
  if (name == "effect") {
    if (value == "none") v.effect = EFFECT_NONE;
    else if (value == "phone") v.effect = EFFECT_PHONE;
    else if (value == "echo") v.effect = EFFECT_ECHO;
    else if (value == "reverb") v.effect = EFFECT_REVERB;
    else return false;
    return true;
  }
  // The value is assigned before the test, so an empty value still overwrites espeakVoice before
  // false is returned.
  if (name == "espeak") return !(v.espeakVoice = value).empty();
  if (name == "pitch") return number(value, 40, 600, &v.pitch);
  if (name == "rate") return number(value, 4, 6, &v.syllableRate);
  if (name == "formants") return number(value, 0.5f, 2, &v.formantScale);
  if (name == "gain") return number(value, -24, 3, &v.gainDb);
  // Fractional values are truncated, so espeak-pitch=50.7 stores 50; an out-of-range value skips
  // the assignment and falls through to false.
  if (name == "espeak-pitch" && number(value, 0, 99, &f)) return v.espeakPitch = static_cast<int>(f), true;
  if (name == "espeak-speed" && number(value, 80, 450, &f)) return v.espeakSpeed = static_cast<int>(f), true;
  return false;
}

// Linear resampling to VOICE_RATE, channels mixed to one.
SynthSound toArchiveFormat(const SynthSound& in) {
  SynthSound out;
  out.rate = VOICE_RATE;
  out.channels = 1;
  const size_t frames = in.frames();
  std::vector<double> monoIn(frames, 0.0);
  for (size_t i = 0; i < frames; ++i) {
    // Mixes to mono by averaging all channels of a frame, so a stereo frame (100, 300) becomes
    // 200.
    for (int c = 0; c < in.channels; ++c) monoIn[i] += in.samples[i * in.channels + c];
    monoIn[i] /= in.channels;
  }
  // Input frames advanced per output frame: if in.rate is twice VOICE_RATE, step is 2 and every
  // other input frame is taken.
  const double step = static_cast<double>(in.rate) / VOICE_RATE;
  // The last output position never passes the last input frame: with 5 input frames and step 2, (4
  // / 2) + 1 = 3 outputs sit at 0, 2 and 4.
  const size_t outFrames = frames ? static_cast<size_t>((frames - 1) / step) + 1 : 0;
  out.samples.resize(outFrames);
  for (size_t i = 0; i < outFrames; ++i) {
    const double at = i * step;
    const size_t k = static_cast<size_t>(at);
    // At the last input frame there is no following one, so that frame is repeated instead of
    // reading past the end.
    const double f = at - k, next = k + 1 < frames ? monoIn[k + 1] : monoIn[k];
    // Inputs are averages of int16 samples and the blend lies between two of them, so the rounded
    // result stays within int16.
    out.samples[i] = static_cast<int16_t>(std::lround(monoIn[k] * (1 - f) + next * f));
  }
  return out;
}

std::string temporaryBase() {
  // The process id keeps names apart between concurrent runs and the atomic counter apart between
  // calls within one run.
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("kz8-voice-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
      .string();
}

}  // namespace

bool voice_read_table(const std::string& path, std::map<std::string, VoiceSpec>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) return *error = "cannot read " + path, false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Everything from '#' on is a comment; a line that is left with no words is skipped, and its
    // first word is the voice's name.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    VoiceSpec voice;
    if (!(words >> voice.name)) continue;
    for (std::string word; words >> word;) {
      size_t eq = word.find('=');
      if (eq == std::string::npos || !setting(voice, word.substr(0, eq), word.substr(eq + 1)))
        return *error = where + "bad setting '" + word + "' (see --help)", false;
    }
    // A name seen again is refused rather than replacing the earlier voice.
    if (out->count(voice.name)) return *error = where + "a second voice " + voice.name, false;
    (*out)[voice.name] = voice;
  }
  return true;
}

bool voice_espeak_available() {
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "");
  // Searches each PATH folder for an executable espeak-ng, as posix_spawnp will; empty entries are
  // skipped.
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + ESPEAK).c_str(), X_OK) == 0) return true;
  return false;
}

bool voice_espeak(const std::string& text, const VoiceSpec& voice, SynthSound* out, std::string* error) {
  const std::string base = temporaryBase(), textPath = base + ".txt", wavPath = base + ".wav";
  {
    std::ofstream file(textPath, std::ios::binary);
    file << text;
    // The block closes the file before espeak-ng reads it; the stream state also catches a failed
    // open.
    if (!file) return *error = "cannot write " + textPath, false;
  }
  const std::string pitch = std::to_string(voice.espeakPitch), speed = std::to_string(voice.espeakSpeed);
  std::vector<std::string> words = {ESPEAK, "-v", voice.espeakVoice, "-p", pitch, "-s", speed,
                                    "-w", wavPath, "-f", textPath};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child;
  int status = -1;
  // Counts as run only if the spawn works, the wait returns this child, and it exits normally with
  // status 0; a child killed by a signal fails WIFEXITED.
  bool ran = posix_spawnp(&child, ESPEAK, nullptr, nullptr, argv.data(), environ) == 0 &&
             waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  Bytes wav;
  bool read = ran && tool_read_file(wavPath, &wav);
  // Both temporary files are removed on success and failure alike, before any return.
  std::filesystem::remove(textPath);
  std::filesystem::remove(wavPath);
  if (!ran) return *error = "espeak-ng failed on voice " + voice.espeakVoice, false;
  SynthSound sound;
  // A WAV that cannot be read replaces wav_read's message with this one.
  if (!read || !wav_read(wav, &sound, error)) return *error = "espeak-ng wrote no readable WAV file", false;
  *out = toArchiveFormat(sound);
  return true;
}

bool voice_speak(const std::string& text, const VoiceSpec& voice, uint32_t seed, bool useEspeak, SynthSound* out,
                 std::string* error) {
  // Chirp and purr never use espeak-ng; speech uses it only when allowed and the voice names an
  // espeak voice, otherwise the babble synthesiser.
  if (voice.kind == VOICE_CHIRP) {
    *out = voice_chirp(text, seed);
  } else if (voice.kind == VOICE_PURR) {
    *out = voice_purr(text, seed);
  } else if (useEspeak && !voice.espeakVoice.empty()) {
    if (!voice_espeak(text, voice, out, error)) return false;
  } else {
    *out = voice_babble(text, voice, seed);
  }
  // Every path reaches the same effect and then the level fit, so all voices end at their gain
  // setting with the effect applied.
  voice_apply_effect(out, voice.effect, seed);
  voice_fit_level(out, voice.gainDb);
  return true;
}
