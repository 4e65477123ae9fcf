// The walking kinds of a character's action queue, one logic step each: the
// stand, turns (to a direction, an object, a walk point, a coordinate, the
// nearest pose that faces the viewer), teleports, the stand-variant poses with
// their transition animations, named body animations forwards and backwards,
// and the small kinds (player walking flag, reset to stand, set direction, stop
// camera drag). Routes and the walk-off are in mega_route.cpp.
#include <cmath>
#include <string>

#include "core/data_manager.h"
#include "core/log.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "world/location.h"
#include "world/mega.h"

namespace {

// A turn keeps its state in the action's ints behind the ones it was queued with.
constexpr int TURN_INT_FIRST = 4;    // frames of the first 45-degree step
constexpr int TURN_INT_TARGET = 5;
constexpr int TURN_INT_WAY = 6;      // +1 clockwise, -1 counter-clockwise
constexpr int TURN_INT_COUNTER = 7;  // logic steps of the turn so far

// A pose likewise.
constexpr int POSE_INT_TARGET = 5;
constexpr int POSE_INT_RUNNING = 6;  // a transition is playing
constexpr int POSE_INT_COUNTER = 7;

int wrapDirection(int direction) { return ((direction % NUM_DIRS) + NUM_DIRS) % NUM_DIRS; }

const char* stringArg(const GameObjectAction& action) {
  return action.numStrings > 0 ? action.strings[0].c_str() : "";
}

int poseFromName(const std::string& name) {
  if (name == "idle") return STAND_VARIANT_IDLE;
  if (name == "stand") return STAND_VARIANT_STAND;
  if (name == "stand_b") return STAND_VARIANT_STAND_B;
  if (name == "stand_c") return STAND_VARIANT_STAND_C;
  return -1;
}

// One step between stand variants: the sequence, which way it plays, whether
// every third frame is left out, and the variant it reaches.
struct PoseTransition {
  int sequence;
  bool forward;
  bool skipThirds;
  int reaches;
};

// Every change goes through "stand": idle and the stand_b/stand_c variants
// hang off it.
PoseTransition nextTransition(int from, int to) {
  switch (from) {
    case STAND_VARIANT_STAND:
      if (to == STAND_VARIANT_STAND_B) return {SEQ_STAND_TO_STAND_B, true, false, STAND_VARIANT_STAND_B};
      if (to == STAND_VARIANT_STAND_C) return {SEQ_STAND_TO_STAND_C, true, false, STAND_VARIANT_STAND_C};
      return {SEQ_IDLE_TO_STAND, false, false, STAND_VARIANT_IDLE};
    case STAND_VARIANT_IDLE:
      return {SEQ_IDLE_TO_STAND, true, false, STAND_VARIANT_STAND};
    case STAND_VARIANT_STAND_B:
      return {SEQ_STAND_TO_STAND_B, false, true, STAND_VARIANT_STAND};
    default:
      return {SEQ_STAND_TO_STAND_C, false, true, STAND_VARIANT_STAND};
  }
}

// The pack word of a body-animation name: the first of these it contains.
const char* const PACK_WORDS[] = {"crouch", "phone", "try_door", "match"};
// Names with these words end their animation in the body's pose ...
bool keepsBodyPose(const std::string& name, const std::string& word) {
  if (word != "crouch" && word != "phone" && word != "match") return false;
  // ... except the ones that end back on the feet.
  return name != "crouch_to_stand" && name != "replaces_phone" && name != "hold_match_finish";
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

Location& currentLocation() {
  KZ8_CHECK(g_location);
  return *g_location;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

void Mega::stepWalkingKind(GameObjectAction& action) {
  switch (action.kind) {
    case ACTION_STAND:
      stepStand(action);
      return;
    case ACTION_ROUTE:
      stepRoute(action);
      return;
    case ACTION_TURN_TO_DIRECTION:
      stepTurnToDirection(action);
      return;
    case ACTION_TURN_TO_OBJECT: {
      GameObject* target = currentLocation().findObjectByHash(static_cast<uint32_t>(action.ints[0]));
      if (!target) kz8_fatal("doActionTurnToObject can't find object to turn to - check name in script");
      startTurn(action, faceTowards(target->giveScreenX(), target->giveScreenY(), FACE_OBJECT_THRESHOLD));
      return;
    }
    case ACTION_FACE_WALK_POINT: {
      WorldPoint point = currentLocation().giveNamedWalkPoint(stringArg(action), static_cast<uint32_t>(action.ints[0]));
      startTurn(action, faceTowards(kz8_world_to_screen_x(point.x), kz8_world_to_screen_y(point.y),
                                    FACE_POINT_THRESHOLD));
      return;
    }
    case ACTION_FACE_COORD:
      startTurn(action, faceTowards(kz8_world_to_screen_x(static_cast<float>(action.ints[0])),
                                    kz8_world_to_screen_y(static_cast<float>(action.ints[1])), FACE_POINT_THRESHOLD));
      return;
    case ACTION_TELEPORT_TO_WALK_POINT: {
      Location& location = currentLocation();
      uint32_t hash = static_cast<uint32_t>(action.ints[0]);
      m_feet = location.giveNamedWalkPoint(stringArg(action), hash);
      m_direction = directionFromName(location.giveNamedWalkPointDir(stringArg(action), hash));
      m_standVariant = STAND_VARIANT_STAND;
      resumeWalkingMode();
      nextAction();
      return;
    }
    case ACTION_TELEPORT:
      m_feet = WorldPoint{static_cast<float>(action.ints[0]), static_cast<float>(action.ints[1])};
      m_direction = directionFromName(stringArg(action));
      m_standVariant = STAND_VARIANT_STAND;
      resumeWalkingMode();
      nextAction();
      return;
    case ACTION_NEAREST_NICE_POSE:
      stepNearestNicePose(action);
      return;
    case ACTION_PLAYER_WALKING_OFF:
    case ACTION_PLAYER_WALKING_ON:
      currentLocation().m_playerMayWalk = action.kind == ACTION_PLAYER_WALKING_ON;
      nextAction();
      return;
    case ACTION_GENERIC_ANIMATION:
    case ACTION_REVERSE_GENERIC_ANIMATION: {
      bool forward = action.kind == ACTION_GENERIC_ANIMATION;
      if (!action.started)
        startBodyAnimation(action, forward);
      else
        stepBodyAnimation(action, forward);
      return;
    }
    case ACTION_RESET_TO_STAND:
      if (action.m_num_ints > 0) m_standVariant = action.ints[0];
      resumeWalkingMode();
      nextAction();
      return;
    case ACTION_POSE:
      stepPose(action);
      return;
    case ACTION_SET_DIRECTION:
      m_direction = directionFromName(stringArg(action));
      takeDirectionPack();
      nextAction();
      return;
    case ACTION_STOP_CAMERA_DRAG:
      currentLocation().m_camera.stopDrag();
      nextAction();
      return;
    case ACTION_WALK_OFF:
      stepWalkOff(action);
      return;
    case ACTION_SCALING_OFF:
    case ACTION_SCALING_ON:
      // GameObject::update advances these in this same step.
      m_scalingOff = action.kind == ACTION_SCALING_OFF;
      return;
    default:
      return;
  }
}

void Mega::stepStand(GameObjectAction& action) {
  if (!action.started) {
    action.started = true;
    if (m_walking) {
      takeDirectionPack();
      chooseStandEntry();
    }
  }
  // A plain step on while more is queued behind the stand.
  if (m_actionCount > 2) ++m_currentAction;
}

// ---------------------------------------------------------------------------
// Turns
// ---------------------------------------------------------------------------

void Mega::stepTurnToDirection(GameObjectAction& action) {
  if (!m_walking) kz8_fatal(kz8_format("doActionTurnToDirection object %s not scaled!?", m_name.c_str()));
  if (!action.started)
    startTurn(action, directionFromName(stringArg(action)));
  else
    stepTurn(action);
}

// Every turning kind becomes a turn to a direction (kind 36) here, and shows
// its first frame on this step.
void Mega::startTurn(GameObjectAction& action, int target) {
  if (target == m_direction) {
    nextAction();
    return;
  }
  m_standVariant = STAND_VARIANT_STAND;
  resumeWalkingMode();
  bool clockwise = MegaSet::turnsClockwise(m_direction, target);
  int sequence = clockwise ? SEQ_STAND_TURN_RIGHT_TO_STAND : SEQ_STAND_TURN_LEFT_TO_STAND;
  action.kind = ACTION_TURN_TO_DIRECTION;
  action.started = true;
  action.ints[TURN_INT_FIRST] = m_megaSet.frames(sequence, m_direction);
  action.ints[TURN_INT_TARGET] = target;
  action.ints[TURN_INT_WAY] = clockwise ? 1 : -1;
  action.ints[TURN_INT_COUNTER] = 0;
  stepTurn(action);
}

// The first 45-degree step plays the whole (shortened) turn sequence, one
// frame per step, and moves on the step after its last frame. Each further
// 45-degree step takes two steps: the frame the shortened count leaves out,
// from the direction just left, then the move.
void Mega::stepTurn(GameObjectAction& action) {
  int way = action.ints[TURN_INT_WAY];
  int sequence = way > 0 ? SEQ_STAND_TURN_RIGHT_TO_STAND : SEQ_STAND_TURN_LEFT_TO_STAND;
  int first = action.ints[TURN_INT_FIRST];
  int counter = action.ints[TURN_INT_COUNTER]++;
  if (counter < first) {
    showSequence(sequence, counter);
    return;
  }
  if ((counter - first) % 2 == 0) {
    m_direction = wrapDirection(m_direction + way);
    takeDirectionPack();
    chooseStandEntry();
    if (m_direction == action.ints[TURN_INT_TARGET]) nextAction();
    return;
  }
  int leftOut = m_megaSet.frames(sequence, 0);
  if (leftOut > 1) showSequence(sequence, leftOut, wrapDirection(m_direction - way));
}

// The direction in which a screen point lies from the character: along an
// axis when it lies within `threshold` of it, else the diagonal.
int Mega::faceTowards(float screenX, float screenY, float threshold) {
  float x = giveScreenX();
  float y = giveScreenY();
  float dx = std::fabs(x - screenX);
  float dy = std::fabs(y - screenY);
  bool right = screenX > x;
  bool below = screenY > y;
  if (dy > dx) {
    if (screenY < y) return dx < threshold ? 0 : (right ? 1 : 7);
    return dx < threshold ? 4 : (right ? 3 : 5);
  }
  if (screenX < x) return dy < threshold ? 6 : (below ? 5 : 7);
  return dy < threshold ? 2 : (below ? 3 : 1);
}

// Towards the viewer: "n", "ne" and "e" turn to "se", "w" and "nw" to "sw".
void Mega::stepNearestNicePose(GameObjectAction& action) {
  switch (m_direction) {
    case 0:
    case 1:
    case 2:
      startTurn(action, 3);
      break;
    case 6:
    case 7:
      startTurn(action, 5);
      break;
    default:
      nextAction();
      break;
  }
}

// ---------------------------------------------------------------------------
// Poses
// ---------------------------------------------------------------------------

void Mega::stepPose(GameObjectAction& action) {
  if (!action.started) {
    int target = m_standVariant;
    if (action.numStrings > 0) {
      int named = poseFromName(action.strings[0]);
      if (named >= 0) target = named;
    } else if (action.m_num_ints > 0) {
      target = action.ints[0];
    }
    if (target == m_standVariant) {
      nextAction();
      return;
    }
    // Pose targets come from the interface and the script functions, which
    // give only these four.
    KZ8_CHECK(target >= STAND_VARIANT_IDLE && target <= STAND_VARIANT_STAND_C);
    resumeWalkingMode();
    action.started = true;
    action.ints[POSE_INT_TARGET] = target;
    action.ints[POSE_INT_RUNNING] = 0;
  }
  int target = action.ints[POSE_INT_TARGET];
  PoseTransition t = nextTransition(m_standVariant, target);
  int count = m_megaSet.frames(t.sequence, m_direction);
  int counter = 0;
  if (!action.ints[POSE_INT_RUNNING]) {
    action.ints[POSE_INT_RUNNING] = 1;
  } else {
    counter = action.ints[POSE_INT_COUNTER] + 1;
    if (t.skipThirds && counter % 3 == 0 && counter + 1 < count) ++counter;
    
  }
  action.ints[POSE_INT_COUNTER] = counter;
  if (counter < count) {
    showSequence(t.sequence, t.forward ? counter : count - 1 - counter);
    return;
  }
  m_standVariant = t.reaches;
  chooseStandEntry();
  if (t.reaches == target)
    nextAction();
  else
    action.ints[POSE_INT_RUNNING] = 0;  // the next transition starts on the next step
}

// ---------------------------------------------------------------------------
// Body animations
// ---------------------------------------------------------------------------

void Mega::startBodyAnimation(GameObjectAction& action, bool forward) {
  GameObject::stopTalking();
  m_restoreVariant = forward ? STAND_VARIANT_STAND : RESTORE_VARIANT_KEEP;
  std::string name = stringArg(action);
  std::string word;
  if (name == "blink") {
    // Nobody sees the eyes of a character facing away, and the plain stand
    // has no blink.
    if (m_standVariant == STAND_VARIANT_STAND || m_direction == 7 || m_direction == 0 || m_direction == 1) {
      nextAction();
      return;
    }
    name = m_standVariant == STAND_VARIANT_IDLE      ? "idle_blink"
           : m_standVariant == STAND_VARIANT_STAND_B ? "stand_b_blink"
                                                     : "stand_c_blink";
    m_restoreVariant = m_standVariant;
    word = name;
  } else {
    for (const char* candidate : PACK_WORDS) {
      if (name.find(candidate) != std::string::npos) {
        word = candidate;
        break;
      }
    }
    if (keepsBodyPose(name, word)) {
      m_restoreVariant = RESTORE_VARIANT_KEEP;
    } else if (forward) {
      if (startsWith(name, "idle_"))
        m_restoreVariant = STAND_VARIANT_IDLE;
      else if (startsWith(name, "stand_b_"))
        m_restoreVariant = STAND_VARIANT_STAND_B;
      else if (startsWith(name, "stand_c_"))
        m_restoreVariant = STAND_VARIANT_STAND_C;
    }
    if (word.empty()) word = name;
  }

  // The pack: per direction, else one for all.
  std::string base = DataManager::megaPath((m_name + "_" + word).c_str());
  std::string path = base + std::to_string(m_direction);
  PackedAnimation* pack = g_resourceCaches ? g_resourceCaches->getPackedAnimation(path.c_str(), 0) : nullptr;
  if (!pack) {
    path = base;
    pack = g_resourceCaches ? g_resourceCaches->getPackedAnimation(path.c_str(), 0) : nullptr;
  }
  int entry = 0, frames = 0;
  std::string entryName = name + std::to_string(m_direction);
  if (!pack || !pack->findEntry(entryName.c_str(), &entry, &frames) || frames <= 0) {
    nextAction();
    return;
  }

  MegaSequence& body = m_megaSet.sequences[SEQ_BODY];
  body.frames[m_direction] = static_cast<uint16_t>(frames);
  body.entry[m_direction] = static_cast<uint16_t>(entry);
  m_animPath = path;
  m_entry = entry;
  m_frame = forward ? 0 : frames - 1;
  m_stepDelta = WorldPoint();
  if (name == "step_backwards") {
    DirectionStep step = kz8_direction_step(m_direction, STEP_BACKWARDS_SPEED);
    m_stepDelta = WorldPoint{step.x, step.y};
  }
  startAnimationEvents(forward);
  action.started = true;
}

void Mega::stepBodyAnimation(GameObjectAction& action, bool forward) {
  int count = m_megaSet.frames(SEQ_BODY, m_direction);
  if (forward) {
    if (m_frame + 1 < count) {
      ++m_frame;
      moveFeet(1.0f);
      return;
    }
    if (m_restoreVariant != RESTORE_VARIANT_KEEP) {
      m_standVariant = m_restoreVariant;
      resumeWalkingMode();
    }
    nextAction();
    return;
  }
  // Backwards ends on frame 0 and restores no variant.
  if (m_frame > 0) {
    --m_frame;
    moveFeet(-1.0f);
    return;
  }
  nextAction();
}

void Mega::moveFeet(float sign) {
  if (m_stepDelta.x == 0.0f && m_stepDelta.y == 0.0f) return;
  float factor = scaleAt(m_feet.y);
  m_feet.x += sign * m_stepDelta.x * factor;
  m_feet.y += sign * m_stepDelta.y * factor;
}
