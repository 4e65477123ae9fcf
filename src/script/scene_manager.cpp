// The scene manager: the runner list, its logic step and the queries about
// held objects (see scene_manager.h).
#include "script/scene_manager.h"

#include "core/log.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/world_events.h"
#include "world/hints.h"
#include "world/host_queries.h"
#include "world/location.h"

SceneManager* g_sceneManager = nullptr;

namespace {

constexpr const char* MISSING_BEGIN_SCENE = "missing-location-begin-scene";
// The idle animations' counters start again when a scene gives the player back.
constexpr const char* IDLE_COUNTERS[] = {"tamsel_idle_counter", "zarin_idle_counter"};

// The location's player, or null when it has none.
GameObject* playerObject() {
  if (!g_location || !g_location->m_playerFound) return nullptr;
  return g_location->giveObject(g_location->m_playerIndex);
}

ScriptEngine& engineFor(const ScriptContext& frame) {
  if (frame.global) {
    KZ8_CHECK(g_gameRecord && g_gameRecord->globalsScript());
    return *g_gameRecord->globalsScript();
  }
  KZ8_CHECK(g_location && g_location->scriptEngine());
  return *g_location->scriptEngine();
}

// After a removal at index: later indexes move down, the removed one is gone.
void followRemoval(int& runner, int index) {
  if (runner == index)
    runner = NO_RUNNER;
  else if (runner > index)
    --runner;
}

}  // namespace

// ---------------------------------------------------------------------------
// Starting scenes
// ---------------------------------------------------------------------------

bool SceneManager::addScene(ScriptContext context, bool global) {
  if (context.isEmpty()) return false;
  context.global = global;
  SceneRunner runner;
  runner.startScene(context);
  m_runners.push_back(std::move(runner));
  return true;
}

void SceneManager::gosubScene(ScriptContext context, bool global) {
  SceneRunner* runner = currentRunner();
  // Only a running scene has a runner to push on.
  if (!runner) kz8_fatal(kz8_format("sub-scene [%s] started while no scene runs", context.name.c_str()));
  context.global = global;
  runner->startScene(context);
}

// ---------------------------------------------------------------------------
// The logic step
// ---------------------------------------------------------------------------

void SceneManager::update(float seconds) {
  m_runningScene = true;
  // The count is read again each turn: scenes started meanwhile step in this pass.
  for (m_current = 0; m_current < runnerCount(); ++m_current) {
    if (stepRunner(m_current, seconds)) notifyEnd(m_current);
  }
  m_current = NO_RUNNER;
  m_runningScene = false;
  // One finished runner per update: two that end together go on consecutive updates.
  for (int i = 0; i < runnerCount(); ++i) {
    if (m_runners[i].m_state == SCENE_FINISHED) {
      removeRunner(i);
      break;
    }
  }
}

bool SceneManager::stepRunner(int index, float seconds) {
  if (!m_runners[index].waitOver(seconds)) return false;
  int level = m_runners[index].m_sceneScriptLevel;
  KZ8_CHECK(level > 0);
  // The script runs on a copy of its frame: a scene it starts appends to the
  // list, which may move every runner (and the frame) while it runs.
  ScriptContext frame = m_runners[index].m_frames[level];
  bool stopped = engineFor(frame).Process_logic_script(frame, false);
  if (index >= runnerCount()) return false;  // the runners were cancelled meanwhile
  SceneRunner& runner = m_runners[index];
  runner.m_frames[level].pc = frame.pc;
  if (stopped) return false;
  return runner.endTopFrame();
}

// The interface hears of a scene's end unless other scenes run and this one
// had nothing to do with the player.
void SceneManager::notifyEnd(int index) {
  GameObject* player = playerObject();
  const SceneRunner& runner = m_runners[index];
  bool holdsPlayer = player && runner.holdsObject(player->m_name.c_str());
  if (runnerCount() > 1 && player && !runner.m_notifyPlayer && !holdsPlayer) return;

  g_worldEvents->sceneEnded();
  g_hints->refresh();
  if (holdsPlayer) {
    player->m_logicScript.pc = 0;
    KZ8_CHECK(g_globalVars);
    for (const char* counter : IDLE_COUNTERS) g_globalVars->setGVar(counter, 0);
  }
  g_worldEvents->autosaveRequested();
}

void SceneManager::removeRunner(int index) {
  m_runners.erase(m_runners.begin() + index);
  followRemoval(m_current, index);
  followRemoval(m_speechMenuRunner, index);
  followRemoval(m_tutorialRunner, index);
}

void SceneManager::cancelAll() {
  m_runners.clear();
  m_current = NO_RUNNER;
  m_speechMenuRunner = NO_RUNNER;
  m_tutorialRunner = NO_RUNNER;
}

