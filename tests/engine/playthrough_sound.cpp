// The play-through's ears (see playthrough_sound.h).
#include "engine/playthrough_sound.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "audio/audio_manager.h"
#include "core/mode_stack.h"
#include "engine/engine.h"

namespace kz8test {
namespace {

constexpr ALuint MAX_PROBED_SOURCE = 256;  // OpenAL Soft numbers its sources from 1
constexpr double QUIET_STEP = 0.1;         // seconds of the windows the quietest is sought in
constexpr double PI = 3.14159265358979323846;
// OpenAL Soft's wave writer as the tests set it up: 44.1 kHz, 16-bit stereo.
constexpr uint64_t WAV_BYTES_PER_SECOND = 44100 * 4;

// ---------------------------------------------------------------------------
// The child's hook
// ---------------------------------------------------------------------------

// A frame as the recording saw it: the WAV file's size at its end and how
// much the file grew during it.
struct RecentFrame {
  uint64_t end = 0;
  uint64_t grown = 0;
};

struct Watch {
  std::string wavPath;
  int segment = -1;
  std::string track;  // the current track last seen
  std::vector<MusicChange> changes;
  bool twoHeard = false;  // two tracks have played since the last change
  std::vector<MusicFrame> frames;
  int frame = 0;
  uint64_t lastBytes = 0;  // the WAV file's size at the last frame; 0: none yet
  std::deque<RecentFrame> recent;  // the frames of the last half second
  void (*audioUpdate)(float) = nullptr;  // the frame cycle's own
};
Watch s_watch;

uint64_t wavBytes() {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(s_watch.wavPath, error);
  return error ? 0 : size;
}

// The gains of the game-music sources that play: the streaming sources (the
// engine's effects and speech have one buffer each). In play the menu music
// is off and no movie runs, so these are the game music's.
std::vector<float> streamingGains() {
  std::vector<float> gains;
  for (ALuint source = 1; source <= MAX_PROBED_SOURCE; ++source) {
    if (!alIsSource(source)) continue;
    ALint type = 0, state = 0;
    alGetSourcei(source, AL_SOURCE_TYPE, &type);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (type != AL_STREAMING || state != AL_PLAYING) continue;
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    gains.push_back(gain);
  }
  return gains;
}

// How much the recording grew since the last frame; the frame joins the
// recent ones. The one look at the file's size each frame.
uint64_t frameBytes() {
  const uint64_t now = wavBytes();
  const uint64_t grown = s_watch.lastBytes && now > s_watch.lastBytes ? now - s_watch.lastBytes : 0;
  s_watch.lastBytes = now;
  s_watch.recent.push_back({now, grown});
  while (s_watch.recent.front().end + WAV_BYTES_PER_SECOND / 2 < now) s_watch.recent.pop_front();
  return grown;
}

// The longest of the recent frames: a location loads a few frames before its
// music starts, and a stall there can silence the start of the fade.
uint64_t longestRecentFrame() {
  uint64_t longest = 0;
  for (const RecentFrame& frame : s_watch.recent) longest = std::max(longest, frame.grown);
  return longest;
}

void noteFadeEnd(size_t playing) {
  if (s_watch.changes.empty() || s_watch.changes.back().fadeEnd != 0) return;
  if (playing >= 2) s_watch.twoHeard = true;
  else if (s_watch.twoHeard) s_watch.changes.back().fadeEnd = s_watch.lastBytes;
}

void watchFrame(float dt) {
  s_watch.audioUpdate(dt);
  ++s_watch.frame;
  const uint64_t grown = frameBytes();
  if (!g_audioManager) return;
  if (g_audioManager->currentMusic() != s_watch.track) {
    s_watch.track = g_audioManager->currentMusic();
    s_watch.changes.push_back({s_watch.segment, s_watch.lastBytes, 0, longestRecentFrame(), s_watch.track});
    s_watch.twoHeard = false;
  }
  if (!s_watch.changes.empty() && s_watch.changes.back().fadeEnd == 0)
    s_watch.changes.back().longestFrame = std::max(s_watch.changes.back().longestFrame, grown);
  if (g_modeStack->topMode() != MODE_GAME || g_audioManager->menuMusicOn()) return;
  const std::vector<float> gains = streamingGains();
  noteFadeEnd(gains.size());
  if (gains.size() != 1) return;
  s_watch.frames.push_back({s_watch.frame, g_audioManager->isSpeechPlaying(), gains[0],
                            g_audioManager->musicTrackVolume() * g_audioManager->musicVolume()});
}

// ---------------------------------------------------------------------------
// Goertzel
// ---------------------------------------------------------------------------

// The power of one tone over the samples, Hann-windowed so that a strong
// neighbour a few hertz off does not leak in.
double goertzel(const float* samples, size_t count, double rate, double hz) {
  const double w = 2.0 * PI * hz / rate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * PI * static_cast<double>(i) / static_cast<double>(count - 1));
    windowSum += window;
    const double s0 = window * samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double real = s1 - s2 * std::cos(w);
  const double imaginary = s2 * std::sin(w);
  const double amplitude = 2.0 * std::sqrt(real * real + imaginary * imaginary) / windowSum;
  return amplitude * amplitude / 2.0;
}

}  // namespace

