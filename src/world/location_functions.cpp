// The location, camera, light and screen-effect script functions (see
// location_functions.h).
#include "world/location_functions.h"

#include <cstring>
#include <string>

#include "core/log.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/scene_manager.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "world/action_kind.h"
#include "world/camera.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/world_events.h"
#include "world/location.h"
#include "world/return_location.h"

namespace {

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

// A location change cancels the runner long before this wait ends.
constexpr float CHANGE_LOCATION_WAIT_SECONDS = 100000.0f;
// A fade's runner waits for the player's hold behind the fade; nothing else ends it.
constexpr float FADE_WAIT_SECONDS = 1000000.0f;
constexpr float DEFAULT_FADE_SECONDS = 0.5f;

// Who carries a location change in a location without a player.
constexpr const char* const VOICEOVER_CARRIERS[] = {"tamsel_voiceover", "zarin_voiceover"};

// The zoom of a scene's close-up, and how it eases in and back out.
constexpr float SCENE_ZOOM = 0.12f;
constexpr int32_t SCENE_ZOOM_MS = 4000;
constexpr int32_t SCENE_ZOOM_RELEASE_MS = 8000;

constexpr const char* CURVE_NAMES = "LINEAR, EASE_IN, EASE_OUT, EASE_IN_AND_OUT";
constexpr const char* LOCK_MODE_NAMES =
    "X_NONE, X_LEFT, X_RIGHT, X_CENTRE, X_COORD, X_OBJECT, Y_NONE, Y_TOP, Y_BOTTOM, Y_CENTRE, Y_COORD, Y_OBJECT";

// The one state text that switches a light on; any other, "On" included, is off.
constexpr const char* LIGHT_ON = "on";


// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

Location& location() {
  KZ8_CHECK(g_location);
  return *g_location;
}

Camera& camera() { return location().m_camera; }

GameObject* findByHash(int32_t hash) { return location().findObjectByHash(static_cast<uint32_t>(hash)); }

GameObject* playerOrNone() {
  Location& here = location();
  return here.m_playerFound ? here.giveObject(here.m_playerIndex) : nullptr;
}

// The runner of a scene-only function; fetched where it is used, never kept.
SceneRunner& currentRunner() {
  SceneRunner* runner = g_sceneManager ? g_sceneManager->currentRunner() : nullptr;
  KZ8_CHECK(runner);
  return *runner;
}

// The curve named by parameter `parameter`; a name outside the table is the
// function's script error.
int32_t curveOf(const char* function, const char* name, int parameter) {
  int32_t curve = CAMERA_LINEAR;
  if (!parseCameraCurve(name, &curve))
    scriptError("%s failed to parse curve parameter %d, expected one of: %s.", function, parameter, CURVE_NAMES);
  return curve;
}

// The object the player lifted, with how the pointer drags it: null without an
// interface (before the game's first location change makes it); a
// lifted-object index that is no object of the location is the script error
// `calamity` (nothing lifted, or the object has gone).
GameObject* liftedObject(LiftDrag* drag, const char* calamity) {
  if (!g_worldEvents->interfaceState().exists) return nullptr;
  GameObject* object = location().giveObject(g_worldEvents->liftedObject(drag));
  if (!object) scriptError("%s", calamity);
  return object;
}

// ---------------------------------------------------------------------------
// Location changes
// ---------------------------------------------------------------------------

// The object that carries a location change on its action queue: the player,
// else a voiceover object, else whatever stands in slot 0.
GameObject* changeCarrier() {
  if (GameObject* player = playerOrNone()) return player;
  for (const char* name : VOICEOVER_CARRIERS)
    if (GameObject* object = location().findObject(name)) return object;
  return location().giveObject(0);
}

// On a black screen the change is made at once and the scene goes on;
// otherwise the carrier fades out and changes, and the scene waits for it.
uint8_t changeLocation(const char* function, const char* name, bool withReturn) {
  scriptTrace("#%s [%s]", function, name);
  KZ8_CHECK(g_gameRecord && g_screenEffects);
  if (g_screenEffects->isBlack()) {
    if (withReturn) {
      g_gameRecord->pushLocation(name);
    } else {
      g_gameRecord->setLocation(name);
    }
    return 0;
  }
  // An inventory the scene interrupted keeps its button hidden until it reopens.
  if (withReturn) g_gameRecord->m_buttonFilter = g_worldEvents->interfaceState().reopenInventory ? 1 : 0;
  GameObject* carrier = changeCarrier();
  if (!carrier) scriptError("can't any find viable object [%s] in #%s\n", name, function);
  currentRunner().waitTime(CHANGE_LOCATION_WAIT_SECONDS);
  carrier->pushAction(withReturn ? ACTION_CHANGE_LOCATION : ACTION_CHANGE_LOCATION_NO_RETURN);
  carrier->addStringArg(name);
  return 1;
}

uint8_t changeLocationWithReturn(unsigned, int32_t*, const char** strings) {
  return changeLocation("change_location", strings[0], true);
}

uint8_t changeLocationNoReturn(unsigned, int32_t*, const char** strings) {
  return changeLocation("change_location_no_return", strings[0], false);
}

// An empty return stack is the script error of returnToPreviousLocation.
uint8_t returnLocation(unsigned argc, int32_t* ints, const char**) {
  KZ8_CHECK(g_gameRecord);
  if (argc == 1) g_gameRecord->popPushedLocations(ints[0]);
  g_worldEvents->inputOff();
  returnToPreviousLocation();
  return 1;
}

// ---------------------------------------------------------------------------
// Walk grid and background
// ---------------------------------------------------------------------------

uint8_t unblockGrid(unsigned, int32_t* ints, const char**) {
  location().m_router.unblock(ints[0], ints[1]);
  return 1;
}

uint8_t blockGrid(unsigned, int32_t* ints, const char**) {
  location().m_router.block(ints[0], ints[1]);
  return 1;
}

uint8_t backgroundLayerExchange(unsigned, int32_t*, const char** strings) {
  location().functionBackgroundExchange(strings[0], strings[1]);
  return 0;
}

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

uint8_t cameraFollow(unsigned argc, int32_t* ints, const char** strings) {
  GameObject* object = nullptr;
  if (argc == 1) {
    object = findByHash(ints[0]);
    if (!object) scriptError("#camera_follow[] invalid object parameter 0 = %s", strings[0]);
  } else {
    object = playerOrNone();
    if (!object) scriptError("#camera_follow[] no player object");
  }
  camera().follow(object);
  return 0;
}

// (object), (object, curve, ms), (x, y) or (x, y, curve, ms): the count tells
// the forms apart.
uint8_t cameraLookAt(unsigned argc, int32_t* ints, const char** strings) {
  int32_t curve = CAMERA_LINEAR;
  int32_t ms = 0;
  if (argc == 1 || argc == 3) {
    GameObject* object = findByHash(ints[0]);
    if (!object) scriptError("#camera_look_at[] unknown object '%s' for parameter 0", strings[0]);
    if (argc == 3) {
      curve = curveOf("#camera_look_at[]", strings[1], 1);
      ms = ints[2];
    }
    camera().lookAtObject(object, curve, ms);
    return 0;
  }
  if (argc == 4) {
    curve = curveOf("#camera_look_at[]", strings[2], 2);
    ms = ints[3];
  }
  camera().lookAtPoint(static_cast<float>(ints[0]), static_cast<float>(ints[1]), curve, ms);
  return 0;
}

uint8_t cameraZoom(unsigned argc, int32_t* ints, const char** strings) {
  int32_t curve = CAMERA_LINEAR;
  int32_t ms = 0;
  if (argc == 3) {
    curve = curveOf("#camera_zoom[]", strings[1], 1);
    ms = ints[2];
  }
  camera().setZoom(static_cast<float>(ints[0]) / 100.0f, curve, ms);
  return 0;
}

// The mode names an axis and its anchor; only the coordinate anchor takes a
// second parameter, a world coordinate or an object whose position gives one.
uint8_t cameraLock(unsigned argc, int32_t* ints, const char** strings) {
  const char* mode = strings[0];
  int32_t anchor = SCROLL_LOCK_NONE;
  bool byObject = false;
  bool horizontal = parseCameraLockX(mode, &anchor, &byObject);
  if (!horizontal && !parseCameraLockY(mode, &anchor, &byObject))
    scriptError("#camera_lock[] failed to parse mode parameter 0 (%s), expected one of: %s", mode, LOCK_MODE_NAMES);
  ScrollAxis& axis = horizontal ? camera().m_x : camera().m_y;
  if (anchor != SCROLL_LOCK_COORD) {
    if (argc == 2) scriptError("#camera_lock[] unexpected parameter 1 for mode = %s", mode);
    axis.setLock(anchor, 0.0f);
    return 0;
  }
  if (argc < 2) scriptError("#camera_lock[] missing coord/object parameter 1 for mode = %s", mode);
  float world = static_cast<float>(ints[1]);
  if (byObject) {
    GameObject* object = findByHash(ints[1]);
    if (!object) scriptError("#camera_lock[] unknown object '%s' for parameter 1", strings[1]);
    const WorldPoint* position = object->givePosition();
    world = horizontal ? position->x : position->y;
  }
  axis.setLock(SCROLL_LOCK_COORD, horizontal ? kz8_world_to_screen_x(world) : kz8_world_to_screen_y(world));
  return 0;
}

// A close-up: the zoom eases in, and with an object the camera eases onto it.
uint8_t sceneZoom(const char* function, unsigned argc, int32_t* ints, const char** strings) {
  GameObject* object = nullptr;
  if (argc == 1) {
    object = findByHash(ints[0]);
    if (!object) scriptError("can't find object [%s] in #%s\n", strings[0], function);
  }
  camera().setZoom(SCENE_ZOOM, CAMERA_EASE_IN, SCENE_ZOOM_MS);
  if (object) camera().lookAtObject(object, CAMERA_LINEAR, SCENE_ZOOM_MS);
  return 0;
}

uint8_t standardSceneZoom(unsigned argc, int32_t* ints, const char** strings) {
  return sceneZoom("standard_scene_zoom", argc, ints, strings);
}

uint8_t megaSceneZoom(unsigned argc, int32_t* ints, const char** strings) {
  return sceneZoom("mega_scene_zoom", argc, ints, strings);
}

// Out of a close-up and back onto the player (fatal without one).
uint8_t sceneZoomRelease(unsigned, int32_t*, const char**) {
  camera().setZoom(0.0f, CAMERA_EASE_IN_AND_OUT, SCENE_ZOOM_RELEASE_MS);
  camera().follow(location().givePlayerObject());
  return 0;
}

// ---------------------------------------------------------------------------
// Lifted objects
// ---------------------------------------------------------------------------

// () drops where the pointer is; (x, y) places the lifted object at a screen
// point. With nothing lifted (or after a zone drop let go of it) both do
// nothing.
uint8_t liftDrop(unsigned argc, int32_t* ints, const char**) {
  if (argc == 0) {
    g_worldEvents->dropLiftedObject();
    return 0;
  }
  LiftDrag drag;
  GameObject* object = location().giveObject(g_worldEvents->liftedObject(&drag));
  if (!object) return 0;
  object->m_positionOffset.x = kz8_screen_to_world_x(static_cast<float>(ints[0]));
  object->m_positionOffset.y = kz8_screen_to_world_y(static_cast<float>(ints[1]));
  object->updateAutoAnchors();
  return 0;
}

uint8_t liftZoneDrop(unsigned argc, int32_t*, const char** strings) {
  LiftDrag drag;
  GameObject* object = liftedObject(&drag, "#lift_zone_drop cant find carried object - this is a major calamity!");
  if (!object) return 0;
  location().dropInLiftZone(object, argc == 1 ? strings[0] : nullptr, drag.pointerX, drag.pointerY, drag.offsetX,
                            drag.offsetY);
  object->updateAutoAnchors();
  return 0;
}

uint8_t mapZoneDrop(unsigned, int32_t*, const char**) {
  LiftDrag drag;
  GameObject* object = liftedObject(&drag, "#map_zone_drop cant find carried object - this is a major calamity!");
  if (!object) return 0;
  location().dropInMapZone(object, drag.pointerX, drag.pointerY, drag.offsetX, drag.offsetY);
  object->updateAutoAnchors();
  return 0;
}

uint8_t checkAllAligned(unsigned, int32_t*, const char**) {
  KZ8_CHECK(g_globalVars);
  g_globalVars->setGVar("result", location().checkAllAligned() ? 1 : 0);
  return 0;
}

// ---------------------------------------------------------------------------
// Fades, lights and shadow maps
// ---------------------------------------------------------------------------

// The player waits for the fade on its queue and then holds; the scene waits
// for that hold.
uint8_t fade(int type, float seconds, int kind, const char* noPlayer) {
  GameObject* player = playerOrNone();
  if (!player) scriptError("%s", noPlayer);
  KZ8_CHECK(g_screenEffects);
  g_screenEffects->start(type, seconds);
  player->pushAction(kind);
  player->pushAction(ACTION_HOLD);
  currentRunner().waitForObject(static_cast<int32_t>(player->m_nameHash), FADE_WAIT_SECONDS);
  return 1;
}

uint8_t fadeDown(unsigned argc, int32_t* ints, const char**) {
  float seconds = argc == 1 ? static_cast<float>(ints[0]) / 1000.0f : DEFAULT_FADE_SECONDS;
  return fade(FADE_DOWN, seconds, ACTION_WAIT_FOR_BLACK, "#fade_down can't location a player object!");
}

uint8_t fadeUp(unsigned, int32_t*, const char**) {
  return fade(FADE_UP, DEFAULT_FADE_SECONDS, ACTION_WAIT_FOR_FADE_END, "#fade_up can't location a player object!");
}

// Lights are numbered 1 to 4 in scripts. Four parameters also replace the
// shadow map, from the location's own folder of the current resolution.
uint8_t lightSwitch(unsigned argc, int32_t* ints, const char** strings) {
  const int32_t index = ints[0];
  if (index < 1 || index > MAX_lights)
    scriptError("#light_switch light index %d outside 1 to %d", index, MAX_lights);
  Location& here = location();
  here.m_lights[index - 1].m_on = strcmp(strings[1], LIGHT_ON) == 0;
  if (argc == 4) {
    KZ8_CHECK(g_resourceCaches);
    std::string path =
        kz8_format("%slocation/%s/%s.sdw", g_resourceCaches->folder(), here.name().c_str(), strings[2]);
    here.m_shadowMap.load(path.c_str(), static_cast<float>(ints[3]) / 100.0f);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

struct LocationFunction {
  const char* name;
  ScriptFunction effect;
};

constexpr LocationFunction LOCATION_FUNCTIONS[] = {
    {"change_location", changeLocationWithReturn},
    {"change_location_no_return", changeLocationNoReturn},
    {"return_location", returnLocation},
    {"unblock_grid", unblockGrid},
    {"block_grid", blockGrid},
    {"background_layer_exchange", backgroundLayerExchange},
    {"camera_follow", cameraFollow},
    {"camera_look_at", cameraLookAt},
    {"camera_zoom", cameraZoom},
    {"camera_lock", cameraLock},
    {"lift_drop", liftDrop},
    {"check_all_aligned", checkAllAligned},
    {"standard_scene_zoom", standardSceneZoom},
    {"mega_scene_zoom", megaSceneZoom},
    {"scene_zoom_release", sceneZoomRelease},
    {"lift_zone_drop", liftZoneDrop},
    {"map_zone_drop", mapZoneDrop},
    {"fade_down", fadeDown},
    {"fade_up", fadeUp},
    {"light_switch", lightSwitch},
};

}  // namespace


void kz8_install_location_functions() {
  for (const LocationFunction& function : LOCATION_FUNCTIONS)
    KZ8_CHECK(kz8_set_script_effect(function.name, function.effect));
}
