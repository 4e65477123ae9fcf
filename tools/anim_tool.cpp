// kz8-data anim: animations from PNG frames. "pages" writes a texture-page
// animation (RTEX pages and an XML frame list), "stream" a "STRM" packed
// animation from an XML description, "dump" prints a stream's structure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "core/xml.h"
#include "graphics/stream_data.h"
#include "graphics/strm_format.h"
#include "image_rtex.h"
#include "stream_writer.h"
#include "tool.h"
#include "tool_io.h"

namespace {

using namespace stream_writer;

// Printed for --help; it also sets out the description format that readDescription and
// readSequence accept.
const char* const USAGE =
    "usage: kz8-data anim pages [options] OUT FRAME.png...\n"
    "       kz8-data anim stream DESCRIPTION.xml OUT.stream\n"
    "       kz8-data anim dump FILE.stream\n"
    "\n"
    "pages: a texture-page animation: the frames laid out in rows on one page\n"
    "OUT.tex, or on numbered pages OUT_0.tex, OUT_1.tex, ..., and the frame list\n"
    "OUT.xml (written when there is more than one frame, an offset or trimming).\n"
    "  --columns N    frames per row (default: all in one row)\n"
    "  --per-page N   frames per page, on numbered pages (at most 8 pages)\n"
    "  --numbered     name a single page OUT_0.tex\n"
    "  --offset X,Y   every frame's offset from the drawing position\n"
    "  --centre       each frame's offset is minus half its size\n"
    "  --trim         crop transparent borders (offsets follow; origWidth and\n"
    "                 origHeight keep the untrimmed size)\n"
    "  --rgb          store 3 bytes per pixel (default: RGBA when a frame has alpha)\n"
    "\n"
    "stream: a \"STRM\" packed animation. The description (image paths relative to it):\n"
    "  <stream version=\"4|5\" scale=\"1.0\" flags=\"0x18\" body-page=\"WxH\" head-page=\"WxH\">\n"
    "    <entry>\n"
    "      <main name=\"stand0\">\n"
    "        <frame image=\"a.png\" origin=\"X,Y\" anchors=\"x,y x,y x,y x,y\"/>\n"
    "        <event frame=\"3\" id=\"12\"/>\n"
    "      </main>\n"
    "      <head name=\"normal\"> <frame image=\"h.png\" origin=\"X,Y\"/> ... </head>\n"
    "      <body name=\"gesture1\"> <frame image=\"b.png\" origin=\"X,Y\" head=\"x,y\"/> </body>\n"
    "    </entry>\n"
    "  </stream>\n"
    "  version 5 carries the scale (default 1.0). flags: bit 1 premultiplied\n"
    "  colours (the palette is premultiplied), bit 3 rows padded to 4 bytes, bit 4\n"
    "  anchor points, a high byte pads rows to that many bytes (a power of two).\n"
    "  origin is the pixel of the image at the drawing position (default 0,0).\n"
    "  anchors (all four foot points, or none in a sequence) and head (the body\n"
    "  frame's head position) are pixels from the origin, stored in quarters.\n"
    "  A frame without image is empty; rect=\"N\" names a rectangle index directly.\n"
    "  Page sizes default to the largest frame of the bodies and of the heads.\n"
    "  Pages and trimmed frames are at most 4096 pixels a side (the engine's\n"
    "  texture limit; a frame is one texture and is not split across pages).\n"
    "  Frames are trimmed to their opaque pixels, identical frames share one\n"
    "  rectangle, and all colours share one palette of 255 (index 0 transparent).\n"
    "\n"
    "dump: the stream's header, rectangles, entries, sequences, events and\n"
    "anchors, as the engine reads them (a damaged stream is reported).\n";

// ---------------------------------------------------------------------------
// pages
// ---------------------------------------------------------------------------

int runPages(const ToolArgs& args) {
  // Zero for columns or perPage means the option was not given; the defaults are filled in once
  // the frame count is known.
  long columns = 0, perPage = 0;
  bool numbered = false, centre = false, doTrim = false, rgb = false;
  float offsetX = 0, offsetY = 0;
  std::vector<std::string> positional;
  // An option that needs a value but comes last has hasValue false, so it falls through to the
  // unknown-or-incomplete error.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool hasValue = i + 1 < args.size();
    if (arg == "--columns" && hasValue) {
      if (!parseInt(args[++i], &columns) || columns < 1) return tool_fail("anim pages: --columns takes a count");
    } else if (arg == "--per-page" && hasValue) {
      if (!parseInt(args[++i], &perPage) || perPage < 1) return tool_fail("anim pages: --per-page takes a count");
    } else if (arg == "--offset" && hasValue) {
      if (!parsePair(args[++i], &offsetX, &offsetY)) return tool_fail("anim pages: --offset takes X,Y");
    } else if (arg == "--numbered") {
      numbered = true;
    } else if (arg == "--centre") {
      centre = true;
    } else if (arg == "--trim") {
      doTrim = true;
    } else if (arg == "--rgb") {
      rgb = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return tool_fail("anim pages: unknown or incomplete option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2) return tool_fail("anim pages takes OUT and at least one FRAME.png (see --help)");
  std::string out = positional[0];
  std::vector<Frame> frames(positional.size() - 1);
  bool anyAlpha = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string error;
    bool alpha = false;
    // loadFrame reports whether the PNG has alpha; a single frame with alpha makes every page RGBA
    // unless --rgb is given.
    if (!loadFrame(positional[i + 1], &frames[i], &alpha, &error))
      return tool_fail("anim pages: cannot read " + positional[i + 1] + ": " + error);
    anyAlpha = anyAlpha || alpha;
    Frame& f = frames[i];
    // --centre overrides --offset. For example, width 33 gives an x offset of -16 by integer
    // division, and --offset 2.5 rounds to 3 with lround.
    f.x = centre ? -(f.width / 2) : static_cast<int>(std::lround(offsetX));
    f.y = centre ? -(f.height / 2) : static_cast<int>(std::lround(offsetY));
    // Trimming runs after the offsets are set, so it moves them along with the crop.
    if (doTrim) trim(&f);
  }
  int count = static_cast<int>(frames.size());
  // Without --per-page all frames share one page.
  if (perPage == 0) perPage = count;
  // Pages round up, so 10 frames at 4 per page give 3 pages of 4, 4 and 2 frames. More than 8
  // pages fails before any page is written.
  int pageCount = (count + perPage - 1) / perPage;
  if (pageCount > 8) return tool_fail("anim pages: more than 8 pages");
  // Without --columns, a page's frames form one row.
  if (columns == 0) columns = perPage;
  int bpp = anyAlpha && !rgb ? 4 : 3;
  // A single page is written as OUT.tex unless --numbered asks for OUT_0.tex.
  bool multiPage = pageCount > 1 || numbered;

  std::ostringstream list;
  list << "<?xml version=\"1.0\"?>\n<animation>\n";
  // The frame list is needed when there are several frames. It is also switched on below for any
  // frame with an offset, a trimmed size or a place other than the page corner.
  bool needList = count > 1;
  for (int p = 0; p < pageCount; ++p) {
    int first = p * perPage, last = std::min(count, first + static_cast<int>(perPage));
    // Rows of `columns` frames; each row as tall as its tallest frame.
    std::vector<int> px(count), py(count);
    int pageW = 0, pageH = 0, rowY = 0, rowH = 0, x = 0;
    for (int i = first; i < last; ++i) {
      // A new row starts every `columns` frames on this page. With columns 2 and frames of 10x5,
      // 20x8 and 30x4, the first two sit at x 0 and 10 in an 8-pixel row and the third at (0, 8),
      // so the page is 30x12.
      if ((i - first) % columns == 0 && i != first) {
        rowY += rowH;
        rowH = 0;
        x = 0;
      }
      px[i] = x;
      py[i] = rowY;
      x += frames[i].width;
      rowH = std::max(rowH, frames[i].height);
      pageW = std::max(pageW, x);
      pageH = std::max(pageH, rowY + rowH);
    }
    // A page holding only empty frames still gets a 1x1 texture.
    pageW = std::max(pageW, 1);
    pageH = std::max(pageH, 1);
    // The buffer starts zero-filled, so space between frames is transparent in RGBA and black in
    // RGB.
    std::vector<uint8_t> pixels(size_t(pageW) * pageH * bpp, 0);
    for (int i = first; i < last; ++i) {
      const Frame& f = frames[i];
      for (int y = 0; y < f.height; ++y)
        for (int xx = 0; xx < f.width; ++xx)
          for (int c = 0; c < bpp; ++c)
            pixels[(size_t(py[i] + y) * pageW + px[i] + xx) * bpp + c] = f.rgba[(size_t(y) * f.width + xx) * 4 + c];
      // x and y are positions on the frame's own page, which page= names.
      list << "  <frame x=\"" << px[i] << "\" y=\"" << py[i] << "\" width=\"" << f.width << "\" height=\"" << f.height
           << "\" xOffset=\"" << f.x << "\" yOffset=\"" << f.y << "\" origWidth=\"" << f.origWidth
           << "\" origHeight=\"" << f.origHeight << "\" page=\"" << p << "\"/>\n";
      if (f.x || f.y || f.width != f.origWidth || f.height != f.origHeight || px[i] || py[i]) needList = true;
    }
    std::string name = multiPage ? out + "_" + std::to_string(p) + ".tex" : out + ".tex";
    // A failed write stops at once, and pages already written stay on disk.
    if (!tool_write_rtex(name, pageW, pageH, bpp, pixels.data())) return tool_fail("anim pages: cannot write " + name);
  }
  list << "</animation>\n";
  if (needList) {
    std::string text = list.str();
    if (!tool_write_file(out + ".xml", text.data(), text.size())) return tool_fail("anim pages: cannot write " + out + ".xml");
  }
  return 0;
}

// ---------------------------------------------------------------------------
// stream: description
// ---------------------------------------------------------------------------

using DescriptionError = StreamBuildError;

// Every description error ends here with its text. runStream catches StreamBuildError around both
// reading and writing and reports that text.
[[noreturn]] void descriptionFail(const std::string& text) { buildFail(text); }

// A missing attribute reads as an empty string, so an empty value counts as absent everywhere
// below.
std::string attribute(const KZ8::XMLElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value ? value : "";
}

void readSequence(StreamBuild& build, const KZ8::XMLElement* element, const std::string& folder, Sequence* seq) {
  seq->name = attribute(element, "name");
  // Each sequence needs a name; the message uses the element's own tag (main, head or body).
  if (seq->name.empty()) descriptionFail("a <" + element->ValueStr() + "> without a name");
  for (const KZ8::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& kind = child->ValueStr();
    std::string where = "sequence '" + seq->name + "': ";
    if (kind == "event") {
      // Both frame and id must be 16-bit values, so frame -1 or id 70000 fails.
      long frame, id;
      if (!parseInt(attribute(child, "frame"), &frame) || !parseInt(attribute(child, "id"), &id) || frame < 0 ||
          frame > 0xFFFF || id < 0 || id > 0xFFFF)
        descriptionFail(where + "an <event> needs frame and id (0 to 65535)");
      seq->events.push_back({static_cast<int>(frame), static_cast<int>(id)});
      continue;
    }
    // Any child other than <event> or <frame> is rejected.
    if (kind != "frame") descriptionFail(where + "unknown element <" + kind + ">");
    SeqFrame sf;
    std::string image = attribute(child, "image"), rect = attribute(child, "rect");
    // rect= takes precedence over image= and names a rectangle index directly; only its 0 to 65535
    // range is checked here.
    if (!rect.empty()) {
      long index;
      if (!parseInt(rect, &index) || index < 0 || index > 0xFFFF) descriptionFail(where + "bad rect index " + rect);
      sf.rect = static_cast<int>(index);
    } else {
      Frame f;
      // A frame without image= adds an empty Frame as its rectangle.
      if (!image.empty()) {
        std::string error;
        std::string path = (std::filesystem::path(folder) / image).string();
        if (!loadFrame(path, &f, nullptr, &error)) descriptionFail("cannot read " + path + ": " + error);
        float ox = 0, oy = 0;
        std::string origin = attribute(child, "origin");
        if (!origin.empty() && !parsePair(origin, &ox, &oy)) descriptionFail(where + "bad origin " + origin);
        // The offset is minus the origin: origin 12,30 places the image at (-12, -30) from the
        // drawing position before trim crops it.
        f.x = -static_cast<int>(std::lround(ox));
        f.y = -static_cast<int>(std::lround(oy));
        trim(&f);
      }
      sf.rect = addRect(build, std::move(f));
    }
    std::string anchors = attribute(child, "anchors");
    if (!anchors.empty()) {
      std::istringstream in(anchors);
      std::string point;
      int n = 0;
      while (in >> point) {
        // Checking n == 4 before parsing keeps a fifth point from being stored; fewer than four
        // points fail after the loop.
        if (n == 4 || !parsePair(point, &sf.anchors[2 * n], &sf.anchors[2 * n + 1]))
          descriptionFail(where + "anchors takes four x,y points");
        ++n;
      }
      if (n != 4) descriptionFail(where + "anchors takes four x,y points");
      // Every anchor must pass anchorFits, and so must the head point below.
      for (int k = 0; k < 4; ++k)
        if (!anchorFits(sf.anchors[2 * k], sf.anchors[2 * k + 1])) descriptionFail(where + "an anchor lies too far out");
      sf.hasAnchors = true;
    }
    std::string head = attribute(child, "head");
    if (!head.empty()) {
      if (!parsePair(head, &sf.head[0], &sf.head[1]) || !anchorFits(sf.head[0], sf.head[1]))
        descriptionFail(where + "bad head point " + head);
      sf.hasHead = true;
    }
    seq->frames.push_back(sf);
  }
  // Frame and event counts must fit in 16 bits.
  if (seq->frames.size() > 0xFFFF || seq->events.size() > 0xFFFF) descriptionFail("sequence '" + seq->name + "' is too long");
  // The first frame decides whether the sequence has anchors and head points, and every frame must
  // agree; an empty sequence has neither.
  bool anchors = !seq->frames.empty() && seq->frames[0].hasAnchors;
  bool heads = !seq->frames.empty() && seq->frames[0].hasHead;
  for (const SeqFrame& f : seq->frames) {
    if (f.hasAnchors != anchors) descriptionFail("sequence '" + seq->name + "': anchors on every frame or on none");
    if (f.hasHead != heads) descriptionFail("sequence '" + seq->name + "': head points on every frame or on none");
  }
}

void readDescription(const std::string& path, StreamBuild& build) {
  Bytes text;
  if (!tool_read_file(path, &text)) descriptionFail("cannot read " + path);
  // Parse reads a NUL-terminated string, so one is appended to the file's bytes.
  text.push_back(0);
  KZ8::XMLDocument document;
  document.Parse(reinterpret_cast<const char*>(text.data()));
  const KZ8::XMLElement* root = document.RootElement();
  if (document.Error() || !root || root->ValueStr() != "stream") descriptionFail(path + ": no <stream> element");
  // Image paths in the description are resolved against the description's own folder.
  std::string folder = std::filesystem::path(path).parent_path().string();

  // version defaults to 5 and must lie between STREAM_VERSION_MIN and STREAM_VERSION_MAX.
  long version = 5;
  std::string value = attribute(root, "version");
  if (!value.empty() && (!parseInt(value, &version) || version < STREAM_VERSION_MIN || version > STREAM_VERSION_MAX))
    descriptionFail("version must be 4 or 5");
  build.version = static_cast<int>(version);
  value = attribute(root, "scale");
  if (!value.empty()) {
    // strtof reads "abc" as 0, and !(scale > 0) also rejects NaN, so either fails; a missing scale
    // keeps the build's default.
    build.scale = strtof(value.c_str(), nullptr);
    if (!(build.scale > 0.0f)) descriptionFail("scale must be positive");
  }
  long flags = 0;
  value = attribute(root, "flags");
  if (!value.empty() && (!parseInt(value, &flags) || flags < 0 || flags > 0xFFFF)) descriptionFail("bad flags " + value);
  build.flags = static_cast<uint16_t>(flags);
  value = attribute(root, "body-page");
  if (!value.empty() && !parseSize(value, &build.bodyW, &build.bodyH)) descriptionFail("bad body-page " + value);
  value = attribute(root, "head-page");
  if (!value.empty() && !parseSize(value, &build.headW, &build.headH)) descriptionFail("bad head-page " + value);

  // Only <entry> elements may appear under <stream>. Each holds exactly one <main> and any number
  // of <head> and <body> sequences, in any order.
  for (const KZ8::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (e->ValueStr() != "entry") descriptionFail("unknown element <" + e->ValueStr() + "> in <stream>");
    Entry entry;
    bool hasMain = false;
    for (const KZ8::XMLElement* s = e->FirstChildElement(); s; s = s->NextSiblingElement()) {
      const std::string& kind = s->ValueStr();
      if (kind == "main") {
        if (hasMain) descriptionFail("an <entry> with two <main> sequences");
        readSequence(build, s, folder, &entry.main);
        hasMain = true;
      } else if (kind == "head") {
        // Each head sequence is appended and marked isHead before readSequence fills that element
        // in place.
        entry.heads.emplace_back();
        entry.heads.back().isHead = true;
        readSequence(build, s, folder, &entry.heads.back());
      } else if (kind == "body") {
        entry.bodies.emplace_back();
        readSequence(build, s, folder, &entry.bodies.back());
      } else {
        descriptionFail("unknown element <" + kind + "> in <entry>");
      }
    }
    if (!hasMain) descriptionFail("an <entry> without <main>");
    build.entries.push_back(std::move(entry));
  }
  // The entry count must also fit in 16 bits.
  if (build.entries.size() > 0xFFFF) descriptionFail("more than 65535 entries");
}

int runStream(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("anim stream takes DESCRIPTION.xml and OUT.stream (see --help)");
  StreamBuild build;
  Bytes out;
  // The output is written only after the description was read and the stream built without error,
  // so a failure leaves OUT.stream untouched.
  try {
    readDescription(args[0], build);
    out = writeStream(build);
  } catch (const DescriptionError& error) {
    return tool_fail("anim stream: " + error.text);
  }
  if (!tool_write_file(args[1], out)) return tool_fail("anim stream: cannot write " + args[1]);
  return 0;
}

// ---------------------------------------------------------------------------
// dump
// ---------------------------------------------------------------------------

void dumpSequence(const char* kind, const StreamSequence& seq) {
  // Prints a header line, then the rectangle index of each frame and every event. After that, for
  // each frame that has them, it prints the points of all STREAM_ANCHOR_TABLES anchor tables and
  // the head point.
  printf("    %s \"%s\": %d frames, %d events%s%s\n", kind, seq.name(), seq.frameCount(), seq.eventCount(),
         seq.hasAnchors() ? ", anchors" : "", seq.hasHeadAnchors() ? ", head anchors" : "");
  printf("      rectangles:");
  for (int f = 0; f < seq.frameCount(); ++f) printf(" %d", seq.rectIndex(f));
  printf("\n");
  for (int i = 0; i < seq.eventCount(); ++i) printf("      event: frame %d id %d\n", seq.event(i).frame, seq.event(i).id);
  for (int f = 0; f < seq.frameCount(); ++f) {
    if (seq.hasAnchors()) {
      printf("      frame %d anchors:", f);
      for (int t = 0; t < STREAM_ANCHOR_TABLES; ++t) printf(" (%g, %g)", seq.anchor(t, f).x, seq.anchor(t, f).y);
      printf("\n");
    }
    if (seq.hasHeadAnchors()) printf("      frame %d head: (%g, %g)\n", f, seq.headAnchor(f).x, seq.headAnchor(f).y);
  }
}

int runDump(const ToolArgs& args) {
  if (args.size() != 1) return tool_fail("anim dump takes FILE.stream (see --help)");
  Bytes data;
  if (!tool_read_file(args[0], &data)) return tool_fail("anim dump: cannot read " + args[0]);
  StreamData stream(data.data(), data.size(), args[0].c_str());  // a damaged stream ends here
  uint16_t flags = stream.flags();
  printf("stream %s: version %d, scale %g, %zu bytes\n", args[0].c_str(), stream.version(), stream.scale(), data.size());
  // rowPitch(1), the pitch that a one-wide row is rounded up to, is printed as the row padding.
  printf("flags 0x%04x: premultiplied %s, anchors %s, row padding %d\n", flags,
         flags & STREAM_FLAG_PREMULTIPLIED ? "yes" : "no", flags & STREAM_FLAG_ANCHORS ? "yes" : "no",
         stream.rowPitch(1));
  printf("pages: body %dx%d, head %dx%d; unpack buffer %zu bytes\n", stream.bodyPageWidth(), stream.bodyPageHeight(),
         stream.headPageWidth(), stream.headPageHeight(), stream.unpackBytes());
  int used = 0;
  // Index 0 is skipped, so only entries 1 onward are counted.
  for (uint32_t i = 1; i < STREAM_PALETTE_ENTRIES; ++i) used += stream.palette()[i] != 0;
  printf("palette: %d non-zero colours\n", used);
  printf("rectangles: %d\n", stream.rectCount());
  for (int i = 0; i < stream.rectCount(); ++i) {
    StreamRect r = stream.rect(i);
    printf("  #%d: at (%d, %d) size %dx%d, %u packed bytes%s\n", i, r.x, r.y, r.width, r.height, r.packedSize,
           r.empty() ? " (empty)" : "");
  }
  printf("entries: %d\n", stream.entryCount());
  for (int e = 0; e < stream.entryCount(); ++e) {
    StreamEntry entry = stream.entry(e);
    printf("  entry %d: %d heads, %d bodies\n", e, entry.headCount(), entry.bodyCount());
    dumpSequence("main", entry.main());
    for (int i = 0; i < entry.headCount(); ++i) dumpSequence("head", entry.head(i));
    for (int i = 0; i < entry.bodyCount(); ++i) dumpSequence("body", entry.body(i));
  }
  return 0;
}

// The mode is the first argument, and each runner gets the remaining arguments.
int runAnim(const ToolArgs& args) {
  if (args.empty()) return tool_fail("anim takes pages, stream or dump (see --help)");
  ToolArgs rest(args.begin() + 1, args.end());
  if (args[0] == "pages") return runPages(rest);
  if (args[0] == "stream") return runStream(rest);
  if (args[0] == "dump") return runDump(rest);
  return tool_fail("anim: unknown mode " + args[0] + " (pages, stream or dump)");
}

}  // namespace

// Registers the command name, its one-line summary, USAGE and runAnim.
KZ8DATA_COMMAND(anim, "anim", "animations from PNG frames: texture pages, STRM streams, stream dumps", USAGE, runAnim);
