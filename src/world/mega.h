// Walking characters. Every object slot of a location is a Mega; the walking
// behaviour switches on only for a definition that names a mega set
// ("megaset"). A walking character stands on its feet at a point of the floor,
// faces one of eight directions and draws itself from its mega set
// (mega_set.h). It walks routes found by the location's router, frame by
// frame with the perspective factor of its scale line, turns in 45-degree
// steps, changes between idle and stand poses through transition animations,
// plays named body animations and can be placed anywhere at once.
//
// Scripts and the interface queue the walking actions; update performs them
// (mega.cpp: the record and its slots; mega_actions.cpp: turns, poses, body
// animations and the other walking kinds; mega_route.cpp: routes and the walk
// machine; talking_heads.cpp: the talking body and head while it speaks).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/game_object.h"
#include "world/mega_set.h"
#include "world/router.h"

class Location;

// --- Constants -------------------------------------------------------------------

// Stand variants.
constexpr int32_t STAND_VARIANT_IDLE = 0;
constexpr int32_t STAND_VARIANT_STAND = 1;
constexpr int32_t STAND_VARIANT_STAND_B = 2;
constexpr int32_t STAND_VARIANT_STAND_C = 3;
constexpr int32_t RESTORE_VARIANT_KEEP = 5;  // m_restoreVariant: keep the current variant

// Route records: the direction of an end.
constexpr int16_t ROUTE_END_IDLE = 9;
constexpr int16_t ROUTE_END_STAND = 10;
constexpr int ROUTE_CAPACITY = 128;     // records the route keeps room for
constexpr int MAX_ROUTE_CYCLES = 10000;  // walk cycles of one segment before "Routing infinite loop"

// Where a route action keeps its walk state (after its three ints x, y, exact).
constexpr int ROUTE_INT_LENGTH = 3;
constexpr int ROUTE_INT_FRAME = 4;
constexpr int ROUTE_INT_PHASE = 5;
constexpr int ROUTE_INT_FOOT = 6;

// Walk-machine phases.
enum WalkPhase : int32_t {
  WALK_START = 0,
  WALK_STAND_TO_WALK = 1,
  WALK_TURN_LEFT_TO_WALK = 2,
  WALK_TURN_RIGHT_TO_WALK = 3,
  WALK_TURN_LEFT_REST = 4,
  WALK_TURN_RIGHT_REST = 5,
  WALK_CYCLE = 6,
  WALK_TURN_LEFT = 7,
  WALK_TURN_RIGHT = 8,
  WALK_TO_IDLE = 9,
  WALK_IDLE = 10,
  WALK_IDLE_TO_STAND = 11,
  WALK_TO_STAND = 12,
};

// Facing thresholds (screen pixels): a point, and another object.
constexpr float FACE_POINT_THRESHOLD = 50.0f;
constexpr float FACE_OBJECT_THRESHOLD = 20.0f;

// Speed of the feet in the body animation "step_backwards" (a step back).
constexpr float STEP_BACKWARDS_SPEED = -11.0f;

// --- Types -----------------------------------------------------------------------

// One record of a walked route.
struct RouteStep {
  int16_t direction = 0;  // 0..7, or ROUTE_END_IDLE, ROUTE_END_STAND
  int16_t first = 0;      // 1 on the first walk cycle of a segment
  float dx = 0.0f;        // per-frame correction added to the walk
  float dy = 0.0f;
};

class Mega : public GameObject {
 public:
  Mega();
  ~Mega() override;

  // --- Slots shared with GameObject ---
  void loadDefinition() override;
  // A plain animation: a walking character goes into posed mode.
  void setAnimation(const char* name, const char* location, bool lastFrame) override;
  WorldPoint* giveHotspot() override;
  WorldPoint* givePosition() override;  // the feet while walking
  float giveScreenX() override;
  float giveScreenY() override;
  // The walking kinds, then GameObject::update.
  void update() override;
  // A walking or posed character takes its stand (pose 1) before it speaks,
  // gestures, walks, turns or plays a body animation backwards.
  void pushAction(int kind) override;
  void resetActions() override;
  // "megaset", "scale", "mega-hotspot-offset" and "feet", before GameObject's.
  void parseDefinitionElement(KZ8::XMLElement* element) override;
  // The talking body and head of a normal line (talking_heads.cpp).
  void startTalking(GameObjectAction* action) override;
  void updateTalking(GameObjectAction* action) override;
  // The slot a plain object lacks: where the camera looks and lights aim. While
  // posed, the hotspot last derived in walking mode.
  virtual WorldPoint* giveFocusPoint();

  // --- Directions, stand bodies and placement ---
  // 0..7; fatal "Unknown mega direction '%s'" for any other name.
  static int directionFromName(const char* name);
  // The stand body of the current variant and direction (pack not changed).
  void chooseStandEntry();
  // Posed back to walking mode: the direction's pack and stand body.
  void resumeWalkingMode();
  void setPositionAndDirection(float x, float y, const char* direction);
  void placeAtPushedPosition(const WorldPoint& feet, int direction, bool hotspotLive);
  void setScalingZone(const char* name);
  // The developer tools: the feet at a screen point (the pointer less the
  // camera's scroll positions); the point (0, 0) is ignored.
  void placeAtMouse(float screenX, float screenY);

  // --- Queueing ---
  // A route (kind 35) to point, ending facing `direction` (null: none); exact
  // walks to the point itself instead of into its grid cell.
  void queueRouteTo(const WorldPoint& point, const char* direction, bool exact);

