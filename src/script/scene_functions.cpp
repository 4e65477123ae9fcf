// The scene script functions: the waits of the current runner, sub-scenes and
// new scenes, taking over, leaving and killing scenes, and script locals. The
// function table has checked each call's count and context before these run;
// objects named by a parameter are found by the parameter's hash.
#include <cstdint>

#include "core/log.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/speech_history.h"

namespace {

// A wait that only the object's hold or another scene's end can finish.
constexpr float ENDLESS_WAIT_SECONDS = 1000000.0f;
constexpr float EXIT_WAIT_SECONDS = 1.0f;

SceneManager& scenes() {
  KZ8_CHECK(g_sceneManager);
  return *g_sceneManager;
}

// The runner of a scene-only function; fetched after any action is queued,
// never kept.
SceneRunner& current() {
  SceneRunner* runner = scenes().currentRunner();
  KZ8_CHECK(runner);
  return *runner;
}

GameObject* findByHash(int32_t hash) {
  KZ8_CHECK(g_location);
  return g_location->findObjectByHash(static_cast<uint32_t>(hash));
}

float msToSeconds(int32_t ms) { return static_cast<float>(ms) / 1000.0f; }

// ---------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------

uint8_t startSceneNow(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = findByHash(ints[0]);
  if (!object) scriptError("#START_SCENE_NOW[%s] no such object exists", strings[0]);
  if (!scenes().isObjectInScene(object->m_name.c_str())) object->interruptActions();
  return 0;
}

// The object is given a hold and the runner waits until it gets there.
uint8_t waitForHold(GameObject* object, float seconds) {
  object->pushAction(ACTION_HOLD);
  current().waitForObject(static_cast<int32_t>(object->m_nameHash), seconds);
  return 1;
}

uint8_t sceneWaitsFor(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = findByHash(ints[0]);
  if (!object) scriptError("#scene_waits_for cant find object [%s]", strings[0]);
  return waitForHold(object, ENDLESS_WAIT_SECONDS);
}

uint8_t timedSceneWaitsFor(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = findByHash(ints[0]);
  if (!object) scriptError("#timer_scene_waits_for cant find object [%s]", strings[0]);
  return waitForHold(object, msToSeconds(ints[1]));
}

uint8_t sceneWaitsForPlayer(unsigned, int32_t*, const char**) {
  KZ8_CHECK(g_location);
  if (!g_location->m_playerFound) return 0;
  GameObject* player = g_location->giveObject(g_location->m_playerIndex);
  if (!player) scriptError("#scene_waits_for_player cant find player object");
  return waitForHold(player, ENDLESS_WAIT_SECONDS);
}

uint8_t sceneWaitsForTalk(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = findByHash(ints[0]);
  if (!object) scriptError("#scene_waits_for_talk cant find object [%s]", strings[0]);
  current().waitForObjectTalk(static_cast<int32_t>(object->m_nameHash));
  return 1;
}

uint8_t sceneTimeWait(unsigned, int32_t* ints, const char**) {
  current().waitTime(msToSeconds(ints[0]));
  return 1;
}

uint8_t exitWait(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = findByHash(ints[0]);
  if (!object) scriptError("#exit_wait cant find object [%s]", strings[0]);
  object->pushAction(ACTION_HOLD);
  current().waitForExit(static_cast<int32_t>(object->m_nameHash), EXIT_WAIT_SECONDS);
  return 1;
}

// ---------------------------------------------------------------------------
// Sub-scenes and new scenes
// ---------------------------------------------------------------------------

// In a scene the script becomes a sub-scene of the running one; in a logic
// script it starts a scene of its own, unless the script's own object is held
// by a scene already (a logic script run from elsewhere has no own object).
void startOrGosub(const char* function, const char* scene, const ScriptContext& context, bool global) {
  SceneManager& manager = scenes();
  if (manager.runningScene()) {
    manager.gosubScene(context, global);
    return;
  }
  GameObject* own = g_location ? g_location->giveCurrentObject() : nullptr;
  if (own && manager.isObjectInScene(own->m_name.c_str()))
    kz8_fatal(kz8_format("%s: %s starting a scene [%s] but is already in a scene!", function, scene,
                         own->m_name.c_str()));
  manager.addScene(context, global);
}

uint8_t gosubGlobalScene(unsigned, int32_t*, const char** strings) {
  KZ8_CHECK(g_gameRecord && g_gameRecord->globalsScript());
  ScriptContext context = g_gameRecord->globalsScript()->getScript(strings[0]);
  if (context.isEmpty()) scriptError("#gosub_global_scene says script [%s] does not exist!", strings[0]);
  startOrGosub("#gosub_global_scene", strings[0], context, true);
  return 1;
}

// A second parameter is accepted and not used.
uint8_t gosubLocalScene(unsigned, int32_t*, const char** strings) {
  KZ8_CHECK(g_location && g_location->scriptEngine());
  ScriptContext context = g_location->scriptEngine()->getScript(strings[0]);
  if (context.isEmpty()) scriptError("#gosub_local_scene says script [%s] does not exist!", strings[0]);
  startOrGosub("#gosub_local_scene", strings[0], context, false);
  return 1;
}

// ---------------------------------------------------------------------------
// Held objects
// ---------------------------------------------------------------------------

uint8_t killOtherScene(unsigned, int32_t*, const char** strings) {
  scenes().killScenesWithObject(strings[0]);
  return 0;
}

uint8_t leaveScene(unsigned, int32_t*, const char** strings) {
  scenes().removeObject(strings[0]);
  return 0;
}

uint8_t finishAndWait(unsigned, int32_t* ints, const char** strings) {
  GameObject* object = findByHash(ints[0]);
  if (!object) scriptError("#finish_and_wait no [%s]", strings[0]);
  object->nextAction();
  return 0;
}

// ---------------------------------------------------------------------------
// Locals and speech
// ---------------------------------------------------------------------------

uint8_t setLocal(unsigned, int32_t* ints, const char** strings) {
  KZ8_CHECK(g_speechHistory);
  g_speechHistory->set(kz8_scene_local_key(strings[0]), ints[1]);
  return 0;
}

uint8_t nextSpeechLineFast(unsigned, int32_t*, const char**) {
  scenes().setFastNextLine();
  return 0;
}

struct SceneFunction {
  const char* name;
  ScriptFunction effect;
};

constexpr SceneFunction SCENE_FUNCTIONS[] = {
    {"start_scene_now", startSceneNow},
    {"scene_waits_for", sceneWaitsFor},
    {"timed_scene_waits_for", timedSceneWaitsFor},
    {"scene_waits_for_player", sceneWaitsForPlayer},
    {"scene_waits_for_talk", sceneWaitsForTalk},
    {"scene_time_wait", sceneTimeWait},
    {"exit_wait", exitWait},
    {"gosub_global_scene", gosubGlobalScene},
    {"gosub_local_scene", gosubLocalScene},
    {"kill_other_scene", killOtherScene},
    {"leave_scene", leaveScene},
    {"finish_and_wait", finishAndWait},
    {"set_local", setLocal},
    {"next_speech_line_fast", nextSpeechLineFast},
};

}  // namespace

void kz8_install_scene_functions() {
  for (const SceneFunction& function : SCENE_FUNCTIONS) KZ8_CHECK(kz8_set_script_effect(function.name, function.effect));
}
