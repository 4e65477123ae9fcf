// Speech lines: a text key that an object says. Script functions queue lines
// as actions on the speaker (kinds 7 to 12); the speaker's action queue steps
// them once per logic step; the line then lives on the object (its speech
// fields in game_object.h) until it ends by time, by the end of its voice or by
// a click. Times are game-clock milliseconds (kz8_game_time_ms).
//
// The voice comes from the audio manager; the interface is reached through the
// game's speech-interface seam. Main thread only.
#pragma once

class GameObject;
struct GameObjectAction;

// The kind of a queued line and of a talking object.
enum SpeechStyle : int {
  SPEECH_NONE = 0,
  SPEECH_SPEAK = 1,              // speak or talkover
  SPEECH_VOICEOVER = 2,
  SPEECH_PHONE = 3,
  SPEECH_TUTORIAL_VOICEOVER = 4,
  SPEECH_OUT_OF_VIEW = 5,
  SPEECH_SFX_ANNOUNCE = 6,
  SPEECH_DEBUG_ANNOUNCE = 7,
};

// The pause (logic steps) queued after a speak or voiceover line.
constexpr int SPEECH_PAUSE_STEPS = 15;

// --- Queueing ---
// Null expression or gesture: "normal" and a random "gesture1".."gesture3".
void queueSpeak(GameObject* object, const char* key, const char* expression, const char* gesture,
                const char* speaker);
void queueVoiceover(GameObject* object, const char* key, const char* speaker);
// side "left" puts the box against the left margin, anything else the right.
void queueOutOfViewSpeech(GameObject* object, const char* key, int y, const char* side, const char* speaker);
void queueSfxAnnounce(GameObject* object, const char* soundName);
void queueDebugAnnounce(GameObject* object, const char* key);
void queueTalkover(GameObject* object, const char* key);
// Starts the line at once, as an announcement of the given style, without an action.
void playUnstackedTalkover(GameObject* object, const char* key, int style);
// Queues a talking animation (kind 12) without a line.
void queueTalkAnimation(GameObject* object, const char* expression, const char* gesture);

// --- Steps (GameObject::update) ---
void doActionSpeak(GameObject* object, GameObjectAction* action);            // kinds 7 and 8
void doActionOutOfViewSpeech(GameObject* object, GameObjectAction* action);  // kind 11
void doActionAnnounce(GameObject* object, GameObjectAction* action);         // kinds 9 and 10
void doActionTalkAnimation(GameObject* object, GameObjectAction* action);    // kind 12
// Before every step of an object with a timed line: the line ends once its time
// has passed and no voice plays.
void checkSpeechTimeout(GameObject* object);
