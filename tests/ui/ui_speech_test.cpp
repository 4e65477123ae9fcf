// Speech through scenes and the interface: click-to-skip (modes 21 to 23), the
// effects of the speech script functions on their speakers' queues, their
// speaker fallbacks and messages, and the placement functions.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "engine/game.h"
#include "logic_step_frame.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "speech_fixtures.h"
#include "ui_fixture.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/speech_box.h"
#include "world/speech_functions.h"
#include "world/speech_lines.h"

namespace kz8test {
namespace {

// Fixture for the speech tests: startWith builds a fresh location for each test, run queues a
// scene and takes one step, and untilSpeaking steps until a line shows.
class SpeechUi : public UiTest {
 protected:
  // A location of these objects (each defined by `definitions`, else empty),
  // with the player when one is named, and the scenes.
  void startWith(const std::vector<std::string>& objects, const char* player, const std::string& scenes,
                 const std::map<std::string, std::string>& definitions = {}) {
    // The "long" text is much longer than the others, so its line stays up after a voiced line has
    // ended; the two-lines test relies on that.
    setTexts("one\tThe first line\ntwo\tThe second line\nline\tA line\nbell\tDing\n"
             "long\tA long line that stays on the screen for a good while, long after the other one\n");
    // Only the keys "one" and "two" get voice entries in the archive; "line", "bell" and "long"
    // have no voice, so those lines run without speech audio.
    writeSpeechArchive(m_data.path(), {{"one", speechVoiceOgg(4000)}, {"two", speechVoiceOgg(4000)}});
    // A null player leaves the element out, so the location has no active player; the fallback
    // rows that expect a failure message depend on this.
    std::string elements = player ? std::string("<active-player-name>") + player + "</active-player-name>" : "";
    // Objects are added in the order given, and this order is the slot order that the fallback
    // table relies on.
    for (const std::string& name : objects) {
      auto found = definitions.find(name);
      // A name missing from `definitions` gets an empty definition, so it is a bare object.
      addObject(name, found == definitions.end() ? "" : found->second);
      elements += "<object>" + name + "</object>";
    }
    setLocation(elements, scenes);
    start();
    // The speech functions are installed once the location has started, and before any scene is
    // queued.
    kz8_install_speech_functions();
  }

  void run(const char* scene) {
    // The ASSERT returns only from this helper, so a missing script fails the test but the caller
    // keeps going.
    ASSERT_TRUE(g_sceneManager->addScene(g_location->scriptEngine()->getScript(scene), false));
    // One step lets the scene run its first calls; callers that need more steps add their own
    // frames.
    frame(STEP);
  }

  // Frames until the object shows a line (at most 3 s).
  void untilSpeaking(GameObject& object) {
    // The loop ends early once a line shows; after 90 steps without one, the ASSERT below fails.
    for (int i = 0; i < 90 && !object.m_speaking; ++i) frame(STEP);
    ASSERT_TRUE(object.m_speaking);
  }
};

// A press skips the line and the next line arms the skip again; the right
// button does nothing. A line arms the skip through mode 23, which waits for
// the left button to be up.
TEST_F(SpeechUi, ALeftPressSkipsTheSpeakersLineAndTheNextLineArmsTheSkipAgain) {
  // ui_off comes first because the skip arms only while input is off; with input on the mode stays
  // at play (see the input-goes-off test).
  startWith({"tamsel"}, "tamsel",
            ".script \"talk\"\n.scene\n    call ui_off\n    call speak_wait \"tamsel\" \"one\"\n"
            "    call speak_wait \"tamsel\" \"two\"\n    end\n");
  GameObject& tamsel = object("tamsel");
  run("talk");
  untilSpeaking(tamsel);
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP) << "the line armed the skip";
  frame(STEP);
  ASSERT_TRUE(g_audioManager->isSpeechPlaying());

  // The third argument gives a right-button press, which must leave the skip armed and the voice
  // playing.
  press(600, 300, true);
  frame(STEP);
  release(600, 300, true);
  frame(STEP);
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP) << "the right button does nothing";
  EXPECT_TRUE(tamsel.m_speaking);
  EXPECT_TRUE(g_audioManager->isSpeechPlaying());

