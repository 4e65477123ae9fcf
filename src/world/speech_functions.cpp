// The script functions of speech (see speech_functions.h).
#include "world/speech_functions.h"

#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "core/random.h"
#include "script/scene_manager.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/world_events.h"
#include "world/location.h"
#include "world/speech_box.h"
#include "world/speech_lines.h"

namespace {

// A wait that only the speaker's hold can finish.
constexpr float ENDLESS_WAIT_SECONDS = 1000000.0f;

constexpr const char* TAMSEL_VOICEOVER = "tamsel_voiceover";
constexpr const char* ZARIN_VOICEOVER = "zarin_voiceover";

// ---------------------------------------------------------------------------
// Speakers
// ---------------------------------------------------------------------------

Location& location() {
  // Every lookup goes through the current location, so a speech function running with no location
  // fails this check.
  KZ8_CHECK(g_location);
  return *g_location;
}

// Scripts pass the name hash as a signed int. The cast keeps the same bits, so a negative script
// value still matches its unsigned hash. Callers treat a null result as "no such object".
GameObject* byHash(int32_t hash) { return location().findObjectByHash(static_cast<uint32_t>(hash)); }

GameObject* player() {
  Location& l = location();
  // The player is offered only when the location has recorded finding one. Otherwise null is
  // returned, which lets the fallback chains move on to their next candidate.
  return l.m_playerFound ? l.giveObject(l.m_playerIndex) : nullptr;
}

// The object at index 0 of the location is the last candidate in both fallback chains.
GameObject* slotZero() { return location().giveObject(0); }

// The named speaker, else the player (speak, speak_wait, gesture).
GameObject* speakerOrPlayer(int32_t hash) {
  // An unknown name falls back to the player. If there is no player either, the result is null,
  // and speak and gesture raise a script error on it.
  GameObject* object = byHash(hash);
  return object ? object : player();
}

// The named speaker, else the player, the voiceover objects, slot 0 (talkover,
// unstacked_talkover, voiceover_wait, oov_wait and, without a name,
// debug_announce).
GameObject* speakerOrStandIn(GameObject* named) {
  // The order, for an unknown or null name: the player, then the first voiceover object, then the
  // second, then slot 0. The first one found wins.
  if (named) return named;
  if (GameObject* object = player()) return object;
  if (GameObject* object = location().findObject(TAMSEL_VOICEOVER)) return object;
  if (GameObject* object = location().findObject(ZARIN_VOICEOVER)) return object;
  return slotZero();
}

// The sound-effect announcer: the voiceover objects first.
GameObject* announcer(GameObject* named) {
  // This differs from speakerOrStandIn only in order: the voiceover objects come ahead of the
  // player, so a sound announcement prefers a narrator over the player.
  if (named) return named;
  if (GameObject* object = location().findObject(TAMSEL_VOICEOVER)) return object;
  if (GameObject* object = location().findObject(ZARIN_VOICEOVER)) return object;
  if (GameObject* object = player()) return object;
  return slotZero();
}

// Only oov_wait passes "\n", so only its error message ends with a newline. The other callers
// leave the default empty string.
GameObject* requireStandIn(const char* function, int32_t hash, const char* name, const char* newline = "") {
  GameObject* object = speakerOrStandIn(byHash(hash));
  if (!object) scriptError("can't any find viable object [%s] in #%s%s", name, function, newline);
  return object;
}

// Unlike requireStandIn there is no fallback: the placement functions change only the object that
// was named.
GameObject* requireObject(const char* function, int32_t hash, const char* name) {
  GameObject* object = byHash(hash);
  if (!object) scriptError("can't find object [%s] in #%s\n", name, function);
  return object;
}

// ---------------------------------------------------------------------------
// Scenes and the interface
// ---------------------------------------------------------------------------

SceneRunner& currentRunner() {
  // A missing scene manager, or no running scene, fails the check. Every function that makes the
  // scene wait needs a runner.
  SceneRunner* runner = g_sceneManager ? g_sceneManager->currentRunner() : nullptr;
  KZ8_CHECK(runner);
  return *runner;
}

void disableUi() {
  // Input goes off before the line starts. The interface ignores setSpeakingObject while input is
  // on, so this order lets it show the speaker.
  g_worldEvents->inputOff();
}

// The speaker rests on a hold behind its line and the scene waits for it.
uint8_t waitForSpeaker(GameObject* speaker) {
  // The hold is queued behind the line and its pause, so the speaker's queue stops on it. The
  // scene waits on the speaker's name hash for a time too long to run out, so in practice only the
  // hold ending releases it.
  speaker->pushAction(ACTION_HOLD);
  currentRunner().waitForObject(static_cast<int32_t>(speaker->m_nameHash), ENDLESS_WAIT_SECONDS);
  return 1;
}

// A null text counts as not containing the part, so a missing speaker name picks the plain style.
bool contains(const char* text, const char* part) { return text && strstr(text, part) != nullptr; }

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

// speak and speak_wait: (speaker, text), (speaker, expression, text) or
// (speaker, expression, gesture, text).
GameObject* speakLine(unsigned argc, int32_t* ints, const char** strings) {
  // ints[0] is the speaker's hash and strings[0] is its name as written. The text is always the
  // last string.
  GameObject* speaker = speakerOrPlayer(ints[0]);
  if (!speaker) scriptError("#speak function unknown speaker object '%s' and no player object exists", strings[0]);
  speaker->jumpToHold();
  const char* expression = argc >= 3 ? strings[1] : nullptr;
  const char* gesture = argc >= 4 ? strings[2] : nullptr;
  // For example, with argc 3 the expression is strings[1], the gesture is null (queueSpeak then
  // picks a random one), and the text is strings[2].
  queueSpeak(speaker, strings[argc - 1], expression, gesture, strings[0]);
  return speaker;
}

// speak queues the line and goes on at once. speak_wait differs only by adding waitForSpeaker.
uint8_t speak(unsigned argc, int32_t* ints, const char** strings) {
  speakLine(argc, ints, strings);
  return 0;
}

uint8_t speakWait(unsigned argc, int32_t* ints, const char** strings) {
  return waitForSpeaker(speakLine(argc, ints, strings));
}

uint8_t talkover(unsigned, int32_t* ints, const char** strings) {
  // A talkover is queued with no expression, gesture or trailing pause, and the scene does not
  // wait for it.
  queueTalkover(requireStandIn("talkover", ints[0], strings[0]), strings[1]);
  return 0;
}

uint8_t unstackedTalkover(unsigned, int32_t* ints, const char** strings) {
  GameObject* speaker = requireStandIn("unstacked_talkover", ints[0], strings[0]);
  // The style comes from the name as written. For example, "zarin_voiceover" gives
  // SPEECH_VOICEOVER and any name without "voiceover" gives SPEECH_SPEAK. The line starts at once
  // rather than being queued.
  playUnstackedTalkover(speaker, strings[1], contains(strings[0], "voiceover") ? SPEECH_VOICEOVER : SPEECH_SPEAK);
  return 1;
}

// In a scene (speaker[, expression[, gesture]]); in a logic script on the own
// object, the expression from the second parameter when two are given.
uint8_t gesture(unsigned argc, int32_t* ints, const char** strings) {
  // In a scene this behaves like speak without a text: the optional expression and gesture follow
  // the speaker's name.
  if (kz8_scene_running()) {
    GameObject* speaker = speakerOrPlayer(ints[0]);
    if (!speaker)
      scriptError("#gesture function unknown speaker object '%s' and no player object exists", strings[0]);
    speaker->jumpToHold();
    queueTalkAnimation(speaker, argc >= 2 ? strings[1] : nullptr, argc >= 3 ? strings[2] : nullptr);
    return 0;
  }
  GameObject* own = location().giveCurrentObject();
  // Outside a scene, only exactly two parameters pass an expression. With three, the expression is
  // dropped, and the gesture is always random. If there is no current object, nothing is queued.
  if (own) queueTalkAnimation(own, argc == 2 ? strings[1] : nullptr, nullptr);
  return 0;
}

uint8_t voiceoverWait(unsigned, int32_t* ints, const char** strings) {
  // In the tutorial the line is written on the tutorial text instead of
  // spoken; the calling scene goes on (it waits for the continue button).
  if (g_gameRecord && g_gameRecord->m_tutorialMode) {
    // In tutorial mode no speaker is looked up. A null text is written as an empty line.
    g_worldEvents->addTutorialLine(strings[1] ? strings[1] : "");
    return 1;
  }
  GameObject* speaker = requireStandIn("voiceover_wait", ints[0], strings[0]);
  disableUi();
  // Only voiceover_wait sets the runner's player notification, after turning input off.
  currentRunner().m_notifyPlayer = true;
  speaker->jumpToHold();
  queueVoiceover(speaker, strings[1], strings[0]);
  return waitForSpeaker(speaker);
}

// (speaker, y, side, text).
uint8_t oovWait(unsigned, int32_t* ints, const char** strings) {
  // The side is checked before the speaker is looked up. Only the exact strings "left" or "right"
  // pass, and anything else is a script error.
  if (strcmp(strings[2], "left") != 0 && strcmp(strings[2], "right") != 0)
    scriptError("#oov_wait requires left or right param");
  GameObject* speaker = requireStandIn("oov_wait", ints[0], strings[0], "\n");
  disableUi();
  speaker->jumpToHold();
  // The arguments are reordered for the queue: text strings[3], y ints[1], side strings[2].
  // startLine later places the box at x 0 and the given y.
  queueOutOfViewSpeech(speaker, strings[3], ints[1], strings[2], strings[0]);
  return waitForSpeaker(speaker);
}

uint8_t sfxAnnounce(unsigned argc, int32_t* ints, const char** strings) {
  disableUi();
  // With two parameters the first one names the announcer. With one, there is no name. In both
  // cases the last string is the sound.
  GameObject* speaker = announcer(argc == 2 ? byHash(ints[0]) : nullptr);
  if (!speaker) scriptError("#sfx_announce can't find any object to use - will never happen ;)");
  queueSfxAnnounce(speaker, strings[argc - 1]);
  return 1;
}

uint8_t debugAnnounce(unsigned, int32_t*, const char** strings) {
  disableUi();
  GameObject* speaker = speakerOrStandIn(nullptr);
  if (!speaker) scriptError("#debug_announce can't find any object to use - will never happen ;)");
  queueDebugAnnounce(speaker, strings[0]);
  speaker->pushAction(ACTION_HOLD);
  // This waits on the object's talk ending rather than on the hold with the endless timer that
  // waitForSpeaker uses.
  currentRunner().waitForObjectTalk(static_cast<int32_t>(speaker->m_nameHash));
  return 1;
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

uint8_t setSpeechPositionBias(unsigned argc, int32_t* ints, const char** strings) {
  GameObject* object = requireObject("set_speech_position_bias", ints[0], strings[0]);
  const char* type = strings[1];
  static const struct {
    const char* name;
    int bias;
  } SIDES[] = {{"left", SPEECH_BIAS_LEFT}, {"right", SPEECH_BIAS_RIGHT}, {"top", SPEECH_BIAS_TOP},
               {"bottom", SPEECH_BIAS_BOTTOM}};
  // The four plain sides set only the bias side, leaving the tail and any relative offset as they
  // were.
  for (const auto& side : SIDES) {
    if (strcmp(type, side.name) != 0) continue;
    object->m_speechBiasSide = side.bias;
    return 0;
  }
  // "none" also recentres the tail, which the plain sides leave alone.
  if (strcmp(type, "none") == 0) {
    object->m_speechBiasSide = SPEECH_BIAS_NONE;
    object->m_speechTail = SPEECH_TAIL_CENTRE;
  } else if (strcmp(type, "relative") == 0) {
    // The offset needs both coordinates; two parameters would read ones the
    // call did not give.
    if (argc != 4) scriptError("#set_speech_position_bias expects [object, left] or [object, relative, x, y] parameters");
    object->m_speechBiasSide = SPEECH_BIAS_NONE;
    // For example, [obj, relative, 10, -5] clears the bias side and stores the offset (10, -5).
    object->m_speechBias = WorldPoint{static_cast<float>(ints[2]), static_cast<float>(ints[3])};
  } else {
    scriptError("illegal type [%s] in #set_speech_position_bias\n", type);
  }
  return 0;
}

uint8_t setSpeechboxCoord(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = requireObject("set_speechbox_coord", ints[0], strings[0]);
  // The flag marks that a box position was given, separately from the coordinates themselves.
  object->m_speechBox = WorldPoint{static_cast<float>(ints[1]), static_cast<float>(ints[2])};
  object->m_speechBoxSet = true;
  return 0;
}

uint8_t setSpeechboxTail(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = requireObject("set_speechbox_tail", ints[0], strings[0]);
  // Any string other than "left" or "right", including a misspelling, gives a centred tail and no
  // error.
  if (strcmp(strings[1], "left") == 0)
    object->m_speechTail = SPEECH_TAIL_LEFT;
  else if (strcmp(strings[1], "right") == 0)
    object->m_speechTail = SPEECH_TAIL_RIGHT;
  else
    object->m_speechTail = SPEECH_TAIL_CENTRE;
  return 0;
}

// Two speakers' tails point at each other's outer sides: the one on the right
// gets its tail on the left.
uint8_t autoTails(unsigned, int32_t* ints, const char** strings) {
  GameObject* a = byHash(ints[0]);
  if (!a) scriptError("#auto_tails no object: [%s]", strings[0]);
  GameObject* b = byHash(ints[1]);
  if (!b) scriptError("#auto_tails no object: [%s]", strings[1]);
  // On equal screen x, bOnTheRight is false, so a gets the left tail and b the right. For example,
  // a at 100 and b at 300 gives a a right tail and b a left tail.
  const bool bOnTheRight = b->giveSpeechBoxScreenX() > a->giveSpeechBoxScreenX();
  a->m_speechTail = bOnTheRight ? SPEECH_TAIL_RIGHT : SPEECH_TAIL_LEFT;
  b->m_speechTail = bOnTheRight ? SPEECH_TAIL_LEFT : SPEECH_TAIL_RIGHT;
  return 0;
}

}  // namespace

void kz8_install_speech_functions() {
  static const struct {
    const char* name;
    ScriptFunction effect;
  } EFFECTS[] = {
      {"speak", speak},
      {"speak_wait", speakWait},
      {"talkover", talkover},
      {"unstacked_talkover", unstackedTalkover},
      {"gesture", gesture},
      {"voiceover_wait", voiceoverWait},
      {"oov_wait", oovWait},
      {"sfx_announce", sfxAnnounce},
      {"debug_announce", debugAnnounce},
      {"set_speech_position_bias", setSpeechPositionBias},
      {"set_speechbox_coord", setSpeechboxCoord},
      {"set_speechbox_tail", setSpeechboxTail},
      {"auto_tails", autoTails},
  };
  // Each script name is bound to its effect, and the check fails if the function table rejects a
  // name.
  for (const auto& row : EFFECTS) KZ8_CHECK(kz8_set_script_effect(row.name, row.effect));
}
