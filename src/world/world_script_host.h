// The world's answers to the script interpreter's questions: the calling
// context (scene or object logic), the location's name and its objects. The
// questions of parts still to come (the camera, walking, the scene manager, the
// interface, inventories, the speech history) keep the default host's fatal
// "script host: ... is not available". Installed once with kz8_install_world_script_host.
// Main thread only.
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
};

// Makes the world's host g_scriptHost.
void kz8_install_world_script_host();
