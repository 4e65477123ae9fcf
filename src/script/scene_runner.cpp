// Scene runners: the frame stack, the wait states and the held objects (see
// scene_runner.h).
#include "script/scene_runner.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "graphics/screen_effects.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/world_events.h"
#include "world/speech_history.h"

namespace {

// Length of the fade to black that an exit wait starts once its time runs out or its object holds;
// the runner then waits in state 7 until the screen is black.
constexpr float EXIT_FADE_SECONDS = 1.0f;
// Given to the speech history's queueCount with the level-1 key, so each entry into a scene from
// level 0 is counted under this name.
constexpr const char* SCENE_COUNTER = "scene_count";

// The object a wait names; it must still exist.
GameObject* waitObject(int32_t hash, const char* message) {
  // A missing location counts as a missing object, so the wait still ends the process instead of
  // reading through null.
  GameObject* object = g_location ? g_location->findObjectByHash(static_cast<uint32_t>(hash)) : nullptr;
  if (!object) kz8_fatal(kz8_format(message, static_cast<int>(hash)));
  return object;
}

// Handing an object back clears its scene-held mark and speech bias and moves it on to its next
// action; a name no longer in the location is skipped without error.
void release(const std::string& name) {
  GameObject* object = g_location ? g_location->findObject(name.c_str()) : nullptr;
  if (!object) return;
  object->m_sceneHeld = false;
  object->m_speechBiasSide = 0;
  object->nextAction();
}

}  // namespace

SceneRunner::SceneRunner() = default;

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void SceneRunner::startScene(const ScriptContext& context) {
  // The process ends before any state changes, so no frame without code is ever pushed.
  if (context.isEmpty()) kz8_fatal("EPIC WARNING - startScene finds scene missing!");
  m_state = SCENE_RUNNING;
  // Level n uses frame n: the first scene goes to frame 1, a gosub from it to frame 2, and so on
  // up to frame 7.
  ++m_sceneScriptLevel;
  // Only the outermost scene is counted, and gosubs add no count. Example: a local scene "intro"
  // in location "hall" gives the key "scene-hall-intro".
  if (m_sceneScriptLevel == 1) {
    std::string owner = context.global ? "global" : (g_location ? g_location->name() : std::string());
    m_countKeys[1] = "scene-" + owner + "-" + context.name;
    g_speechHistory->queueCount(m_countKeys[1], SCENE_COUNTER);
  }
  // Checked before the write in every build: frame 8 would lie past the table.
  KZ8_CHECK(m_sceneScriptLevel<MAX_scene_depth);
  m_frames[m_sceneScriptLevel] = context;
  // The new frame is compared with every frame below it; a match needs both the name and the
  // global flag, so a local and a global scene of one name may nest.
  for (int level = 0; level < m_sceneScriptLevel; ++level) {
    const ScriptContext& frame = m_frames[level];
    if (frame.name == context.name && frame.global == context.global)
      kz8_fatal(kz8_format("SCENE %s has done a gosub to itself!", context.name.c_str()));
  }
}

bool SceneRunner::endTopFrame() {
  // Example: a runner at level 2 drops to level 1 and keeps running; at level 1 it drops to 0 and
  // finishes.
  --m_sceneScriptLevel;
  // The calling frame goes on with its next instruction at the next step.
  if (m_sceneScriptLevel > 0) return false;
  m_state = SCENE_FINISHED;
  // The names stay in m_objects, so holdsObject still answers true for them until the runner is
  // removed.
  releaseObjects();
  return true;
}

const char* SceneRunner::currentSceneName() const { return m_frames[m_sceneScriptLevel].name.c_str(); }

bool SceneRunner::isCurrentSceneGlobal() const { return m_frames[m_sceneScriptLevel].global; }

// ---------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------

bool SceneRunner::waitOver(float seconds) {
  // The wait cases switch the state to running when their wait ends, so the following steps go
  // straight through.
  switch (m_state) {
    case SCENE_SUSPENDED:
    case SCENE_SPEECH_MENU:
    case SCENE_FINISHED:
      return false;
    case SCENE_RUNNING:
      return true;
    case SCENE_WAIT_OBJECT: {
      GameObject* object = waitObject(m_waitObject, "special wait for can't find object [%d]\n");
      // Either holding or the time running out ends the wait; the time is charged this step even
      // when holding has already ended it.
      if (object->isHolding()) m_state = SCENE_RUNNING;
      m_waitTime -= seconds;
      if (m_waitTime < 0.0f) m_state = SCENE_RUNNING;
      return m_state == SCENE_RUNNING;
    }
    case SCENE_WAIT_TALK: {
      GameObject* object = waitObject(m_waitObject, "WAIT_FOR_OBJECT_TALK can't find object [%d]\n");
      if (object->m_speaking) return false;
      m_state = SCENE_RUNNING;
      return true;
    }
    case SCENE_WAIT_TIME:
      m_waitTime -= seconds;
      // Example: with 0.5 seconds left and steps of 0.3, the wait ends on the second step (0.2,
      // then -0.1).
      if (!(m_waitTime < 0.0f)) return false;
      m_state = SCENE_RUNNING;
      return true;
    case SCENE_WAIT_BLACK:
      if (!g_screenEffects->isBlack()) return false;
      m_state = SCENE_RUNNING;
      return true;
    case SCENE_WAIT_EXIT: {
      // The object is required to exist, as in the object wait.
      GameObject* object = waitObject(m_waitObject, "special wait for can't find object [%d]\n");
      m_waitTime -= seconds;
      // The wait goes on only while time is left and the object is not holding.
      if (!(m_waitTime < 0.0f) && !object->isHolding()) return false;
      g_screenEffects->start(FADE_DOWN, EXIT_FADE_SECONDS);
      m_state = SCENE_WAIT_BLACK;
      // This step still returns false, so the top frame first runs again once the black wait has
      // passed.
      g_worldEvents->inputOff();
      return false;
    }
    default:
      return true;
  }
}

void SceneRunner::waitForObject(int32_t hash, float seconds) {
  m_waitObject = hash;
  m_waitTime = seconds;
  m_state = SCENE_WAIT_OBJECT;
}

void SceneRunner::waitForObjectTalk(int32_t hash) {
  m_waitObject = hash;
  // The talk wait has no time limit; it lasts exactly as long as the object is speaking.
  m_waitTime = 0.0f;
  m_state = SCENE_WAIT_TALK;
}

void SceneRunner::waitTime(float seconds) {
  m_waitTime = seconds;
  m_state = SCENE_WAIT_TIME;
}

void SceneRunner::waitForExit(int32_t hash, float seconds) {
  m_waitObject = hash;
  m_waitTime = seconds;
  m_state = SCENE_WAIT_EXIT;
}

void SceneRunner::waitForFade() { m_state = SCENE_WAIT_BLACK; }

// ---------------------------------------------------------------------------
// Held objects
// ---------------------------------------------------------------------------

void SceneRunner::addObject(const std::string& name) { m_objects.push_back(name); }

bool SceneRunner::holdsObject(const char* name) const {
  return name && std::find(m_objects.begin(), m_objects.end(), name) != m_objects.end();
}

void SceneRunner::releaseObjects() {
  for (const std::string& name : m_objects) release(name);
}

bool SceneRunner::removeObject(const char* name) {
  auto it = name ? std::find(m_objects.begin(), m_objects.end(), name) : m_objects.end();
  if (it == m_objects.end()) return false;
  // Copied before the erase, because erasing invalidates the element the iterator refers to.
  std::string held = *it;
  m_objects.erase(it);
  release(held);
  return true;
}
