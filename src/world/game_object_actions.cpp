// The action queue of an object and its logic step. Scripts, the interface and
// speech queue actions; update performs the current one each logic step, then
// reports at most one animation event of the current frame to the location and
// applies the y-sort keys queued for the animation being played.
//
// Entry 0 is the object's resting behaviour (its logic script, or the start
// action); a scene that queues on an object holds it and waits for it to rest
// on a hold in entry 1.
#include "audio/audio_manager.h"
#include "core/log.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/screen_scale.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/world_events.h"
#include "world/speech_lines.h"

namespace {

constexpr float CHANGE_LOCATION_FADE_SECONDS = 0.5f;
constexpr float FADE_TO_BLACK_SECONDS = 1.0f;

// Frames of the entry; 0 when the animation is missing.
int frameCountOf(Animation* animation, int entry) {
  if (!animation) return 0;
  if (animation->isPacked()) return static_cast<PackedAnimation*>(animation)->entryFrameCount(entry);
  return animation->frameCount();
}

}  // namespace

// ---------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------

void GameObject::pushAction(int kind) { queueAction(kind); }

void GameObject::queueAction(int kind) {
  if (m_actionCount >= MAX_ACTIONS) kz8_fatal(kz8_format("Object %s hit action queue limit!", m_name.c_str()));
  // An object belongs to the first scene that gives it an action.
  if (kz8_scene_running() && !m_sceneHeld) {
    m_sceneHeld = true;
    g_sceneManager->addObjectToCurrentScene(m_name.c_str());
  }
  int entry;
  if (m_actions[m_currentAction].kind == ACTION_HOLD) {
    // The hold is replaced: the queue restarts behind entry 0.
    m_currentAction = 1;
    m_actionCount = 2;
    entry = 1;
  } else {
    entry = static_cast<int>(m_actionCount++);
  }
  GameObjectAction& action = m_actions[entry];
  action.kind = kind;
  action.started = false;
  action.m_num_ints = 0;
  action.numStrings = 0;
  action.voiceTried = false;
  action.talkFrame = 0;
  action.talkFrameCount = 0;
}

void GameObject::addIntArg(int32_t value) {
  GameObjectAction& action = m_actions[m_actionCount - 1];
  KZ8_CHECK(action.m_num_ints < MAX_ACTION_INTS);
  action.ints[action.m_num_ints++] = value;
}

void GameObject::addStringArg(const char* text) {
  GameObjectAction& action = m_actions[m_actionCount - 1];
  KZ8_CHECK(action.numStrings < MAX_ACTION_STRINGS);
  action.strings[action.numStrings++] = text;
}

void GameObject::setSpeechKind(int32_t kind) { m_actions[m_actionCount - 1].speechKind = kind; }

void GameObject::nextAction() {
  if (m_currentAction != 0) m_actions[m_currentAction].kind = ACTION_NONE;
  ++m_currentAction;
  if (static_cast<uint32_t>(m_currentAction) >= m_actionCount) {
    if (!m_sceneHeld) {
      // Back to the resting behaviour.
      m_actionCount = 1;
      m_currentAction = 0;
    } else {
      // The scene waits for the object to rest on a hold.
      resetActions();
      pushAction(ACTION_HOLD);
      ++m_currentAction;
    }
  }
  clearAnimationEvents();
}

void GameObject::jumpToHold() {
  if (m_sceneHeld) return;
  pushAction(ACTION_HOLD);
  m_currentAction = static_cast<int32_t>(m_actionCount) - 1;
}

void GameObject::interruptActions() {
  if (!m_sceneHeld) {
    jumpToHold();
  } else if (m_currentAction == 1 && m_actions[1].kind != ACTION_STAND) {
    nextAction();
  }
}

void GameObject::resetActions() {
  m_currentAction = 0;
  m_actionCount = 1;
  clearAnimationEvents();
}

bool GameObject::isHolding() const { return m_actions[m_currentAction].kind == ACTION_HOLD; }

bool GameObject::isCurrentAction(int kind) const { return m_actions[m_currentAction].kind == kind; }

void GameObject::queueTurnToDirection(const char* name) {
  pushAction(ACTION_TURN_TO_DIRECTION);
  addStringArg(name);
}

void GameObject::queueTurnToObject(uint32_t nameHash) {
  pushAction(ACTION_TURN_TO_OBJECT);
  addIntArg(static_cast<int32_t>(nameHash));
}

// ---------------------------------------------------------------------------
// Animation events and y-sort keys
// ---------------------------------------------------------------------------

void GameObject::startAnimationEvents(bool forward) {
  m_eventMode = forward ? 1 : 2;
  m_eventIndex = -1;
  Animation* current = animation();
  if (!current || !current->isPacked()) return;
  auto* pack = static_cast<PackedAnimation*>(current);
  if (m_entry < 0 || m_entry >= pack->entryCount()) return;
  int events = pack->eventCount(m_entry);
  if (events > 0) m_eventIndex = forward ? 0 : events - 1;
}

