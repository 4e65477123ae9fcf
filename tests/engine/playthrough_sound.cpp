// What the demo tests hear (see playthrough_sound.h).
#include "engine/playthrough_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "engine/engine.h"
#include "world/location.h"

namespace kz8test {
namespace {

// The settings written before each silent run: windowed, with music, sound effects and speech all
// at 100, so no volume setting scales the gains that the checks below expect.
const char* const FULL_VOLUME_SETTINGS = "fullscreen=0\nvolume_music=100\nvolume_sfx=100\nvolume_speech=100\n";
constexpr uint32_t SILENT_RUN_SEED = 20261213;
// The most frames newGameInTheHall steps while waiting for the game mode to be on top and for the
// hall's location to hold objects.
constexpr int HALL_LIMIT_FRAMES = 400;

constexpr float DUCKED_SHARE = 0.9f;  // the game music's share of its volume under speech
// Gains are sums of a fade's float steps: the same to this much however they
// were added up.
constexpr float GAIN_ROUNDING = 1e-5f;

// A source stops either way: STOP when it is stopped, END when its sound runs out. Both close a
// track span, and both close a spoken line.
bool stops(SoundChange change) { return change == SoundChange::STOP || change == SoundChange::END; }

// The speech channel plays as the audio update of the frame finds it: it
// played at the end of the frame before, and its time has not run out now.
bool speechHeardIn(const std::vector<SoundEvent>& events, uint64_t frame) {
  // Reads the channel as of the frame before, so a line started in this frame is not yet heard,
  // and one paused by the end of the last frame is not heard.
  if (!sourceAt(events, SoundSource::CHANNEL, SPEECH_CHANNEL, frame - 1).started ||
      sourceAt(events, SoundSource::CHANNEL, SPEECH_CHANNEL, frame - 1).paused)
    return false;
  // An END in this frame means the line's time ran out before this frame's update, so the music is
  // not ducked here even though the channel played in the frame before.
  for (const SoundEvent& event : eventsAt(events, SoundSource::CHANNEL, SPEECH_CHANNEL, frame))
    if (event.change == SoundChange::END) return false;
  return true;
}

// The share of its volume the game music plays at in the frame: ducked while
// the speech channel plays.
float duckIn(const std::vector<SoundEvent>& events, uint64_t frame) {
  // Example: with speech heard, a track of volume 0.5 under a master of 1 is expected at 0.45.
  return speechHeardIn(events, frame) ? DUCKED_SHARE : 1.0f;
}

// The frames of one game-music stream's track, from its start to its stop:
// when its fade-in is over (the first frame whose gain does not rise) and when
// a fade-out to its stop begins (the first of the frames that lower its gain,
// one after another, to the stop); 0 for none.
struct TrackSpan {
  // Either 0 or 1, the two music streams trackSpans looks at; a cross-fade moves the music from
  // one to the other.
  int stream = 0;
  std::string track;
  uint64_t start = 0, stop = 0;  // stop 0: it still plays at the record's end
  uint64_t steadyFrom = 0, fadeOutFrom = 0;
};

// Cuts each stream's events into spans, one for each START, each running to the next STOP, END or
// START of the same stream. This relies on the record being in frame order.
std::vector<TrackSpan> trackSpans(const std::vector<SoundEvent>& events) {
  std::vector<TrackSpan> spans;
  for (int stream = 0; stream < 2; ++stream) {
    const std::vector<SoundEvent> of = [&] {
      std::vector<SoundEvent> found;
      for (const SoundEvent& event : events)
        if (event.source == MUSIC && event.index == stream) found.push_back(event);
      return found;
    }();
    for (size_t i = 0; i < of.size(); ++i) {
      if (of[i].change != SoundChange::START) continue;
      TrackSpan span;
      span.stream = stream;
      span.track = of[i].name;
      span.start = of[i].frame;
      float gain = of[i].gain;
      // lastRise moves only while rises come in consecutive frames, so a lone rise later in the
      // track does not move steadyFrom.
      uint64_t lastRise = span.start;
      uint64_t falling = 0, lastFall = 0;
      size_t k = i + 1;
      for (; k < of.size() && !stops(of[k].change) && of[k].change != SoundChange::START; ++k) {
        if (of[k].change != SoundChange::GAIN) continue;
        // Example: START at frame 100, rises at 101, 102 and 103, then no rise at 104: lastRise is
        // 103 and steadyFrom is 104.
        if (of[k].gain > gain && of[k].frame == lastRise + 1) lastRise = of[k].frame;
        if (of[k].gain < gain) {
          // A fade-out's last frame may set the gain twice (the fade's step,
          // then silence as the track stops): still the same fall.
          const bool goesOn = of[k].frame == lastFall + 1 || of[k].frame == lastFall;
          // A fall after a gap of frames begins a new fall, so only the run of falls that reaches
          // the stop counts as the fade-out.
          if (falling == 0 || !goesOn) falling = of[k].frame;
          lastFall = of[k].frame;
        }
        gain = of[k].gain;
      }
      // With no rise at all, the track is steady from the frame after its start.
      span.steadyFrom = lastRise + 1;
      if (k < of.size() && stops(of[k].change)) {
        span.stop = of[k].frame;
        // A run of falls that ends before the stop frame is not a fade-out, and fadeOutFrom stays
        // 0.
        if (falling != 0 && lastFall == span.stop) span.fadeOutFrom = falling;
      }
      spans.push_back(span);
      // Resumes the outer loop at the event that ended the span, so a START there begins the next
      // span.
      i = k - 1;
    }
  }
  return spans;
}

}  // namespace

// The settings file and the run options are in place before DemoGameTest::SetUp runs.
void SilentDemoTest::SetUp() {
  writeFile(m_user.file(CONFIG_FILE_NAME), FULL_VOLUME_SETTINGS);
  useSilentRun();
  DemoGameTest::SetUp();
}

// With a fixed step every frame is FIXED_STEP_MS long, which lets framesOf turn seconds into whole
// frames. The seed is fixed as well.
void SilentDemoTest::useSilentRun() {
  RunOptions options;
  options.fixedStepMs = FIXED_STEP_MS;
  options.silentSound = true;
  options.seeded = true;
  options.seed = SILENT_RUN_SEED;
  kz8_set_run_options(options);
}

void SilentDemoTest::TearDown() {
  DemoGameTest::TearDown();
  kz8_set_run_options(RunOptions());  // when the start was skipped
}

void SilentDemoTest::newGameInTheHall() {
  ASSERT_TRUE(newGameFromMainMenu("main_menu_straight_to_game", FIXED_STEP_MS));
  // Steps one frame at a time and stops as soon as both conditions hold. The assertions after the
  // loop report which condition was missing after HALL_LIMIT_FRAMES frames.
  for (int i = 0; i < HALL_LIMIT_FRAMES && !(g_modeStack->topMode() == MODE_GAME && g_location && g_location->objectCount() > 0); ++i)
    steps(1);
  ASSERT_EQ(g_modeStack->topMode(), MODE_GAME) << "the game within " << HALL_LIMIT_FRAMES << " frames";
  ASSERT_TRUE(g_location && g_location->objectCount() > 0) << "the hall loaded";
}

void SilentDemoTest::steps(int count) {
  for (int i = 0; i < count; ++i) frame(FIXED_STEP_MS);
}

std::string soundEventsText(const std::vector<SoundEvent>& events) {
  std::string text;
  char line[160];
  for (const SoundEvent& event : events) {
    // %.9g writes enough digits for readSoundEvents to read back the same float gain.
    snprintf(line, sizeof(line), "%llu %d %d %d %.9g %.9g %.9g %d ", static_cast<unsigned long long>(event.frame),
             static_cast<int>(event.source), event.index, static_cast<int>(event.change),
             static_cast<double>(event.gain), event.position, event.length, event.loop ? 1 : 0);
    text += line + event.name + "\n";
  }
  return text;
}

std::vector<SoundEvent> readSoundEvents(const std::string& text) {
  std::vector<SoundEvent> events;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    SoundEvent event;
    unsigned long long frame = 0;
    int source = 0, change = 0, loop = 0;
    // A line that does not parse as far as the loop flag is skipped, so a cut-off record loses its
    // last line instead of failing.
    if (!(fields >> frame >> source >> event.index >> change >> event.gain >> event.position >> event.length >> loop))
      continue;
    event.frame = frame;
    event.source = static_cast<SoundSource>(source);
    event.change = static_cast<SoundChange>(change);
    event.loop = loop != 0;
    // Reads a single word, so only the part of a name before its first space would come back.
    fields >> event.name;  // none but a music stream's start
    events.push_back(event);
  }
  return events;
}

