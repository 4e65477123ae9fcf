// The script functions for objects and characters (see object_functions.h).
#include "world/object_functions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "core/truncate.h"
#include "script/scene_manager.h"
#include "script/script_error.h"
#include "script/script_functions.h"
#include "world/action_kind.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/mega_set.h"
#include "world/pushed_megas.h"
#include "world/world_events.h"

namespace {

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

// mega_route_random steps over the walk grid: a column is 96 world units wide,
// a row 24 high.
constexpr float RANDOM_ROUTE_COLUMN = 96.0f;
constexpr float RANDOM_ROUTE_ROW = 24.0f;

// mega_face_random_direction draws rand() modulo 4 into these, in this order:
// the four directions that show a face or a profile, never a back.
constexpr const char* RANDOM_FACING[] = {"n", "ne", "se", "sw"};


// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

Location& location() {
  KZ8_CHECK(g_location);
  return *g_location;
}

// Every slot of a location is a Mega; most objects just never walk.
Mega* asMega(GameObject* object) { return static_cast<Mega*>(object); }

Mega* findObject(int32_t hash) { return asMega(location().findObjectByHash(static_cast<uint32_t>(hash))); }

// The script's own object: the object whose step runs the script. A scene
// script has none.
Mega* ownObject() { return asMega(location().giveCurrentObject()); }

Mega& player() {
  GameObject* player = location().givePlayerObject();  // fatal when the location has none
  KZ8_CHECK(player);
  return *asMega(player);
}

// The texts of an object a function cannot find come in two wordings.
enum class Missing { IN_FUNCTION, CANT_FIND };

Mega* requireObject(const char* function, Missing wording, int32_t hash, const char* name) {
  Mega* object = findObject(hash);
  if (object) return object;
  if (wording == Missing::CANT_FIND) scriptError("#%s cant find object [%s]", function, name);
  scriptError("can't find object [%s] in #%s\n", name, function);
}

Mega* requireObject(const char* function, int32_t hash, const char* name) {
  return requireObject(function, Missing::IN_FUNCTION, hash, name);
}

// The walking kinds (turns, teleports) are for walking characters only: a
// character showing a plain animation, or a prop, ignores them.
bool inMegaMode(const Mega* object) { return object->m_walking; }

// The object of an object form and where its other parameters start: in a
// scene parameter 0 names the object; the logic form leaves it out and acts
// on the own object (none in a scene script run outside an object's step).
struct Target {
  Mega* object;
  unsigned first;  // the parameter after the object
  bool scene;
};

Target target(const char* function, Missing wording, int32_t* ints, const char** strings) {
  if (kz8_scene_running()) return {requireObject(function, wording, ints[0], strings[0]), 1, true};
  return {ownObject(), 0, false};
}

Target target(const char* function, int32_t* ints, const char** strings) {
  return target(function, Missing::IN_FUNCTION, ints, strings);
}

// A logic form that queued something stops its script until the queue comes
// back to it; a scene decides itself when to wait.
uint8_t stopsLogic(const Target& target) { return target.scene ? 0 : 1; }

// The object of a function whose object parameter may be left out: named by
// parameter 0 when given, else the fallback.
Mega* namedOr(const char* function, unsigned argc, int32_t* ints, const char** strings, Mega* fallback) {
  return argc > 0 ? requireObject(function, ints[0], strings[0]) : fallback;
}

// ---------------------------------------------------------------------------
// Animations and pauses
// ---------------------------------------------------------------------------

uint8_t pause(unsigned, int32_t* ints, const char** strings) {
  Target t = target("pause", ints, strings);
  if (!t.object) return 0;
  t.object->pushAction(ACTION_PAUSE);
  t.object->addIntArg(ints[t.first]);
  return stopsLogic(t);
}

uint8_t sceneWait(unsigned, int32_t* ints, const char** strings) {
  requireObject("scene_wait", ints[0], strings[0])->pushAction(ACTION_HOLD);
  return 0;
}

// An animation kind with its name and, when the call gives one, the graphics
// location to take it from.
uint8_t queueAnimation(const char* function, int kind, uint8_t logicResult, unsigned argc, int32_t* ints,
                       const char** strings) {
  Target t = target(function, ints, strings);
  if (!t.object) return 0;
  t.object->pushAction(kind);
  t.object->addStringArg(strings[t.first]);
  if (argc > t.first + 1) t.object->addStringArg(strings[t.first + 1]);
  return t.scene ? 0 : logicResult;
}

uint8_t loop(unsigned argc, int32_t* ints, const char** strings) {
  return queueAnimation("loop", ACTION_LOOP_ANIMATION, 0, argc, ints, strings);
}

// The only one of the animation functions that stops a logic script: the
// object rests on the last frame when its queue comes back to the script.
uint8_t playAnimation(unsigned argc, int32_t* ints, const char** strings) {
  return queueAnimation("play_animation", ACTION_PLAY_ANIMATION, 1, argc, ints, strings);
}

uint8_t playReverseAnimation(unsigned argc, int32_t* ints, const char** strings) {
  return queueAnimation("play_reverse_animation", ACTION_PLAY_REVERSE_ANIMATION, 0, argc, ints, strings);
}

// A scene queues the first frame; a logic script shows it at once.
uint8_t firstFrame(unsigned argc, int32_t* ints, const char** strings) {
  if (kz8_scene_running()) return queueAnimation("first_frame", ACTION_FIRST_FRAME, 0, argc, ints, strings);
  if (Mega* own = ownObject()) own->setAnimation(strings[0], nullptr, false);
  return 0;
}

uint8_t lastFrame(unsigned argc, int32_t* ints, const char** strings) {
  Target t = target("last_frame", ints, strings);
  if (!t.object) return 0;
  const char* graphicsLocation = argc > t.first + 1 ? strings[t.first + 1] : nullptr;
  t.object->setAnimation(strings[t.first], graphicsLocation, true);
  return 0;
}

// The end time is on the game clock, so a pause spans the same logic steps
// however the frames fall.
uint8_t timePause(unsigned argc, int32_t* ints, const char** strings) {
  Target t = target("time_pause", ints, strings);
  int32_t ms = ints[t.first];
  bool ranged = argc > t.first + 1;
  if (!t.scene && !ranged && ms == 0) return 0;
  if (!t.object) return 0;
  int32_t wait = ms;
  if (ranged) {
    int32_t maximum = ints[t.first + 1];
    if (maximum < ms) scriptError("#time_pause maximum %d is below its minimum %d", maximum, ms);
    wait = kz8_rand_int(ms, maximum);
  }
  t.object->pushAction(ACTION_TIMED_PAUSE);
  t.object->addIntArg(static_cast<int32_t>(kz8_game_time_ms() + static_cast<uint32_t>(wait)));
  return stopsLogic(t);
}

uint8_t changeYSort(unsigned argc, int32_t* ints, const char** strings) {
  Target t = target("change_y_sort", ints, strings);
  if (!t.object) return 0;
  t.object->pushAction(ACTION_CHANGE_Y_SORT);
  t.object->addIntArg(ints[t.first]);
  if (argc > t.first + 1) t.object->addIntArg(ints[t.first + 1]);  // the frame of the next animation
  return stopsLogic(t);
}

// (object, anim, ms[, location]) or (anim, ms): the names first, then the time.
uint8_t playTimedAnimation(unsigned argc, int32_t* ints, const char** strings) {
  Target t = target("play_timed_animation", ints, strings);
  if (!t.object) return 0;
  t.object->pushAction(ACTION_TIMED_ANIMATION);
  t.object->addStringArg(strings[t.first]);
  if (argc > t.first + 2) t.object->addStringArg(strings[t.first + 2]);
  t.object->addIntArg(ints[t.first + 1]);
  return 0;
}

// ---------------------------------------------------------------------------
// Hiding, ending and hotspots
// ---------------------------------------------------------------------------

uint8_t die(unsigned argc, int32_t* ints, const char** strings) {
  if (Mega* object = namedOr("die", argc, ints, strings, ownObject())) object->pushAction(ACTION_DIE);
  return 0;
}

uint8_t renderingOff(unsigned argc, int32_t* ints, const char** strings) {
  if (Mega* object = namedOr("rendering_off", argc, ints, strings, ownObject()))
    object->pushAction(ACTION_RENDERING_OFF);
  return 0;
}

uint8_t renderingOn(unsigned argc, int32_t* ints, const char** strings) {
  if (Mega* object = namedOr("rendering_on", argc, ints, strings, ownObject()))
    object->pushAction(ACTION_RENDERING_ON);
  return 0;
}

uint8_t removeHotspot(unsigned argc, int32_t* ints, const char** strings) {
  if (Mega* object = namedOr("remove_hotspot", argc, ints, strings, ownObject())) object->m_hotspotLive = false;
  return 0;
}

uint8_t addHotspot(unsigned argc, int32_t* ints, const char** strings) {
  Mega* object = ownObject();
  if (argc > 0) {
    object = findObject(ints[0]);
    if (!object) scriptError("can't find object [%s] in #add_hotspot", strings[0]);
  }
  if (object) object->m_hotspotLive = true;
  return 0;
}

// Both messages name the function as it was once called.
uint8_t setHotspotPoly(bool live, const char* function, int32_t* ints, const char** strings) {
  Mega* object = findObject(ints[0]);
  if (!object) scriptError("#%s can't find object [%s]\n", function, strings[0]);
  uint32_t area = static_cast<uint32_t>(ints[1]);
  bool found = live ? object->setHotspotPolyLive(area) : object->setHotspotPolyNotLive(area);
  if (!found) scriptError("#%s couldn't find polyarea [%s] for object [%s]", function, strings[1], strings[0]);
  return 0;
}

uint8_t setHotspotPolyNotLive(unsigned, int32_t* ints, const char** strings) {
  return setHotspotPoly(false, "set_poly_mouse_area_not_live", ints, strings);
}

uint8_t setHotspotPolyLive(unsigned, int32_t* ints, const char** strings) {
  return setHotspotPoly(true, "set_poly_mouse_area_live", ints, strings);
}

uint8_t refreshHotspot(unsigned, int32_t* ints, const char** strings) {
  requireObject("refresh_hotspot", ints[0], strings[0])->refreshHotspot();
  return 0;
}

// ---------------------------------------------------------------------------
// Queues, logic scripts and restarts
// ---------------------------------------------------------------------------

uint8_t resetActionQueue(unsigned argc, int32_t* ints, const char** strings) {
  Mega* object = argc > 0 ? findObject(ints[0]) : &player();
  if (!object) scriptError("#reset_action_queue [%s], %d", strings[0], ints[0]);
  object->resetActions();
  return 0;
}

uint8_t resetLogicScript(unsigned argc, int32_t* ints, const char** strings) {
  Mega* object = argc > 0 ? requireObject("reset_logic_script", ints[0], strings[0]) : &player();
  object->m_logicScript.pc = 0;
  return 0;
}

// The object starts over from its definition, its init script included. A
// scene that holds it keeps it: it rests on a hold again.
void restartNow(Mega& object) {
  object.reset();
  object.resetActions();
  object.loadDefinition();
  if (kz8_scene_holds_object(object.m_name.c_str())) {
    object.pushAction(ACTION_HOLD);
    object.nextAction();
  }
}

// Without an object the own object restarts from its queue, so the logic
// script that asked is not cut off while it runs.
uint8_t restartOwnObject() {
  Mega* own = ownObject();
  if (!own) return 0;
  own->pushAction(ACTION_RESTART);
  return 1;
}

uint8_t restartObject(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 0) return restartOwnObject();
  restartNow(*requireObject("restart_object", ints[0], strings[0]));
  return 0;
}