void GameObject::clearAnimationEvents() {
  m_eventMode = 0;
  m_eventIndex = -1;
  // The flag goes with the keys: a stale flag would empty the keys that a
  // later "change y-sort" queues for the next played animation.
  if (m_hasYSortKeys) {
    m_ySortKeys.clear();
    m_hasYSortKeys = false;
  }
}

// Events fire in order, each only on a step whose frame is the event's frame:
// an event on a frame the animation skips holds back the later ones.
void GameObject::stepAnimationEvents() {
  if (m_eventIndex < 0) return;
  Animation* current = animation();
  if (!current || !current->isPacked()) return;
  auto* pack = static_cast<PackedAnimation*>(current);
  StreamEvent event = pack->event(m_entry, m_eventIndex);
  if (event.frame != m_frame) return;
  KZ8_CHECK(g_location);
  g_location->handleAnimationEvent(event.id, this, m_eventMode == 1);
  if (m_eventMode == 1) {
    ++m_eventIndex;
    if (m_eventIndex >= pack->eventCount(m_entry)) m_eventIndex = -1;
  } else {
    --m_eventIndex;
  }
}

void GameObject::stepYSortKeys() {
  if (!m_hasYSortKeys || m_ySortKeys.empty()) return;
  for (auto key = m_ySortKeys.begin(); key != m_ySortKeys.end(); ++key) {
    if (key->first != m_frame) continue;
    m_ySort = key->second * g_screenScaleY + g_screenOffsetY;
    m_hasYSort = true;
    m_ySortKeys.erase(key);
    break;
  }
  m_hasYSortKeys = !m_ySortKeys.empty();
}

// ---------------------------------------------------------------------------
// The logic step
// ---------------------------------------------------------------------------

void GameObject::update() {
  if (m_speechTimed) checkSpeechTimeout(this);
  // An announcement or talkover lives on the object, not in its queue: the
  // queue waits until the line has ended.
  if (!m_announcing) stepAction(currentAction());
  if (m_eventMode != 0) {
    stepAnimationEvents();
    stepYSortKeys();
  }
}

void GameObject::setAnimationFromAction(const GameObjectAction& action, bool lastFrame) {
  const char* location = action.numStrings >= 2 ? action.strings[1].c_str() : nullptr;
  setAnimation(action.strings[0].c_str(), location, lastFrame);
}

void GameObject::stepAction(GameObjectAction& action) {
  switch (action.kind) {
    case ACTION_START:
      // A plain step to the next entry, without nextAction's clean-up.
      if (m_actionCount > 1) ++m_currentAction;
      break;
    case ACTION_PAUSE:
      if (action.ints[0] == 0)
        nextAction();
      else
        --action.ints[0];
      break;
    case ACTION_LOOP_ANIMATION:
    case ACTION_PLAY_ANIMATION:
    case ACTION_PLAY_REVERSE_ANIMATION:
      stepAnimation(action, action.kind != ACTION_PLAY_REVERSE_ANIMATION);
      break;
    case ACTION_TIMED_PAUSE:
      if (kz8_game_time_ms() > static_cast<uint32_t>(action.ints[0])) nextAction();
      break;
    case ACTION_SPEAK:
    case ACTION_VOICEOVER:
      doActionSpeak(this, &action);
      break;
    case ACTION_ANNOUNCE:
    case ACTION_TALKOVER:
      doActionAnnounce(this, &action);
      break;
    case ACTION_OUT_OF_VIEW_SPEECH:
      doActionOutOfViewSpeech(this, &action);
      break;
    case ACTION_GESTURE:
      doActionTalkAnimation(this, &action);
      break;
    case ACTION_INPUT_OFF:
      g_worldEvents->inputOff();
      nextAction();
      break;
    case ACTION_DIE:
      m_live = false;
      break;
    case ACTION_RENDERING_OFF:
    case ACTION_RENDERING_ON:
      m_rendered = action.kind == ACTION_RENDERING_ON;
      nextAction();
      break;
    case ACTION_FIRST_FRAME:
      setAnimationFromAction(action, false);
      nextAction();
      break;
    case ACTION_PLAY_SFX:
      g_audioManager->playSfx(action.strings[0].c_str(), g_audioManager->mapSfxChannel(action.ints[0]),
                              static_cast<float>(action.ints[1]) * 0.01f, action.ints[2] != 0);
      nextAction();
      break;
    case ACTION_STOP_SFX:
      g_audioManager->stopSfx(g_audioManager->mapSfxChannel(action.ints[0]));
      nextAction();
      break;
    case ACTION_PLAY_MUSIC:
      g_audioManager->playMusic(action.strings[0].c_str(), static_cast<float>(action.ints[0]) * 0.01f,
                                action.ints[1] != 0, static_cast<float>(action.ints[2]) * 0.001f);
      nextAction();
      break;
    case ACTION_STOP_MUSIC:
      g_audioManager->stopMusic(static_cast<float>(action.ints[0]) * 0.001f);
      nextAction();
      break;
    case ACTION_CHANGE_Y_SORT:
      if (action.m_num_ints >= 2) {
        m_ySortKeys.emplace_back(action.ints[1], static_cast<float>(action.ints[0]));
      } else {
        m_ySort = static_cast<float>(action.ints[0]) * g_screenScaleY + g_screenOffsetY;
        m_hasYSort = true;
      }
      nextAction();
      break;
    case ACTION_TIMED_ANIMATION:
      stepTimedAnimation(action);
      break;
    case ACTION_RESTART:
      resetActions();
      loadDefinition();
      break;
    case ACTION_LOGIC_SCRIPT:
    case ACTION_GLOBAL_LOGIC_SCRIPT:
      stepLogicScript(action.kind == ACTION_GLOBAL_LOGIC_SCRIPT);
      break;
    case ACTION_CHANGE_LOCATION:
    case ACTION_CHANGE_LOCATION_NO_RETURN:
      stepChangeLocation(action, action.kind == ACTION_CHANGE_LOCATION);
      break;
    case ACTION_RETURN_LOCATION:
      KZ8_CHECK(g_screenEffects->inEffect());
      // The location change ends the queue: no advance.
      if (g_screenEffects->isBlack()) g_gameRecord->popLocation();
      break;
    case ACTION_FADE_TO_BLACK:
      g_screenEffects->start(FADE_DOWN, FADE_TO_BLACK_SECONDS);
      nextAction();
      break;
    case ACTION_WAIT_FOR_BLACK:
      if (g_screenEffects->isBlack()) nextAction();
      break;
    case ACTION_WAIT_FOR_FADE_END:
      if (!g_screenEffects->inEffect()) nextAction();
      break;
    case ACTION_SCALING_OFF:
    case ACTION_SCALING_ON:
      // Queued by scripts, which may wait for the object's hold behind them:
      // they must not stop the queue.
      nextAction();
      break;
    default:
      // Nothing (0, hold) or a walking character's kind, stepped by Mega.
      break;
  }
}

