// Talking heads: the mouth follows the voice's loudness, the body and head come
// from the line's gesture and expression with their fallbacks, a skipped line
// finishes its body fast, and only normal lines animate.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/random.h"
#include "engine/game.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "speech_fixtures.h"
#include "world/action_kind.h"
#include "world/location.h"
#include "world/speech_lines.h"
#include "world/talking_heads.h"

namespace {

using kz8test::SpeechWorld;

std::string frames(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "<frame/>";
  return out;
}

struct Sequence {
  std::string kind;  // "head" or "body"
  std::string name;
  int frames;
};

// A talking set of empty frames: one entry whose main sequence stands, with
// these heads and bodies; built once per process per name.
std::string talkingPack(const std::string& name, const std::vector<Sequence>& sequences) {
  const std::string description = kz8test::speechBuildFolder() + name + ".xml";
  const std::string out = kz8test::speechBuildFolder() + name + ".stream";
  std::string xml = "<stream version=\"4\"><entry><main name=\"stand\">" + frames(2) + "</main>";
  for (const Sequence& s : sequences)
    xml += "<" + s.kind + " name=\"" + s.name + "\">" + frames(s.frames) + "</" + s.kind + ">";
  kz8test::writeFile(description, xml + "</entry></stream>");
  kz8test::CommandResult result = kz8test::runTool({"anim", "stream", description, out});
  EXPECT_EQ(result.status, 0) << result.output;
  return out;
}

// Tamsel's layout: 7-frame heads, a 4-frame gesture and a 5-frame idle body;
// "smug" is a 10-frame head as Zarin's are.
const std::vector<Sequence> TALKING_SET = {
    {"head", "normal", 7}, {"head", "smug", 10}, {"body", "gesture1", 4}, {"body", "idle", 5}, {"body", "long", 60}};

struct Talker {
  SpeechWorld speech;
  Mega* mega = nullptr;
  PackedAnimation* pack = nullptr;

  // The line "line", with that voice description ("" for none).
  explicit Talker(const std::string& voice, const std::vector<Sequence>& set = TALKING_SET) {
    speech.world.addAnimation("talker", talkingPack("set" + std::to_string(set.size()) + set[0].name, set));
    speech.world.addDefinition("talker", "<graphic name=\"talker\"/>");
    speech.addLine("line", "a line of text", voice);
    speech.start({"talker"});
    mega = &speech.world.object("talker");
    pack = g_resourceCaches->getPackedAnimation(mega->giveAnimPath().c_str(), 0);
  }
  GameObjectAction& action() { return mega->currentAction(); }
};

bool inSet(int frame, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), frame) != set.end(); }

// With a voice of loud and silent 200 ms segments the head changes while the
// voice is loud, no faster than every 70 ms and no slower than every 160 ms plus
// a step, taking its frames from the two talk lists in turn, and shows the rest
// frame while the voice is silent.
TEST(TalkingHeads, TheMouthFollowsTheVoice) {
  kz8_rand_seed(&g_randomState, 1234);
  Talker talker(kz8test::segmentedVoice(200, 9));
  queueSpeak(talker.mega, "line", "normal", "gesture1", "tamsel");

  struct Sample {
    uint32_t ms;
    int head;
  };
  std::vector<Sample> samples;
  talker.speech.world.step(2);  // past the start action: the line starts
  for (int i = 0; i < 80 && talker.mega->m_speaking; ++i) {
    talker.speech.world.step();
    if (talker.mega->m_talkState == 1) samples.push_back({kz8_game_time_ms(), talker.mega->m_headFrame});
  }
  ASSERT_EQ(talker.mega->m_headPicker, s_headNew);
  const uint32_t voiceStart = talker.speech.driver->startMs(SPEECH_CHANNEL);
  ASSERT_GT(samples.size(), 40u);

  int changes = 0;
  int lastList = -1;  // 0 talk, 1 alternate
  uint32_t lastChange = 0;
  bool lastWasRest = true;
  for (size_t i = 1; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    const int64_t into = int64_t{s.ms} - voiceStart;
    const int segment = static_cast<int>(into / 200);
    const int64_t inSegment = into % 200;
    const bool loud = into >= 0 && segment % 2 == 0 && segment < 9;
    // Away from the segment edges (the loudness window looks 1/15 s ahead).
    if (!loud && into >= 0 && segment < 9 && inSegment > 34) {
      EXPECT_EQ(s.head, 0) << "silence shows the rest frame at " << into << " ms";
    }
    if (s.head == samples[i - 1].head) continue;
    if (s.head == 0) {
      lastWasRest = true;
      continue;
    }
    ++changes;
    const int list = inSet(s.head, {4, 5}) ? 0 : 1;
    EXPECT_TRUE(inSet(s.head, {1, 2, 3, 4, 5})) << s.head;
    if (lastList >= 0) {
      EXPECT_NE(list, lastList) << "the talk lists alternate at " << into << " ms";
    }
    lastList = list;
    if (!lastWasRest) {
      EXPECT_GE(s.ms - lastChange, 70u) << "at " << into << " ms";
      EXPECT_LE(s.ms - lastChange, 160u + 34u) << "at " << into << " ms";
    }
    lastChange = s.ms;
    lastWasRest = false;
  }
  EXPECT_GE(changes, 8) << "five loud segments each change the head";
}

