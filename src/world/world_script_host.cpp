// The world's script host (see world_script_host.h).
#include "world/world_script_host.h"

#include "core/hash.h"
#include "core/log.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/object_seams.h"

namespace {

WorldScriptHost s_host;

GameObject* findByName(const char* name) {
  return g_location && name ? g_location->findObjectByHash(kz8_hash(name)) : nullptr;
}

}  // namespace

void kz8_install_world_script_host() { kz8_set_script_host(&s_host); }

// The same flag an object asks before it becomes held by a scene.
bool WorldScriptHost::inScene() {
  auto running = kz8_object_seams().runningSceneStep;
  return running && running();
}

const char* WorldScriptHost::currentObjectName() {
  GameObject* object = g_location ? g_location->giveCurrentObject() : nullptr;
  return object ? object->m_name.c_str() : "None";
}

const char* WorldScriptHost::locationName() {
  if (!g_location) kz8_fatal("script host: the location is not available");
  return g_location->name().c_str();
}

bool WorldScriptHost::objectExists(const char* name) { return findByName(name) != nullptr; }

bool WorldScriptHost::objectIsHolding(const char* name) {
  GameObject* object = findByName(name);
  return object && object->isHolding();
}

bool WorldScriptHost::objectPosition(const char* name, float* x, float* y) {
  GameObject* object = findByName(name);
  if (!object) return false;
  WorldPoint* position = object->givePosition();
  *x = position->x;
  *y = position->y;
  return true;
}
