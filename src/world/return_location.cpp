// Going back to the previous location (see return_location.h).
#include "world/return_location.h"

#include "core/log.h"
#include "graphics/screen_effects.h"
#include "script/scene_manager.h"
#include "script/script_error.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"

namespace {

constexpr float RETURN_FADE_SECONDS = 0.5f;
// Longer than any fade: the location change cancels the runner first.
constexpr float RETURN_WAIT_SECONDS = 100000.0f;

// The carrier of the return action must be stepped, or the screen stays black
// with the scene waiting: the first live object, not simply slot 0.
GameObject* firstLiveObject() {
  for (uint32_t i = 0; i < g_location->objectCount(); ++i) {
    GameObject* object = g_location->giveObject(static_cast<int>(i));
    if (object && object->m_live) return object;
  }
  return nullptr;
}

}  // namespace

void returnToPreviousLocation() {
  KZ8_CHECK(g_gameRecord && g_location);
  // Nothing to pop would leave a black screen and a scene waiting for ever.
  if (g_gameRecord->m_pushedLocations.empty()) scriptError("#return_location has no location to return to");
  g_screenEffects->start(FADE_DOWN, RETURN_FADE_SECONDS);
  g_gameRecord->m_buttonFilter = 0;
  if (SceneRunner* runner = g_sceneManager ? g_sceneManager->currentRunner() : nullptr)
    runner->waitTime(RETURN_WAIT_SECONDS);
  GameObject* carrier = firstLiveObject();
  if (!carrier) kz8_fatal("returnToPreviousLocation finds no game objects!");
  carrier->interruptActions();
  carrier->pushAction(ACTION_RETURN_LOCATION);
}