uint8_t restartObjectLogic(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 0) return restartOwnObject();
  Mega* object = requireObject("restart_object_logic", ints[0], strings[0]);
  object->resetActions();
  object->m_logicScript.pc = 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Walking characters: walks
// ---------------------------------------------------------------------------

// The character walks to the walk point and ends facing the point's direction.
uint8_t routeTo(unsigned, int32_t* ints, const char** strings) {
  Target t = target("route_to", ints, strings);
  if (!t.object) return 0;
  const char* point = strings[t.first];
  uint32_t hash = static_cast<uint32_t>(ints[t.first]);
  WorldPoint destination = location().giveNamedWalkPoint(point, hash);
  const char* direction = location().giveNamedWalkPointDir(point, hash);
  t.object->queueRouteTo(destination, direction, true);
  t.object->queueTurnToDirection(direction);
  return stopsLogic(t);
}

uint8_t playerRouteToMouse(unsigned, int32_t*, const char**) {
  WorldPoint mouse;
  const InterfaceState ui = g_worldEvents->interfaceState();
  if (!ui.exists) return 0;
  mouse.x = ui.pointerWorldX;
  mouse.y = ui.pointerWorldY;
  player().queueRouteTo(mouse, nullptr, false);
  return 0;
}

// rand() modulo a span of columns or rows; an empty span adds nothing (it
// would divide by zero).
int64_t randomBelow(int64_t span) { return span == 0 ? 0 : std::rand() % span; }

