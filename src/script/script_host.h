// What the interpreter asks of the rest of the game: the calling context (scene
// or object logic), objects, the camera, the inventory and speech menu, the
// user interface, the speech history and the music. The script system owns no
// world state; the subsystems that do install a host (g_scriptHost) that answers
// from it. The default host runs nothing but control flow, globals and calls: a
// script outside a scene with no current object, and every other question the
// fatal error "script host: <question> is not available".
// Main thread only.
#pragma once

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // Calling context: the scene manager's running-a-scene flag, and the name of
  // the location's current object (the script's own object in a logic script).
  virtual bool inScene();
  virtual const char* currentObjectName();
  // The game's tutorial flag (voiceover_wait only adds a tutorial line then).
  virtual bool tutorialMode();

  // Location and objects, found by name (by its hash in the location).
  virtual const char* locationName();
  virtual bool objectExists(const char* name);
  virtual bool objectIsHolding(const char* name);                       // GameObject::isHolding
  virtual bool objectIsMega(const char* name);                          // false when missing
  virtual bool objectPosition(const char* name, float* x, float* y);    // false when missing
  virtual bool objectRouteTarget(const char* name, float* x, float* y); // false when missing
  virtual bool isPointInWalkArea(float x, float y, const char* area);   // false for an unknown area
  virtual bool isMapZoneCellTaken(int column, int row);

  // Camera: a scroll axis moving; the look-at or the zoom in progress.
  virtual bool cameraScrolling();
  virtual bool cameraBusy();

  // Scene manager.
  virtual bool isObjectInScene(const char* name);
  virtual int sceneRunnerCount();
  virtual const char* currentSceneName();  // the current runner's top frame
  virtual bool isCurrentSceneGlobal();

  // Inventory and speech menu.
  virtual bool isChosenSubject(const char* subject);
  virtual void setSubjectHandled();
  virtual bool subjectHandled();
  virtual bool isSelectedItem(const char* item);
  virtual bool playerHolds(const char* item);
  virtual void requireSubjects();  // fatal when the speech menu has no subject
  virtual bool hasSubjectsLeft();
  virtual bool hasLoopSubjectsLeft();
  virtual void runSpeechItemMissing();
  virtual void lowerSpeechMenuLevel();
  virtual bool speechMenuExited();
  virtual bool noSubjectMatched();

  // User interface.
  virtual int uiMode();
  virtual bool uiInputOn();
  virtual bool hasHoveredObject();
  virtual bool isLiftedObjectNamed(const char* name);
  virtual bool isSecondaryObjectNamed(const char* name);
  virtual void mouseWorldPosition(float* x, float* y);

  // Speech history: the counts set the global "result" as a side effect.
  virtual int speechCountForObject(const char* kind, const char* object);
  virtual int speechCountForKey(const char* kind, const char* a, const char* b);
  virtual int speechCount(const char* key);

  // Audio.
  virtual bool isMusicPlaying();
};

// Never null: the default host until a game installs its own.
extern ScriptHost* g_scriptHost;
// Installs host, or the default host for null.
void kz8_set_script_host(ScriptHost* host);