  // A left press moves to the skipped mode and stops the voice during that same step; the line
  // itself ends one step later.
  press(600, 300);
  frame(STEP);
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIPPED);
  EXPECT_FALSE(g_audioManager->isSpeechPlaying()) << "the voice stops at the press";
  frame(STEP);
  EXPECT_FALSE(tamsel.m_speaking) << "and the line ends";
  release(600, 300);
  // Releasing the left button after a skip returns the interface to play.
  frame(STEP);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY);

  // The next line starts while the left button is held: armed only once it is up.
  press(600, 300);
  // The button pressed just above is still down when the second line starts, so the skip waits in
  // SKIP_WAIT rather than arming.
  untilSpeaking(tamsel);
  EXPECT_EQ(tamsel.m_speechText, "The second line");
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP_WAIT);
  frame(STEP);
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP_WAIT);
  EXPECT_TRUE(tamsel.m_speaking) << "a press held from before skips nothing";
  // Once the button is up, the waiting mode becomes the armed skip.
  release(600, 300);
  frame(STEP);
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP);
}

// Two lines at once: a voiced talkover beside a scene's line timed by its
// text. The press skips the line that armed the skip last, the talkover; the
// scene's line still shows, so the skip arms again for it once the button is
// up, and the next press ends it too.
TEST_F(SpeechUi, ALineThatStillShowsAfterASkipIsArmedNext) {
  // zarin's talkover is voiced ("one"), while tamsel's "long" line is timed by its text; the long
  // wait keeps the scene alive while both show.
  startWith({"tamsel", "zarin"}, "tamsel",
            ".script \"both\"\n.scene\n    call ui_off\n    call talkover \"zarin\" \"one\"\n"
            "    call speak \"tamsel\" \"long\"\n    call scene_time_wait 100000\n    end\n");
  GameObject& tamsel = object("tamsel");
  GameObject& zarin = object("zarin");
  run("both");
  untilSpeaking(tamsel);
  frame(STEP);
  ASSERT_TRUE(zarin.m_speaking);
  ASSERT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP);
  // The talkover started after tamsel's line, so it armed the skip last and the skip belongs to
  // zarin.
  ASSERT_EQ(ui().m_speakerName, "zarin");
  click(600, 300, 34);
  frame(STEP);
  EXPECT_FALSE(zarin.m_speaking);
  ASSERT_TRUE(tamsel.m_speaking) << "the scene's line goes on";
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP) << "armed for the line still showing";
  // After the skip the armed speaker moves to the line still showing.
  EXPECT_EQ(ui().m_speakerName, "tamsel");
  click(600, 300, 34);
  frame(STEP);
  EXPECT_FALSE(tamsel.m_speaking) << "the second press ends it";
  EXPECT_FALSE(ui().m_inputOn);
}

// A line that began while input was on armed nothing; once input goes off
// while it shows, the skip arms for it.
TEST_F(SpeechUi, ALineShowingWhenInputGoesOffArmsTheSkip) {
  // The talkover starts while input is still on; ui_off comes only after the 300 wait.
  startWith({"tamsel", "zarin"}, "tamsel",
            ".script \"late\"\n.scene\n    call talkover \"zarin\" \"long\"\n    call scene_time_wait 300\n"
            "    call ui_off\n    call scene_time_wait 100000\n    end\n");
  GameObject& zarin = object("zarin");
  run("late");
  untilSpeaking(zarin);
  EXPECT_TRUE(ui().m_inputOn);
  EXPECT_EQ(ui().m_mode, UI_MODE_PLAY) << "input on: nothing to arm";
  // Steps until the scene reaches ui_off, for at most 30 steps.
  for (int i = 0; i < 30 && ui().m_inputOn; ++i) frame(STEP);
  ASSERT_FALSE(ui().m_inputOn);
  frame(STEP);
  ASSERT_TRUE(zarin.m_speaking);
  EXPECT_EQ(ui().m_mode, UI_MODE_SPEECH_SKIP);
  click(600, 300, 34);
  frame(STEP);
  EXPECT_FALSE(zarin.m_speaking);
}

