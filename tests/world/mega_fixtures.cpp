/*
 * Builds body-animation packs for the walking-character tests and loads them into an ObjectWorld.
 * Each pack is made by writing an XML description of empty frames into a per-process temporary
 * folder and running the data tool's `anim stream` command on it. buildPack caches each built pack
 * by a key. addMegaSet and addMegaPack therefore derive that key from everything that shapes the
 * pack, and the tool runs only for a new key. The other helpers read a character back: shownFrame
 * renders its direction, entry and frame as text, and traceSteps steps the world and records that
 * text after each step.
 */
#include "mega_fixtures.h"

#include <unistd.h>

#include <filesystem>

#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "world/location.h"

namespace kz8test {

namespace {

// Built packs shared by the tests of one process; removed by the process that
// made the folder (death tests' children exit through the same destructors).
struct PackFolder {
  // Folder the packs go under, ending in a slash; it stays empty when mkdtemp fails.
  std::string path;
  // Process id of the creator, so a forked death-test child that runs this destructor on exit
  // leaves the folder to its parent.
  pid_t owner = 0;
  PackFolder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template is copied into a writable,
    // NUL-terminated buffer rather than handed over from the std::string.
    std::string base = std::filesystem::temp_directory_path().string() + "/kz8mega-XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) path = std::string(buffer.data()) + "/";
    owner = getpid();
  }
  ~PackFolder() {
    std::error_code ignored;
    // The error_code overload reports failures into `ignored` instead of throwing from a
    // destructor.
    if (getpid() == owner && !path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

PackFolder& packFolder() {
  // Function-local static: made on first use and destroyed at process exit, after every test that
  // used its packs.
  static PackFolder folder;
  return folder;
}

// Example: with anchors, i = 3 gives <frame anchors="-10,3 10,3 -20,3 20,3"/>; without anchors, a
// bare <frame/>.
std::string frameElement(const PackEntry& entry, int i) {
  std::string frame = "<frame";
  if (entry.anchors) {
    std::string y = std::to_string(i);
    frame += " anchors=\"-10," + y + " 10," + y + " -20," + y + " 20," + y + "\"";
  }
  return frame + "/>\n";
}

// Fixed order of the sequences inside each direction's pack. Entry indices in a built pack follow
// this order, not the alphabetical order of MegaSetSpec's maps.
const char* const SEQUENCES[NUM_NAMED_SEQUENCES] = {
    "idle",          "stand",           "stand_b",          "stand_c",
    "idle_to_stand", "stand_to_stand_b", "stand_to_stand_c", "stand_turn_left_to_stand",
    "stand_turn_right_to_stand", "stand_to_walk", "stand_turn_left_to_walk", "stand_turn_right_to_walk",
    "walk_l",        "walk_r",          "walk_turn_left_l", "walk_turn_left_r",
    "walk_turn_right_l", "walk_turn_right_r", "walk_to_idle_l", "walk_to_idle_r",
    "walk_to_stand_l", "walk_to_stand_r",
};

// Entries of direction d: one for each listed sequence the spec gives a count for, named with d
// appended ("walk_l" in direction 3 becomes "walk_l3"), carrying the spec's events for that
// sequence and its anchor flag.
std::vector<PackEntry> directionEntries(const MegaSetSpec& desc, int d) {
  std::vector<PackEntry> entries;
  for (const char* sequence : SEQUENCES) {
    auto found = desc.frames.find(sequence);
    // A sequence left out of the spec gets no entry, so the entries after it move down one index.
    if (found == desc.frames.end()) continue;
    PackEntry entry{sequence + std::to_string(d), found->second, {}, desc.anchors};
    auto events = desc.events.find(sequence);
    if (events != desc.events.end()) entry.events = events->second;
    entries.push_back(entry);
  }
  return entries;
}

// Cache key of a whole spec, built from the name, the pack layout, the anchor flag, every frame
// count and every event. Specs that differ in any of these never share a built pack. Example:
// "cat", one pack, no anchors, frames {idle 12, stand 8} gives "cat-one-idle12-stand8".
std::string specKey(const std::string& name, const MegaSetSpec& desc) {
  std::string key = name + (desc.perDirection ? "-pd" : "-one") + (desc.anchors ? "-a" : "");
  for (const auto& [sequence, frames] : desc.frames) key += "-" + sequence + std::to_string(frames);
  for (const auto& [sequence, events] : desc.events)
    for (const FrameEvent& e : events) key += "-e" + sequence + std::to_string(e.frame) + "." + std::to_string(e.id);
  return key;
}

}  // namespace

std::string buildPack(const std::string& key, const std::vector<PackEntry>& entries) {
  // Maps each key to its built path for this process; a repeated key returns the earlier path
  // without running the tool again.
  static std::map<std::string, std::string> s_built;
  auto found = s_built.find(key);
  if (found != s_built.end()) return found->second;

  // The map's size numbers each new folder: the first key built goes to pack-0/, the second to
  // pack-1/, and so on.
  std::string dir = packFolder().path + "pack-" + std::to_string(s_built.size()) + "/";
  // Each entry holds one main sequence with its frames and then its events; the stream version and
  // flags are written as they stand.
  std::string description = "<stream version=\"4\" flags=\"0x10\">\n";
  for (const PackEntry& entry : entries) {
    description += "<entry>\n<main name=\"" + entry.name + "\">\n";
    for (int i = 0; i < entry.frames; ++i) description += frameElement(entry, i);
    for (const FrameEvent& e : entry.events)
      description += "<event frame=\"" + std::to_string(e.frame) + "\" id=\"" + std::to_string(e.id) + "\"/>\n";
    description += "</main>\n</entry>\n";
  }
  description += "</stream>\n";
  writeFile(dir + "description.xml", description);
  std::string out = dir + "pack.stream";
  CommandResult result = runTool({"anim", "stream", dir + "description.xml", out});
  // A failing tool is reported with its output but does not stop the test; the path is still
  // cached and returned.
  EXPECT_EQ(result.status, 0) << result.output;
  s_built[key] = out;
  return out;
}

MegaSetSpec heroSet() {
  MegaSetSpec desc;
  desc.frames = {
      {"idle", 4},
      {"stand", 4},
      {"stand_b", 4},
      {"stand_c", 4},
      {"idle_to_stand", 5},
      {"stand_to_stand_b", 7},
      {"stand_to_stand_c", 6},
      {"stand_turn_left_to_stand", 3},
      {"stand_turn_right_to_stand", 4},
      {"stand_to_walk", 5},
      {"stand_turn_left_to_walk", 5},
      {"stand_turn_right_to_walk", 5},
      {"walk_l", 6},
      {"walk_r", 6},
      {"walk_turn_left_l", 6},
      {"walk_turn_left_r", 6},
      {"walk_turn_right_l", 6},
      {"walk_turn_right_r", 6},
      {"walk_to_idle_l", 7},
      {"walk_to_idle_r", 7},
      {"walk_to_stand_l", 4},
      {"walk_to_stand_r", 4},
  };
  for (const char* left : {"walk_l", "walk_turn_left_l", "walk_turn_right_l"})
    desc.events[left] = {{3, EVENT_LEFT_STEP}};
  for (const char* right : {"walk_r", "walk_turn_left_r", "walk_turn_right_r"})
    desc.events[right] = {{3, EVENT_RIGHT_STEP}};
  return desc;
}

void addMegaPack(ObjectWorld& world, const std::string& packName, const std::vector<PackEntry>& entries) {
  std::string key = packName;
  // The key combines the pack name with each entry's name, frame count and anchor flag.
  for (const PackEntry& e : entries) key += "-" + e.name + std::to_string(e.frames) + (e.anchors ? "a" : "");
  // Stored under the 1280x720 mega folder, where the tests later find it as "mega/<packName>".
  world.add("graphics/1280x720/mega/" + packName + ".stream", readFile(buildPack(key, entries)));
}

void addMegaSet(ObjectWorld& world, const std::string& name, const MegaSetSpec& desc) {
  std::string key = specKey(name, desc);
  // One-pack set: every direction's entries go into one file, direction 0's first, so direction
  // d's entries follow all those of lower directions.
  if (!desc.perDirection) {
    std::vector<PackEntry> all;
    for (int d = 0; d < NUM_DIRS; ++d) {
      std::vector<PackEntry> entries = directionEntries(desc, d);
      all.insert(all.end(), entries.begin(), entries.end());
    }
    world.add("graphics/1280x720/mega/" + name + ".stream", readFile(buildPack(key, all)));
    return;
  }
  for (int d = 0; d < NUM_DIRS; ++d) {
    // missingDirection defaults to -1, which no d matches. A real index leaves that direction
    // without a pack, so loading the set can fail on it.
    if (d == desc.missingDirection) continue;
    // Each direction is cached under the spec key plus its index, e.g. "<key>-5".
    std::string path = buildPack(key + "-" + std::to_string(d), directionEntries(desc, d));
    world.add("graphics/1280x720/mega/" + name + std::to_string(d) + ".stream", readFile(path));
  }
}

std::string walkerDefinition(const std::string& set, int x, int y, const char* dir, const std::string& more) {
  return "<megaset>" + set + "</megaset>\n<feet x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" dir=\"" + dir + "\"/>\n" + more;
}

void setUpWalkBand(float top, int rows, float width, float scale) {
  // Reset comes before init, so calling this again within one test starts from a fresh grid.
  g_location->m_router.reset();
  g_location->m_router.init(top, rows, width);
  LocationScale& line = g_location->m_scales[0];
  // A slope of zero makes the scale the same at every height: the intercept.
  line.slope = 0.0f;
  line.intercept = scale;
}

std::string shownFrame(const Mega& mega) {
  std::string entry = "?";
  // A pack that is not found, or an entry index outside it, shows as "?" instead of a name.
  if (PackedAnimation* pack = g_resourceCaches->getPackedAnimation(mega.m_animPath.c_str(), 0)) {
    if (mega.m_entry >= 0 && mega.m_entry < pack->entryCount()) entry = pack->stream().entry(mega.m_entry).main().name();
  }
  // The direction comes from the character and the entry name from its current pack, so the two
  // can differ partway through a turn ("ne stand_turn_right_to_stand0 3").
  const char* dir = kz8_mega_direction_name(mega.m_direction);
  return std::string(dir ? dir : "?") + " " + entry + " " + std::to_string(mega.m_frame);
}

void leaveStart(ObjectWorld& world, const Mega& mega) {
  // Steps only while the start action is current and something is queued behind it; a resting
  // character, or one already past its start, is left alone.
  if (mega.m_currentAction == 0 && mega.m_actionCount > 1) world.step();
}

bool resting(const Mega& mega) { return mega.m_currentAction == 0 && mega.m_actionCount == 1; }

std::vector<std::string> traceSteps(ObjectWorld& world, const Mega& mega, int steps) {
  // leaveStart runs first, so the first recorded entry is what the first queued action shows.
  leaveStart(world, mega);
  std::vector<std::string> trace;
  for (int i = 0; i < steps; ++i) {
    world.step();
    trace.push_back(shownFrame(mega));
  }
  return trace;
}

}  // namespace kz8test
