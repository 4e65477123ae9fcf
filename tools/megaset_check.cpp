// Checking character sets: the sequence table the engine builds from a set
// (an entry "<sequence><d>" looked up by exact name; the four stand turns
// counted one frame short; a missing sequence taking "stand<d>"), printed per
// direction, and the rules a set must keep for the engine to walk with it and
// to talk with it (the talking bodies and heads of its entries).
#include "megaset_check.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "graphics/stream_data.h"
#include "graphics/strm_format.h"
#include "tool.h"
#include "tool_io.h"

namespace {

const int DIRECTIONS = 8;
const char* const DIRECTION_NAMES[DIRECTIONS] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
const int SEQUENCES = 22;
const char* const SEQUENCE_NAMES[SEQUENCES] = {
    "idle",          "stand",        "stand_b",          "stand_c",          "idle_to_stand",
    "stand_to_stand_b", "stand_to_stand_c", "stand_turn_left_to_stand", "stand_turn_right_to_stand",
    "stand_to_walk", "stand_turn_left_to_walk", "stand_turn_right_to_walk", "walk_l", "walk_r",
    "walk_turn_left_l", "walk_turn_left_r", "walk_turn_right_l", "walk_turn_right_r", "walk_to_idle_l",
    "walk_to_idle_r", "walk_to_stand_l", "walk_to_stand_r",
};
const int WALK_L = 12;
const int TALK_HEAD_NEW_FRAMES = 7;
const int TALK_HEAD_OLD_FRAMES = 10;

bool isTurn(int s) { return s >= 7 && s <= 11 && s != 9; }
bool isWalkToIdle(int s) { return s == 18 || s == 19; }
bool isWalkToStand(int s) { return s == 20 || s == 21; }

struct Pack {
  std::string path;
  Bytes bytes;
  std::unique_ptr<StreamData> stream;
};

// One sequence of a direction as the engine's table holds it.
struct Row {
  int frames = 0;
  int entry = -1;    // -1: none
  int stored = 0;    // the entry's own frame count
  bool fallback = false;
};

std::string findPackFile(const std::string& base) {
  for (const char* ext : {".mega", ".stream"})
    if (std::filesystem::is_regular_file(base + ext)) return base + ext;
  return "";
}

// Loads the pack (a damaged stream ends the tool with the engine's message).
std::unique_ptr<Pack> loadPack(const std::string& path) {
  auto pack = std::make_unique<Pack>();
  pack->path = path;
  if (!tool_read_file(path, &pack->bytes)) return nullptr;
  pack->stream = std::make_unique<StreamData>(pack->bytes.data(), pack->bytes.size(), path.c_str());
  return pack;
}

bool findEntry(const StreamData& stream, const std::string& name, int* entry, int* frames) {
  for (int i = 0; i < stream.entryCount(); ++i) {
    StreamSequence main = stream.entry(i).main();
    if (name == main.name()) {
      *entry = i;
      *frames = main.frameCount();
      return true;
    }
  }
  return false;
}

int32_t readI32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

// How many of the four anchor-table offsets of an entry's main sequence are set.
int anchorTables(const Pack& pack, int entry) {
  const uint8_t* data = pack.bytes.data();
  const uint8_t* base = data + pack.stream->packOffset();
  const uint8_t* e = base + readI32(base + STREAM_PACK_HEADER_BYTES + 4 * entry);
  const uint8_t* seq = e + readI32(e + 4);
  int set = 0;
  for (int t = 0; t < STREAM_ANCHOR_TABLES; ++t) set += readI32(seq + 4 + 4 * t) != 0;
  return set;
}

class SetCheck {
 public:
  explicit SetCheck(const std::string& set) : m_set(set) {}
  bool run();

 private:
  bool loadPacks();
  Row row(const StreamData& stream, int sequence, int d);
  void checkDirection(int d);
  void checkAnchors(const Pack& pack);
  void checkTalkingSet(const Pack& pack);
  void problem(const std::string& text) { m_problems.push_back(text); }