// --- The functions' effects ------------------------------------------------------

const char* const CAST[] = {"tamsel", "zarin", "desk_phone", "tamsel_voiceover", "zarin_voiceover"};

// One row per speech function: the call, the object expected to receive it, and the expected first
// queued action.
struct Effect {
  const char* call;                  // the kasm call
  const char* speaker;               // the object the line lands on
  // Kinds are read from entry 1 on; entry 0 is never checked.
  std::vector<int> kinds;            // its queue from entry 1
  // "gesture?" matches any of gesture1, gesture2 or gesture3, because the function picks one of
  // them at random.
  std::vector<std::string> strings;  // of entry 1; "gesture?" a random gesture
  std::vector<int> ints;
  // A style of -1 skips the style check; both gesture rows use it.
  int style;
};

// The rows that name "nobody" expect the line to land on tamsel, the active player.
const Effect EFFECTS[] = {
    {"speak \"zarin\" \"line\"", "zarin", {7, 4}, {"line", "normal", "gesture?"}, {}, 1},
    {"speak \"zarin\" \"happy\" \"line\"", "zarin", {7, 4}, {"line", "happy", "gesture?"}, {}, 1},
    {"speak \"zarin\" \"happy\" \"wave\" \"line\"", "zarin", {7, 4}, {"line", "happy", "wave"}, {}, 1},
    {"speak \"desk_phone\" \"line\"", "desk_phone", {7, 4}, {"line", "normal", "gesture?"}, {}, 3},
    {"speak \"nobody\" \"line\"", "tamsel", {7, 4}, {"line", "normal", "gesture?"}, {}, 1},
    {"speak_wait \"zarin\" \"line\"", "zarin", {7, 4, 3}, {"line", "normal", "gesture?"}, {}, 1},
    {"talkover \"zarin\" \"line\"", "zarin", {10}, {"line"}, {}, 1},
    {"talkover \"nobody\" \"line\"", "tamsel", {10}, {"line"}, {}, 1},
    {"gesture \"zarin\" \"happy\" \"gesture3\"", "zarin", {12}, {"", "happy", "gesture3"}, {}, -1},
    {"gesture \"zarin\"", "zarin", {12}, {"", "normal", "gesture?"}, {}, -1},
    {"voiceover_wait \"tamsel_voiceover\" \"line\"", "tamsel_voiceover", {8, 4, 3}, {"line"}, {}, 2},
    {"oov_wait \"zarin\" 300 \"left\" \"line\"", "zarin", {11, 3}, {"line", "left"}, {300}, 5},
    {"sfx_announce \"bell\"", "tamsel_voiceover", {9}, {"bell"}, {}, 6},
    {"sfx_announce \"zarin\" \"bell\"", "zarin", {9}, {"bell"}, {}, 6},
    {"debug_announce \"line\"", "tamsel", {9, 3}, {"line"}, {}, 7},
};

// Builds one scene per row, named "e" plus the row index, so "e0" calls the first row; the long
// wait keeps each queue in place while the test reads it.
std::string effectScenes() {
  std::string kasm;
  for (size_t i = 0; i < std::size(EFFECTS); ++i)
    kasm += ".script \"e" + std::to_string(i) + "\"\n.scene\n    call " + EFFECTS[i].call +
            "\n    call scene_time_wait 100000\n    end\n";
  return kasm;
}

void matchStrings(const GameObjectAction& action, const std::vector<std::string>& expected) {
  // The count is checked with an ASSERT first so the loop never indexes past the strings the
  // action holds.
  ASSERT_EQ(action.numStrings, static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == "gesture?")
      EXPECT_TRUE(std::regex_match(action.strings[i], std::regex("gesture[123]"))) << action.strings[i];
    else
      EXPECT_EQ(action.strings[i], expected[i]);
  }
}