void soundWatchStart(const std::string& wavPath) {
  ModeOwners& owners = kz8_mode_owners();
  s_watch.wavPath = wavPath;
  ++s_watch.segment;
  s_watch.track.clear();
  s_watch.lastBytes = 0;
  s_watch.recent.clear();
  if (owners.audioUpdate == watchFrame || !owners.audioUpdate) return;
  s_watch.audioUpdate = owners.audioUpdate;
  owners.audioUpdate = watchFrame;
}

void soundWatchWrite(const std::string& path) {
  std::ofstream out(path);
  for (const MusicChange& change : s_watch.changes)
    out << "music " << change.segment << " " << change.bytes << " " << change.fadeEnd << " " << change.longestFrame
        << " " << change.track << "\n";
  for (const MusicFrame& frame : s_watch.frames)
    out << "frame " << frame.frame << " " << frame.speech << " " << frame.gain << " " << frame.full << "\n";
}

void readSoundWatch(const std::string& path, std::vector<MusicChange>* changes, std::vector<MusicFrame>* frames) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "music") {
      MusicChange change;
      fields >> change.segment >> change.bytes >> change.fadeEnd >> change.longestFrame;
      fields >> change.track;  // empty once the game has gone
      changes->push_back(change);
    } else if (kind == "frame") {
      MusicFrame frame;
      fields >> frame.frame >> frame.speech >> frame.gain >> frame.full;
      frames->push_back(frame);
    }
  }
}

double noteHz(const std::string& note) {
  static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                            {'G', -2}, {'A', 0},  {'B', 2}};
  int semitones = steps.at(note[0]);
  size_t at = 1;
  if (note[at] == '#') ++semitones, ++at;
  else if (note[at] == 'b') --semitones, ++at;
  semitones += 12 * (std::stoi(note.substr(at)) - 4);
  return 440.0 * std::pow(2.0, semitones / 12.0);
}

std::vector<double> trackTones(const std::string& track) {
  // From demo/audio/music/*.synth: notes each track holds all through its
  // loop that the tracks it meets at a location change neither play nor
  // carry as an overtone.
  static const std::map<std::string, std::vector<const char*>> notes = {
      // the string pad's four chords, less D3 (the star's drone)
      {"gallery_night", {"F2", "G2", "A2", "B2", "C3", "E3", "G3"}},
      // the low drone under the music box
      {"archive_clock", {"F1"}},
      // one note of each of the two sine chords that no other track holds
      {"roof_wind", {"G#4", "C#4"}},
      // the drone under the rising arpeggios (its A3 is the hall's A2
      // overtone), then the low D under the chord
      {"lantern_star", {"D3", "D2"}},
  };
  std::vector<double> hz;
  const auto found = notes.find(track);
  if (found != notes.end())
    for (const char* note : found->second) hz.push_back(noteHz(note));
  return hz;
}