  // --- For the location's drawing ---
  // The perspective factor of the character's scale line at world y.
  float scaleAt(float y) const;
  // Each drawn frame: the scale line's factor at the feet into both scale
  // fields; answers it. Between "scaling_off" and "scaling_on" the fields keep
  // the values they had (the answer is m_scale).
  float applyScaleLine();
  // Each drawn frame: the speech anchor above the character's head, from the
  // drawn frame's height (screen pixels); a scale of 0 or less counts as 0.0125.
  void placeSpeechAnchor(float frameHeight);
  // The draw-list sort key: the feet's screen y.
  float sortKey() const;
  // The foot segments of the current frame for drop shadows: answers the mask
  // (bit 0: points 0-1, bit 1: points 2-3) and leaves the points (screen
  // pixels) in m_anchors. A frame without anchor points keeps the last ones.
  int32_t updateAnchors();

  // --- Saved state ---
  // Appends "feet" (object, x, y, dir) to node.
  void saveFeet(KZ8::XMLNode* node) const;

  // --- Routes ---
  // The cell of the location's router under the feet blocked or cleared.
  // Clearing clears only a cell that this character's blocking changed, so a
  // character standing on a cell the grid blocks leaves it blocked.
  void setCellBlocked(bool blocked);
  void setCellBlocked(Router& router, bool blocked);
  // The route records from the router's last route (see mega_route.cpp).
  void buildRoute(const Router& router, int targetX, int targetY, const char* direction, bool exact);
  // One call per logic step; false once the walk has ended.
  bool stepWalk(GameObjectAction& action);

  // --- Fields, after those of GameObject ---
  bool m_walking = false;      // walking mode (a mega set is shown)
  float m_drawScale = 1.0f;    // scale of the drawing and of the anchor points
  int32_t m_scaleIndex = 0;    // the location's scale line
  float m_scale = 1.0f;        // scale of the hotspot height
  bool m_posed = false;        // a walking character showing a plain animation
  WorldPoint m_hotspotOffset{0.0f, 600.0f};
  WorldPoint m_feet;           // world units
  WorldPoint m_walkTarget;     // the target of the last queued route
  int32_t m_direction = 0;
  int32_t m_anchorMask = 0;    // 0 until a frame with anchor points, then 3
  int32_t m_standVariant = STAND_VARIANT_IDLE;
  int32_t m_restoreVariant = RESTORE_VARIANT_KEEP;
  MegaSet m_megaSet;
  WorldPoint m_stepDelta;      // movement per frame of the walk phase or body frame
  WorldPoint m_anchors[4];     // screen pixels; 0-1 and 2-3 are the foot segments
  bool m_walkOffPending = false;
  int32_t m_walkOffDir = DIRECTION_NONE;
  std::vector<RouteStep> m_route;
  int32_t m_routeIndex = 0;
  WorldPoint m_routePos;       // the walk without the route's corrections
  WorldPoint m_routeCorrection;  // corrections added so far in the segment
  bool m_scalingOff = false;     // "scaling_off" until "scaling_on": the drawing keeps the scale
  const Head* m_headPicker = nullptr;  // the talking head's layout (talking_heads.h), not owned

 private:
  // The pack of the current direction becomes the animation.
  void takeDirectionPack();
  // Shows a sequence of the set at a frame, from the pack of `direction`.
  void showSequence(int id, int frame, int direction);
  void showSequence(int id, int frame) { showSequence(id, frame, m_direction); }
  // The event cursor of a frame shown between set-ups: an index the shown
  // entry does not have is dropped rather than read.
  void keepEventCursorInEntry();

  // mega_actions.cpp
  // Steps a walking kind; other kinds are GameObject::update's.
  void stepWalkingKind(GameObjectAction& action);
  void stepStand(GameObjectAction& action);
  void stepTurnToDirection(GameObjectAction& action);
  void startTurn(GameObjectAction& action, int target);
  void stepTurn(GameObjectAction& action);
  int faceTowards(float screenX, float screenY, float threshold);
  void stepNearestNicePose(GameObjectAction& action);
  void stepPose(GameObjectAction& action);
  void startBodyAnimation(GameObjectAction& action, bool forward);
  void stepBodyAnimation(GameObjectAction& action, bool forward);
  void moveFeet(float sign);

  // mega_route.cpp
  void stepRoute(GameObjectAction& action);
  bool startRoute(GameObjectAction& action);
  void stepWalkOff(GameObjectAction& action);
  void resetWalkState(GameObjectAction& action);
  void endWalkPhase(GameObjectAction& action);
  void endTurnToWalk(GameObjectAction& action, int way);
  void intoWalking(GameObjectAction& action);
  void setUpWalkPhase(GameObjectAction& action, int phase);
  void showWalkFrame(const GameObjectAction& action);
  void moveAlongRoute(const GameObjectAction& action);
  const RouteStep* currentRecord() const;
  int walkCycleFrames() const;
  void buildMiddleSegment(const RouterWaypoint& here, const RouterWaypoint& next, WorldPoint& p);
  void buildEndSegment(const RouterWaypoint& last, const WorldPoint& target, const char* direction, bool exact,
                       WorldPoint& p);
  WorldPoint walkFrames(WorldPoint p, const DirectionStep& v, int frames) const;

  bool m_walkEnded = false;      // stepWalk's answer for the call in progress
  bool m_blockedCell = false;    // setCellBlocked(true) blocked the cell at m_blockedAt
  WorldPoint m_blockedAt;
};