// The own object walks to a random cell of a block beside the walk point:
// columns c0 up to c1, rows r0 up to r1 (the ends not included).
uint8_t megaRouteRandom(unsigned, int32_t* ints, const char** strings) {
  Mega* own = ownObject();
  if (!own) return 0;
  WorldPoint point = location().giveNamedWalkPoint(strings[0], static_cast<uint32_t>(ints[0]));
  int64_t column = ints[1] + randomBelow(static_cast<int64_t>(ints[2]) - ints[1]);
  int64_t row = ints[3] + randomBelow(static_cast<int64_t>(ints[4]) - ints[3]);
  WorldPoint destination{point.x + RANDOM_ROUTE_COLUMN * static_cast<float>(column),
                         point.y + RANDOM_ROUTE_ROW * static_cast<float>(row)};
  own->queueRouteTo(destination, nullptr, false);
  return 0;
}

uint8_t playerWalking(int kind, unsigned argc) {
  if (argc == 0) player().pushAction(kind);
  return 0;
}

uint8_t playerWalkingOff(unsigned argc, int32_t*, const char**) {
  return playerWalking(ACTION_PLAYER_WALKING_OFF, argc);
}

uint8_t playerWalkingOn(unsigned argc, int32_t*, const char**) { return playerWalking(ACTION_PLAYER_WALKING_ON, argc); }

