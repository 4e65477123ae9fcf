// A scene runner: one running scene. It holds a stack of script frames (a scene
// may gosub into another scene, up to seven levels), a wait state that decides
// whether the top frame runs this logic step, and the names of the objects the
// scene has taken over. The scene manager owns the runners and steps them; a
// runner never runs its own script (see SceneManager::update for why).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_context.h"

// Frames of a runner: level n uses frame n, so levels 1 to 7 are usable and
// frame 0 stays empty.
constexpr int MAX_scene_depth = 8;

enum SceneRunnerState {
  SCENE_SUSPENDED = 0,    // until the tutorial's continue button resumes it
  SCENE_RUNNING = 1,      // the top frame runs every step
  SCENE_SPEECH_MENU = 2,  // until the player picks a subject
  SCENE_FINISHED = 3,     // removed by the manager
  SCENE_WAIT_OBJECT = 4,  // until the wait object holds, or the time runs out
  SCENE_WAIT_TALK = 5,    // until the wait object stops talking
  SCENE_WAIT_TIME = 6,
  SCENE_WAIT_BLACK = 7,   // until the screen is black
  SCENE_WAIT_EXIT = 8,    // until the time runs out or the object holds; then a fade to black
};

class SceneRunner {
 public:
  SceneRunner();

  // Pushes context as the next level (its global flag chooses the engine).
  // Fatal for an empty context, a level past 7, or a scene already on the stack.
  void startScene(const ScriptContext& context);

  // The wait half of a step: true when the top frame is to run this step.
  bool waitOver(float seconds);
  // The top frame has finished: drops it; at level 0 the scene is over (state
  // 3, its objects released) and the answer is true.
  bool endTopFrame();

  void waitForObject(int32_t hash, float seconds);
  void waitForObjectTalk(int32_t hash);
  void waitTime(float seconds);
  void waitForExit(int32_t hash, float seconds);
  void waitForFade();

  // The top frame's name and global flag; "None" and false without a frame.
  const char* currentSceneName() const;
  bool isCurrentSceneGlobal() const;

  void addObject(const std::string& name);
  bool holdsObject(const char* name) const;
  // Gives every held object back to its own behaviour; the names stay listed.
  void releaseObjects();
  // Releases one held object and forgets it; false when it is not held.
  bool removeObject(const char* name);

  // Fields, in record order.
  bool m_fastNextLine = false;  // next_speech_line_fast: the next line has no pause after it
  int m_sceneScriptLevel = 0;   // level of the top frame, 0 without a frame
  ScriptContext m_frames[MAX_scene_depth];
  int32_t m_waitObject = 0;     // name hash of the object waited for
  float m_waitTime = 0.0f;      // seconds left
  bool m_notifyPlayer = false;  // voiceover_wait: the end is reported even without the player
  int m_state = SCENE_SUSPENDED;  // SceneRunnerState; startScene sets it running
  std::vector<std::string> m_objects;          // names of the objects the scene holds
  std::string m_countKeys[MAX_scene_depth];    // speech-history key counted on entering level 1
};
