// What the demo tests hear, from the sound record of a run on the fixed step
// (audio/sound_record.h): the record as text, for a child process to hand it
// to its parent; each source's state frame by frame; and the exact checks of
// the game music's cross-fades, of its ducking under speech and of speech
// timing, against what the engine's fades and ducking make of the fixed step.
// The engine's audio update comes first in a frame: a sound that the frame's
// logic starts (or stops) changes the music's gains from the next frame on,
// and a sound whose time ran out is noted as ended in the frame that finds it.
// SilentDemoTest runs the demo for such checks on the headless platform.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/sound_record.h"
#include "engine/engine_fixture.h"

namespace kz8test {

// The demo on the headless platform in a run that repeats itself (the fixed
// step, the silent sound, seeded draws) with every volume setting full, so
// that the record's gains are the sounds' own volumes: for the checks of what
// the demo plays that need no window. The engine starts in SetUp, at its
// first frame; every frame is one fixed step.
class SilentDemoTest : public DemoGameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The run's options for the next start (SetUp's; a test that starts the
  // engine again on other data or on a window sets them again first).
  static void useSilentRun();
  // A new game from the main menu straight to the hall, to its first frame of
  // play (a fatal failure otherwise).
  void newGameInTheHall();
  void steps(int count);
  static const std::vector<SoundEvent>& record() { return kz8_sound_record().events(); }
};

// The source of the game music's streams.
inline constexpr SoundSource MUSIC = SoundSource::GAME_MUSIC;

// One line of text per event, and the events read back from such lines.
std::string soundEventsText(const std::vector<SoundEvent>& events);
std::vector<SoundEvent> readSoundEvents(const std::string& text);
// Prints "sound record of WHAT: N events, digest H" (H a hash of the text):
// two runs of a test on the fixed step print the same.
void printSoundDigest(const char* what, const std::vector<SoundEvent>& events);

// A source at the end of a frame, after every event of that frame.
struct SourceState {
  bool started = false;  // started, and neither stopped nor ended since
  bool paused = false;
  float gain = 0.0f;
  std::string track;     // a music stream's track path
  uint64_t since = 0;    // the frame of its start
};
SourceState sourceAt(const std::vector<SoundEvent>& events, SoundSource source, int index, uint64_t frame);
// The events of one source in the frame.
std::vector<SoundEvent> eventsAt(const std::vector<SoundEvent>& events, SoundSource source, int index, uint64_t frame);

// The path of a game track in the music archive ("audio/music/NAME.ogg").
std::string musicPath(const std::string& track);
// Frames of the fixed step a stretch of seconds takes: the first frame whose
// time reaches its end, counted from the frame it starts in.
int framesOf(double seconds, uint32_t stepMs);

// A change of the game's track: the old one fades out from its volume to 0
// while the new one fades in from 0 to its volume over the same time.
struct CrossFade {
  const char* from;
  float fromVolume;  // as the scripts give it, before the music volume setting
  const char* to;
  float toVolume;
  double seconds;
};
// Checks the first start of the new track after frame `after`, on the
// other game-music stream from the old track's: it starts in the frame the old
// one is told to fade, and from the next frame on both streams' gains follow
// the linear fades, frame by frame, to the old stream's stop and the new one's
// full volume in the same frame, framesOf(seconds) after the start; both at
// 0.9 of that in the frames the speech channel plays. master is the music
// volume setting. Answers the new track's start frame, or 0 (and
// a failure) when the change is not in the record.
uint64_t expectCrossFade(const std::vector<SoundEvent>& events, const CrossFade& fade, uint64_t after, float master,
                         uint32_t stepMs);

// A line on the speech channel from its start to its end or stop.
struct SpokenLine {
  uint64_t start = 0;
  uint64_t end = 0;     // the frame of its end or stop; 0 while it still played when the record ends
  bool ended = false;   // played to its end (not stopped)
  double length = 0.0;  // seconds of the recording
  uint64_t pausedFrames = 0;  // frames it spent paused (under the menu)
  uint64_t pausedAt = 0;
};
std::vector<SpokenLine> spokenLines(const std::vector<SoundEvent>& events);
// A line that played to its end did so as long as its recording: it is
// noted as ended in the first frame whose time, less its paused frames,
// reaches its length.
void expectPlayedItsLength(const SpokenLine& line, uint32_t stepMs);

// The game music under speech, every frame from `from` to `to` in which a
// single game-music stream plays a track at its steady volume (outside a
// cross-fade): 0.9 of its volume while the speech channel plays as the frame's
// audio update finds it, the whole of it otherwise. volumes holds each
// track's volume by name, before the music volume setting master. Answers the
// number of frames checked under speech.
int expectDucking(const std::vector<SoundEvent>& events, const std::map<std::string, float>& volumes, float master,
                  uint64_t from, uint64_t to);

}  // namespace kz8test