void printSoundDigest(const char* what, const std::vector<SoundEvent>& events) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // The hash runs over the text form, so it covers every field that soundEventsText writes.
  for (const char c : soundEventsText(events)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  printf("sound record of %s: %zu events, digest %016llx\n", what, events.size(), static_cast<unsigned long long>(hash));
}

// Replays the source's events up to and including frame, and stops at the first later event, so
// the record must be in frame order. Any event sets the gain, so a STOP at 0 leaves the gain at 0.
SourceState sourceAt(const std::vector<SoundEvent>& events, SoundSource source, int index, uint64_t frame) {
  SourceState state;
  for (const SoundEvent& event : events) {
    if (event.frame > frame) break;
    if (event.source != source || event.index != index) continue;
    state.gain = event.gain;
    switch (event.change) {
      case SoundChange::START:
        state.started = true;
        state.paused = false;
        state.track = event.name;
        state.since = event.frame;
        break;
      case SoundChange::STOP:
      // track and since keep the values of the last start.
      case SoundChange::END: state.started = state.paused = false; break;
      case SoundChange::PAUSE: state.paused = true; break;
      case SoundChange::RESUME: state.paused = false; break;
      default: break;
    }
  }
  return state;
}

std::vector<SoundEvent> eventsAt(const std::vector<SoundEvent>& events, SoundSource source, int index,
                                 uint64_t frame) {
  std::vector<SoundEvent> found;
  for (const SoundEvent& event : events)
    if (event.frame == frame && event.source == source && event.index == index) found.push_back(event);
  return found;
}

