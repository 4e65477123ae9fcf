// Speech lines on the game clock: when a line ends (by its length, by its
// voice, by a click only), what holds the speaker's queue meanwhile, and the
// style a line takes from its speaker.
#include <gtest/gtest.h>

#include <string>

#include "audio/audio_manager.h"
#include "engine/game.h"
#include "speech_fixtures.h"
#include "world/action_kind.h"
#include "support/fake_world_events.h"
#include "world/location.h"
#include "world/speech_lines.h"

namespace {

using kz8test::SpeechWorld;

constexpr int STEP_LIMIT = 300;  // 10 s of logic steps

struct LineEnd {
  uint32_t startMs = 0;  // the step the text appeared
  uint32_t endMs = 0;    // the step it vanished; 0: it did not within the limit
  bool voiced = false;   // a voice was started
};

// Steps until the speaker's text has come and gone.
LineEnd runLine(SpeechWorld& speech, GameObject& speaker) {
  LineEnd end;
  bool seen = false;
  for (int i = 0; i < STEP_LIMIT; ++i) {
    speech.world.step();
    const uint32_t now = kz8_game_time_ms();
    if (!seen && speaker.m_speaking) {
      seen = true;
      end.startMs = now;
    } else if (seen && !speaker.m_speaking) {
      end.endMs = now;
      break;
    }
  }
  end.voiced = !speech.driver->started.empty();
  return end;
}

enum class Voice { NONE, SHORT, DAMAGED };

struct TimingCase {
  const char* name;
  Voice voice;
  bool waitsForClick;  // no_speech_timeout on
  uint32_t minMs;      // the text shows at least this long
  uint32_t maxMs;      // at most; 0: it is still there after 10 s
};

constexpr uint32_t STEP_MS = 34;  // one logic step, rounded up

// The 10-byte text times 1000 ms; the voice lasts 600 ms.
const TimingCase TIMING_CASES[] = {
    {"a line without voice ends at the first step past its 1000 ms", Voice::NONE, false, 1001, 1000 + STEP_MS},
    {"a voiced line ends when its voice stops, before its 1000 ms", Voice::SHORT, false, 600, 600 + 2 * STEP_MS},
    {"a voice that cannot be decoded leaves the line timed", Voice::DAMAGED, false, 1001, 1000 + STEP_MS},
    {"with no_speech_timeout a voiced line waits for a click", Voice::SHORT, true, 0, 0},
    {"with no_speech_timeout a silent line waits for a click", Voice::NONE, true, 0, 0},
};

}  // namespace

TEST(SpeechLines, ALineEndsByItsLengthItsVoiceOrAClick) {
  for (const TimingCase& row : TIMING_CASES) {
    SCOPED_TRACE(row.name);
    SpeechWorld speech;
    speech.world.addDefinition("speaker", "");
    if (row.voice == Voice::SHORT) speech.addLine("line", "0123456789", kz8test::steadyVoice(600));
    if (row.voice == Voice::DAMAGED) speech.addDamagedVoice("line", "0123456789");
    if (row.voice == Voice::NONE) speech.addLine("line", "0123456789");
    speech.start({"speaker"});
    kz8test::FakeWorldEvents events;
    events.waitsForClick = row.waitsForClick;
    GameObject& speaker = speech.world.object("speaker");

    queueSpeak(&speaker, "line", nullptr, nullptr, "speaker");
    LineEnd end = runLine(speech, speaker);

    // A damaged voice reaches the archive but never the driver.
    EXPECT_EQ(end.voiced, row.voice == Voice::SHORT);
    EXPECT_EQ(speaker.m_speechText, "0123456789");
    if (row.maxMs == 0) {
      EXPECT_EQ(end.endMs, 0u) << "ended after " << end.endMs - end.startMs << " ms";
      continue;
    }
    ASSERT_NE(end.endMs, 0u);
    EXPECT_GE(end.endMs - end.startMs, row.minMs);
    EXPECT_LE(end.endMs - end.startMs, row.maxMs);
  }
}

TEST(SpeechLines, AClickEndsALineThatWaitsForIt) {
  SpeechWorld speech;
  speech.world.addDefinition("speaker", "");
  speech.addLine("line", "0123456789", kz8test::steadyVoice(600));
  speech.start({"speaker"});
  kz8test::FakeWorldEvents events;
  events.waitsForClick = true;
  GameObject& speaker = speech.world.object("speaker");
  queueSpeak(&speaker, "line", nullptr, nullptr, "speaker");
  speech.world.step(5);
  ASSERT_TRUE(g_audioManager->isSpeechPlaying());

  speaker.skipSpeech();
  EXPECT_FALSE(g_audioManager->isSpeechPlaying()) << "the voice stops at once";
  speech.world.step();
  EXPECT_FALSE(speaker.m_speaking);
  EXPECT_TRUE(speaker.isCurrentAction(ACTION_PAUSE)) << "the line's action has ended";
}

// The queue behind a talkover waits for its line: the rendering change queued
// after it comes only once the text is gone.
TEST(SpeechLines, ATalkoverHoldsItsSpeakersQueueUntilTheLineEnds) {
  SpeechWorld speech;
  speech.world.addDefinition("speaker", "");
  speech.addLine("over", "0123456789");
  speech.start({"speaker"});
  GameObject& speaker = speech.world.object("speaker");

  queueTalkover(&speaker, "over");
  speaker.pushAction(ACTION_RENDERING_OFF);
  speech.world.step(2);
  ASSERT_TRUE(speaker.m_speaking);
  EXPECT_TRUE(speaker.m_announcing);
  EXPECT_EQ(speaker.m_speechKind, SPEECH_SPEAK);
  int steps = 2;
  while (speaker.m_speaking && steps < STEP_LIMIT) {
    EXPECT_TRUE(speaker.m_rendered) << "the queue moved on at step " << steps;
    speech.world.step();
    ++steps;
  }
  EXPECT_GE(steps, 30) << "the line lasted its 1000 ms";
  speech.world.step();
  EXPECT_FALSE(speaker.m_rendered) << "the queue goes on once the line has ended";
}

TEST(SpeechLines, TheSpeakersNameAndTheQueueingChooseTheStyle) {
  struct Row {
    const char* speaker;
    int queued;  // ActionKind
    int style;
  };
  SpeechWorld speech;
  speech.world.addDefinition("speaker", "");
  speech.addLine("line", "text");
  speech.start({"speaker"});
  GameObject& object = speech.world.object("speaker");
  const Row rows[] = {
      {"tamsel", ACTION_SPEAK, SPEECH_SPEAK},
      {"the_phone_voice", ACTION_SPEAK, SPEECH_PHONE},
      {"narrator", ACTION_VOICEOVER, SPEECH_VOICEOVER},
      {"tutorial_voice", ACTION_VOICEOVER, SPEECH_TUTORIAL_VOICEOVER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.speaker);
    object.resetActions();
    if (row.queued == ACTION_SPEAK)
      queueSpeak(&object, "line", nullptr, nullptr, row.speaker);
    else
      queueVoiceover(&object, "line", row.speaker);
    const GameObjectAction& action = object.m_actions[1];
    EXPECT_EQ(action.kind, row.queued);
    EXPECT_EQ(action.speechKind, row.style);
    EXPECT_EQ(object.m_actions[2].kind, ACTION_PAUSE) << "the pause that keeps lines apart";
    EXPECT_EQ(object.m_actions[2].ints[0], SPEECH_PAUSE_STEPS);
  }
}