// ---------------------------------------------------------------------------
// Walking characters: turns
// ---------------------------------------------------------------------------

uint8_t megaFaceDirection(unsigned, int32_t* ints, const char** strings) {
  Target t = target("mega_face_direction", Missing::CANT_FIND, ints, strings);
  if (!t.object || (!t.scene && !inMegaMode(t.object))) return 0;
  t.object->queueTurnToDirection(strings[t.first]);
  return 1;
}

uint8_t megaFaceRandomDirection(unsigned, int32_t* ints, const char** strings) {
  Target t = target("mega_face_random_direction", Missing::CANT_FIND, ints, strings);
  if (!t.object || (!t.scene && !inMegaMode(t.object))) return 0;
  t.object->queueTurnToDirection(RANDOM_FACING[std::rand() % 4]);
  return 1;
}

// A missing target is an error whatever the turning object is.
uint8_t megaFaceObjectHotspot(unsigned, int32_t* ints, const char** strings) {
  const char* function = "mega_face_object_hotspot";
  Target t = target(function, Missing::CANT_FIND, ints, strings);
  Mega* faced = requireObject(function, Missing::CANT_FIND, ints[t.first], strings[t.first]);
  if (!t.object || !inMegaMode(t.object)) return 0;
  t.object->queueTurnToObject(faced->m_nameHash);
  return stopsLogic(t);
}

uint8_t megaFacePoint(unsigned, int32_t* ints, const char** strings) {
  Target t = target("mega_face_point", ints, strings);
  if (!t.object || (!t.scene && !inMegaMode(t.object))) return 0;
  t.object->pushAction(ACTION_FACE_WALK_POINT);
  t.object->addIntArg(ints[t.first]);
  t.object->addStringArg(strings[t.first]);
  return 1;
}

// (x, y) turns the player, when the location has one; (object, x, y) the object.
uint8_t megaFaceCoord(unsigned argc, int32_t* ints, const char** strings) {
  Mega* object = nullptr;
  unsigned first = 0;
  if (argc == 3) {
    object = requireObject("mega_face_coord", ints[0], strings[0]);
    first = 1;
  } else if (location().m_playerFound) {
    object = &player();
  }
  if (!object || !inMegaMode(object)) return 0;
  object->pushAction(ACTION_FACE_COORD);
  object->addIntArg(ints[first]);
  object->addIntArg(ints[first + 1]);
  return 1;
}

uint8_t playerFaceInteractObject(unsigned, int32_t*, const char**) {
  if (!location().m_playerFound) return 0;
  GameObject* clicked = location().giveObject(g_worldEvents->interfaceState().clickedObject);
  if (clicked) player().queueTurnToObject(clicked->m_nameHash);
  return 0;
}

uint8_t megaToNearestNicePose(unsigned argc, int32_t* ints, const char** strings) {
  if (argc == 0) {
    Mega* own = ownObject();
    if (!own) return 0;
    own->pushAction(ACTION_NEAREST_NICE_POSE);
    return 1;
  }
  requireObject("mega_to_nearest_nice_pose", ints[0], strings[0])->pushAction(ACTION_NEAREST_NICE_POSE);
  return 0;
}