std::string musicPath(const std::string& track) { return "audio/music/" + track + ".ogg"; }

int framesOf(double seconds, uint32_t stepMs) {
  // The 1e-9 lets a quotient a hair above a whole number, from floating error, count as that
  // number and not the next. Example: 0.25 s at a 16 ms step is 15.625, so 16 frames.
  return static_cast<int>(std::ceil(seconds * 1000.0 / stepMs - 1e-9));
}

uint64_t expectCrossFade(const std::vector<SoundEvent>& events, const CrossFade& fade, uint64_t after, float master,
                         uint32_t stepMs) {
  SCOPED_TRACE(std::string("the cross-fade from ") + fade.from + " to " + fade.to);
  const SoundEvent* start = nullptr;
  // The first START of the new track after frame after, on either stream.
  for (const SoundEvent& event : events) {
    if (event.frame > after && event.source == MUSIC && event.change == SoundChange::START &&
        event.name == musicPath(fade.to)) {
      start = &event;
      break;
    }
  }
  if (!start) {
    ADD_FAILURE() << "the new track never starts after frame " << after;
    return 0;
  }
  const uint64_t at = start->frame;
  // The old track is on the other of the two streams.
  const int newStream = start->index, oldStream = newStream ^ 1;
  const SourceState before = sourceAt(events, MUSIC, oldStream, at - 1);
  EXPECT_TRUE(before.started && !before.paused && before.track == musicPath(fade.from))
      << "the old track plays on the other stream before the change; frame " << at << ": " << before.track;
  // Checked in the frame before the change, ducked if speech was heard in it.
  EXPECT_NEAR(before.gain, fade.fromVolume * master * duckIn(events, at - 1), GAIN_ROUNDING)
      << "the old track at its volume before the change";

  // From the frame of the change to the first one after the fade, both
  // streams' gains by the linear fades of the fixed step, ducked with the
  // music in the frames the speech channel plays.
  const int frames = framesOf(fade.seconds, stepMs);
  for (int k = 0; k <= frames + 1; ++k) {
    const uint64_t frame = at + k;
    // Example: a 2 s fade at a 10 ms step has 200 frames. At k = 50 the share is 0.25, so the new
    // track is at a quarter of its volume and the old one at three quarters. The share is capped
    // at 1 for k = 201.
    const float share = std::min(1.0f, static_cast<float>(k * stepMs / (fade.seconds * 1000.0)));
    const SourceState oldState = sourceAt(events, MUSIC, oldStream, frame);
    const SourceState newState = sourceAt(events, MUSIC, newStream, frame);
    const float duck = duckIn(events, frame);
    SCOPED_TRACE("frame " + std::to_string(frame) + ", " + std::to_string(k) + " after the change");
    EXPECT_TRUE(newState.started && !newState.paused && newState.since == at) << "the new track plays";
    EXPECT_NEAR(newState.gain, fade.toVolume * master * share * duck, GAIN_ROUNDING) << "the new track fades in";
    // Only in the frames before the fade's last one must the old track still play. From k = frames
    // on, it must be stopped.
    if (k < frames) {
      EXPECT_TRUE(oldState.started && !oldState.paused && oldState.since == before.since) << "the old track plays";
      EXPECT_NEAR(oldState.gain, fade.fromVolume * master * (1.0f - share) * duck, GAIN_ROUNDING) << "the old track fades";
    } else {
      EXPECT_FALSE(oldState.started) << "the old track stops once faded out";
    }
  }
  const std::vector<SoundEvent> last = eventsAt(events, MUSIC, oldStream, at + frames);
  // Compares against exactly 0, the silence of the stop, not against the fade's last step.
  EXPECT_TRUE(!last.empty() && last.back().change == SoundChange::STOP && last.back().gain == 0.0f)
      << "the old track stops at 0 in the fade's last frame";
  return at;
}

