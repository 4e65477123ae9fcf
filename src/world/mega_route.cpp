// Route walking: a route action (kind 35) asks the location's router for a
// path of grid cells, buildRoute turns its waypoints into walk cycles with a
// small per-frame correction each, so that every segment ends inside its cell
// and the walk ends at the target, and the walk machine (stepWalk) plays the
// start, turn, walk and stop sequences one frame per logic step, moving the
// feet with the perspective factor of the character's scale line. The
// walk-off (kind 53) walks a two-record route with the same machine.
//
// The walk state lives in the route action's ints 3 to 6 (sequence length,
// frame, phase, foot).
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/truncate.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/router.h"

namespace {

// Half the size of a router cell: the box a segment must end in.
constexpr float BOX_HALF_WIDTH = ROUTER_CELL_WIDTH / 2.0f;
constexpr float BOX_HALF_HEIGHT = ROUTER_CELL_HEIGHT / 2.0f;
// How far a segment looks ahead along its direction for the box.
constexpr float LOOK_AHEAD = 1000000.0f;
// The shortfall before the first cycle: an overshoot never goes back to it.
constexpr float NO_SHORTFALL = 100000000.0f;
// The stop sequences stand still on their last frames.
constexpr int IDLE_STOP_STILL_FRAMES = 4;
constexpr int STAND_STOP_STILL_FRAMES = 2;

int wrapDirection(int direction) { return ((direction % NUM_DIRS) + NUM_DIRS) % NUM_DIRS; }

float distance2(const WorldPoint& a, const WorldPoint& b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The frames a stop sequence moves on: its count for direction 0 less the
// frames it stands still, at least 1.
int approachFrames(int count, int still) { return count > still ? count - still : 1; }

bool skipsFrames(int phase) {
  return phase == WALK_STAND_TO_WALK || phase == WALK_TURN_LEFT_TO_WALK || phase == WALK_TURN_RIGHT_TO_WALK ||
         phase == WALK_IDLE_TO_STAND;
}

// The sequence a phase plays, by the foot where there are two; -1 for the
// phases without one.
int phaseSequence(int phase, int foot) {
  switch (phase) {
    case WALK_STAND_TO_WALK: return SEQ_STAND_TO_WALK;
    case WALK_TURN_LEFT_TO_WALK: return SEQ_STAND_TURN_LEFT_TO_WALK;
    case WALK_TURN_RIGHT_TO_WALK: return SEQ_STAND_TURN_RIGHT_TO_WALK;
    case WALK_CYCLE: return foot ? SEQ_WALK_R : SEQ_WALK_L;
    case WALK_TURN_LEFT: return foot ? SEQ_WALK_TURN_LEFT_R : SEQ_WALK_TURN_LEFT_L;
    case WALK_TURN_RIGHT: return foot ? SEQ_WALK_TURN_RIGHT_R : SEQ_WALK_TURN_RIGHT_L;
    case WALK_TO_IDLE: return foot ? SEQ_WALK_TO_IDLE_R : SEQ_WALK_TO_IDLE_L;
    case WALK_IDLE_TO_STAND: return SEQ_IDLE_TO_STAND;
    case WALK_TO_STAND: return foot ? SEQ_WALK_TO_STAND_R : SEQ_WALK_TO_STAND_L;
    default: return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Queueing and the router's cells
// ---------------------------------------------------------------------------

void Mega::queueRouteTo(const WorldPoint& point, const char* direction, bool exact) {
  m_walkTarget = point;
  pushAction(ACTION_ROUTE);
  addIntArg(kz8_trunc_to_int(point.x));
  addIntArg(kz8_trunc_to_int(point.y));
  addIntArg(exact ? 1 : 0);
  if (direction) addStringArg(direction);
}

void Mega::setCellBlocked(bool blocked) {
  KZ8_CHECK(g_location);
  setCellBlocked(g_location->m_router, blocked);
}

void Mega::setCellBlocked(Router& router, bool blocked) {
  if (blocked) {
    if (router.isBlockedAt(m_feet.x, m_feet.y)) return;

    router.setBlockedAt(m_feet.x, m_feet.y, true);
    m_blockedCell = true;
    m_blockedAt = m_feet;
  } else if (m_blockedCell) {
    router.setBlockedAt(m_blockedAt.x, m_blockedAt.y, false);
    m_blockedCell = false;
  }
}

// ---------------------------------------------------------------------------
// The route action and the walk-off
// ---------------------------------------------------------------------------

void Mega::stepRoute(GameObjectAction& action) {
  if (!action.started && !startRoute(action)) {
    nextAction();
    return;
  }
  if (!stepWalk(action)) nextAction();
}

// Answers false when there is nothing to walk.
bool Mega::startRoute(GameObjectAction& action) {
  m_standVariant = STAND_VARIANT_STAND;
  resumeWalkingMode();
  if (!(action.m_num_ints == 3)) kz8_check_failed("a->m_num_ints == 3", __FILE__, __LINE__);
  KZ8_CHECK(g_location);
  Router& router = g_location->m_router;

  // Into the band, and down a row at a time off blocked cells.
  float x = static_cast<float>(action.ints[0]);
  float y = static_cast<float>(kz8_trunc_to_int(router.clampY(static_cast<float>(action.ints[1]))));
  while (router.isBlockedAt(x, y)) {
    y += ROUTER_CELL_HEIGHT;
    if (!router.containsY(y)) return false;
  }

  g_location->setMegaCellsBlocked(true);
  bool found = router.findRoute(static_cast<float>(kz8_trunc_to_int(m_feet.x)),
                                static_cast<float>(kz8_trunc_to_int(m_feet.y)), x, y);
  g_location->setMegaCellsBlocked(false);
  if (!found) return false;

  const char* direction = action.numStrings > 0 ? action.strings[0].c_str() : nullptr;
  buildRoute(router, kz8_trunc_to_int(x), kz8_trunc_to_int(y), direction, action.ints[2] == 1);
  resetWalkState(action);
  action.started = true;
  return true;
}

void Mega::stepWalkOff(GameObjectAction& action) {
  if (!action.started) {
    int direction = action.m_num_ints > 0 ? action.ints[0] : -1;
    // The direction indexes the set's tables.
    KZ8_CHECK(direction >= 0 && direction < NUM_DIRS);
    m_route.clear();
    m_route.push_back(RouteStep{static_cast<int16_t>(direction), 1, 0.0f, 0.0f});
    m_route.push_back(RouteStep{ROUTE_END_IDLE, 0, 0.0f, 0.0f});
    m_walkOffPending = true;
    m_walkOffDir = direction;
    resetWalkState(action);
    action.started = true;
  }
  if (stepWalk(action)) return;
  m_walkOffPending = false;
  m_walkOffDir = DIRECTION_NONE;
  nextAction();
}

void Mega::resetWalkState(GameObjectAction& action) {
  action.ints[ROUTE_INT_LENGTH] = 0;
  action.ints[ROUTE_INT_FRAME] = 0;
  action.ints[ROUTE_INT_PHASE] = WALK_START;
  action.ints[ROUTE_INT_FOOT] = 0;
  m_stepDelta = WorldPoint();
  m_routeIndex = 0;
}

// ---------------------------------------------------------------------------
// Building a route
// ---------------------------------------------------------------------------

int Mega::walkCycleFrames() const { return m_megaSet.frames(SEQ_WALK_L, 0); }

// f frames at velocity v from p, each scaled by the perspective factor at the
// point before it moves: exactly as the walk machine moves m_routePos.
WorldPoint Mega::walkFrames(WorldPoint p, const DirectionStep& v, int frames) const {
  for (int i = 0; i < frames; ++i) {
    float factor = scaleAt(p.y);
    p.x += v.x * factor;
    p.y += v.y * factor;
  }
  return p;
}

void Mega::buildRoute(const Router& router, int targetX, int targetY, const char* direction, bool exact) {
  m_route.clear();
  int count = router.routeLength();
  if (count == 0) return;
  // The corrections divide by the walk cycle's length.
  if (walkCycleFrames() <= 0)
    kz8_fatal(kz8_format("%s: mega set %s has no walk_l frames for direction 0 and cannot walk", m_name.c_str(),
                         m_megaSet.name.c_str()));

  RouterWaypoint first = router.giveWaypoint(0);
  m_route.push_back(RouteStep{static_cast<int16_t>(first.direction), 1, 0.0f, 0.0f});
  WorldPoint p = m_feet;
  for (int i = 0; i + 1 < count; ++i) buildMiddleSegment(router.giveWaypoint(i), router.giveWaypoint(i + 1), p);
  WorldPoint target{static_cast<float>(targetX), static_cast<float>(targetY)};
  buildEndSegment(router.giveWaypoint(count - 1), target, direction, exact, p);
}

namespace {

// Where the look-ahead from p along v enters and leaves the box around a
// waypoint; a look-ahead that misses the box gives p clamped into it for both.
void boxEntryExit(const RouterWaypoint& at, const WorldPoint& p, const DirectionStep& v, WorldPoint* entry,
                  WorldPoint* exit) {
  RouterRect box{at.x - BOX_HALF_WIDTH, at.y - BOX_HALF_HEIGHT, at.x + BOX_HALF_WIDTH, at.y + BOX_HALF_HEIGHT};
  RouterPoint a{p.x, p.y};
  RouterPoint b{p.x + LOOK_AHEAD * v.x, p.y + LOOK_AHEAD * v.y};
  if (clipSegmentToRect(box, a, b)) {
    *entry = WorldPoint{a.x, a.y};
    *exit = WorldPoint{b.x, b.y};
  } else {
    *entry = WorldPoint{std::clamp(p.x, box.left, box.right), std::clamp(p.y, box.top, box.bottom)};
    *exit = *entry;
  }
}

WorldPoint correctionOver(const WorldPoint& to, const WorldPoint& from, int frames) {
  if (frames <= 0) return WorldPoint();
  return WorldPoint{(to.x - from.x) / static_cast<float>(frames), (to.y - from.y) / static_cast<float>(frames)};
}

}  // namespace

// Whole walk cycles along waypoint i's direction until the walk reaches the
// box around it: uncorrected when a cycle ends inside, else corrected to the
// entry edge (one cycle fewer) or the exit edge, whichever overshoots less.
void Mega::buildMiddleSegment(const RouterWaypoint& here, const RouterWaypoint& next, WorldPoint& p) {
  const int f = walkCycleFrames();
  DirectionStep v = kz8_direction_step(here.direction, m_megaSet.walkSpeed);
  WorldPoint entry, exit;
  boxEntryExit(here, p, v, &entry, &exit);
  float e = distance2(entry, p);
  float x = distance2(exit, p);

  WorldPoint q = p, previous = p;
  float shortfall = NO_SHORTFALL;  // S(k-1)
  int k = 0;
  float d = 0.0f;
  for (;;) {
    previous = q;
    q = walkFrames(q, v, f);
    ++k;
    d = distance2(q, p);
    if (d >= e) break;
    shortfall = e - d;
    if (k > MAX_ROUTE_CYCLES) kz8_fatal(kz8_format("Routing infinite loop (%s)", m_name.c_str()));
  }

  int cycles = k;
  WorldPoint correction;
  WorldPoint end = q;
  if (d <= x) {
    // A cycle ends inside the box.
  } else if ((d - x) * 0.25f > shortfall) {
    cycles = k - 1;
    correction = correctionOver(entry, previous, cycles * f);
    end = entry;
  } else {
    correction = correctionOver(exit, q, k * f);
    end = exit;
  }
  for (int c = 0; c < cycles; ++c)
    m_route.push_back(RouteStep{static_cast<int16_t>(here.direction), static_cast<int16_t>(c == 0 ? 1 : 0),
                                correction.x, correction.y});
  // The last cycle towards a waypoint turns to the next one.
  m_route.back().direction = static_cast<int16_t>(next.direction);
  p = end;
}

// The last waypoint's cycles and the stop: m cycles then the stop sequence's
// moving frames at half speed, corrected onto the box (or the target itself
// for an exact walk) as the middle segments are.
void Mega::buildEndSegment(const RouterWaypoint& last, const WorldPoint& target, const char* direction, bool exact,
                           WorldPoint& p) {
  const int f = walkCycleFrames();
  DirectionStep walk = kz8_direction_step(last.direction, m_megaSet.walkSpeed);
  DirectionStep approach = kz8_direction_step(last.direction, m_megaSet.walkSpeed * 0.5f);

  bool endIdle = !direction || directionFromName(direction) == last.direction;
  int n = endIdle ? approachFrames(m_megaSet.frames(SEQ_WALK_TO_IDLE_L, 0), IDLE_STOP_STILL_FRAMES)
                  : approachFrames(m_megaSet.frames(SEQ_WALK_TO_STAND_L, 0), STAND_STOP_STILL_FRAMES);

  WorldPoint entry = target, exit = target;
  if (!exact) boxEntryExit(last, p, walk, &entry, &exit);
  float e = distance2(entry, p);
  float x = distance2(exit, p);

  WorldPoint cycles = p;  // the end of m cycles
  WorldPoint a = walkFrames(cycles, approach, n);
  WorldPoint previous = a;
  float shortfall = 0.0f;  // S(m-1)
  int m = 0;
  float d = distance2(a, p);
  while (d < e) {
    shortfall = e - d;
    if (++m > MAX_ROUTE_CYCLES) kz8_fatal(kz8_format("Routing infinite loop (%s)", m_name.c_str()));
    previous = a;
    cycles = walkFrames(cycles, walk, f);
    a = walkFrames(cycles, approach, n);
    d = distance2(a, p);
  }

  int walkRecords = m;
  WorldPoint correction;
  if (d <= x) {
    // The stop ends inside the box.
  } else if (m >= 1 && (d - x) * 0.25f > shortfall) {
    walkRecords = m - 1;
    correction = correctionOver(entry, previous, walkRecords * f + n);
  } else {
    correction = correctionOver(exit, a, m * f + n);
  }
  for (int c = 0; c < walkRecords; ++c)
    m_route.push_back(RouteStep{static_cast<int16_t>(last.direction), static_cast<int16_t>(c == 0 ? 1 : 0),
                                correction.x, correction.y});
  m_route.push_back(RouteStep{endIdle ? ROUTE_END_IDLE : ROUTE_END_STAND, static_cast<int16_t>(walkRecords == 0 ? 1 : 0),
                              correction.x, correction.y});
}

// ---------------------------------------------------------------------------
// The walk machine
// ---------------------------------------------------------------------------

const RouteStep* Mega::currentRecord() const {
  if (m_routeIndex < 0 || m_routeIndex >= static_cast<int32_t>(m_route.size())) return nullptr;
  return &m_route[m_routeIndex];
}

bool Mega::stepWalk(GameObjectAction& action) {
  m_walkEnded = false;
  int phase = action.ints[ROUTE_INT_PHASE];
  int frame = action.ints[ROUTE_INT_FRAME];
  int length = action.ints[ROUTE_INT_LENGTH];
  // Starts and turns into a walk, and idle to stand, show every other frame.
  if (skipsFrames(phase) && frame % 2 == 0 && frame + 2 < length)
    frame += 2;
  else
    frame += 1;
  action.ints[ROUTE_INT_FRAME] = frame;
  if (frame < length)
    showWalkFrame(action);
  else
    endWalkPhase(action);
  if (m_walkEnded) return false;
  moveAlongRoute(action);
  return true;
}

void Mega::showWalkFrame(const GameObjectAction& action) {
  int phase = action.ints[ROUTE_INT_PHASE];
  if (phase < WALK_START || phase > WALK_TO_STAND) kz8_fatal(kz8_format("Unexpected routing animation %d", phase));
  int sequence = phaseSequence(phase, action.ints[ROUTE_INT_FOOT]);
  if (sequence >= 0) showSequence(sequence, action.ints[ROUTE_INT_FRAME]);
}

void Mega::endWalkPhase(GameObjectAction& action) {
  int phase = action.ints[ROUTE_INT_PHASE];
  action.ints[ROUTE_INT_FRAME] = 0;
  action.ints[ROUTE_INT_LENGTH] = 0;
  int& foot = action.ints[ROUTE_INT_FOOT];
  switch (phase) {
    case WALK_START: {
      const RouteStep* record = currentRecord();
      if (!record || record->direction >= NUM_DIRS) {
        m_walkEnded = true;
        return;
      }
      foot = 0;
      if (record->direction == m_direction)
        setUpWalkPhase(action, WALK_STAND_TO_WALK);
      else
        setUpWalkPhase(action, MegaSet::turnsClockwise(m_direction, record->direction) ? WALK_TURN_RIGHT_TO_WALK
                                                                                        : WALK_TURN_LEFT_TO_WALK);
      return;
    }
    case WALK_STAND_TO_WALK:
      intoWalking(action);
      return;
    case WALK_TURN_LEFT_TO_WALK:
      endTurnToWalk(action, -1);
      return;
    case WALK_TURN_RIGHT_TO_WALK:
      endTurnToWalk(action, 1);
      return;
    case WALK_TURN_LEFT_REST:
    case WALK_TURN_RIGHT_REST: {
      // The frame the shortened turn leaves out, from the direction just left;
      // the turn phase then ends again on the next call.
      bool left = phase == WALK_TURN_LEFT_REST;
      int sequence = left ? SEQ_STAND_TURN_LEFT_TO_WALK : SEQ_STAND_TURN_RIGHT_TO_WALK;
      showSequence(sequence, m_megaSet.frames(sequence, 0), wrapDirection(m_direction + (left ? 1 : -1)));
      keepEventCursorInEntry();
      action.ints[ROUTE_INT_PHASE] = left ? WALK_TURN_LEFT_TO_WALK : WALK_TURN_RIGHT_TO_WALK;
      return;
    }
    case WALK_CYCLE:
      foot ^= 1;
      intoWalking(action);
      return;
    case WALK_TURN_LEFT:
    case WALK_TURN_RIGHT: {
      int way = phase == WALK_TURN_LEFT ? -1 : 1;
      const RouteStep* record = currentRecord();
      int turns = 0;
      do {
        m_direction = wrapDirection(m_direction + way);
      } while (record && record->direction != m_direction && ++turns < NUM_DIRS);
      takeDirectionPack();
      foot ^= 1;
      intoWalking(action);
      return;
    }
    case WALK_TO_IDLE:
      m_standVariant = STAND_VARIANT_IDLE;
      chooseStandEntry();
      setUpWalkPhase(action, WALK_IDLE);
      return;
    case WALK_IDLE:
      ++m_routeIndex;
      if (!currentRecord()) {
        m_walkEnded = true;
        return;
      }
      setUpWalkPhase(action, WALK_IDLE_TO_STAND);
      return;
    case WALK_IDLE_TO_STAND:
    case WALK_TO_STAND:
      m_standVariant = STAND_VARIANT_STAND;
      chooseStandEntry();
      setUpWalkPhase(action, WALK_START);
      return;
    default:
      kz8_fatal(kz8_format("Unhandled routing animation %d", phase));
  }
}

// A start turn has taken one 45-degree step: into walking once it faces the
// record's direction, else a walk frame for one call and the rest of the turn.
void Mega::endTurnToWalk(GameObjectAction& action, int way) {
  m_direction = wrapDirection(m_direction + way);
  takeDirectionPack();
  const RouteStep* record = currentRecord();
  if (!record || record->direction == m_direction || record->direction >= NUM_DIRS) {
    intoWalking(action);
    return;
  }
  showSequence(action.ints[ROUTE_INT_FOOT] ? SEQ_WALK_R : SEQ_WALK_L, 0);
  keepEventCursorInEntry();
  int phase = way < 0 ? WALK_TURN_LEFT_TO_WALK : WALK_TURN_RIGHT_TO_WALK;
  if (m_megaSet.frames(SEQ_WALK_L, 0) >= 2)
    phase = MegaSet::turnsClockwise(m_direction, record->direction) ? WALK_TURN_RIGHT_REST : WALK_TURN_LEFT_REST;
  action.ints[ROUTE_INT_PHASE] = phase;
  m_stepDelta = WorldPoint();
}

void Mega::intoWalking(GameObjectAction& action) {
  ++m_routeIndex;
  const RouteStep* record = currentRecord();
  if (!record || record->direction == ROUTE_END_IDLE)
    setUpWalkPhase(action, WALK_TO_IDLE);
  else if (record->direction >= NUM_DIRS)
    setUpWalkPhase(action, WALK_TO_STAND);
  else if (record->direction == m_direction)
    setUpWalkPhase(action, WALK_CYCLE);
  else
    setUpWalkPhase(action, MegaSet::turnsClockwise(m_direction, record->direction) ? WALK_TURN_RIGHT : WALK_TURN_LEFT);
}

void Mega::setUpWalkPhase(GameObjectAction& action, int phase) {
  action.ints[ROUTE_INT_PHASE] = phase;
  action.ints[ROUTE_INT_FRAME] = 0;
  int sequence = phaseSequence(phase, action.ints[ROUTE_INT_FOOT]);
  action.ints[ROUTE_INT_LENGTH] = sequence >= 0 ? m_megaSet.frames(sequence, m_direction) : 0;
  if (sequence >= 0) showSequence(sequence, 0);
  // Restarted on every set-up, so a walk sequence's events fire each cycle;
  // the idle pause (no length) runs them for the idle body it shows.
  if (sequence >= 0 || phase == WALK_IDLE) startAnimationEvents(true);
  const RouteStep* record = currentRecord();
  if (record && record->first) {
    m_routePos = m_feet;
    m_routeCorrection = WorldPoint();
  }
  float speed = 0.0f;
  if (phase == WALK_CYCLE || phase == WALK_TURN_LEFT || phase == WALK_TURN_RIGHT)
    speed = m_megaSet.walkSpeed;
  else if (phase == WALK_TO_IDLE || phase == WALK_TO_STAND)
    speed = m_megaSet.walkSpeed * 0.5f;
  DirectionStep step = kz8_direction_step(m_direction, speed);
  m_stepDelta = WorldPoint{step.x, step.y};
}

// One frame of movement; the stop sequences stand still on their last frames.
void Mega::moveAlongRoute(const GameObjectAction& action) {
  if (m_stepDelta.x == 0.0f && m_stepDelta.y == 0.0f) return;
  int phase = action.ints[ROUTE_INT_PHASE];
  if (phase == WALK_TO_IDLE || phase == WALK_TO_STAND) {
    int c = phase == WALK_TO_IDLE
                ? approachFrames(m_megaSet.frames(SEQ_WALK_TO_IDLE_L, 0), IDLE_STOP_STILL_FRAMES)
                : approachFrames(m_megaSet.frames(SEQ_WALK_TO_STAND_L, 0), STAND_STOP_STILL_FRAMES);
    if (action.ints[ROUTE_INT_FRAME] >= c) {
      m_routePos = m_feet;
      return;
    }
  }
  float factor = scaleAt(m_routePos.y);
  m_routePos.x += m_stepDelta.x * factor;
  m_routePos.y += m_stepDelta.y * factor;
  if (const RouteStep* record = currentRecord()) {
    m_routeCorrection.x += record->dx;
    m_routeCorrection.y += record->dy;
  }
  m_feet = WorldPoint{m_routePos.x + m_routeCorrection.x, m_routePos.y + m_routeCorrection.y};
}
