// Speech lines: the queueing routines, the action steps of the speech kinds 7
// to 12, the time-out of a timed line and the interface's skip (see
// speech_lines.h).
//
// A line's end time is the game clock plus its display time; once its voice has
// really started the end time becomes 0, so the line lasts as long as the voice.
// A voice that cannot play leaves the line timed by its length.
#include "world/speech_lines.h"

#include <cstring>
#include <string>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/random.h"
#include "core/text_table.h"
#include "script/scene_manager.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/world_events.h"
#include "world/speech_colours.h"

namespace {

constexpr const char* DEFAULT_EXPRESSION = "normal";
constexpr int NUM_RANDOM_GESTURES = 3;  // "gesture1" .. "gesture3"

// Out-of-view boxes stand against a margin with their tail off that side.
constexpr int TAIL_LEFT = 0;
constexpr int TAIL_RIGHT = 2;
constexpr int BIAS_LEFT = 1;
constexpr int BIAS_RIGHT = 2;

bool isEmpty(const char* text) { return !text || !*text; }

bool contains(const char* text, const char* part) { return text && strstr(text, part) != nullptr; }

void applyColour(GameObject* object, const char* speaker) {
  g_speechColours->applyColour(object, speaker ? speaker : "");
}

std::string randomGesture() { return "gesture" + std::to_string(kz8_rand_int(1, NUM_RANDOM_GESTURES)); }

// The pause that keeps scene-queued lines apart, unless the scene asked for its
// next line to follow at once ("next_speech_line_fast", one line only).
void queuePauseAfterLine(GameObject* object) {
  if (g_sceneManager && g_sceneManager->takeFastNextLine()) return;
  object->pushAction(ACTION_PAUSE);
  object->addIntArg(SPEECH_PAUSE_STEPS);
}


void setSpeakingObject(GameObject* object) {
  g_worldEvents->speakerStarted(object->m_name.c_str());
}

bool voicePlaying() { return g_audioManager && g_audioManager->isSpeechPlaying(); }

void stopVoice() {
  g_audioManager->stopSpeech();
}

// The voice has started only when the archive had it and the driver really
// plays it: a damaged entry (or a missing driver) answers true to playSpeech
// but plays nothing, and must not cut the line short.
void startVoice(GameObject* object) {
  if (!g_audioManager) return;
  if (g_audioManager->playSpeech(object->m_speechKey.c_str(), 1.0f) && g_audioManager->isSpeechPlaying())
    object->m_speechEndTime = 0;
}

void takeText(GameObject* object, const std::string& key) {
  object->m_speechKey = key;
  object->m_speechText = TextTable::get(key.c_str());
  object->m_speechEndTime =
      kz8_game_time_ms() + static_cast<uint32_t>(kz8_speech_time_ms(object->m_speechText.c_str()));
}

// The first step of kinds 7, 8 and 11.
void startLine(GameObject* object, GameObjectAction* action) {
  action->started = true;
  action->voiceTried = false;
  object->m_skipRequested = false;  // a skip of an earlier line is spent
  object->m_speechKind = action->speechKind;
  object->m_speaking = true;
  takeText(object, action->strings[0]);
  object->m_speechTimed = !g_worldEvents->speechWaitsForClick();
  if (action->kind == ACTION_OUT_OF_VIEW_SPEECH) {
    const bool left = action->numStrings > 1 && action->strings[1] == "left";
    object->m_speechTail = left ? TAIL_LEFT : TAIL_RIGHT;
    object->m_speechBiasSide = left ? BIAS_LEFT : BIAS_RIGHT;
    object->m_outOfViewBox = WorldPoint{0.0f, static_cast<float>(action->ints[0])};
  }
  setSpeakingObject(object);  // ignored by the interface while input is on
  object->startTalking(action);
}

// The later steps of kinds 7, 8 and 11.
void continueLine(GameObject* object, GameObjectAction* action) {
  if (!action->voiceTried) {
    action->voiceTried = true;
    // A line clicked away before its voice began stays silent: started now,
    // the voice would hold the scene for its whole length with no way to skip.
    if (object->m_speechKind != SPEECH_SFX_ANNOUNCE && !object->m_skipRequested) startVoice(object);
  }
  object->updateTalking(action);
  if (object->m_speechTimed && object->m_speechEndTime < kz8_game_time_ms() && !voicePlaying() &&
      object->m_talkState != 1) {
    object->m_speaking = false;
    stopVoice();
    object->nextAction();
  }
}

// An announcement's line lives on the object; its queue waits while it shows.
void startAnnouncement(GameObject* object, const std::string& key, int style) {
  object->m_speaking = true;
  object->m_announcing = true;
  object->m_speechKind = style;
  takeText(object, key);
  object->m_speechTimed = true;
  setSpeakingObject(object);
  if (style != SPEECH_SFX_ANNOUNCE) startVoice(object);
}

}  // namespace