std::vector<SpokenLine> spokenLines(const std::vector<SoundEvent>& events) {
  // Each START opens a line. PAUSE, RESUME and the stop apply only to the latest line still open
  // (end 0), so events after its end are ignored until the next START.
  std::vector<SpokenLine> lines;
  for (const SoundEvent& event : events) {
    if (event.source != SoundSource::CHANNEL || event.index != SPEECH_CHANNEL) continue;
    if (event.change == SoundChange::START) {
      SpokenLine line;
      line.start = event.frame;
      line.length = event.length;
      lines.push_back(line);
    } else if (event.change == SoundChange::PAUSE && !lines.empty() && lines.back().end == 0) {
      lines.back().pausedAt = event.frame;
    } else if (event.change == SoundChange::RESUME && !lines.empty() && lines.back().end == 0) {
      lines.back().pausedFrames += event.frame - lines.back().pausedAt;
    } else if (stops(event.change) && !lines.empty() && lines.back().end == 0) {
      lines.back().end = event.frame;
      lines.back().ended = event.change == SoundChange::END;
    }
  }
  return lines;
}

void expectPlayedItsLength(const SpokenLine& line, uint32_t stepMs) {
  EXPECT_TRUE(line.ended) << "the line from frame " << line.start << " played to its end";
  // Paused frames do not count. Example: a 1.5 s line at a 10 ms step needs 150 frames, so one
  // started at frame 200 and paused for 20 frames must end at frame 370.
  EXPECT_EQ(line.end - line.start - line.pausedFrames, static_cast<uint64_t>(framesOf(line.length, stepMs)))
      << "a line of " << line.length << " s from frame " << line.start << " ends at frame " << line.end;
}

// Checks only the steady part of each span: from steadyFrom (or from) to the frame before its
// fade-out or stop (or to). It skips paused frames and frames where the other stream plays as
// well. It returns how many of the checked frames were under speech.
int expectDucking(const std::vector<SoundEvent>& events, const std::map<std::string, float>& volumes, float master,
                  uint64_t from, uint64_t to) {
  int ducked = 0;
  int wrong = 0;
  std::string firstWrong;
  const std::vector<TrackSpan> spans = trackSpans(events);
  for (const TrackSpan& span : spans) {
    // Strips the "audio/music/" prefix and the four-character ".ogg" that musicPath adds, to look
    // up the volume by the track's bare name.
    const std::string name = span.track.substr(std::string("audio/music/").size());
    const auto volume = volumes.find(name.substr(0, name.size() - 4));
    if (volume == volumes.end()) {
      ADD_FAILURE() << "a track of unknown volume: " << span.track;
      continue;
    }
    // A span still playing at the record's end (stop 0) is checked up to to.
    const uint64_t last = std::min(to, span.fadeOutFrom ? span.fadeOutFrom - 1 : span.stop ? span.stop - 1 : to);
    for (uint64_t frame = std::max(from, span.steadyFrom); frame <= last; ++frame) {
      const SourceState state = sourceAt(events, MUSIC, span.stream, frame);
      if (state.paused || sourceAt(events, MUSIC, span.stream ^ 1, frame).started) continue;
      const bool speech = speechHeardIn(events, frame);
      ducked += speech;
      const float expected = volume->second * master * (speech ? DUCKED_SHARE : 1.0f);
      if (std::fabs(state.gain - expected) <= GAIN_ROUNDING) continue;
      // Every wrong frame counts, but only the first ten are described.
      if (++wrong <= 10)
        firstWrong += "\n  frame " + std::to_string(frame) + (speech ? " under speech: " : " without speech: ") +
                      span.track + " at " + std::to_string(state.gain) + ", not " + std::to_string(expected);
    }
  }
  EXPECT_EQ(wrong, 0) << "frames of the game music off its volume (0.9 of it under speech); the first:" << firstWrong;
  return ducked;
}

}  // namespace kz8test
