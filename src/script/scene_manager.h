// The scene manager (g_sceneManager, made at engine start, deleted at
// shutdown): the list of scene runners, one per running scene, stepped once per
// logic step after the location's objects. While it steps them, "running a
// scene" holds: script functions see the scene context, and every object given
// an action becomes held by the runner being stepped (the current runner).
//
// Indexes into the list (the current runner, the runner waiting for the speech
// menu, the runner waiting for the tutorial's continue button) follow a
// removal; references to a runner are never kept across a script run, since a
// scene started by that script may move the list. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/scene_runner.h"

class ScriptEngine;

constexpr int NO_RUNNER = -1;

class SceneManager {
 public:
  // A new runner for context with its global flag set from global; false (and
  // nothing else) for the empty context.
  bool addScene(ScriptContext context, bool global);
  // Pushes context on the current runner as a sub-scene.
  void gosubScene(ScriptContext context, bool global);
  // One logic step of every runner, then the removal of one finished runner.
  void update(float seconds);
  // Every runner is dropped without being stepped or released (a location
  // change: the location and its objects go next).
  void cancelAll();

  // The calling context of script functions.
  bool runningScene() const { return m_runningScene; }
  // The runner being stepped; null outside an update.
  SceneRunner* currentRunner();
  int runnerCount() const { return static_cast<int>(m_runners.size()); }
  SceneRunner& runner(int index);  // fatal outside the list

  bool isObjectInScene(const char* name) const;
  bool isPlayerInScene() const;
  void killScenesWithObject(const char* name);
  void removeObject(const char* name);
  // The current runner takes an object that was given an action.
  void addObjectToCurrentScene(const char* name);

  // The custom speech menu: the current runner waits (state 2) until the
  // interface resumes it when the player picks a subject.
  void waitForSpeechMenu();
  void resumeSpeechMenuRunner();
  // The tutorial's continue button: the current runner is suspended (state 0)
  // until the button resumes it. A second wait replaces the remembered runner.
  void suspendForTutorial();
  void resumeTutorialRunner();
  int speechMenuRunner() const { return m_speechMenuRunner; }
  int tutorialRunner() const { return m_tutorialRunner; }

  void setFastNextLine();
  bool takeFastNextLine();

 private:
  // The step of runner index: its wait, its top frame, the frame's end.
  bool stepRunner(int index, float seconds);
  void notifyEnd(int index);
  void removeRunner(int index);

  // Fields, in record order.
  std::vector<SceneRunner> m_runners;  // by value: a removal moves the later ones down
  int m_current = NO_RUNNER;           // the runner being stepped
  int m_speechMenuRunner = NO_RUNNER;
  bool m_runningScene = false;
  int m_tutorialRunner = NO_RUNNER;
};

extern SceneManager* g_sceneManager;

// --- The scene context the interpreter and script functions ask --------------
// Each answers as if there were no scene while no scene manager exists.
bool kz8_scene_running();
bool kz8_scene_holds_object(const char* name);
int kz8_scene_runner_count();
const char* kz8_scene_current_name();  // the current runner's top frame; "None" without one
bool kz8_scene_current_global();
// The speech-history key of a script local (set_local, SC_IF_LOCAL): in a scene
// ("glob" or the location's name) + "-" + scene + "-" + name; in a logic script
// the location's name + "-" + the own object's name + "-" + name.
std::string kz8_scene_local_key(const char* name);

// --- Script functions --------------------------------------------------------------
void kz8_install_scene_functions();  // the 14 scene functions

// A location's begin scene: fatal when a runner exists already ("More than 1
// <begin-scene> ..."); the location script's scene of that name starts, else
// the globals script's "missing-location-begin-scene". The loader does the
// element's other steps (the player to standing before, the speech menus, loop
// stacks and pending counts after).
void kz8_scene_begin(const char* name);