// ---------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------

void queueSpeak(GameObject* object, const char* key, const char* expression, const char* gesture,
                const char* speaker) {
  applyColour(object, speaker);
  object->pushAction(ACTION_SPEAK);
  object->setSpeechKind(contains(speaker, "phone") ? SPEECH_PHONE : SPEECH_SPEAK);
  object->addStringArg(key);
  object->addStringArg(isEmpty(expression) ? DEFAULT_EXPRESSION : expression);
  object->addStringArg(isEmpty(gesture) ? randomGesture().c_str() : gesture);
  queuePauseAfterLine(object);
}

void queueVoiceover(GameObject* object, const char* key, const char* speaker) {
  applyColour(object, speaker);
  object->pushAction(ACTION_VOICEOVER);
  object->setSpeechKind(contains(speaker, "tutorial") ? SPEECH_TUTORIAL_VOICEOVER : SPEECH_VOICEOVER);
  object->addStringArg(key);
  queuePauseAfterLine(object);
}

void queueOutOfViewSpeech(GameObject* object, const char* key, int y, const char* side, const char* speaker) {
  applyColour(object, speaker);
  object->pushAction(ACTION_OUT_OF_VIEW_SPEECH);
  object->setSpeechKind(SPEECH_OUT_OF_VIEW);
  object->addStringArg(key);
  object->addIntArg(y);
  object->addStringArg(side ? side : "");
}

void queueSfxAnnounce(GameObject* object, const char* soundName) {
  applyColour(object, object->m_name.c_str());
  object->pushAction(ACTION_ANNOUNCE);
  object->setSpeechKind(SPEECH_SFX_ANNOUNCE);
  object->addStringArg(soundName);
}

void queueDebugAnnounce(GameObject* object, const char* key) {
  object->pushAction(ACTION_ANNOUNCE);
  object->setSpeechKind(SPEECH_DEBUG_ANNOUNCE);
  object->addStringArg(key);
}

void queueTalkover(GameObject* object, const char* key) {
  applyColour(object, object->m_name.c_str());
  object->pushAction(ACTION_TALKOVER);
  object->setSpeechKind(SPEECH_SPEAK);
  object->addStringArg(key);
}

void playUnstackedTalkover(GameObject* object, const char* key, int style) {
  applyColour(object, object->m_name.c_str());
  startAnnouncement(object, key ? key : "", style);
}

void queueTalkAnimation(GameObject* object, const char* expression, const char* gesture) {
  object->pushAction(ACTION_GESTURE);
  object->addStringArg("");
  object->addStringArg(isEmpty(expression) ? DEFAULT_EXPRESSION : expression);
  object->addStringArg(isEmpty(gesture) ? randomGesture().c_str() : gesture);
}

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

void doActionSpeak(GameObject* object, GameObjectAction* action) {
  if (!action->started)
    startLine(object, action);
  else
    continueLine(object, action);
}

void doActionOutOfViewSpeech(GameObject* object, GameObjectAction* action) {
  doActionSpeak(object, action);
}

void doActionAnnounce(GameObject* object, GameObjectAction* action) {
  startAnnouncement(object, action->strings[0], action->speechKind);
  object->nextAction();
}

void doActionTalkAnimation(GameObject* object, GameObjectAction* action) {
  if (!action->started) {
    action->started = true;
    object->m_speechKind = SPEECH_SPEAK;
    object->m_speechEndTime = 0;
    object->startTalking(action);
    return;
  }
  object->updateTalking(action);
  if (object->m_talkState != 1) {
    object->m_speaking = false;
    object->nextAction();
  }
}

void checkSpeechTimeout(GameObject* object) {
  if (!object->m_speechTimed || object->m_speechEndTime >= kz8_game_time_ms() || voicePlaying()) return;
  object->m_speaking = false;
  object->m_announcing = false;
  stopVoice();
}

// ---------------------------------------------------------------------------
// The skip
// ---------------------------------------------------------------------------

void GameObject::skipSpeech() {
  if (m_talkState != 1) m_speaking = false;
  m_speechTimed = true;
  stopVoice();
  m_speechEndTime = 0;
  m_skipRequested = true;
}
