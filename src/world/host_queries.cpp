// The world's answers to the interpreter's questions (see host_queries.h).
#include "world/host_queries.h"

#include "audio/audio_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/speech_history.h"

namespace {

Location& currentLocation() {
  if (!g_location) kz8_fatal("script host: the location is not available");
  return *g_location;
}

SpeechHistory& speechHistory() {
  if (!g_speechHistory) kz8_fatal("script host: the speech history is not available");
  return *g_speechHistory;
}

// Every slot of a location is a Mega.
Mega* findMega(const char* name) {
  if (!name) return nullptr;
  return static_cast<Mega*>(currentLocation().findObjectByHash(kz8_hash(name)));
}

}  // namespace

bool kz8_host_object_is_mega(const char* name) {
  Mega* mega = findMega(name);
  return mega && mega->m_walking;
}

bool kz8_host_object_route_target(const char* name, float* x, float* y) {
  Mega* mega = findMega(name);
  if (!mega) return false;
  *x = mega->m_walkTarget.x;
  *y = mega->m_walkTarget.y;
  return true;
}

bool kz8_host_camera_scrolling() { return currentLocation().m_camera.isMoving(); }

bool kz8_host_camera_busy() { return currentLocation().m_camera.isBusy(); }

int32_t kz8_host_speech_count_for_object(const char* kind, const char* object) {
  return speechHistory().countForObject(kind, object);
}

int32_t kz8_host_speech_count_for_key(const char* kind, const char* a, const char* b) {
  return speechHistory().countForKey(kind, a, b);
}

int32_t kz8_host_speech_count(const char* key) { return speechHistory().count(key ? key : ""); }

bool kz8_host_is_music_playing() { return g_audioManager && g_audioManager->isMusicPlaying(); }