// Loop, play and play reverse. A play steps without passing its last frame
// (frame 0 in reverse) and advances on reaching it, so an N-frame play takes N
// steps and a one-frame play two. A missing animation waits.
void GameObject::stepAnimation(GameObjectAction& action, bool forward) {
  if (!action.started) {
    action.started = true;
    setAnimationFromAction(action, !forward);
    startAnimationEvents(forward);
    if (action.kind != ACTION_LOOP_ANIMATION) {
      g_worldEvents->clearCameraDragPoint();
      m_hasYSortKeys = !m_ySortKeys.empty();
    }
    return;
  }
  int count = frameCountOf(animation(), m_entry);
  if (count <= 0) return;
  if (action.kind == ACTION_LOOP_ANIMATION) {
    if (++m_frame >= count) {
      m_frame = 0;
      if (static_cast<uint32_t>(m_currentAction + 1) < m_actionCount) nextAction();
    }
  } else if (forward) {
    if (m_frame < count - 1) ++m_frame;
    if (m_frame >= count - 1) nextAction();
  } else {
    if (m_frame > 0) --m_frame;
    if (m_frame <= 0) nextAction();
  }
}

void GameObject::stepTimedAnimation(GameObjectAction& action) {
  uint32_t now = kz8_game_time_ms();
  if (!action.started) {
    action.started = true;
    setAnimationFromAction(action, false);
    startAnimationEvents(true);
    action.ints[1] = static_cast<int32_t>(now + static_cast<uint32_t>(action.ints[0]));
    g_worldEvents->clearCameraDragPoint();
    return;
  }
  if (static_cast<uint32_t>(action.ints[1]) > now) return;
  Animation* anim = animation();
  KZ8_CHECK(anim);
  int count = anim->isPacked() ? static_cast<PackedAnimation*>(anim)->entryFrameCount(m_entry) : anim->frameCount();
  if (m_frame >= count - 1) {
    nextAction();
  } else {
    action.ints[1] = static_cast<int32_t>(now + static_cast<uint32_t>(action.ints[0]));
    ++m_frame;
  }
}

void GameObject::stepLogicScript(bool global) {
  ScriptEngine* engine = nullptr;
  if (global) {
    KZ8_CHECK(g_gameRecord && g_gameRecord->globalsScript());
    engine = g_gameRecord->globalsScript();
  } else {
    KZ8_CHECK(g_location && g_location->scriptEngine());
    engine = g_location->scriptEngine();
  }
  engine->Process_logic_script(m_logicScript, false);
  if (m_actionCount > 1) nextAction();
}

// Fades to black, then asks the game for the change; the change itself waits
// for the next frame, so the object advances now.
void GameObject::stepChangeLocation(GameObjectAction& action, bool withReturn) {
  if (!g_screenEffects->isBlack()) g_screenEffects->start(FADE_DOWN, CHANGE_LOCATION_FADE_SECONDS);
  if (!g_screenEffects->isBlack()) return;
  KZ8_CHECK(g_gameRecord);
  if (withReturn)
    g_gameRecord->pushLocation(action.strings[0].c_str());
  else
    g_gameRecord->setLocation(action.strings[0].c_str());
  nextAction();
}