TEST(TalkingHeads, ATenFrameHeadUsesTheOldLayout) {
  kz8_rand_seed(&g_randomState, 99);
  Talker talker(kz8test::segmentedVoice(200, 5));
  queueSpeak(talker.mega, "line", "smug", "gesture1", "zarin");
  std::set<int> shown;
  talker.speech.world.step(2);  // past the start action: the line starts
  for (int i = 0; i < 40 && talker.mega->m_speaking; ++i) {
    talker.speech.world.step();
    if (talker.mega->m_talkState == 1) shown.insert(talker.mega->m_headFrame);
  }
  EXPECT_EQ(talker.mega->m_headPicker, s_headOld);
  EXPECT_TRUE(shown.count(7)) << "the rest frame";
  for (int frame : shown) EXPECT_TRUE(inSet(frame, {7, 3, 4, 5, 8, 0, 2, 6, 9})) << frame;
  EXPECT_GT(shown.size(), 2u);
}

TEST(TalkingHeads, UnknownGestureAndExpressionFallBackToIdleAndNormal) {
  struct Row {
    const char* expression;
    const char* gesture;
    int bodyFrames;
    const GameObject::Head* head;
  };
  const Row rows[] = {
      {"normal", "gesture1", 4, s_headNew},
      {"smug", "wave_gesture1_twice", 4, s_headOld},  // a body whose name occurs in the request
      {"furious", "wave", 5, s_headNew},              // neither exists: "idle" and "normal"
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.expression) + " " + row.gesture);
    Talker talker("");
    queueSpeak(talker.mega, "line", row.expression, row.gesture, "tamsel");
    talker.speech.world.step(2);
    ASSERT_TRUE(talker.action().kind == ACTION_SPEAK);
    EXPECT_EQ(talker.mega->m_talkState, 1);
    EXPECT_EQ(talker.action().talkFrameCount, row.bodyFrames);
    EXPECT_EQ(talker.mega->m_headPicker, row.head);
    EXPECT_TRUE(talker.pack->hasBody() && talker.pack->hasHead());
  }
}

// A 2-second body under a short line: played out one frame a step, or three a
// step once the line is skipped.
TEST(TalkingHeads, ASkippedLineFinishesItsBodyThreeTimesAsFast) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "played out");
    Talker talker("");
    queueSpeak(talker.mega, "line", "normal", "long", "tamsel");
    talker.speech.world.step(4);
    ASSERT_EQ(talker.action().talkFrameCount, 60);
    if (skip) talker.mega->skipSpeech();
    int steps = 0;
    int previous = talker.action().talkFrame;
    while (talker.mega->m_talkState == 1 && steps < 100) {
      talker.speech.world.step();
      ++steps;
      if (talker.mega->m_talkState != 1) break;
      const int advanced = talker.action().talkFrame - previous;
      previous = talker.action().talkFrame;
      if (skip && previous < 59) {
        EXPECT_EQ(advanced, 3) << "step " << steps;
      }
    }
    EXPECT_EQ(talker.mega->m_talkState, 2);
    if (skip) {
      EXPECT_LE(steps, 20);
    } else {
      EXPECT_GE(steps, 50);
    }
    talker.speech.world.step();
    EXPECT_FALSE(talker.mega->isCurrentAction(ACTION_SPEAK)) << "the line ends with its body";
  }
}

TEST(TalkingHeads, AVoiceoverPlaysNoTalkingAnimationButEnds) {
  Talker talker("");
  queueVoiceover(talker.mega, "line", "tamsel_voiceover");
  talker.speech.world.step(2);
  EXPECT_TRUE(talker.mega->m_speaking);
  EXPECT_EQ(talker.mega->m_talkState, 0);
  EXPECT_FALSE(talker.pack->hasBody());
  talker.speech.world.step(40);
  EXPECT_FALSE(talker.mega->m_speaking);
  EXPECT_TRUE(talker.mega->isCurrentAction(ACTION_PAUSE) || talker.mega->isCurrentAction(ACTION_START));
}

// The heads guard the character data: a set without the "normal" head, or a
// head of another frame count, is fatal and names the animation.
TEST(TalkingHeadsDeathTest, BadHeadsAreFatalAndNameTheAnimation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* name;
    std::vector<Sequence> set;
    const char* message;
  };
  const Row rows[] = {
      {"no normal head", {{"head", "happy", 7}, {"body", "idle", 3}}, "talker.*\"head\""},
      {"an 8-frame head", {{"head", "normal", 8}, {"body", "idle", 3}}, "talker.*head == HeadNew::NUM_HEADS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DEATH(
        {
          Talker talker("", row.set);
          queueSpeak(talker.mega, "line", "angry", "idle", "tamsel");
          talker.speech.world.step(2);
        },
        row.message);
  }
}

}  // namespace
