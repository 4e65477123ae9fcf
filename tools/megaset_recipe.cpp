// Reading character recipes: one command per line, '#' starts a comment,
// "include" reads another recipe in place. Commands that describe a sequence
// (key, event, png) belong to the last "sequence"; sequences belong to the
// last "pack".
#include "megaset_recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/xml.h"
#include "graphics/strm_format.h"
#include "stream_writer.h"
#include "tool_io.h"

namespace megaset {

namespace {

// The top recipe is read at depth 0 and each include adds one, so a chain of eight nested includes
// is read and a ninth fails. A recipe that includes itself also stops here instead of recursing
// without end.
const int MAX_INCLUDE_DEPTH = 8;
// The upper bound for the frame counts of sequences and talking bodies, and for event frames.
const int MAX_FRAMES = 0xFFFF;

using Words = std::vector<std::string>;

// Fills one Recipe line by line. The pack and sequence that later lines belong to are simply the
// back of the recipe's vectors, switched to the last talking body by m_inTalkBody. m_where holds
// the "path:line" of the line being read, so every failure names it.
class Reader {
 public:
  explicit Reader(Recipe& recipe) : m_recipe(recipe) {}
  void readFile(const std::string& path, int depth);

 private:
  // Before the first line is read m_where is empty, so the message would start with ": ". readFile
  // therefore throws its own message for the top file.
  [[noreturn]] void fail(const std::string& text) const { throw RecipeError{m_where + ": " + text}; }
  void command(const Words& w, const std::string& folder, int depth);
  void figure(const Words& w);
  void colour(const Words& w);
  void events(const std::string& path);
  void pose(const Words& w);
  void pack(const Words& w);
  void sequence(const Words& w);
  void key(const Words& w);
  void event(const Words& w);
  void png(const Words& w, const std::string& folder);
  void talkOn(const Words& w);
  void talkBody(const Words& w);
  void talkHead(const Words& w);
  Pack& currentPack(const char* command);
  // NAME=VALUE words from index first on, applied to the pose.
  void assign(const Words& w, size_t first, puppet::Pose* pose, bool* ease);
  Sequence& currentSequence(const char* command);
  float number(const std::string& text) const;
  int whole(const std::string& text, long low, long high) const;