TEST_F(SpeechUi, EachFunctionQueuesItsLineOnItsSpeaker) {
  startWith(std::vector<std::string>(std::begin(CAST), std::end(CAST)), "tamsel", effectScenes());
  for (size_t i = 0; i < std::size(EFFECTS); ++i) {
    const Effect& row = EFFECTS[i];
    SCOPED_TRACE(row.call);
    // Each row starts from a clean state: scenes are cancelled, holds are cleared and every queue
    // is reset, so nothing is left over from the row before.
    g_sceneManager->cancelAll();
    for (const char* name : CAST) {
      GameObject& o = object(name);
      o.m_sceneHeld = false;
      o.resetActions();
    }
    run(("e" + std::to_string(i)).c_str());
    GameObject& speaker = object(row.speaker);
    std::vector<int> kinds;
    for (uint32_t e = 1; e < speaker.m_actionCount; ++e) kinds.push_back(speaker.m_actions[e].kind);
    EXPECT_EQ(kinds, row.kinds);
    // If the queue came out empty, the mismatch is already reported above and the string and int
    // checks are skipped.
    if (kinds.empty()) continue;
    const GameObjectAction& line = speaker.m_actions[1];
    matchStrings(line, row.strings);
    ASSERT_EQ(line.m_num_ints, static_cast<int>(row.ints.size()));
    for (size_t k = 0; k < row.ints.size(); ++k) EXPECT_EQ(line.ints[k], row.ints[k]);
    if (row.style >= 0) { EXPECT_EQ(line.speechKind, row.style); }
  }
}

TEST_F(SpeechUi, AnUnstackedTalkoverStartsAtOnceInTheVoiceoverStyleForAVoiceoverSpeaker) {
  startWith({"tamsel", "zarin", "zarin_voiceover"}, "tamsel",
            ".script \"over\"\n.scene\n    call unstacked_talkover \"zarin_voiceover\" \"line\"\n"
            "    call unstacked_talkover \"zarin\" \"line\"\n    end\n");
  run("over");
  // The first unstacked_talkover yields, so the second call runs only on this extra step.
  frame(STEP);  // the function yields: the second call comes a step later
  // Each pair gives an object and the style it should show in: the voiceover speaker gets the
  // voiceover style and the plain speaker gets the speak style.
  for (const auto& [name, style] : {std::pair{"zarin_voiceover", SPEECH_VOICEOVER}, std::pair{"zarin", SPEECH_SPEAK}}) {
    SCOPED_TRACE(name);
    GameObject& o = object(name);
    EXPECT_TRUE(o.m_speaking);
    EXPECT_TRUE(o.m_announcing) << "its queue waits for the line";
    EXPECT_EQ(o.m_speechKind, style);
    EXPECT_EQ(o.m_speechText, "A line");
  }
}

TEST_F(SpeechUi, NextSpeechLineFastDropsThePauseAfterOneLineOnly) {
  startWith({"tamsel", "zarin"}, "tamsel",
            ".script \"fast\"\n.scene\n    call next_speech_line_fast\n    call speak \"zarin\" \"one\"\n"
            "    call speak \"zarin\" \"two\"\n    call scene_time_wait 100000\n    end\n");
  run("fast");
  GameObject& zarin = object("zarin");
  std::vector<int> kinds;
  for (uint32_t e = 1; e < zarin.m_actionCount; ++e) kinds.push_back(zarin.m_actions[e].kind);
  // Only the first line loses its pause: the queue holds two speaks and then a single pause, which
  // follows the second line.
  EXPECT_EQ(kinds, (std::vector<int>{ACTION_SPEAK, ACTION_SPEAK, ACTION_PAUSE}));
}

