// A walking character's mega set: the family of packed animations holding,
// for each of the eight directions, the 22 stand, idle, turn and walk
// sequences, found by exact entry name ("<sequence><d>") when the set loads.
// The set is one pack per direction ("mega/<name><d>") or one pack for all
// ("mega/<name>"). After loading every sequence lookup is a table read.
//
// Also here: the direction names, the movement of one walk frame in a
// direction, and the rule that decides which way a turn goes. Main thread only
// (loading goes through the graphics caches).
#pragma once

#include <cstdint>
#include <string>

// --- Directions ------------------------------------------------------------------

constexpr int NUM_DIRS = 8;  // 0 "n", 1 "ne", 2 "e", 3 "se", 4 "s", 5 "sw", 6 "w", 7 "nw", clockwise
constexpr int DIRECTION_NONE = 9;

// "n" .. "nw" for 0..7; null for anything else.
const char* kz8_mega_direction_name(int direction);
// 0..7 for "n" .. "nw"; -1 for any other text (null included).
int kz8_mega_direction_index(const char* name);

// The movement of one walk frame at speed s before the perspective factor:
// across the screen at s, up and down it at a quarter of s. (0, 0) for a value
// outside 0..7.
struct DirectionStep {
  float x = 0.0f;
  float y = 0.0f;
};
DirectionStep kz8_direction_step(int direction, float speed);

// --- Sequences -------------------------------------------------------------------

// Records 0..21 in the order a set is filled; 22 holds the body animation
// being played.
enum MegaSequenceId : int {
  SEQ_IDLE = 0,
  SEQ_STAND,
  SEQ_STAND_B,
  SEQ_STAND_C,
  SEQ_IDLE_TO_STAND,
  SEQ_STAND_TO_STAND_B,
  SEQ_STAND_TO_STAND_C,
  SEQ_STAND_TURN_LEFT_TO_STAND,
  SEQ_STAND_TURN_RIGHT_TO_STAND,
  SEQ_STAND_TO_WALK,
  SEQ_STAND_TURN_LEFT_TO_WALK,
  SEQ_STAND_TURN_RIGHT_TO_WALK,
  SEQ_WALK_L,
  SEQ_WALK_R,
  SEQ_WALK_TURN_LEFT_L,
  SEQ_WALK_TURN_LEFT_R,
  SEQ_WALK_TURN_RIGHT_L,
  SEQ_WALK_TURN_RIGHT_R,
  SEQ_WALK_TO_IDLE_L,
  SEQ_WALK_TO_IDLE_R,
  SEQ_WALK_TO_STAND_L,
  SEQ_WALK_TO_STAND_R,
  SEQ_BODY,
};
constexpr int NUM_NAMED_SEQUENCES = 22;
constexpr int NUM_ANIMS = 23;

// "idle" .. "walk_to_stand_r" for 0..21, "body" for 22; null otherwise.
const char* kz8_mega_sequence_name(int id);

// World units per walk frame at scale 1 of the sets that walk at their own pace.
constexpr float WALK_SPEED_TAMSEL = 20.5f;
constexpr float WALK_SPEED_ZARIN = 19.275f;
constexpr float WALK_SPEED_DEFAULT = 20.0f;

// The frame count and pack entry of one sequence in each direction.
struct MegaSequence {
  uint16_t frames[NUM_DIRS] = {};
  uint16_t entry[NUM_DIRS] = {};
};

struct MegaSet {
  std::string name;           // "mega/" + the set's name
  bool perDirection = false;  // one pack per direction ("<name><d>")
  MegaSequence sequences[NUM_ANIMS];
  float walkSpeed = 0.0f;     // world units per walk frame at scale 1; 0 until loaded

  // Fills the set from its packs through the graphics caches. A pack that is
  // missing ("<name>0" found but another direction not, or neither "<name>0"
  // nor "<name>") is the failed check "megaset"; so is a found sequence
  // without frames (after the turn sequences lose their last one).
  void load(const char* setName);

  // The pack a direction's sequences are drawn from.
  std::string packName(int direction) const;
  // The checked table reads: a sequence number of 23 or more fails
  // "ID < NUM_ANIMS", a direction outside 0..7 fails
  // "from < NUM_DIRS && to < NUM_DIRS".
  int frames(int id, int direction) const;
  int entry(int id, int direction) const;

  // 45-degree steps of a turn each way; both directions must be 0..7
  // (check "from < NUM_DIRS && to < NUM_DIRS").
  static int stepsClockwise(int from, int to);
  static int stepsCounterClockwise(int from, int to);
  // The turn rule: clockwise when `to` lies 1 to 4 steps clockwise of `from`
  // (a half turn goes clockwise), otherwise counter-clockwise.
  static bool turnsClockwise(int from, int to);

 private:
  void fillDirection(int direction, const char* packPath, const char* setName);
};