  Recipe& m_recipe;
  std::string m_where;
  // Set by talkBody and cleared by pack and sequence. Between them, key, event and png lines go to
  // the last talking body instead of the last sequence.
  bool m_inTalkBody = false;  // key lines go to the last talking body
};

// Only the first '=' splits the word: "a=b=c" gives name "a" and value "b=c". A word without '='
// or starting with '=' (an empty name) is refused. An empty value, as in "yaw=", passes here and
// is refused by number().
bool split(const std::string& word, std::string* name, std::string* value) {
  size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  *name = word.substr(0, eq);
  *value = word.substr(eq + 1);
  return true;
}

// Includes are read at the point they appear, so their commands add to the same current pack and
// sequence as if pasted in. m_where is saved and restored so that lines after an include again
// name this file.
void Reader::readFile(const std::string& path, int depth) {
  if (depth > MAX_INCLUDE_DEPTH) fail("includes nested too deep at " + path);
  std::ifstream in(path);
  if (!in) {
    // The top file has no recipe line to point at, so its message carries no "path:line" prefix.
    if (m_where.empty()) throw RecipeError{"cannot read " + path};
    fail("cannot read " + path);
  }
  // include, events and png paths are resolved against the folder of the file the line is written
  // in, not the working folder.
  std::string folder = std::filesystem::path(path).parent_path().string();
  std::string line, saved = m_where;
  for (int number = 1; std::getline(in, line); ++number) {
    // Everything from the first '#' on is dropped, even a '#' inside a word or path.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    Words w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Numbers count every physical line from 1, blank and comment lines included, so messages
    // match an editor's line numbers.
    m_where = path + ":" + std::to_string(number);
    command(w, folder, depth);
  }
  m_where = saved;
}

// Commands are chosen by their first word together with the word count. A known command with the
// wrong count, such as "sequence walk" with no frame count, falls through to the
// unknown-or-incomplete error.
void Reader::command(const Words& w, const std::string& folder, int depth) {
  const std::string& c = w[0];
  auto relative = [&](const std::string& p) { return (std::filesystem::path(folder) / p).string(); };
  if (c == "include" && w.size() == 2) {
    readFile(relative(w[1]), depth + 1);
  } else if (c == "figure") {
    figure(w);
  } else if (c == "colour" && w.size() == 3) {
    colour(w);
  } else if (c == "events" && w.size() == 2) {
    events(relative(w[1]));
  } else if (c == "pose") {
    pose(w);
  } else if (c == "pack") {
    pack(w);
  } else if (c == "sequence" && w.size() == 3) {
    sequence(w);
  } else if (c == "key" && w.size() >= 2) {
    key(w);
  } else if (c == "event" && w.size() == 3) {
    event(w);
  } else if (c == "png" && (w.size() == 2 || w.size() == 3)) {
    png(w, folder);
  } else if (c == "talk-on" && w.size() >= 2) {
    talkOn(w);
  } else if (c == "talk-body" && w.size() == 3) {
    talkBody(w);
  } else if (c == "talk-head" && w.size() >= 3) {
    talkHead(w);
  } else {
    fail("unknown or incomplete command '" + c + "' (see --help)");
  }
}

// Refuses empty text, text with characters left after the number ("1.5x"), and infinities or NaN.
// Every value that passes is finite.
float Reader::number(const std::string& text) const {
  char* end = nullptr;
  float value = strtof(text.c_str(), &end);
  if (text.empty() || *end || !std::isfinite(value)) fail("'" + text + "' is no number");
  return value;
}

// The range is inclusive at both ends. For example, supersample takes 1 through 8, so "9" fails.
int Reader::whole(const std::string& text, long low, long high) const {
  long value;
  if (!stream_writer::parseInt(text, &value) || value < low || value > high)
    fail("'" + text + "' is no whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(value);
}

// A later figure line changes the same recipe.figure again, keeping every setting it does not
// name. The plan is set by every line.
void Reader::figure(const Words& w) {
  puppet::Figure& f = m_recipe.figure;
  if (w.size() < 2 || (w[1] != "human" && w[1] != "cat")) fail("figure takes human or cat");
  f.plan = w[1] == "cat" ? puppet::BODY_CAT : puppet::BODY_HUMAN;
  for (size_t i = 2; i < w.size(); ++i) {
    std::string name, value;
    if (!split(w[i], &name, &value)) fail("figure: '" + w[i] + "' is no NAME=VALUE");
    if (name == "height") f.height = number(value);
    else if (name == "step") f.step = number(value);
    else if (name == "outline") f.outline = number(value);
    else if (name == "supersample") f.supersample = whole(value, 1, 8);
    else if (name == "coat" && (value == "long" || value == "short")) f.longCoat = value == "long";
    else if (name == "hair" && (value == "bun" || value == "short")) f.bun = value == "bun";
    else if (name == "accent" && (value == "scarf" || value == "goggles" || value == "none")) {
      f.scarf = value == "scarf";
      f.goggles = value == "goggles";
    } else fail("figure: unknown setting " + w[i]);
  }
  // The ranges are checked after all settings of the line, so they also cover values kept from
  // defaults or earlier figure lines. They are written as negations so that any value outside the
  // range fails.
  if (!(f.height >= 8.0f && f.height <= 4096.0f)) fail("figure: height must be 8 to 4096 pixels");
  if (!(f.outline >= 0.0f && f.outline <= 32.0f)) fail("figure: outline must be 0 to 32 pixels");
  if (!(f.step >= 0.0f && f.step <= 4096.0f)) fail("figure: step must be 0 to 4096 pixels");
  // hasFigure gates keys and talking sets, both in check and in currentPack.
  m_recipe.hasFigure = true;
}

// Colours go into recipe.figure even before any figure line, and figure() leaves them untouched.
void Reader::colour(const Words& w) {
  int part = puppet::partIndex(w[1]);
  if (part < 0) fail("unknown part " + w[1]);
  if (!puppet::parseColour(w[2], &m_recipe.figure.colours[part])) fail("colour takes RRGGBB, not " + w[2]);
}

// Expects a root <events> element with <event name=.. ID=..> children. IDs must lie in 0..65535. A
// name seen again, in this table or a later one, takes the later ID.
void Reader::events(const std::string& path) {
  KZ8::XMLDocument document;
  if (!document.LoadFile(path.c_str()) || !document.RootElement() || document.RootElement()->ValueStr() != "events")
    fail("cannot read the event table " + path);
  for (const KZ8::XMLElement* e = document.RootElement()->FirstChildElement("event"); e;
       e = e->NextSiblingElement("event")) {
    const char* name = e->Attribute("name");
    int id;
    if (!name || e->QueryIntAttribute("ID", &id) != TIXML_SUCCESS || id < 0 || id > 0xFFFF)
      fail("an <event> without name or ID in " + path);
    m_recipe.events[name] = id;
  }
}

// Words are applied in order, so a parameter repeated on one line keeps its last value. The word
// "ease" is accepted only when an ease flag is passed (key lines). Elsewhere it fails as no
// PARAMETER=VALUE.
void Reader::assign(const Words& w, size_t first, puppet::Pose* pose, bool* ease) {
  for (size_t i = first; i < w.size(); ++i) {
    if (ease && w[i] == "ease") {
      *ease = true;
      continue;
    }
    std::string name, value;
    if (!split(w[i], &name, &value)) fail("'" + w[i] + "' is no PARAMETER=VALUE");
    int param = puppet::paramIndex(name);
    if (param < 0) fail("unknown pose parameter " + name);
    pose->v[param] = number(value);
  }
}

// A pose starts from the default Pose, or from a copy of an earlier named pose after "like", and
// then takes the line's parameters. Defining a name again replaces it, but keys and poses copied
// from it before keep the old values.
void Reader::pose(const Words& w) {
  if (w.size() < 2) fail("pose takes a name");
  puppet::Pose pose;
  size_t first = 2;
  if (w.size() >= 4 && w[2] == "like") {
    auto it = m_recipe.poses.find(w[3]);
    if (it == m_recipe.poses.end()) fail("unknown pose " + w[3]);
    pose = it->second;
    first = 4;
  }
  assign(w, first, &pose, nullptr);
  m_recipe.poses[w[1]] = pose;
}

// Settings are NAME=VALUE words. A page size that parseSize rejects falls through to the
// bad-setting error. Clearing m_inTalkBody sends the following key lines to this pack's sequences.
void Reader::pack(const Words& w) {
  if (w.size() < 3 || (w[2] != "per-direction" && w[2] != "single"))
    fail("pack takes a name and per-direction or single");
  Pack p;
  p.name = w[1];
  p.perDirection = w[2] == "per-direction";
  p.where = m_where;
  for (size_t i = 3; i < w.size(); ++i) {
    std::string name, value;
    if (!split(w[i], &name, &value)) fail("pack: '" + w[i] + "' is no NAME=VALUE");
    if (name == "version") p.version = whole(value, STREAM_VERSION_MIN, STREAM_VERSION_MAX);
    else if (name == "scale") p.scale = number(value);
    else if (name == "flags") p.flags = whole(value, 0, 0xFFFF);
    else if (name == "body-page" && stream_writer::parseSize(value, &p.bodyW, &p.bodyH)) continue;
    else if (name == "head-page" && stream_writer::parseSize(value, &p.headW, &p.headH)) continue;
    else fail("pack: bad setting " + w[i]);
  }
  // Refuses zero and negative scales.
  if (!(p.scale > 0.0f)) fail("pack: scale must be positive");
  for (const Pack& other : m_recipe.packs)
    if (other.name == p.name) fail("a second pack " + p.name);
  m_recipe.packs.push_back(p);
  m_inTalkBody = false;
}

// Used only by the talking-set commands. The human check sees the figure as read so far.
Pack& Reader::currentPack(const char* command) {
  if (m_recipe.packs.empty()) fail(std::string(command) + " before the first pack");
  if (m_recipe.hasFigure && m_recipe.figure.plan != puppet::BODY_HUMAN)
    fail(std::string(command) + ": only a human figure has a talking set");
  return m_recipe.packs.back();
}

// The names are appended in order, duplicates included. Whether they name sequences of this pack
// is checked by check() after the whole recipe is read.
void Reader::talkOn(const Words& w) {
  Pack& p = currentPack("talk-on");
  p.talkOn.insert(p.talkOn.end(), w.begin() + 1, w.end());
}

// A talking body needs at least one frame, while a plain sequence may have zero.
void Reader::talkBody(const Words& w) {
  Pack& p = currentPack("talk-body");
  for (const Sequence& s : p.talkBodies)
    if (s.name == w[1]) fail("a second talking body " + w[1] + " in pack " + p.name);
  Sequence s;
  s.name = w[1];
  s.frames = whole(w[2], 1, MAX_FRAMES);
  s.where = m_where;
  p.talkBodies.push_back(s);
  m_inTalkBody = true;
}

// Frame counts from 1 to 64 are accepted here. The face parameters from the fourth word on change
// the default Pose.
void Reader::talkHead(const Words& w) {
  Pack& p = currentPack("talk-head");
  for (const TalkHead& h : p.talkHeads)
    if (h.name == w[1]) fail("a second talking head " + w[1] + " in pack " + p.name);
  TalkHead h;
  h.name = w[1];
  h.frames = whole(w[2], 1, 64);
  h.where = m_where;
  assign(w, 3, &h.pose, nullptr);
  p.talkHeads.push_back(h);
}

// A sequence of 0 frames is allowed and needs neither keys nor png.
void Reader::sequence(const Words& w) {
  if (m_recipe.packs.empty()) fail("a sequence before the first pack");
  Pack& p = m_recipe.packs.back();
  for (const Sequence& s : p.sequences)
    if (s.name == w[1]) fail("a second sequence " + w[1] + " in pack " + p.name);
  Sequence s;
  s.name = w[1];
  s.frames = whole(w[2], 0, MAX_FRAMES);
  s.where = m_where;
  p.sequences.push_back(s);
  m_inTalkBody = false;
}

// m_inTalkBody is only set right after a talking body is pushed, so talkBodies.back() exists
// whenever it is true.
Sequence& Reader::currentSequence(const char* command) {
  if (m_inTalkBody) return m_recipe.packs.back().talkBodies.back();
  if (m_recipe.packs.empty() || m_recipe.packs.back().sequences.empty())
    fail(std::string(command) + " before the first sequence");
  return m_recipe.packs.back().sequences.back();
}

// The frame is a float and may lie outside 0..frames. A third word without '=' that is not "ease"
// names a pose to start from. For example, "key 8 walk ease yaw=10" copies pose walk, marks ease
// and sets yaw to 10.
void Reader::key(const Words& w) {
  Sequence& s = currentSequence("key");
  if (!s.pngFolder.empty()) fail("a sequence takes keys or png, not both");
  Key k;
  k.frame = number(w[1]);
  size_t first = 2;
  if (w.size() > 2 && w[2].find('=') == std::string::npos && w[2] != "ease") {
    auto it = m_recipe.poses.find(w[2]);
    if (it == m_recipe.poses.end()) fail("unknown pose " + w[2]);
    k.pose = it->second;
    first = 3;
  }
  assign(w, first, &k.pose, &k.ease);
  s.keys.push_back(k);
}

// The frame must be below the sequence's count, so a sequence of 0 frames takes no events. A
// second word that is no integer is looked up by name, so the events line naming the table must
// come before it.
void Reader::event(const Words& w) {
  Sequence& s = currentSequence("event");
  int frame = whole(w[1], 0, MAX_FRAMES);
  if (frame >= s.frames) fail("event on frame " + w[1] + " of a sequence of " + std::to_string(s.frames));
  long id;
  if (!stream_writer::parseInt(w[2], &id)) {
    auto it = m_recipe.events.find(w[2]);
    if (it == m_recipe.events.end()) fail("unknown event " + w[2] + " (name an event table with \"events\")");
    id = it->second;
  } else if (id < 0 || id > 0xFFFF) {
    fail("event ids are 0 to 65535");
  }
  s.events.push_back({frame, static_cast<int>(id)});
}

// The folder is joined to the recipe file's folder. The origin defaults to 0,0 as set in Sequence.
void Reader::png(const Words& w, const std::string& folder) {
  Sequence& s = currentSequence("png");
  if (!s.keys.empty() || !s.pngFolder.empty()) fail("a sequence takes keys or one png folder");
  s.pngFolder = (std::filesystem::path(folder) / w[1]).string();
  if (w.size() == 3) {
    std::string name, value;
    if (!split(w[2], &name, &value) || name != "origin" || !stream_writer::parsePair(value, &s.originX, &s.originY))
      fail("png: the second word is origin=X,Y");
  }
}

// Runs on the finished recipe, so these rules ignore line order. For example, a figure line after
// the keys still counts. Errors carry the "where" saved on the pack or sequence.
void check(const Recipe& recipe) {
  if (recipe.packs.empty()) throw RecipeError{"the recipe names no pack"};
  for (const Pack& p : recipe.packs) {
    if (p.sequences.empty()) throw RecipeError{p.where + ": pack " + p.name + " has no sequence"};
    for (const Sequence& s : p.sequences) {
      if (s.frames > 0 && s.keys.empty() && s.pngFolder.empty())
        throw RecipeError{s.where + ": sequence " + s.name + " has neither keys nor png"};
      if (!s.keys.empty() && !recipe.hasFigure)
        throw RecipeError{s.where + ": sequence " + s.name + " has keys but the recipe has no figure"};
    }
    for (const Sequence& s : p.talkBodies) {
      if (s.keys.empty()) throw RecipeError{s.where + ": talking body " + s.name + " has no keys"};
      if (!s.pngFolder.empty()) throw RecipeError{s.where + ": a talking body is drawn from keys, not png"};
    }
    if ((!p.talkBodies.empty() || !p.talkHeads.empty()) && !recipe.hasFigure)
      throw RecipeError{p.where + ": pack " + p.name + " has a talking set but the recipe has no figure"};
    for (const std::string& name : p.talkOn) {
      bool found = false;
      for (const Sequence& s : p.sequences) found = found || s.name == name;
      if (!found) throw RecipeError{p.where + ": talk-on names " + name + ", no sequence of pack " + p.name};
    }
  }
}

// Maps 0..1 to 0..1 with a flat start and end. For example, t = 0.25 gives 0.0625 × 2.5 = 0.15625,
// and t = 0.5 gives 0.5.
float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

// stable_sort keeps keys on the same frame in recipe order. poseAt then holds the last of them at
// that frame, and the frames before it move towards the first of them.
Recipe readRecipe(const std::string& path) {
  Recipe recipe;
  Reader(recipe).readFile(path, 0);
  check(recipe);
  auto byFrame = [](const Key& a, const Key& b) { return a.frame < b.frame; };
  for (Pack& p : recipe.packs) {
    for (Sequence& s : p.sequences) std::stable_sort(s.keys.begin(), s.keys.end(), byFrame);
    for (Sequence& s : p.talkBodies) std::stable_sort(s.keys.begin(), s.keys.end(), byFrame);
  }
  return recipe;
}

// Frame counts other than 10 use the seven-frame layout, and frames wrap by modulo. For example,
// frame 4 of a 7-frame head opens the mouth 0.9. Frame 1 of a 10-frame head reads -1, which gives
// a closed mouth with smile 1.
puppet::Pose mouthPose(const TalkHead& head, int frame) {
  // Mouth opening by frame; -1 is the smile of the fixed frame.
  static const float SEVEN[7] = {0.0f, 0.3f, 0.45f, 0.35f, 0.9f, 1.0f, -1.0f};
  static const float TEN[10] = {0.3f, -1.0f, 0.45f, 0.85f, 1.0f, 0.9f, 0.35f, 0.0f, 0.8f, 0.4f};
  float open = head.frames == 10 ? TEN[frame % 10] : SEVEN[frame % 7];
  puppet::Pose pose = head.pose;
  if (open < 0) {
    pose.v[puppet::P_MOUTH] = 0.0f;
    pose.v[puppet::P_SMILE] = 1.0f;
  } else {
    pose.v[puppet::P_MOUTH] = open;
  }
  return pose;
}

// Sequences without keys (PNG ones) get the default Pose. Keys are sorted by readRecipe. The
// search stops because here the last key's frame exceeds f. For example, keys 0 phase=0 and 8
// phase=0.5 give frame 2 t = 0.25, so phase 0.125. With ease on the second key t becomes 0.15625,
// so phase 0.078125.
puppet::Pose poseAt(const Sequence& sequence, int frame) {
  const std::vector<Key>& keys = sequence.keys;
  if (keys.empty()) return puppet::Pose();
  float f = static_cast<float>(frame);
  if (f <= keys.front().frame) return keys.front().pose;
  if (f >= keys.back().frame) return keys.back().pose;
  size_t next = 1;
  while (keys[next].frame <= f) ++next;
  const Key& a = keys[next - 1];
  const Key& b = keys[next];
  float t = (f - a.frame) / (b.frame - a.frame);
  if (b.ease) t = smoothstep(t);
  puppet::Pose pose;
  for (int i = 0; i < puppet::PARAM_COUNT; ++i) pose.v[i] = a.pose.v[i] + (b.pose.v[i] - a.pose.v[i]) * t;
  return pose;
}

}  // namespace megaset
