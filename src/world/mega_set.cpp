// Mega sets: loading a character's sequence tables from its packs, the
// direction names and steps, and the turn rule (see mega_set.h).
#include "world/mega_set.h"

#include <cstring>

#include "core/data_manager.h"
#include "core/log.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"

namespace {

const char* const DIRECTION_NAMES[NUM_DIRS] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};

// Listed in MegaSequenceId order; fillDirection appends the direction digit to each of the first
// 22 to form the pack entry name, so "walk_l" in direction 3 is looked up as "walk_l3". Only
// kz8_mega_sequence_name reads the last one.
const char* const SEQUENCE_NAMES[NUM_ANIMS] = {
    "idle",
    "stand",
    "stand_b",
    "stand_c",
    "idle_to_stand",
    "stand_to_stand_b",
    "stand_to_stand_c",
    "stand_turn_left_to_stand",
    "stand_turn_right_to_stand",
    "stand_to_walk",
    "stand_turn_left_to_walk",
    "stand_turn_right_to_walk",
    "walk_l",
    "walk_r",
    "walk_turn_left_l",
    "walk_turn_left_r",
    "walk_turn_right_l",
    "walk_turn_right_r",
    "walk_to_idle_l",
    "walk_to_idle_r",
    "walk_to_stand_l",
    "walk_to_stand_r",
    "body",
};

// Per frame: x in units of the speed, y likewise (a quarter across the
// diagonals' 0.7071 makes 0.1768).
const DirectionStep DIRECTION_STEPS[NUM_DIRS] = {
    {0.0f, -0.25f},    {0.7071f, -0.1768f}, {1.0f, 0.0f},  {0.7071f, 0.1768f},
    {0.0f, 0.25f},     {-0.7071f, 0.1768f}, {-1.0f, 0.0f}, {-0.7071f, -0.1768f},
};

// The four turn sequences are stored one frame short: their last frame is the
// pose of the next direction, shown by the turns themselves.
bool storedOneShort(int id) {
  // Only these four lose one frame in fillDirection, so a pack entry of these four with a single
  // frame fails the check there (1 - 1 = 0).
  return id == SEQ_STAND_TURN_LEFT_TO_STAND || id == SEQ_STAND_TURN_RIGHT_TO_STAND ||
         id == SEQ_STAND_TURN_LEFT_TO_WALK || id == SEQ_STAND_TURN_RIGHT_TO_WALK;
}

void checkDirections(int from, int to) {
  // The message is the same whether a value is negative or too large, and whichever of the two was
  // out of range.
  if (!(from >= 0 && to >= 0 && from < NUM_DIRS && to < NUM_DIRS))
    kz8_check_failed("from < NUM_DIRS && to < NUM_DIRS", __FILE__, __LINE__);
}

void checkId(int ID) {
  if (!(ID >= 0 && ID < NUM_ANIMS)) kz8_check_failed("ID < NUM_ANIMS", __FILE__, __LINE__);
}

}  // namespace

// ---------------------------------------------------------------------------
// Directions
// ---------------------------------------------------------------------------

const char* kz8_mega_direction_name(int direction) {
  return direction >= 0 && direction < NUM_DIRS ? DIRECTION_NAMES[direction] : nullptr;
}

// The comparison is exact and case-sensitive, so "N" or "north" gives -1, as null does.
int kz8_mega_direction_index(const char* name) {
  if (!name) return -1;
  for (int d = 0; d < NUM_DIRS; ++d)
    if (strcmp(name, DIRECTION_NAMES[d]) == 0) return d;
  return -1;
}

// Example: direction 1 at speed 20 gives (14.142, -3.536), before the perspective factor is
// applied.
DirectionStep kz8_direction_step(int direction, float speed) {
  if (direction < 0 || direction >= NUM_DIRS) return DirectionStep();
  const DirectionStep& unit = DIRECTION_STEPS[direction];
  return DirectionStep{unit.x * speed, unit.y * speed};
}