// ---------------------------------------------------------------------------
// Walking characters: placing
// ---------------------------------------------------------------------------

// The scene form takes two to four parameters: a position left out keeps
// where the character stands, a direction left out the way it faces.
uint8_t teleport(unsigned argc, int32_t* ints, const char** strings) {
  Target t = target("teleport", ints, strings);
  if (!t.object || !inMegaMode(t.object)) return 0;
  Mega& mega = *t.object;
  unsigned given = argc - t.first;
  int32_t y = given > 1 ? ints[t.first + 1] : kz8_trunc_to_int(mega.m_feet.y);
  const char* direction = given > 2 ? strings[t.first + 2] : kz8_mega_direction_name(mega.m_direction);
  mega.pushAction(ACTION_TELEPORT);
  mega.addIntArg(ints[t.first]);
  mega.addIntArg(y);
  mega.addStringArg(direction);
  return 1;
}

uint8_t megaTeleportPoint(unsigned, int32_t* ints, const char** strings) {
  Target t = target("mega_teleport_point", ints, strings);
  if (!t.object || !inMegaMode(t.object)) return 0;
  t.object->pushAction(ACTION_TELEPORT_TO_WALK_POINT);
  t.object->addIntArg(ints[t.first]);
  t.object->addStringArg(strings[t.first]);
  return 1;
}

uint8_t setMegaScalingZone(unsigned, int32_t* ints, const char** strings) {
  requireObject("set_mega_scaling_zone", ints[0], strings[0])->setScalingZone(strings[1]);
  return 0;
}

uint8_t scaling(const char* function, int kind, int32_t* ints, const char** strings) {
  Target t = target(function, Missing::CANT_FIND, ints, strings);
  if (!t.object) return 0;
  t.object->pushAction(kind);
  return stopsLogic(t);
}

uint8_t scalingOff(unsigned, int32_t* ints, const char** strings) {
  return scaling("scaling_off", ACTION_SCALING_OFF, ints, strings);
}

uint8_t scalingOn(unsigned, int32_t* ints, const char** strings) {
  return scaling("scaling_on", ACTION_SCALING_ON, ints, strings);
}

// ---------------------------------------------------------------------------
// Walking characters: poses and body animations
// ---------------------------------------------------------------------------

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The stand variant a body animation starts from, by its name.
int32_t standVariantFor(const std::string& name) {
  if (startsWith(name, "idle_")) return STAND_VARIANT_IDLE;
  if (startsWith(name, "stand_b_")) return STAND_VARIANT_STAND_B;
  if (startsWith(name, "stand_c_")) return STAND_VARIANT_STAND_C;
  return STAND_VARIANT_STAND;
}

void queueBodyAnimation(Mega& mega, const char* name) {
  mega.pushAction(ACTION_GENERIC_ANIMATION);
  mega.addStringArg(name);
}

// The character takes the pose the animation starts from (a blink fits any
// pose), then plays it; the crouching ones go down and come up again.
uint8_t genericMegaAnim(unsigned, int32_t* ints, const char** strings) {
  Target t = target("generic_mega_anim", ints, strings);
  if (!t.object) return 0;
  Mega& mega = *t.object;
  std::string name = strings[t.first];
  if (name != "blink") {
    mega.pushAction(ACTION_POSE);
    mega.addIntArg(standVariantFor(name));
  }
  if (name == "crouch_pickup" || name == "crouch_interact") {
    queueBodyAnimation(mega, "stand_to_crouch");
    queueBodyAnimation(mega, name == "crouch_pickup" ? "pickup_crouched" : "interact_crouched");
    queueBodyAnimation(mega, "crouch_to_stand");
  } else {
    queueBodyAnimation(mega, name.c_str());
  }
  return 0;
}

uint8_t reverseGenericMegaAnim(unsigned, int32_t* ints, const char** strings) {
  Mega* mega = requireObject("reverse_generic_mega_anim", ints[0], strings[0]);
  mega->pushAction(ACTION_REVERSE_GENERIC_ANIMATION);
  mega->addStringArg(strings[1]);
  return 0;
}

uint8_t megaSetPose(unsigned, int32_t* ints, const char** strings) {
  Target t = target("mega_set_pose", Missing::CANT_FIND, ints, strings);
  if (!t.object) return 0;
  t.object->pushAction(ACTION_POSE);
  t.object->addStringArg(strings[t.first]);
  return stopsLogic(t);
}

