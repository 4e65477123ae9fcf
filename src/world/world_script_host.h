// The world's answers to the script interpreter's questions: the calling
// context (scene or object logic), the location's name, its objects and
// walking characters, its walk areas and map zone, the camera, the scene
// runners, the speech history and the music. The interface adds its own
// answers in a subclass; the questions of parts still to come (inventories,
// the speech menu) keep the default host's fatal "script host: ... is not
// available". Installed once with kz8_install_world_script_host. Main thread only.
#pragma once

#include "script/script_host.h"

class WorldScriptHost : public ScriptHost {
 public:
  // Whether the scene manager is stepping its runners (no scenes run yet).
  bool inScene() override;
  // The location's current object: the script's own object in a logic script;
  // "None" when there is none.
  const char* currentObjectName() override;
  const char* locationName() override;
  // Objects are found by the hash of their name, as everywhere in the location.
  bool objectExists(const char* name) override;
  bool objectIsHolding(const char* name) override;                     // false when missing
  bool objectPosition(const char* name, float* x, float* y) override;  // false when missing
  // A world point in the location's walk area of that name; false for an unknown area.
  bool isPointInWalkArea(float x, float y, const char* area) override;
  // A cell of the map zone holds an object; a cell outside the zone does not.
  bool isMapZoneCellTaken(int column, int row) override;

  bool objectIsMega(const char* name) override;  // in walking mode
  bool objectRouteTarget(const char* name, float* x, float* y) override;
  bool cameraScrolling() override;
  bool cameraBusy() override;

  bool isObjectInScene(const char* name) override;
  int sceneRunnerCount() override;
  const char* currentSceneName() override;
  bool isCurrentSceneGlobal() override;

  int speechCountForObject(const char* kind, const char* object) override;
  int speechCountForKey(const char* kind, const char* a, const char* b) override;
  int speechCount(const char* key) override;
  bool isMusicPlaying() override;
};

// Makes the world's host g_scriptHost.
void kz8_install_world_script_host();