const char* kz8_mega_sequence_name(int id) { return id >= 0 && id < NUM_ANIMS ? SEQUENCE_NAMES[id] : nullptr; }

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void MegaSet::load(const char* setName) {
  KZ8_CHECK(g_resourceCaches);
  name = DataManager::megaPath(setName);
  // Only these two set names get their own pace; every other set walks at the default.
  if (strcmp(setName, "tamsel") == 0)
    walkSpeed = WALK_SPEED_TAMSEL;
  else if (strcmp(setName, "zarin") == 0)
    walkSpeed = WALK_SPEED_ZARIN;
  else
    walkSpeed = WALK_SPEED_DEFAULT;

  // The probe for "<name>0" decides the pack layout for all eight directions: if it is found, each
  // direction uses its own numbered pack, and otherwise all eight use the bare name.
  std::string first = name + "0";
  perDirection = g_resourceCaches->getPackedAnimation(first.c_str(), 0) != nullptr;
  // Directions are filled in order 0..7, and any pack missing for a direction fails the check
  // inside fillDirection.
  for (int d = 0; d < NUM_DIRS; ++d) fillDirection(d, packName(d).c_str(), setName);
}

void MegaSet::fillDirection(int direction, const char* packPath, const char* setName) {
  // Each lookup may evict the previous pack, so the pack is used before the next one.
  PackedAnimation* megaset = g_resourceCaches->getPackedAnimation(packPath, 0);
  if (!megaset) kz8_check_failed(kz8_format("megaset (set '%s': no pack %s)", setName, packPath), __FILE__, __LINE__);

  // This is the fallback entry: a sequence absent from this direction's pack takes the stand entry
  // and its frame count, with no turn adjustment applied.
  std::string stand = std::string("stand") + std::to_string(direction);
  for (int id = 0; id < NUM_NAMED_SEQUENCES; ++id) {
    std::string entryName = std::string(SEQUENCE_NAMES[id]) + std::to_string(direction);
    int entry = 0, frames = 0;
    if (megaset->findEntry(entryName.c_str(), &entry, &frames)) {
      int adjust = storedOneShort(id) ? -1 : 0;
      if (!((frames + adjust) > 0))
        kz8_check_failed(kz8_format("(frames + adjust) > 0 (%s: %s)", packPath, entryName.c_str()), __FILE__,
                         __LINE__);
      frames += adjust;
    } else if (!megaset->findEntry(stand.c_str(), &entry, &frames)) {
      entry = 0;
      frames = 0;
    }
    // Packs hold at most 65535 entries of at most 65535 frames each.
    sequences[id].frames[direction] = static_cast<uint16_t>(frames);
    sequences[id].entry[direction] = static_cast<uint16_t>(entry);
  }
}

std::string MegaSet::packName(int direction) const {
  // For a per-direction set the digit is appended, for example "mega/x" in direction 3 becomes
  // "mega/x3".
  return perDirection ? name + std::to_string(direction) : name;
}

// ---------------------------------------------------------------------------
// Table reads and turns
// ---------------------------------------------------------------------------

int MegaSet::frames(int id, int direction) const {
  // Both reads check before indexing the fixed-size arrays, so an id of 23 or a direction of 8
  // stops with a failed check instead of reading past the table.
  checkId(id);
  checkDirections(direction, direction);
  return sequences[id].frames[direction];
}

int MegaSet::entry(int id, int direction) const {
  checkId(id);
  checkDirections(direction, direction);
  return sequences[id].entry[direction];
}

int MegaSet::stepsClockwise(int from, int to) {
  checkDirections(from, to);
  // The extra + NUM_DIRS and % keep the result in 0..7, because C++ % takes the sign of the
  // dividend. Example: from 7 to 1, (1 - 7) % 8 is -6, and -6 + 8 = 2 gives two steps clockwise.
  return ((to - from) % NUM_DIRS + NUM_DIRS) % NUM_DIRS;
}

int MegaSet::stepsCounterClockwise(int from, int to) {
  checkDirections(from, to);
  return ((from - to) % NUM_DIRS + NUM_DIRS) % NUM_DIRS;
}

bool MegaSet::turnsClockwise(int from, int to) {
  int steps = stepsClockwise(from, to);
  // Equal directions give 0 steps and so return false. A half turn, such as 2 to 6 with 4 steps,
  // returns true and goes clockwise.
  return steps >= 1 && steps <= NUM_DIRS / 2;
}