// ---------------------------------------------------------------------------
// Runners and held objects
// ---------------------------------------------------------------------------

SceneRunner* SceneManager::currentRunner() {
  if (m_current < 0 || m_current >= runnerCount()) return nullptr;
  return &m_runners[m_current];
}

SceneRunner& SceneManager::runner(int index) {
  KZ8_CHECK(index >= 0 && index < runnerCount());
  return m_runners[index];
}

bool SceneManager::isObjectInScene(const char* name) const {
  for (const SceneRunner& runner : m_runners)
    if (runner.holdsObject(name)) return true;
  return false;
}

bool SceneManager::isPlayerInScene() const {
  GameObject* player = playerObject();
  return player && isObjectInScene(player->m_name.c_str());
}

void SceneManager::killScenesWithObject(const char* name) {
  for (SceneRunner& runner : m_runners) {
    if (!runner.holdsObject(name)) continue;
    runner.releaseObjects();
    runner.m_state = SCENE_FINISHED;
  }
}

void SceneManager::removeObject(const char* name) {
  for (SceneRunner& runner : m_runners)
    if (runner.removeObject(name)) return;
}

void SceneManager::addObjectToCurrentScene(const char* name) {
  if (SceneRunner* runner = currentRunner()) runner->addObject(name);
}

// ---------------------------------------------------------------------------
// Waits the interface ends
// ---------------------------------------------------------------------------

// Outside a scene there is no runner to wait: nothing is remembered.
void SceneManager::waitForSpeechMenu() {
  SceneRunner* runner = currentRunner();
  if (!runner) return;
  runner->m_state = SCENE_SPEECH_MENU;
  m_speechMenuRunner = m_current;
}

void SceneManager::resumeSpeechMenuRunner() {
  if (m_speechMenuRunner >= 0 && m_speechMenuRunner < runnerCount())
    m_runners[m_speechMenuRunner].m_state = SCENE_RUNNING;
}

void SceneManager::suspendForTutorial() {
  SceneRunner* runner = currentRunner();
  if (!runner) return;
  runner->m_state = SCENE_SUSPENDED;
  m_tutorialRunner = m_current;
}

void SceneManager::resumeTutorialRunner() {
  if (m_tutorialRunner >= 0 && m_tutorialRunner < runnerCount()) m_runners[m_tutorialRunner].m_state = SCENE_RUNNING;
}

void SceneManager::setFastNextLine() {
  if (SceneRunner* runner = currentRunner()) runner->m_fastNextLine = true;
}

bool SceneManager::takeFastNextLine() {
  SceneRunner* runner = currentRunner();
  if (!runner) return false;
  bool fast = runner->m_fastNextLine;
  runner->m_fastNextLine = false;
  return fast;
}

// ---------------------------------------------------------------------------
// The scene context the interpreter asks
// ---------------------------------------------------------------------------

bool kz8_scene_running() { return g_sceneManager && g_sceneManager->runningScene(); }

bool kz8_scene_holds_object(const char* name) { return g_sceneManager && g_sceneManager->isObjectInScene(name); }

int kz8_scene_runner_count() { return g_sceneManager ? g_sceneManager->runnerCount() : 0; }

const char* kz8_scene_current_name() {
  SceneRunner* runner = g_sceneManager ? g_sceneManager->currentRunner() : nullptr;
  return runner ? runner->currentSceneName() : "None";
}

bool kz8_scene_current_global() {
  SceneRunner* runner = g_sceneManager ? g_sceneManager->currentRunner() : nullptr;
  return runner && runner->isCurrentSceneGlobal();
}

std::string kz8_scene_local_key(const char* name) {
  std::string location = g_location ? g_location->name() : std::string();
  if (kz8_scene_running()) {
    std::string owner = kz8_scene_current_global() ? "glob" : location;
    return owner + "-" + kz8_scene_current_name() + "-" + name;
  }
  return location + "-" + kz8_host_current_object_name() + "-" + name;
}

// ---------------------------------------------------------------------------
// The location's begin scene
// ---------------------------------------------------------------------------

void kz8_scene_begin(const char* name) {
  KZ8_CHECK(g_sceneManager && g_location && g_location->scriptEngine());
  if (g_sceneManager->runnerCount() > 0)
    kz8_fatal("More than 1 <begin-scene> found - engine doesn't know which to choose!");
  if (g_sceneManager->addScene(g_location->scriptEngine()->getScript(name), false)) return;
  if (g_gameRecord && g_gameRecord->globalsScript())
    g_sceneManager->addScene(g_gameRecord->globalsScript()->getScript(MISSING_BEGIN_SCENE), true);
}