TEST_F(SpeechUi, ThePlacementFunctionsSetBiasTailAndAnchor) {
  // Both speakers get boxes at the same height, at x 300 and 900, so that auto_tails can compare
  // the two x values.
  const std::map<std::string, std::string> boxes = {{"tamsel", "<speech-box x=\"300\" y=\"100\"/>"},
                                                    {"zarin", "<speech-box x=\"900\" y=\"100\"/>"}};
  startWith({"tamsel", "zarin"}, "tamsel",
            ".script \"top\"\n.scene\n    call set_speech_position_bias \"zarin\" \"top\"\n"
            "    call set_speechbox_tail \"zarin\" \"left\"\n    call scene_time_wait 100000\n    end\n"
            ".script \"relative\"\n.scene\n    call set_speech_position_bias \"zarin\" \"relative\" 10 -20\n"
            "    call set_speechbox_coord \"tamsel\" 640 200\n    call set_speechbox_tail \"tamsel\" \"middle\"\n"
            "    call scene_time_wait 100000\n    end\n"
            ".script \"none\"\n.scene\n    call set_speech_position_bias \"zarin\" \"none\"\n    end\n"
            ".script \"tails-ab\"\n.scene\n    call auto_tails \"tamsel\" \"zarin\"\n    end\n"
            ".script \"tails-ba\"\n.scene\n    call auto_tails \"zarin\" \"tamsel\"\n    end\n",
            boxes);
  GameObject& tamsel = object("tamsel");
  GameObject& zarin = object("zarin");
  run("top");
  EXPECT_EQ(zarin.m_speechBiasSide, SPEECH_BIAS_TOP);
  EXPECT_EQ(zarin.m_speechTail, SPEECH_TAIL_LEFT);
  run("relative");
  // The relative bias clears the side and stores the offset (10, -20) as given, sign included.
  EXPECT_EQ(zarin.m_speechBiasSide, SPEECH_BIAS_NONE);
  EXPECT_FLOAT_EQ(zarin.m_speechBias.x, 10);
  EXPECT_FLOAT_EQ(zarin.m_speechBias.y, -20);
  EXPECT_FLOAT_EQ(tamsel.m_speechBox.x, 640);
  EXPECT_FLOAT_EQ(tamsel.m_speechBox.y, 200);
  // "middle" is not a side, so the tail is centred.
  EXPECT_EQ(tamsel.m_speechTail, SPEECH_TAIL_CENTRE) << "any other text centres the tail";
  run("none");
  // A bias of "none" also centres the tail that "top" had set to the left.
  EXPECT_EQ(zarin.m_speechTail, SPEECH_TAIL_CENTRE);

  // Zarin's box (900) lies right of Tamsel's (now 640): tails point outwards,
  // whichever is named first.
  for (const char* scene : {"tails-ab", "tails-ba"}) {
    SCOPED_TRACE(scene);
    // Both tails are reset to centre before each scene so that only auto_tails can set them.
    tamsel.m_speechTail = zarin.m_speechTail = SPEECH_TAIL_CENTRE;
    run(scene);
    // tamsel's box is now at 640, left of zarin's 900, so tamsel's tail points right and zarin's
    // points left in either argument order.
    EXPECT_EQ(tamsel.m_speechTail, SPEECH_TAIL_RIGHT);
    EXPECT_EQ(zarin.m_speechTail, SPEECH_TAIL_LEFT);
  }
}

// --- Speaker fallbacks -----------------------------------------------------------

struct Fallback {
  const char* name;
  std::vector<std::string> objects;  // slot order
  const char* player;
  const char* call;
  // A null speaker marks a row where the call must die with `message` instead of placing a line.
  const char* speaker;  // null: the message
  const char* message;
};

