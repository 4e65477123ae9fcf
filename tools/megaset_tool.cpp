// kz8-data megaset: a walking character's packed animations from a recipe:
// its direction set (one pack per direction or one for all), its body
// animations and its blinks, drawn by the puppet figure or taken from PNG
// folders, written with the stream writer of `kz8-data anim stream`.
// `--check` reads sets back the way the engine loads them.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

#include "graphics/strm_format.h"
#include "megaset_check.h"
#include "megaset_recipe.h"
#include "puppet.h"
#include "stream_writer.h"
#include "tool.h"
#include "tool_io.h"

namespace {

// The text given to KZ8DATA_COMMAND for --help. It is also the recipe format reference that
// megaset_recipe.h points to.
const char* const USAGE =
    "usage: kz8-data megaset RECIPE OUTDIR\n"
    "       kz8-data megaset --check SET...\n"
    "\n"
    "Writes the packs a recipe names into OUTDIR: a per-direction pack NAME as\n"
    "NAME0.stream ... NAME7.stream, each holding the entries \"<sequence><d>\" of its\n"
    "direction d (0 n, 1 ne, 2 e, 3 se, 4 s, 5 sw, 6 w, 7 nw); a single pack as\n"
    "NAME.stream with the entries of all eight directions. Frames are drawn by a\n"
    "puppet figure (a jointed figure of ellipsoids and capsules seen from the\n"
    "direction, feet at the frame's origin, outlined and shaded in two tones) or\n"
    "read from PNG folders. Identical frames share one rectangle.\n"
    "\n"
    "--check reads each SET (a path without the direction digit and extension,\n"
    "as the engine names sets: SET0..SET7 when SET0 exists, else SET) and prints\n"
    "each direction's table of the 22 walking sequences as the engine builds it:\n"
    "the entry \"<sequence><d>\", the four stand turns counted one frame short, a\n"
    "missing sequence taken from \"stand<d>\". It refuses (status 1) a set with a\n"
    "turn sequence of fewer than 2 frames, a walk_to_idle_l/_r of 4 frames or\n"
    "fewer, a walk_to_stand_l/_r of 2 or fewer, no frames for walk_l in direction\n"
    "0 (neither walk_l0 nor stand0), or a sequence with some but not all of the\n"
    "four anchor tables, and a set with a direction's pack missing. It refuses\n"
    "a talking set the engine cannot use: a head of other than 7 or 10 frames,\n"
    "talking bodies without a \"normal\" head, and two bodies of an entry of\n"
    "which one's name occurs inside the other's (the engine picks a body by\n"
    "finding its name inside the gesture asked for).\n"
    "\n"
    "Recipe: one command per line; '#' starts a comment; paths are relative to\n"
    "the file they are written in.\n"
    "  include FILE              reads FILE here\n"
    "  figure human|cat [height=PX] [step=PX] [outline=PX] [supersample=N]\n"
    "         [coat=long|short] [hair=bun|short] [accent=scarf|goggles|none]\n"
    "      the puppet: height from the ground to the top of the head at scale 1;\n"
    "      step: pixels the character moves in one step (half a walk cycle), so\n"
    "      that a walk cycle of N frames at the engine's walk speed S (world units\n"
    "      per frame) and U world units per pixel wants step = N * S / U; outline\n"
    "      width in pixels (default 2); N x N samples per pixel (default 2)\n"
    "  colour PART RRGGBB        parts: coat trousers shoes skin hair accent eyes\n"
    "                            outline fur stripes chest flame\n"
    "  events FILE               an event table (globals/events.xml) for event names\n"
    "  pose NAME [like POSE] PARAM=VALUE...\n"
    "      a named pose: the parameters' defaults (or POSE's values) changed\n"
    "  pack NAME per-direction|single [version=4|5] [scale=S] [flags=N]\n"
    "       [body-page=WxH] [head-page=WxH]\n"
    "      the stream header (defaults: version 5, scale 1.0, flags 0, pages the\n"
    "      largest frame's); flags bit 1 premultiplied colours, bit 3 rows padded\n"
    "      to 4 bytes, bit 4 anchor points (the four foot points of every figure\n"
    "      frame), a high byte pads rows to that many bytes. A frame larger than a\n"
    "      given body page is refused.\n"
    "  sequence NAME FRAMES      a sequence of the last pack, for every direction\n"
    "  key FRAME [POSE] [PARAM=VALUE...] [ease]\n"
    "      the pose at FRAME (any number, also before 0 or past the end); the\n"
    "      frames between two keys take the values between theirs, linearly, or\n"
    "      smoothed when the later key says ease; before the first key the first,\n"
    "      after the last the last\n"
    "  event FRAME NAME|ID       an animation event on that frame\n"
    "  png FOLDER [origin=X,Y]   the frames of direction d are FOLDER/<d>/*.png in\n"
    "      name order, X,Y (default 0,0) their pixel at the feet; an optional\n"
    "      FOLDER/<d>/anchors.txt gives per frame a line of four points x,y\n"
    "      (pixels from the origin: left heel, left toe, right heel, right toe)\n"
    "\n"
    "  talk-on SEQUENCE...       the entries of these sequences of the last pack\n"
    "      carry its talking set (a human figure only)\n"
    "  talk-body NAME FRAMES     a talking body of the last pack; the key lines\n"
    "      that follow are its poses; drawn without the head, each frame with the\n"
    "      top of its neck as the head anchor\n"
    "  talk-head NAME FRAMES [PARAM=VALUE...]\n"
    "      a talking head (expression NAME) of the last pack: the head alone in\n"
    "      the default pose with these face parameters, its offset counted from\n"
    "      the top of the neck; each frame's mouth by the engine's layouts: 7\n"
    "      frames 0 closed, 1-3 small, 4-5 wide, 6 a smile; 10 frames 7 closed,\n"
    "      3/4/5/8 wide, 0/2/6/9 small, 1 a smile\n"
    "\n"
    "Pose parameters (angles in degrees, defaults in brackets):\n"
    "  yaw [0]        turn from the direction's facing, clockwise seen from above\n"
    "  phase [0]      walk cycle 0..1: 0 left foot mid-swing, 0.25 left heel down,\n"
    "                 0.5 right foot mid-swing, 0.75 right heel down; a foot on the\n"
    "                 ground moves back by step x stride per half cycle, so keys\n"
    "                 0 phase=0 and N phase=0.5 make a step of N frames that keeps\n"
    "                 the feet planted at the engine's speed\n"
    "  stride [0]     step length as a part of the figure's step (negative: back)\n"
    "  lift [1]       foot lift while swinging   stance [1]  feet apart\n"
    "  l-step, r-step [0]  a foot placed forward, as a part of the step\n"
    "  crouch [0]     0..1 hips lowered          sit [0]     0..1 (cat) haunches down\n"
    "  lean [0]  tilt [0]  twist [0]             torso forward, to the left, turned\n"
    "  head [0]  head-turn [0]                   head bowed, turned clockwise\n"
    "  breath [0]     0..1 chest raised          eyes [1]    1 open, 0 shut\n"
    "  l-pitch, r-pitch [0]   upper arm raised forward\n"
    "  l-out, r-out [6]       upper arm raised sideways\n"
    "  l-elbow, r-elbow [10]  elbow bend\n"
    "  l-twist, r-twist [0]   forearm turned towards the body\n"
    "  swing [1]      arm swing while walking    flame [0]   a lit match, 0..1\n"
    "  tail [0]  tail-up [0]                     (cat) tail swept right, raised\n"
    "  mouth [0]  smile [0]                      (talking heads) mouth open 0..1,\n"
    "                                            corners up 1 or down -1\n"
    "  brow [0]  brow-slant [0]  brow-skew [0]   brows raised, inner ends raised,\n"
    "                                            the left one raised\n"
    "\n"
    "Anchor points: the ground points of the left heel and toe, then the right\n"
    "heel and toe (a cat: left hind and front paw, right hind and front paw).\n";

// Level 6 packs these flat-shaded frames within a few percent of level 9 in
// half the time.
const int ZLIB_LEVEL = 6;

using stream_writer::Frame;
using stream_writer::StreamBuild;

// One drawing to make: a direction, a pose, and whether the whole figure, the body without the
// head, or the head alone is drawn.
struct Job {
  int direction;
  puppet::Pose pose;
  puppet::Layer layer;
};

// hardware_concurrency may return 0, so the count is kept between 1 and 16.
unsigned processors() { return std::max(1u, std::min(std::thread::hardware_concurrency(), 16u)); }

// Runs work(i) for i from 0 to count - 1 on up to threads threads.
void parallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work) {
  // Each worker takes the next free index from the shared counter, so items go to whichever thread
  // is idle. work must be callable from several threads at once for different i.
  std::atomic<size_t> next{0};
  auto worker = [&]() {
    for (size_t i; (i = next++) < count;) work(i);
  };
  // The thread count is clamped to at least 1 and at most count. For example, 3 items and 8
  // threads start 2 extra threads beside the caller. With 0 items the caller runs alone and
  // returns at once.
  threads = static_cast<unsigned>(std::min<size_t>(std::max(1u, threads), std::max<size_t>(count, 1)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  // The calling thread works too, so only threads - 1 threads are started. An exception leaving
  // work on a started thread ends the program through std::terminate, which is why writePacks
  // catches inside its work.
  worker();
  for (std::thread& t : pool) t.join();
}

// Draws every distinct (direction, pose) once.
std::vector<puppet::Drawing> drawAll(const puppet::Figure& figure, const std::vector<Job>& jobs, unsigned threads) {
  // Sized up front so each index writes its own element and no thread reallocates the vector.
  std::vector<puppet::Drawing> drawings(jobs.size());
  parallelFor(jobs.size(), threads,
              [&](size_t i) { drawings[i] = puppet::draw(figure, jobs[i].direction, jobs[i].pose, jobs[i].layer); });
  return drawings;
}

// The frames of one pack file: its directions' figure frames (and those of
// its talking set), drawn once each.
class PackFrames {
 public:
  // Maps every (direction, sequence, frame) to a job index and then draws all jobs in one parallel
  // pass. Identical (direction, layer, pose) triples share one job, so a pose held over ten frames
  // is drawn once. Sequences are keyed by their address in the recipe, which must stay unchanged
  // while this object is used.
  PackFrames(const megaset::Recipe& recipe, const megaset::Pack& pack, const std::vector<int>& directions,
             unsigned threads) {
    for (int d : directions) {
      for (const megaset::Sequence& s : pack.sequences)
        if (!s.keys.empty())
          for (int f = 0; f < s.frames; ++f)
            m_frameJob[{d, &s, f}] = job(d, megaset::poseAt(s, f), puppet::LAYER_WHOLE);
      // Talking bodies and heads are drawn only when some sequence carries the talking set.
      if (pack.talkOn.empty()) continue;
      for (const megaset::Sequence& s : pack.talkBodies)
        for (int f = 0; f < s.frames; ++f) m_frameJob[{d, &s, f}] = job(d, megaset::poseAt(s, f), puppet::LAYER_BODY);
      for (const megaset::TalkHead& h : pack.talkHeads)
        for (int f = 0; f < h.frames; ++f) m_headJob[{d, &h, f}] = job(d, megaset::mouthPose(h, f), puppet::LAYER_HEAD);
    }
    m_drawings = drawAll(recipe.figure, m_jobs, threads);
  }
  const puppet::Drawing& drawing(int d, const megaset::Sequence* s, int f) const {
    // at() throws std::out_of_range for a frame that was never registered, such as one of a PNG
    // sequence.
    return m_drawings[m_frameJob.at({d, s, f})];
  }
  const puppet::Drawing& head(int d, const megaset::TalkHead* h, int f) const {
    return m_drawings[m_headJob.at({d, h, f})];
  }

 private:
  // Returns the index of an existing identical job, or appends a new one. The map's tuple ordering
  // is what merges equal poses.
  size_t job(int d, const puppet::Pose& pose, puppet::Layer layer) {
    auto key = std::make_tuple(d, static_cast<int>(layer), pose);
    auto it = m_index.find(key);
    if (it == m_index.end()) {
      it = m_index.emplace(key, m_jobs.size()).first;
      m_jobs.push_back({d, pose, layer});
    }
    return it->second;
  }

  std::vector<Job> m_jobs;
  std::map<std::tuple<int, int, puppet::Pose>, size_t> m_index;
  std::vector<puppet::Drawing> m_drawings;
  // Both maps hold indices into m_jobs, which are also indices into m_drawings since drawAll keeps
  // job order.
  std::map<std::tuple<int, const megaset::Sequence*, int>, size_t> m_frameJob;
  std::map<std::tuple<int, const megaset::TalkHead*, int>, size_t> m_headJob;
};

// The eight floats are four x,y points. A point that anchorFits rejects is reported through
// buildFail, naming the point, the frame and the entry name "<sequence><d>".
void checkAnchorsFit(const megaset::Sequence& s, int d, int f, const float* anchors) {
  for (int k = 0; k < 4; ++k)
    if (!stream_writer::anchorFits(anchors[2 * k], anchors[2 * k + 1]))
      stream_writer::buildFail(s.where + ": anchor " + std::to_string(k) + " of frame " + std::to_string(f) + " of " +
                               s.name + std::to_string(d) + " lies too far out for the stream");
}

void checkPageFits(const megaset::Pack& pack, const megaset::Sequence& s, int d, const Frame& f) {
  // A negative bodyW means no body page was given (the page takes the largest frame's size), so
  // nothing is checked. For example, with body-page 128x128 a frame of 130 x 90 fails.
  if (pack.bodyW < 0 || (f.width <= pack.bodyW && f.height <= pack.bodyH)) return;
  stream_writer::buildFail(s.where + ": frame " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                           " of " + s.name + std::to_string(d) + " is larger than the body page " +
                           std::to_string(pack.bodyW) + " x " + std::to_string(pack.bodyH));
}

// A missing file yields no anchors and no error. Blank lines are skipped, and every other line
// needs exactly four x,y words. The n == 4 test comes first so a fifth word fails before parsePair
// would write past the array. The count of lines must equal the frame count.
std::vector<std::array<float, 8>> readAnchors(const std::string& path, int frames, const std::string& where) {
  std::vector<std::array<float, 8>> anchors;
  std::ifstream in(path);
  if (!in) return anchors;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::array<float, 8> points{};
    std::string word;
    int n = 0;
    for (; words >> word; ++n)
      if (n == 4 || !stream_writer::parsePair(word, &points[2 * n], &points[2 * n + 1]))
        stream_writer::buildFail(where + ": " + path + ": a line takes four x,y points");
    if (n == 0) continue;
    if (n != 4) stream_writer::buildFail(where + ": " + path + ": a line takes four x,y points");
    anchors.push_back(points);
  }
  if (static_cast<int>(anchors.size()) != frames)
    stream_writer::buildFail(where + ": " + path + " has " + std::to_string(anchors.size()) + " lines for " +
                             std::to_string(frames) + " frames");
  return anchors;
}

// The main sequence of one direction's entry from PNG files.
void addPngFrames(StreamBuild& build, const megaset::Pack& pack, const megaset::Sequence& s, int d,
                  stream_writer::Sequence* out) {
  // Files are sorted by their full path strings, so "10.png" comes before "2.png". A missing
  // folder gives no files, which fails unless the sequence has 0 frames.
  std::string folder = s.pngFolder + "/" + std::to_string(d);
  std::vector<std::string> files;
  if (std::filesystem::is_directory(folder))
    for (const auto& item : std::filesystem::directory_iterator(folder))
      if (item.path().extension() == ".png") files.push_back(item.path().string());
  std::sort(files.begin(), files.end());
  if (static_cast<int>(files.size()) != s.frames)
    stream_writer::buildFail(s.where + ": " + folder + " holds " + std::to_string(files.size()) + " PNG files for " +
                             std::to_string(s.frames) + " frames");
  auto anchors = readAnchors(folder + "/anchors.txt", s.frames, s.where);
  for (int f = 0; f < s.frames; ++f) {
    Frame frame;
    std::string error;
    if (!stream_writer::loadFrame(files[f], &frame, nullptr, &error))
      stream_writer::buildFail("cannot read " + files[f] + ": " + error);
    // Negating the rounded origin puts the origin pixel at the drawing position. For example,
    // origin=32,60 gives x = -32 and y = -60. The offset is set before trim.
    frame.x = -static_cast<int>(std::lround(s.originX));
    frame.y = -static_cast<int>(std::lround(s.originY));
    stream_writer::trim(&frame);
    checkPageFits(pack, s, d, frame);
    stream_writer::SeqFrame sf;
    sf.rect = stream_writer::addRect(build, std::move(frame));
    // A frame gets anchors only when anchors.txt exists and the pack's flags ask for anchor
    // points.
    if (!anchors.empty() && (pack.flags & STREAM_FLAG_ANCHORS)) {
      sf.hasAnchors = true;
      std::copy(anchors[f].begin(), anchors[f].end(), sf.anchors);
      checkAnchorsFit(s, d, f, sf.anchors);
    }
    out->frames.push_back(sf);
  }
}

void addFigureFrames(StreamBuild& build, const PackFrames& drawn, const megaset::Pack& pack,
                     const megaset::Sequence& s, int d, stream_writer::Sequence* out) {
  // Draws nothing itself: every frame comes from the PackFrames drawings, so the sequence's frames
  // must have been registered for direction d there.
  for (int f = 0; f < s.frames; ++f) {
    const puppet::Drawing& drawing = drawn.drawing(d, &s, f);
    // tooLarge marks a pose whose drawing exceeds puppet::MAX_DRAWING. It is refused instead of
    // being written.
    if (drawing.tooLarge)
      stream_writer::buildFail(s.where + ": the pose of frame " + std::to_string(f) + " of " + s.name +
                               std::to_string(d) + " spreads the figure over more than " +
                               std::to_string(puppet::MAX_DRAWING) + " pixels");
    Frame frame = drawing.image;
    checkPageFits(pack, s, d, frame);
    stream_writer::SeqFrame sf;
    sf.rect = stream_writer::addRect(build, std::move(frame));
    // Figure frames always have anchors from the drawing when the flag is set, unlike PNG frames,
    // which need anchors.txt.
    if (pack.flags & STREAM_FLAG_ANCHORS) {
      sf.hasAnchors = true;
      std::copy(drawing.anchors, drawing.anchors + 8, sf.anchors);
      checkAnchorsFit(s, d, f, sf.anchors);
    }
    out->frames.push_back(sf);
  }
}

bool carriesTalkingSet(const megaset::Pack& pack, const megaset::Sequence& s) {
  // A linear search of the talk-on names for this sequence's name.
  return std::find(pack.talkOn.begin(), pack.talkOn.end(), s.name) != pack.talkOn.end();
}

// The talking set of one direction's entry: the bodies, each frame with the
// point where the head goes, and the heads on the head page.
void addTalkingSet(StreamBuild& build, const PackFrames& drawn, const megaset::Pack& pack, int d,
                   stream_writer::Entry* entry) {
  for (const megaset::Sequence& s : pack.talkBodies) {
    stream_writer::Sequence body;
    body.name = s.name;
    body.events = s.events;
    // addFigureFrames appends s.frames frames to the empty body, so index f below is frame f. The
    // head anchor is the top of the neck in each drawing.
    addFigureFrames(build, drawn, pack, s, d, &body);
    for (int f = 0; f < s.frames; ++f) {
      const puppet::Drawing& drawing = drawn.drawing(d, &s, f);
      body.frames[f].hasHead = true;
      body.frames[f].head[0] = drawing.neck[0];
      body.frames[f].head[1] = drawing.neck[1];
      if (!stream_writer::anchorFits(drawing.neck[0], drawing.neck[1]))
        stream_writer::buildFail(s.where + ": the head anchor of frame " + std::to_string(f) + " of " + s.name +
                                 " lies too far out for the stream");
    }
    entry->bodies.push_back(std::move(body));
  }
  // Heads carry no events or anchors. Their size is checked only when a head page was given.
  for (const megaset::TalkHead& h : pack.talkHeads) {
    stream_writer::Sequence head;
    head.name = h.name;
    head.isHead = true;
    for (int f = 0; f < h.frames; ++f) {
      Frame frame = drawn.head(d, &h, f).image;
      if (pack.headW >= 0 && (frame.width > pack.headW || frame.height > pack.headH))
        stream_writer::buildFail(h.where + ": head frame " + std::to_string(frame.width) + " x " +
                                 std::to_string(frame.height) + " of " + h.name + " is larger than the head page " +
                                 std::to_string(pack.headW) + " x " + std::to_string(pack.headH));
      stream_writer::SeqFrame sf;
      sf.rect = stream_writer::addRect(build, std::move(frame));
      head.frames.push_back(sf);
    }
    entry->heads.push_back(std::move(head));
  }
}

// One stream file of a pack: the entries of its directions.
struct PackFile {
  // Points into recipe.packs, so the recipe must outlive the build. name is the file stem without
  // ".stream".
  const megaset::Pack* pack;
  std::string name;
  std::vector<int> directions;
};

// Draws all frames of the file first, then writes one entry per (direction, sequence): every
// sequence of the first direction, then of the next. Each entry is named "<sequence><d>".
Bytes buildPackFile(const megaset::Recipe& recipe, const PackFile& file, unsigned threads) {
  const megaset::Pack& pack = *file.pack;
  PackFrames drawn(recipe, pack, file.directions, threads);
  StreamBuild build;
  build.version = pack.version;
  build.scale = pack.scale;
  build.flags = static_cast<uint16_t>(pack.flags);
  build.bodyW = pack.bodyW;
  build.bodyH = pack.bodyH;
  build.headW = pack.headW;
  build.headH = pack.headH;
  build.zlibLevel = ZLIB_LEVEL;
  for (int d : file.directions)
    for (const megaset::Sequence& s : pack.sequences) {
      stream_writer::Entry entry;
      entry.main.name = s.name + std::to_string(d);
      entry.main.events = s.events;
      if (!s.pngFolder.empty()) addPngFrames(build, pack, s, d, &entry.main);
      else addFigureFrames(build, drawn, pack, s, d, &entry.main);
      if (carriesTalkingSet(pack, s)) addTalkingSet(build, drawn, pack, d, &entry);
      build.entries.push_back(std::move(entry));
    }
  // For example, a single pack with 8192 sequences makes 8 × 8192 = 65536 entries and is refused.
  if (build.entries.size() > 0xFFFF) stream_writer::buildFail(pack.where + ": more than 65535 entries");
  return stream_writer::writeStream(build);
}

// A single pack becomes one file holding directions 0 to 7. A per-direction pack becomes eight
// files, NAME0 to NAME7, each holding one direction.
std::vector<PackFile> packFiles(const megaset::Recipe& recipe) {
  std::vector<PackFile> files;
  for (const megaset::Pack& pack : recipe.packs) {
    if (!pack.perDirection) {
      files.push_back({&pack, pack.name, {0, 1, 2, 3, 4, 5, 6, 7}});
      continue;
    }
    for (int d = 0; d < 8; ++d) files.push_back({&pack, pack.name + std::to_string(d), {d}});
  }
  return files;
}

// Builds the files side by side (their palettes and packing are serial work),
// each drawing its frames on the processors left over.
void writePacks(const megaset::Recipe& recipe, const std::string& outDir) {
  // Files are built in parallel while drawing inside each uses the processors left. For example,
  // 16 processors and 8 files give 8 outer and 2 inner threads, and one file gets 16 inner
  // threads.
  std::vector<PackFile> files = packFiles(recipe);
  unsigned outer = static_cast<unsigned>(std::min<size_t>(processors(), files.size()));
  unsigned inner = std::max(1u, processors() / outer);
  // One slot per file so threads never share a string. A failing file does not stop the others,
  // and files that succeed are still written.
  std::vector<std::string> errors(files.size());
  parallelFor(files.size(), outer, [&](size_t i) {
    try {
      Bytes bytes = buildPackFile(recipe, files[i], inner);
      std::filesystem::path path = std::filesystem::path(outDir) / (files[i].name + ".stream");
      std::error_code ignored;
      // A failure to create the folder is ignored here and shows up as a failed write.
      std::filesystem::create_directories(path.parent_path(), ignored);
      if (!tool_write_file(path.string(), bytes)) stream_writer::buildFail("cannot write " + path.string());
    } catch (const stream_writer::StreamBuildError& error) {
      errors[i] = error.text;
    }
  });
  // After all files finish, the first error in file order is raised.
  for (const std::string& error : errors)
    if (!error.empty()) stream_writer::buildFail(error);
}

// Everything after --check goes to megaset_check as set paths. The recipe is read and checked
// before the output folder is made, so a bad recipe creates no folder.
int runMegaset(const ToolArgs& args) {
  if (!args.empty() && args[0] == "--check") return megaset_check(ToolArgs(args.begin() + 1, args.end()));
  if (args.size() != 2) return tool_fail("megaset takes RECIPE and OUTDIR (see --help)");
  try {
    megaset::Recipe recipe = megaset::readRecipe(args[0]);
    std::error_code error;
    std::filesystem::create_directories(args[1], error);
    // create_directories reports no error for an existing folder, so the folder is checked by
    // is_directory instead of by the error code.
    if (!std::filesystem::is_directory(args[1])) return tool_fail("megaset: cannot make the folder " + args[1]);
    writePacks(recipe, args[1]);
  } catch (const megaset::RecipeError& error) {
    return tool_fail("megaset: " + error.text);
  } catch (const stream_writer::StreamBuildError& error) {
    return tool_fail("megaset: " + error.text);
  }
  return 0;
}

}  // namespace

// Registers the subcommand "megaset" with its one-line summary, its --help text and runMegaset.
KZ8DATA_COMMAND(megaset, "megaset", "walking characters' packs from a recipe (puppet figure or PNGs); --check sets",
                USAGE, runMegaset);
