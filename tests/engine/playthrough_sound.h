// What the play-through hears: in the child, a frame hook that notes each
// change of the game's music with the position the wave recording had reached
// then, and the game music's gain as the OpenAL source carries it with
// whether a speech line plays; in the parent, the recording read back and
// measured at the pitches each demo track is made of (Goertzel, Hann-windowed),
// so that a cross-fade shows as the old track going while the new one comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kz8test {

// ---------------------------------------------------------------------------
// The child: what the frames play
// ---------------------------------------------------------------------------

// One game frame's music: the gain of the one game-music source playing (the
// frame is left out while two play, in a cross-fade, or none), what the
// settings make of the track's volume, and whether a speech line plays.
struct MusicFrame {
  int frame = 0;  // frames of the engine's cycle since the first start
  bool speech = false;
  float gain = 0.0f;  // AL_GAIN of the playing stream
  float full = 0.0f;  // the track's volume times the music volume setting
};

// A change of the game's current track, at the recording's size then, and
// at its size when the cross-fade it started was over (two tracks were heard
// after the change, then one or none). A loaded machine draws a fade out
// over more frames than its seconds, so the recording holds it for longer.
struct MusicChange {
  int segment = 0;         // engine starts so far, less one (each opens the WAV anew)
  uint64_t bytes = 0;      // size of the WAV file
  uint64_t fadeEnd = 0;    // size of the WAV file at the fade's end; 0: no fade seen
  // The most the WAV file grew in one frame, from half a second before the
  // change to the fade's end: a frame longer than the music keeps queued (a
  // location loading on a loaded machine) lets its streams run dry.
  uint64_t longestFrame = 0;
  std::string track;
};

// Installs the frame hook after each engine start (kz8_init puts the frame
// cycle's own owners back); the recording restarts with every start.
void soundWatchStart(const std::string& wavPath);
// Writes what the hook saw: "music segment bytes fadeEnd longestFrame track" and
// "frame number speech gain full" lines.
void soundWatchWrite(const std::string& path);

// ---------------------------------------------------------------------------
// The parent: reading it back
// ---------------------------------------------------------------------------

void readSoundWatch(const std::string& path, std::vector<MusicChange>* changes, std::vector<MusicFrame>* frames);

// The pitch of a note name such as "A4" (440 Hz), "F#2" or "Bb4".
double noteHz(const std::string& note);
// The pitches a demo track holds all through, which the other tracks it meets
// at a location change do not; empty for a track without them.
std::vector<double> trackTones(const std::string& track);

// A 16-bit stereo WAV as OpenAL Soft's wave writer leaves it, as mono.
class WaveRecording {
 public:
  explicit WaveRecording(const std::string& bytes);
  bool valid() const { return !m_samples.empty(); }
  double seconds() const { return static_cast<double>(m_samples.size()) / m_rate; }
  // The second the recording had reached when the file was bytes long.
  double secondAt(uint64_t bytes) const;
  double rms(double from, double to) const;
  // The summed power of the tones over the stretch (a sine of amplitude a
  // counts a * a / 2).
  double tonePower(double from, double to, const std::vector<double>& hz) const;

 private:
  std::vector<float> m_samples;  // -1..1, the channels' mean
  double m_rate = 44100.0;
  uint64_t m_dataStart = 0;  // file offset of the first sample
  int m_frameBytes = 4;
};

// The two tracks heard around a change of track at second at, fading over
// fade seconds: each one's tone power before, early in, in the middle of, late
// in and after the overlap, and the quietest tenth of a second of the whole
// as a share of the quieter of the levels before and after.
struct CrossFadeLevels {
  double oldBefore = 0, oldEarly = 0, oldMiddle = 0, oldLate = 0, oldAfter = 0;
  double newBefore = 0, newEarly = 0, newMiddle = 0, newLate = 0, newAfter = 0;
  double quietest = 0;
};
CrossFadeLevels measureCrossFade(const WaveRecording& wave, double at, double fade, const std::string& oldTrack,
                                 const std::string& newTrack);

}  // namespace kz8test
