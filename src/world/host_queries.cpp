// The world's answers to the interpreter's questions (see host_queries.h).
#include "world/host_queries.h"

#include "audio/audio_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/speech_history.h"

namespace {

// Questions that cannot be answered without a location end with a fatal error naming the script
// host, rather than returning a default.
Location& currentLocation() {
  if (!g_location) kz8_fatal("script host: the location is not available");
  return *g_location;
}

SpeechHistory& speechHistory() {
  // The speech counts have no default either: a missing history is fatal.
  if (!g_speechHistory) kz8_fatal("script host: the speech history is not available");
  return *g_speechHistory;
}

// Without a location there is no such object.
GameObject* findObject(const char* name) {
  // Objects are found by kz8_hash of the name. A null name or a missing location gives null rather
  // than a fatal error.
  return g_location && name ? g_location->findObjectByHash(kz8_hash(name)) : nullptr;
}

// Every slot of a location is a Mega.
Mega* findMega(const char* name) {
  if (!name) return nullptr;
  // Unlike findObject, a missing location is fatal here. The static_cast makes no type test and
  // relies on the rule above.
  return static_cast<Mega*>(currentLocation().findObjectByHash(kz8_hash(name)));
}

}  // namespace

const char* kz8_host_current_object_name() {
  GameObject* object = g_location ? g_location->giveCurrentObject() : nullptr;
  // "None" stands for no current object, so callers always get a string.
  return object ? object->m_name.c_str() : "None";
}

const char* kz8_host_location_name() { return currentLocation().name().c_str(); }

bool kz8_host_object_exists(const char* name) { return findObject(name) != nullptr; }

bool kz8_host_slot_is_named(int32_t slot, const char* name) {
  GameObject* object = g_location ? g_location->giveObject(slot) : nullptr;
  // Compares the whole name with the object's m_name, not a hash.
  return object && object->m_name == name;
}

bool kz8_host_object_is_holding(const char* name) {
  GameObject* object = findObject(name);
  return object && object->isHolding();
}

bool kz8_host_object_position(const char* name, float* x, float* y) {
  GameObject* object = findObject(name);
  if (!object) return false;
  WorldPoint* position = object->givePosition();
  *x = position->x;
  *y = position->y;
  return true;
}

bool kz8_host_object_is_mega(const char* name) {
  Mega* mega = findMega(name);
  // The answer is the Mega's m_walking flag, so a found object that is not walking also gives
  // false.
  return mega && mega->m_walking;
}

bool kz8_host_object_route_target(const char* name, float* x, float* y) {
  Mega* mega = findMega(name);
  if (!mega) return false;
  *x = mega->m_walkTarget.x;
  *y = mega->m_walkTarget.y;
  return true;
}

bool kz8_host_point_in_walk_area(float x, float y, const char* area) {
  return currentLocation().isPointInWalkArea(x, y, area);
}

bool kz8_host_map_zone_cell_taken(int column, int row) { return currentLocation().isMapZoneCellTaken(column, row); }

bool kz8_host_camera_scrolling() { return currentLocation().m_camera.isMoving(); }

bool kz8_host_camera_busy() { return currentLocation().m_camera.isBusy(); }

int32_t kz8_host_speech_count_for_object(const char* kind, const char* object) {
  return speechHistory().countForObject(kind, object);
}

int32_t kz8_host_speech_count_for_key(const char* kind, const char* a, const char* b) {
  return speechHistory().countForKey(kind, a, b);
}

// A null key is counted as the empty string.
int32_t kz8_host_speech_count(const char* key) { return speechHistory().count(key ? key : ""); }

// Without an audio manager, no music counts as playing.
bool kz8_host_is_music_playing() { return g_audioManager && g_audioManager->isMusicPlaying(); }
