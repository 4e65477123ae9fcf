// The world's script host (see world_script_host.h).
#include "world/world_script_host.h"

#include "core/hash.h"
#include "core/log.h"
#include "script/scene_manager.h"
#include "world/game_object.h"
#include "world/host_queries.h"
#include "world/location.h"

namespace {

WorldScriptHost s_host;

GameObject* findByName(const char* name) {
  return g_location && name ? g_location->findObjectByHash(kz8_hash(name)) : nullptr;
}

Location& currentLocation() {
  if (!g_location) kz8_fatal("script host: the location is not available");
  return *g_location;
}

}  // namespace

bool WorldScriptHost::objectIsMega(const char* name) { return kz8_host_object_is_mega(name); }
bool WorldScriptHost::objectRouteTarget(const char* name, float* x, float* y) {
  return kz8_host_object_route_target(name, x, y);
}
bool WorldScriptHost::cameraScrolling() { return kz8_host_camera_scrolling(); }
bool WorldScriptHost::cameraBusy() { return kz8_host_camera_busy(); }

bool WorldScriptHost::isObjectInScene(const char* name) { return kz8_scene_holds_object(name); }
int WorldScriptHost::sceneRunnerCount() { return kz8_scene_runner_count(); }
const char* WorldScriptHost::currentSceneName() { return kz8_scene_current_name(); }
bool WorldScriptHost::isCurrentSceneGlobal() { return kz8_scene_current_global(); }

int WorldScriptHost::speechCountForObject(const char* kind, const char* object) {
  return kz8_host_speech_count_for_object(kind, object);
}
int WorldScriptHost::speechCountForKey(const char* kind, const char* a, const char* b) {
  return kz8_host_speech_count_for_key(kind, a, b);
}
int WorldScriptHost::speechCount(const char* key) { return kz8_host_speech_count(key); }
bool WorldScriptHost::isMusicPlaying() { return kz8_host_is_music_playing(); }

void kz8_install_world_script_host() { kz8_set_script_host(&s_host); }

// The same flag an object asks before it becomes held by a scene.
bool WorldScriptHost::inScene() {
  return kz8_scene_running();
}

const char* WorldScriptHost::currentObjectName() {
  GameObject* object = g_location ? g_location->giveCurrentObject() : nullptr;
  return object ? object->m_name.c_str() : "None";
}

const char* WorldScriptHost::locationName() { return currentLocation().name().c_str(); }

bool WorldScriptHost::isPointInWalkArea(float x, float y, const char* area) {
  return currentLocation().isPointInWalkArea(x, y, area);
}

bool WorldScriptHost::isMapZoneCellTaken(int column, int row) {
  return currentLocation().isMapZoneCellTaken(column, row);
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
