// Walking characters. Every object slot of a location is a Mega; the walking
// behaviour switches on only for a definition that names a mega set
// ("megaset"). A walking character stands on its feet, faces one of eight
// directions and draws itself from a family of packed animations holding the
// stand, idle, turn and walk sequences of every direction.
//
// Until walking characters are built, a Mega behaves as its GameObject: the
// walking action kinds do nothing, and only the slots that need no walking
// state do their share. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/game_object.h"

constexpr int NUM_DIRS = 8;    // 0 "n", 1 "ne", 2 "e", 3 "se", 4 "s", 5 "sw", 6 "w", 7 "nw"
constexpr int NUM_ANIMS = 23;  // sequences of a mega set, the body animation last
constexpr int DIRECTION_NONE = 9;

// The sequences of a mega set for every direction.
struct MegaSequence {
  uint16_t frames[NUM_DIRS] = {};
  uint16_t entry[NUM_DIRS] = {};
};

struct MegaSet {
  std::string name;          // "mega/" + the set's name
  bool perDirection = false;  // one pack per direction ("<name><d>")
  MegaSequence sequences[NUM_ANIMS];
  float walkSpeed = 0.0f;    // world units per walk frame at scale 1; 0 until loaded
};

// One record of a walked route.
struct RouteStep {
  int16_t direction = 0;  // 0..7, or 9 (end in idle), 10 (end in stand)
  int16_t first = 0;      // 1 on the first walk cycle of a segment
  float dx = 0.0f;        // per-frame correction added to the walk
  float dy = 0.0f;
};

class Mega : public GameObject {
 public:
  Mega();
  ~Mega() override;

  // Slots shared with GameObject.
  void loadDefinition() override;
  void setAnimation(const char* name, const char* location, bool lastFrame) override;
  WorldPoint* giveHotspot() override;
  WorldPoint* givePosition() override;
  float giveScreenX() override;
  float giveScreenY() override;
  void update() override;
  void pushAction(int kind) override;
  void resetActions() override;
  void parseDefinitionElement(KZ8::XMLElement* element) override;
  void startTalking(GameObjectAction* action) override;
  void updateTalking(GameObjectAction* action) override;
  // The slot a plain object lacks: where the camera looks and lights aim.
  virtual WorldPoint* giveFocusPoint();

  // --- Fields, after those of GameObject ---
  bool m_walking = false;  // walking mode (a mega set is shown)
  float m_drawScale = 1.0f;
  int32_t m_scaleIndex = 0;  // the location's scale line
  float m_scale = 1.0f;      // scale of the hotspot height
  bool m_posed = false;      // a walking character showing a plain animation
  WorldPoint m_hotspotOffset{0.0f, 600.0f};
  WorldPoint m_feet;
  WorldPoint m_walkTarget;
  int32_t m_direction = 0;
  int32_t m_anchorMask = 0;
  int32_t m_standVariant = 0;    // 0 idle, 1 stand, 2 stand_b, 3 stand_c
  int32_t m_restoreVariant = 5;  // 5: keep the current variant
  MegaSet m_megaSet;
  WorldPoint m_stepDelta;
  WorldPoint m_anchors[4];
  bool m_walkOffPending = false;
  int32_t m_walkOffDir = DIRECTION_NONE;
  std::vector<RouteStep> m_route;
  int32_t m_routeIndex = 0;
  WorldPoint m_routePos;
};