// Each row fixes the objects, the player and a call; either the line reaches `speaker` and no
// other object, or the process dies with the message.
const Fallback SPEAKER_FALLBACKS[] = {
    {"named", {"tamsel", "zarin"}, "tamsel", "talkover \"zarin\" \"line\"", "zarin", nullptr},
    {"player", {"other", "tamsel", "tamsel_voiceover"}, "tamsel", "talkover \"nobody\" \"line\"", "tamsel", nullptr},
    {"tamsel_voiceover", {"other", "zarin_voiceover", "tamsel_voiceover"}, nullptr, "talkover \"nobody\" \"line\"",
     "tamsel_voiceover", nullptr},
    {"zarin_voiceover", {"other", "zarin_voiceover"}, nullptr, "oov_wait \"nobody\" 5 \"right\" \"line\"",
     "zarin_voiceover", nullptr},
    {"slot 0", {"other", "second"}, nullptr, "unstacked_talkover \"nobody\" \"line\"", "other", nullptr},
    {"sfx: voiceovers before the player", {"tamsel", "zarin_voiceover"}, "tamsel", "sfx_announce \"bell\"",
     "zarin_voiceover", nullptr},
    {"debug: the player first", {"zarin_voiceover", "tamsel"}, "tamsel", "debug_announce \"line\"", "tamsel",
     nullptr},
    {"speak without a player", {"other"}, nullptr, "speak \"nobody\" \"line\"", nullptr,
     "#speak function unknown speaker object 'nobody' and no player object exists"},
    {"gesture without a player", {"other"}, nullptr, "gesture \"nobody\"", nullptr,
     "#gesture function unknown speaker object 'nobody' and no player object exists"},
    {"talkover in an empty location", {}, nullptr, "talkover \"nobody\" \"line\"", nullptr,
     "can't any find viable object [nobody] in #talkover"},
    {"voiceover_wait in an empty location", {}, nullptr, "voiceover_wait \"nobody\" \"line\"", nullptr,
     "can't any find viable object [nobody] in #voiceover_wait"},
    {"sfx_announce in an empty location", {}, nullptr, "sfx_announce \"bell\"", nullptr,
     "#sfx_announce can't find any object to use - will never happen ;)"},
    {"debug_announce in an empty location", {}, nullptr, "debug_announce \"line\"", nullptr,
     "#debug_announce can't find any object to use - will never happen ;)"},
    {"oov_wait with another side", {"tamsel"}, "tamsel", "oov_wait \"tamsel\" 5 \"up\" \"line\"", nullptr,
     "#oov_wait requires left or right param"},
};

// gtest uses this to print a parameter, so failures show the row's name rather than its bytes.
void PrintTo(const Fallback& row, std::ostream* out) { *out << row.name; }

class SpeakerFallback : public SpeechUi, public ::testing::WithParamInterface<Fallback> {};

// Backslash-escapes regex metacharacters so each message is matched literally: "[nobody]" becomes
// "\[nobody\]" and ";)" becomes "\;\)". In the replacement text, $& stands for the matched
// character.
std::string escaped(const std::string& text) { return std::regex_replace(text, std::regex(R"([\[\]\(\)\.\*\+\?\^\$\|;{}\\])"), R"(\$&)"); }

TEST_P(SpeakerFallback, TheLineFindsItsSpeakerOrTheFunctionSaysWhy) {
  const Fallback& row = GetParam();
  startWith(row.objects, row.player,
            std::string(".script \"call\"\n.scene\n    call ") + row.call + "\n    call scene_time_wait 100000\n    end\n");
  if (!row.speaker) {
    // Returns straight after the death check, since the location is left without a speaker to
    // inspect.
    EXPECT_DEATH(run("call"), escaped(row.message));
    return;
  }
  run("call");
  GameObject& speaker = object(row.speaker);
  // The line counts as arrived if anything was queued beyond entry 0, or if a line is already
  // showing, as happens with the unstacked talkover.
  EXPECT_TRUE(speaker.m_actionCount > 1 || speaker.m_speaking) << "nothing reached " << row.speaker;
  for (const std::string& name : row.objects) {
    if (name == row.speaker) continue;
    GameObject& other = object(name);
    // Other objects may hold a hold action at entry 1 but nothing else, and they must show no
    // line.
    EXPECT_FALSE(other.m_actionCount > 1 && other.m_actions[1].kind != ACTION_HOLD) << name << " got the line";
    EXPECT_FALSE(other.m_speaking) << name;
  }
}

// Each table row becomes its own test, named after the row.
INSTANTIATE_TEST_SUITE_P(Functions, SpeakerFallback, ::testing::ValuesIn(SPEAKER_FALLBACKS),
                         [](const ::testing::TestParamInfo<Fallback>& info) {
                           std::string name = info.param.name;
                           // gtest test names may contain only letters, digits and underscores, so
                           // "slot 0" becomes "slot_0"; the cast to unsigned char keeps isalnum
                           // defined for negative char values.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace kz8test