// ---------------------------------------------------------------------------
// The recording
// ---------------------------------------------------------------------------

WaveRecording::WaveRecording(const std::string& bytes) {
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    memcpy(&size, &bytes[at + 4], 4);
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16) {
      uint16_t c = 0, b = 0;
      uint32_t rate = 0;
      memcpy(&c, &bytes[at + 10], 2);
      memcpy(&rate, &bytes[at + 12], 4);
      memcpy(&b, &bytes[at + 22], 2);
      channels = c, bits = b, m_rate = rate;
    } else if (bytes.compare(at, 4, "data") == 0) {
      if (bits != 16 || channels < 1) return;
      m_dataStart = at + 8;
      m_frameBytes = 2 * channels;
      // The size field is only right once the writer closed the file.
      const size_t frames = (bytes.size() - m_dataStart) / m_frameBytes;
      m_samples.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c) {
          int16_t v = 0;
          memcpy(&v, &bytes[m_dataStart + i * m_frameBytes + 2 * c], 2);
          sum += v;
        }
        m_samples[i] = static_cast<float>(sum / channels / 32768.0);
      }
      return;
    }
    at += 8 + size + (size & 1);
  }
}

double WaveRecording::secondAt(uint64_t bytes) const {
  return (static_cast<double>(bytes) - static_cast<double>(m_dataStart)) / m_frameBytes / m_rate;
}

double WaveRecording::rms(double from, double to) const {
  const size_t first = static_cast<size_t>(std::max(0.0, from) * m_rate);
  const size_t last = std::min(m_samples.size(), static_cast<size_t>(std::max(0.0, to) * m_rate));
  if (last <= first) return 0.0;
  double sum = 0.0;
  for (size_t i = first; i < last; ++i) sum += static_cast<double>(m_samples[i]) * m_samples[i];
  return std::sqrt(sum / static_cast<double>(last - first));
}

double WaveRecording::tonePower(double from, double to, const std::vector<double>& hz) const {
  const size_t first = static_cast<size_t>(std::max(0.0, from) * m_rate);
  const size_t last = std::min(m_samples.size(), static_cast<size_t>(std::max(0.0, to) * m_rate));
  if (last <= first + 1) return 0.0;
  double power = 0.0;
  for (double tone : hz) power += goertzel(&m_samples[first], last - first, m_rate, tone);
  return power;
}

CrossFadeLevels measureCrossFade(const WaveRecording& wave, double at, double fade, const std::string& oldTrack,
                                 const std::string& newTrack) {
  const std::vector<double> oldTones = trackTones(oldTrack), newTones = trackTones(newTrack);
  const auto both = [&](double from, double to, double* oldPower, double* newPower) {
    *oldPower = wave.tonePower(from, to, oldTones);
    *newPower = wave.tonePower(from, to, newTones);
  };
  CrossFadeLevels l;
  both(at - 1.2, at - 0.2, &l.oldBefore, &l.newBefore);
  both(at + 0.1 * fade, at + 0.4 * fade, &l.oldEarly, &l.newEarly);
  both(at + 0.35 * fade, at + 0.65 * fade, &l.oldMiddle, &l.newMiddle);
  both(at + 0.6 * fade, at + 0.9 * fade, &l.oldLate, &l.newLate);
  both(at + fade + 0.3, at + fade + 1.3, &l.oldAfter, &l.newAfter);
  const double reference = std::min(wave.rms(at - 1.2, at - 0.2), wave.rms(at + fade + 0.3, at + fade + 1.3));
  l.quietest = 1e9;
  for (double t = at - 0.3; t + QUIET_STEP <= at + fade + 0.3; t += QUIET_STEP)
    l.quietest = std::min(l.quietest, reference > 0.0 ? wave.rms(t, t + QUIET_STEP) / reference : 0.0);
  return l;
}

}  // namespace kz8test