// (object[, direction]): facing the direction at once, then standing.
uint8_t resetMegaToStand(unsigned argc, int32_t* ints, const char** strings) {
  Mega* mega = requireObject("reset_mega_to_stand", ints[0], strings[0]);
  if (argc > 1) {
    mega->pushAction(ACTION_SET_DIRECTION);
    mega->addStringArg(strings[1]);
  }
  mega->pushAction(ACTION_RESET_TO_STAND);
  mega->addIntArg(STAND_VARIANT_STAND);
  return 1;
}

// ---------------------------------------------------------------------------
// The player and saved positions
// ---------------------------------------------------------------------------

uint8_t changePlayer(unsigned, int32_t* ints, const char** strings) {
  if (!findObject(ints[0])) scriptError("#change_player says object [%s] doesn't even exist!", strings[0]);
  KZ8_CHECK(g_gameRecord);
  g_gameRecord->m_activePlayerName = strings[0];
  g_worldEvents->playerChanged();
  location().findPlayerObject();
  return 1;
}

PushedMegaLocation& pushedMegas() {
  KZ8_CHECK(g_pushedMegas);
  return *g_pushedMegas;
}

uint8_t saveMegaPositions(unsigned, int32_t*, const char**) {
  location().saveMegaPositions();
  return 0;
}

uint8_t excludeMegaPosition(unsigned, int32_t*, const char** strings) {
  pushedMegas().exclude(strings[0]);
  return 0;
}

uint8_t popMegaPositions(unsigned, int32_t*, const char**) {
  pushedMegas().clear();
  return 0;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

struct ObjectFunction {
  const char* name;
  ScriptFunction effect;
};

// "set_y_sort_timer" has no effect: every call of it fails the table's checks.
constexpr ObjectFunction OBJECT_FUNCTIONS[] = {
    {"pause", pause},
    {"scene_wait", sceneWait},
    {"loop", loop},
    {"set_hotspot_poly_not_live", setHotspotPolyNotLive},
    {"first_frame", firstFrame},
    {"time_pause", timePause},
    {"teleport", teleport},
    {"player_route_to_mouse", playerRouteToMouse},
    {"mega_face_object_hotspot", megaFaceObjectHotspot},
    {"mega_face_direction", megaFaceDirection},
    {"reset_action_queue", resetActionQueue},
    {"route_to", routeTo},
    {"last_frame", lastFrame},
    {"player_walking_off", playerWalkingOff},
    {"player_walking_on", playerWalkingOn},
    {"play_animation", playAnimation},
    {"generic_mega_anim", genericMegaAnim},
    {"reset_mega_to_stand", resetMegaToStand},
    {"die", die},
    {"play_reverse_animation", playReverseAnimation},
    {"rendering_off", renderingOff},
    {"remove_hotspot", removeHotspot},
    {"add_hotspot", addHotspot},
    {"change_y_sort", changeYSort},
    {"play_timed_animation", playTimedAnimation},
    {"restart_object", restartObject},
    {"change_player", changePlayer},
    {"mega_to_nearest_nice_pose", megaToNearestNicePose},
    {"reset_logic_script", resetLogicScript},
    {"refresh_hotspot", refreshHotspot},
    {"mega_set_pose", megaSetPose},
    {"set_hotspot_poly_live", setHotspotPolyLive},
    {"restart_object_logic", restartObjectLogic},
    {"save_mega_positions", saveMegaPositions},
    {"mega_face_point", megaFacePoint},
    {"mega_teleport_point", megaTeleportPoint},
    {"exclude_mega_position", excludeMegaPosition},
    {"scaling_off", scalingOff},
    {"scaling_on", scalingOn},
    {"set_mega_scaling_zone", setMegaScalingZone},
    {"mega_face_random_direction", megaFaceRandomDirection},
    {"mega_route_random", megaRouteRandom},
    {"reverse_generic_mega_anim", reverseGenericMegaAnim},
    {"rendering_on", renderingOn},
    {"player_face_interact_object", playerFaceInteractObject},
    {"mega_face_coord", megaFaceCoord},
    {"pop_mega_positions", popMegaPositions},
};

}  // namespace


void kz8_install_object_functions() {
  for (const ObjectFunction& function : OBJECT_FUNCTIONS)
    KZ8_CHECK(kz8_set_script_effect(function.name, function.effect));
}
