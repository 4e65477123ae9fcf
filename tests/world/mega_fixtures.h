// Fixtures of the walking-character tests: mega sets and body-animation packs
// built with `kz8-data anim stream` from descriptions of empty frames (the
// logic reads only names, frame counts, events and anchors), a world that
// holds them, a flat walk band for routes, and traces of what a character
// shows step by step.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "object_fixtures.h"
#include "world/mega.h"

namespace kz8test {

// The event ids the test sets carry (the footsteps of the walk cycles).
constexpr int EVENT_LEFT_STEP = 1;
constexpr int EVENT_RIGHT_STEP = 2;

// One entry of a pack: its main sequence's name, frames and events; with
// anchors, frame i has the four points (-10, i) (10, i) (-20, i) (20, i).
struct PackEntry {
  std::string name;
  int frames = 1;
  std::vector<FrameEvent> events = {};
  bool anchors = false;
};

// A "STRM" pack of these entries, built once per process under `key`;
// answers its path.
std::string buildPack(const std::string& key, const std::vector<PackEntry>& entries);

// A mega set: frame counts by sequence (a sequence left out is not in the
// packs), the same in every direction.
struct MegaSetSpec {
  std::map<std::string, int> frames;
  std::map<std::string, std::vector<FrameEvent>> events;
  bool perDirection = true;
  bool anchors = false;
  int missingDirection = -1;  // a per-direction set without this direction's pack
};

// The test character's set, all 22 sequences:
//   idle, stand, stand_b, stand_c 4; idle_to_stand 5; stand_to_stand_b 7;
//   stand_to_stand_c 6; stand_turn_left_to_stand 3; stand_turn_right_to_stand 4;
//   stand_to_walk 5; stand_turn_left_to_walk, stand_turn_right_to_walk 5;
//   walk_l, walk_r and the four walk turns 6 (steps: event 1 on frame 3 of the
//   left-foot cycles, 2 of the right); walk_to_idle_l/r 7; walk_to_stand_l/r 4.
MegaSetSpec heroSet();

// Adds the set's packs to the world as "mega/<name><d>" (or "mega/<name>").
void addMegaSet(ObjectWorld& world, const std::string& name, const MegaSetSpec& desc);
// Adds a pack as "mega/<packName>".
void addMegaPack(ObjectWorld& world, const std::string& packName, const std::vector<PackEntry>& entries);

// A definition of a walking character of the set at (x, y) facing dir.
std::string walkerDefinition(const std::string& set, int x, int y, const char* dir, const std::string& more = "");

// The walk band of the current location: the router's grid from top with
// `rows` rows over `width` world units (identity transform), and scale line 0
// flat at `scale`.
void setUpWalkBand(float top, int rows, float width, float scale = 1.0f);

// What a character shows step by step, as traceSteps answers it.
using Trace = std::vector<std::string>;

// What a character shows: "<direction> <entry name> <frame>", e.g.
// "ne stand_turn_right_to_stand0 2".
std::string shownFrame(const Mega& mega);
// A character resting on its start action moves on to what was queued with a
// plain step that shows nothing new: that step, when it is due.
void leaveStart(ObjectWorld& world, const Mega& mega);
// The queue has run dry: the character rests on its start action.
bool resting(const Mega& mega);
// After leaveStart, one logic step of the world per entry: what the character
// shows after it.
std::vector<std::string> traceSteps(ObjectWorld& world, const Mega& mega, int steps);

}  // namespace kz8test