  std::string m_set;
  bool m_perDirection = false;
  std::vector<std::unique_ptr<Pack>> m_packs;  // one per direction, or one
  std::vector<std::string> m_problems;
};

bool SetCheck::loadPacks() {
  std::string first = findPackFile(m_set + "0");
  m_perDirection = !first.empty();
  for (int d = 0; d < (m_perDirection ? DIRECTIONS : 1); ++d) {
    std::string base = m_perDirection ? m_set + std::to_string(d) : m_set;
    std::string file = findPackFile(base);
    std::unique_ptr<Pack> pack = file.empty() ? nullptr : loadPack(file);
    if (!pack) {
      problem("no pack " + base + ".stream (or .mega)");
      return false;
    }
    m_packs.push_back(std::move(pack));
  }
  return true;
}

Row SetCheck::row(const StreamData& stream, int sequence, int d) {
  Row r;
  std::string name = SEQUENCE_NAMES[sequence] + std::to_string(d);
  int entry, frames;
  if (findEntry(stream, name, &entry, &frames)) {
    r.entry = entry;
    r.stored = frames;
    r.frames = isTurn(sequence) ? frames - 1 : frames;
  } else if (findEntry(stream, "stand" + std::to_string(d), &entry, &frames)) {
    r.entry = entry;
    r.stored = r.frames = frames;
    r.fallback = true;
  }
  return r;
}

void SetCheck::checkDirection(int d) {
  const Pack& pack = *m_packs[m_perDirection ? d : 0];
  printf("  direction %d (%s): %s\n", d, DIRECTION_NAMES[d], pack.path.c_str());
  printf("    %-26s %6s %6s  %s\n", "sequence", "frames", "entry", "taken from");
  std::string dir = std::to_string(d);
  for (int s = 0; s < SEQUENCES; ++s) {
    Row r = row(*pack.stream, s, d);
    std::string name = SEQUENCE_NAMES[s] + dir;
    std::string from = r.entry < 0 ? "missing, and no stand" + dir
                       : r.fallback ? "stand" + dir + " (no " + name + ")"
                       : isTurn(s) ? name + ", " + std::to_string(r.stored) + " frames less 1"
                                   : name;
    printf("    %-26s %6d %6s  %s\n", SEQUENCE_NAMES[s], r.frames, r.entry < 0 ? "-" : std::to_string(r.entry).c_str(),
           from.c_str());
    if (isTurn(s) && r.entry >= 0 && !r.fallback && r.stored < 2)
      problem(name + " has " + std::to_string(r.stored) + " frame(s); a turn needs at least 2");
    if (isWalkToIdle(s) && r.frames <= 4)
      problem(name + " shows " + std::to_string(r.frames) + " frame(s); a walk that ends in idle needs more than 4");
    if (isWalkToStand(s) && r.frames <= 2)
      problem(name + " shows " + std::to_string(r.frames) + " frame(s); a walk that ends standing needs more than 2");
    if (s == WALK_L && d == 0 && r.frames == 0)
      problem("walk_l0 has no frames (and no stand0 to take them from): the set cannot walk");
  }
}

void SetCheck::checkAnchors(const Pack& pack) {
  for (int e = 0; e < pack.stream->entryCount(); ++e) {
    int tables = anchorTables(pack, e);
    if (tables != 0 && tables != STREAM_ANCHOR_TABLES)
      problem(pack.path + ": entry " + pack.stream->entry(e).main().name() + " has " + std::to_string(tables) +
              " of the four anchor tables");
  }
}

// The engine asks a talking head for the frames of one of its two layouts,
// falls back to the "normal" head when an expression is missing (and stops
// when that is missing too), and picks the first body whose name occurs
// anywhere in the gesture it is asked for, so a body named inside another's
// name would shadow it.
void SetCheck::checkTalkingSet(const Pack& pack) {
  for (int e = 0; e < pack.stream->entryCount(); ++e) {
    StreamEntry entry = pack.stream->entry(e);
    const std::string where = pack.path + ": entry " + entry.main().name();
    bool normal = false;
    for (int h = 0; h < entry.headCount(); ++h) {
      StreamSequence head = entry.head(h);
      normal = normal || std::string(head.name()) == "normal";
      if (head.frameCount() != TALK_HEAD_NEW_FRAMES && head.frameCount() != TALK_HEAD_OLD_FRAMES)
        problem(where + ": head " + head.name() + " has " + std::to_string(head.frameCount()) +
                " frames; a talking head has 7 or 10");
    }
    if (entry.bodyCount() > 0 && !normal) problem(where + ": talking bodies but no \"normal\" head");
    for (int a = 0; a < entry.bodyCount(); ++a)
      for (int b = 0; b < entry.bodyCount(); ++b) {
        std::string outer = entry.body(a).name(), inner = entry.body(b).name();
        if (a != b && outer.find(inner) != std::string::npos && (inner != outer || a < b))
          problem(where + ": body " + inner + " is found inside body " + outer +
                  "; the engine could not tell them apart");
      }
  }
}

bool SetCheck::run() {
  printf("set %s:", m_set.c_str());
  if (loadPacks()) {
    printf(" %s\n", m_perDirection ? "one pack per direction" : "one pack for all directions");
    for (int d = 0; d < DIRECTIONS; ++d) checkDirection(d);
    for (const auto& pack : m_packs) {
      checkAnchors(*pack);
      checkTalkingSet(*pack);
    }
  } else {
    printf("\n");
  }
  for (const std::string& text : m_problems) tool_fail("megaset --check: " + m_set + ": " + text);
  printf("%s %s\n", m_set.c_str(), m_problems.empty() ? "can walk" : "refused");
  return m_problems.empty();
}

std::string setPath(std::string path) {
  for (const char* ext : {".stream", ".mega"}) {
    size_t n = strlen(ext);
    if (path.size() > n && path.compare(path.size() - n, n, ext) == 0) return path.substr(0, path.size() - n);
  }
  return path;
}

}  // namespace

int megaset_check(const std::vector<std::string>& sets) {
  if (sets.empty()) return tool_fail("megaset --check takes at least one set (see --help)");
  bool ok = true;
  for (const std::string& set : sets) ok = SetCheck(setPath(set)).run() && ok;
  return ok ? 0 : 1;
}
