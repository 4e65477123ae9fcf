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
#include "tool.h"
#include "tool_io.h"

namespace {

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
    "  Frames are trimmed to their opaque pixels, identical frames share one\n"
    "  rectangle, and all colours share one palette of 255 (index 0 transparent).\n"
    "\n"
    "dump: the stream's header, rectangles, entries, sequences, events and\n"
    "anchors, as the engine reads them (a damaged stream is reported).\n";

// ---------------------------------------------------------------------------
// Shared image helpers
// ---------------------------------------------------------------------------

// An RGBA image with the place of its top-left corner relative to an origin.
struct Frame {
  int width = 0, height = 0;
  int x = 0, y = 0;  // offset of the pixels from the drawing position
  int origWidth = 0, origHeight = 0;
  std::vector<uint8_t> rgba;
};

bool loadFrame(const std::string& path, Frame* frame, bool* hasAlpha, std::string* error) {
  ToolImage image;
  if (!tool_read_png(path, &image, error)) return false;
  frame->width = frame->origWidth = image.width;
  frame->height = frame->origHeight = image.height;
  frame->rgba.resize(size_t(image.width) * image.height * 4);
  for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
    for (int c = 0; c < 3; ++c) frame->rgba[i * 4 + c] = image.pixels[i * image.channels + c];
    frame->rgba[i * 4 + 3] = image.channels == 4 ? image.pixels[i * 4 + 3] : 255;
  }
  if (hasAlpha) *hasAlpha = image.channels == 4;
  return true;
}

// Crops to the pixels with alpha; a fully transparent frame becomes 0 x 0.
void trim(Frame* f) {
  int left = f->width, top = f->height, right = -1, bottom = -1;
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x)
      if (f->rgba[(size_t(y) * f->width + x) * 4 + 3]) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) {
    f->width = f->height = 0;
    f->rgba.clear();
    return;
  }
  int w = right - left + 1, h = bottom - top + 1;
  std::vector<uint8_t> cropped(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::copy_n(&f->rgba[(size_t(y + top) * f->width + left) * 4], w * 4, &cropped[size_t(y) * w * 4]);
  f->rgba.swap(cropped);
  f->x += left;
  f->y += top;
  f->width = w;
  f->height = h;
}

bool parsePair(const std::string& text, float* a, float* b) {
  char comma = 0;
  std::istringstream in(text);
  return (in >> *a >> comma >> *b) && comma == ',' && (in >> std::ws).eof();
}

bool parseSize(const std::string& text, int* w, int* h) {
  return sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w >= 0 && *h >= 0 && *w <= 0xFFFF && *h <= 0xFFFF;
}

bool parseInt(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = strtol(text.c_str(), &end, 0);
  return *end == 0;
}

// ---------------------------------------------------------------------------
// pages
// ---------------------------------------------------------------------------

int runPages(const ToolArgs& args) {
  long columns = 0, perPage = 0;
  bool numbered = false, centre = false, doTrim = false, rgb = false;
  float offsetX = 0, offsetY = 0;
  std::vector<std::string> positional;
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
    if (!loadFrame(positional[i + 1], &frames[i], &alpha, &error))
      return tool_fail("anim pages: cannot read " + positional[i + 1] + ": " + error);
    anyAlpha = anyAlpha || alpha;
    Frame& f = frames[i];
    f.x = centre ? -(f.width / 2) : static_cast<int>(std::lround(offsetX));
    f.y = centre ? -(f.height / 2) : static_cast<int>(std::lround(offsetY));
    if (doTrim) trim(&f);
  }
  int count = static_cast<int>(frames.size());
  if (perPage == 0) perPage = count;
  int pageCount = (count + perPage - 1) / perPage;
  if (pageCount > 8) return tool_fail("anim pages: more than 8 pages");
  if (columns == 0) columns = perPage;
  int bpp = anyAlpha && !rgb ? 4 : 3;
  bool multiPage = pageCount > 1 || numbered;

  std::ostringstream list;
  list << "<?xml version=\"1.0\"?>\n<animation>\n";
  bool needList = count > 1;
  for (int p = 0; p < pageCount; ++p) {
    int first = p * perPage, last = std::min(count, first + static_cast<int>(perPage));
    // Rows of `columns` frames; each row as tall as its tallest frame.
    std::vector<int> px(count), py(count);
    int pageW = 0, pageH = 0, rowY = 0, rowH = 0, x = 0;
    for (int i = first; i < last; ++i) {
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
    pageW = std::max(pageW, 1);
    pageH = std::max(pageH, 1);
    std::vector<uint8_t> pixels(size_t(pageW) * pageH * bpp, 0);
    for (int i = first; i < last; ++i) {
      const Frame& f = frames[i];
      for (int y = 0; y < f.height; ++y)
        for (int xx = 0; xx < f.width; ++xx)
          for (int c = 0; c < bpp; ++c)
            pixels[(size_t(py[i] + y) * pageW + px[i] + xx) * bpp + c] = f.rgba[(size_t(y) * f.width + xx) * 4 + c];
      list << "  <frame x=\"" << px[i] << "\" y=\"" << py[i] << "\" width=\"" << f.width << "\" height=\"" << f.height
           << "\" xOffset=\"" << f.x << "\" yOffset=\"" << f.y << "\" origWidth=\"" << f.origWidth
           << "\" origHeight=\"" << f.origHeight << "\" page=\"" << p << "\"/>\n";
      if (f.x || f.y || f.width != f.origWidth || f.height != f.origHeight || px[i] || py[i]) needList = true;
    }
    std::string name = multiPage ? out + "_" + std::to_string(p) + ".tex" : out + ".tex";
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

struct SeqFrame {
  int rect = -1;  // index into the rectangle table
  bool hasAnchors = false;
  float anchors[8] = {};
  bool hasHead = false;
  float head[2] = {};
};

struct Sequence {
  std::string name;
  std::vector<SeqFrame> frames;
  std::vector<std::pair<int, int>> events;  // frame, id
  bool isHead = false;
};

struct Entry {
  Sequence main;
  std::vector<Sequence> heads, bodies;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> rgba;  // empty: an empty frame
  std::vector<uint8_t> indices;
  Bytes packed;
};

struct StreamBuild {
  int version = 5;
  float scale = 1.0f;
  uint16_t flags = 0;
  int bodyW = -1, bodyH = -1, headW = -1, headH = -1;
  std::vector<Entry> entries;
  std::vector<Rect> rects;
  std::map<std::vector<uint8_t>, int> rectIndex;  // de-duplication key -> index
};

struct DescriptionError {
  std::string text;
};

[[noreturn]] void descriptionFail(const std::string& text) { throw DescriptionError{text}; }

std::string attribute(const KZ8::XMLElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value ? value : "";
}

int addRect(StreamBuild& build, Frame&& f) {
  std::vector<uint8_t> key;
  auto put = [&key](int v) {
    for (int i = 0; i < 4; ++i) key.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(f.x);
  put(f.y);
  put(f.width);
  put(f.height);
  key.insert(key.end(), f.rgba.begin(), f.rgba.end());
  auto it = build.rectIndex.find(key);
  if (it != build.rectIndex.end()) return it->second;
  if (f.x < -32768 || f.x > 32767 || f.y < -32768 || f.y > 32767 || f.width > 0xFFFF || f.height > 0xFFFF)
    descriptionFail("a frame is too large or too far from its origin");
  Rect r;
  r.x = f.x;
  r.y = f.y;
  r.width = f.width;
  r.height = f.height;
  r.rgba = std::move(f.rgba);
  int index = static_cast<int>(build.rects.size());
  build.rects.push_back(std::move(r));
  build.rectIndex[key] = index;
  if (build.rects.size() > 0xFFFF) descriptionFail("more than 65535 frame rectangles");
  return index;
}

void readSequence(StreamBuild& build, const KZ8::XMLElement* element, const std::string& folder, Sequence* seq) {
  seq->name = attribute(element, "name");
  if (seq->name.empty()) descriptionFail("a <" + element->ValueStr() + "> without a name");
  for (const KZ8::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& kind = child->ValueStr();
    std::string where = "sequence '" + seq->name + "': ";
    if (kind == "event") {
      long frame, id;
      if (!parseInt(attribute(child, "frame"), &frame) || !parseInt(attribute(child, "id"), &id) || frame < 0 ||
          frame > 0xFFFF || id < 0 || id > 0xFFFF)
        descriptionFail(where + "an <event> needs frame and id (0 to 65535)");
      seq->events.push_back({static_cast<int>(frame), static_cast<int>(id)});
      continue;
    }
    if (kind != "frame") descriptionFail(where + "unknown element <" + kind + ">");
    SeqFrame sf;
    std::string image = attribute(child, "image"), rect = attribute(child, "rect");
    if (!rect.empty()) {
      long index;
      if (!parseInt(rect, &index) || index < 0 || index > 0xFFFF) descriptionFail(where + "bad rect index " + rect);
      sf.rect = static_cast<int>(index);
    } else {
      Frame f;
      if (!image.empty()) {
        std::string error;
        std::string path = (std::filesystem::path(folder) / image).string();
        if (!loadFrame(path, &f, nullptr, &error)) descriptionFail("cannot read " + path + ": " + error);
        float ox = 0, oy = 0;
        std::string origin = attribute(child, "origin");
        if (!origin.empty() && !parsePair(origin, &ox, &oy)) descriptionFail(where + "bad origin " + origin);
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
        if (n == 4 || !parsePair(point, &sf.anchors[2 * n], &sf.anchors[2 * n + 1]))
          descriptionFail(where + "anchors takes four x,y points");
        ++n;
      }
      if (n != 4) descriptionFail(where + "anchors takes four x,y points");
      sf.hasAnchors = true;
    }
    std::string head = attribute(child, "head");
    if (!head.empty()) {
      if (!parsePair(head, &sf.head[0], &sf.head[1])) descriptionFail(where + "bad head point " + head);
      sf.hasHead = true;
    }
    seq->frames.push_back(sf);
  }
  if (seq->frames.size() > 0xFFFF || seq->events.size() > 0xFFFF) descriptionFail("sequence '" + seq->name + "' is too long");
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
  text.push_back(0);
  KZ8::XMLDocument document;
  document.Parse(reinterpret_cast<const char*>(text.data()));
  const KZ8::XMLElement* root = document.RootElement();
  if (document.Error() || !root || root->ValueStr() != "stream") descriptionFail(path + ": no <stream> element");
  std::string folder = std::filesystem::path(path).parent_path().string();

  long version = 5;
  std::string value = attribute(root, "version");
  if (!value.empty() && (!parseInt(value, &version) || version < STREAM_VERSION_MIN || version > STREAM_VERSION_MAX))
    descriptionFail("version must be 4 or 5");
  build.version = static_cast<int>(version);
  value = attribute(root, "scale");
  if (!value.empty()) {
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
  if (build.entries.size() > 0xFFFF) descriptionFail("more than 65535 entries");
}

// ---------------------------------------------------------------------------
// stream: palette and pixels
// ---------------------------------------------------------------------------

struct ColourBox {
  std::vector<std::pair<uint32_t, uint32_t>> colours;  // colour, pixel count
};

int widestChannel(const ColourBox& box, int* range) {
  int best = 0;
  *range = -1;
  for (int c = 0; c < 4; ++c) {
    int lo = 255, hi = 0;
    for (const auto& [colour, count] : box.colours) {
      int v = (colour >> (8 * c)) & 0xFF;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (hi - lo > *range) {
      *range = hi - lo;
      best = c;
    }
  }
  return best;
}

// Up to 255 colours for the used RGBA values (median cut by pixel count);
// fills the palette from index 1 and maps each colour to its index.
void buildPalette(const std::map<uint32_t, uint32_t>& histogram, uint32_t palette[256],
                  std::map<uint32_t, uint8_t>* mapping) {
  std::vector<ColourBox> boxes(1);
  for (const auto& entry : histogram) boxes[0].colours.push_back(entry);
  if (histogram.empty()) boxes.clear();
  while (boxes.size() < 255) {
    int split = -1, bestRange = 0, channel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colours.size() < 2) continue;
      int range;
      int c = widestChannel(boxes[i], &range);
      if (range > bestRange) {
        bestRange = range;
        split = static_cast<int>(i);
        channel = c;
      }
    }
    if (split < 0) break;
    auto& colours = boxes[split].colours;
    std::sort(colours.begin(), colours.end(), [channel](const auto& a, const auto& b) {
      return ((a.first >> (8 * channel)) & 0xFF) < ((b.first >> (8 * channel)) & 0xFF);
    });
    uint64_t total = 0, half = 0;
    for (const auto& c : colours) total += c.second;
    size_t cut = 1;
    for (size_t i = 0; i + 1 < colours.size(); ++i) {
      half += colours[i].second;
      cut = i + 1;
      if (half * 2 >= total) break;
    }
    ColourBox upper;
    upper.colours.assign(colours.begin() + cut, colours.end());
    colours.resize(cut);
    boxes.push_back(std::move(upper));
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    uint64_t sum[4] = {}, count = 0;
    for (const auto& [colour, n] : boxes[i].colours) {
      for (int c = 0; c < 4; ++c) sum[c] += uint64_t((colour >> (8 * c)) & 0xFF) * n;
      count += n;
      (*mapping)[colour] = static_cast<uint8_t>(i + 1);
    }
    uint32_t texel = 0;
    for (int c = 0; c < 4; ++c) texel |= uint32_t((sum[c] + count / 2) / count) << (8 * c);
    palette[i + 1] = texel;
  }
}

uint32_t texelOf(const uint8_t* p, bool premultiplied) {
  uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
  if (premultiplied) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  return r | (g << 8) | (b << 16) | (a << 24);
}

int rowPitch(int width, uint16_t flags) {
  int pad = 1;
  if (flags & STREAM_FLAG_ROWS_PAD4) pad = 4;
  else if (flags >= (1u << STREAM_FLAG_PAD_SHIFT)) pad = flags >> STREAM_FLAG_PAD_SHIFT;
  return (width + pad - 1) / pad * pad;
}

void packPixels(StreamBuild& build, uint32_t palette[256]) {
  bool premultiplied = build.flags & STREAM_FLAG_PREMULTIPLIED;
  std::map<uint32_t, uint32_t> histogram;
  for (const Rect& r : build.rects)
    for (size_t i = 0; i < r.rgba.size(); i += 4)
      if (r.rgba[i + 3]) ++histogram[texelOf(&r.rgba[i], premultiplied)];
  std::map<uint32_t, uint8_t> mapping;
  buildPalette(histogram, palette, &mapping);
  for (Rect& r : build.rects) {
    if (r.rgba.empty()) continue;
    int pitch = rowPitch(r.width, build.flags);
    r.indices.assign(size_t(pitch) * r.height, 0);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const uint8_t* p = &r.rgba[(size_t(y) * r.width + x) * 4];
        if (p[3]) r.indices[size_t(y) * pitch + x] = mapping[texelOf(p, premultiplied)];
      }
    r.packed = tool_zlib_compress(r.indices.data(), r.indices.size());
  }
}

// ---------------------------------------------------------------------------
// stream: writing
// ---------------------------------------------------------------------------

void setI32(Bytes& out, size_t at, int64_t value) { set_u32(out, at, static_cast<uint32_t>(static_cast<int32_t>(value))); }
void putI16(Bytes& out, float pixels) { put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(pixels / STREAM_ANCHOR_UNIT)))); }
void setU16(Bytes& out, size_t at, uint16_t value) {
  out[at] = value & 0xFF;
  out[at + 1] = value >> 8;
}

void writeSequence(Bytes& out, const Sequence& seq, size_t offsetAt, size_t entryStart) {
  while (out.size() % 4) out.push_back(0);
  size_t start = out.size();
  setI32(out, offsetAt, int64_t(start) - int64_t(entryStart));
  out.resize(out.size() + STREAM_SEQUENCE_HEADER_BYTES, 0);
  setU16(out, start + 24, static_cast<uint16_t>(seq.events.size()));
  setU16(out, start + 26, static_cast<uint16_t>(seq.frames.size()));
  for (const SeqFrame& f : seq.frames) put_u16(out, static_cast<uint16_t>(f.rect));
  for (const auto& [frame, id] : seq.events) {
    put_u16(out, static_cast<uint16_t>(frame));
    put_u16(out, static_cast<uint16_t>(id));
  }
  setI32(out, start, int64_t(out.size()) - int64_t(start));
  put_bytes(out, seq.name.c_str(), seq.name.size() + 1);
  if (!seq.frames.empty() && seq.frames[0].hasAnchors) {
    for (int t = 0; t < STREAM_ANCHOR_TABLES; ++t) {
      setI32(out, start + 4 + 4 * t, int64_t(out.size()) - int64_t(start));
      for (const SeqFrame& f : seq.frames) {
        putI16(out, f.anchors[2 * t]);
        putI16(out, f.anchors[2 * t + 1]);
      }
    }
  }
  if (!seq.frames.empty() && seq.frames[0].hasHead) {
    setI32(out, start + 20, int64_t(out.size()) - int64_t(start));
    for (const SeqFrame& f : seq.frames) {
      putI16(out, f.head[0]);
      putI16(out, f.head[1]);
    }
  }
}

// The largest rectangle among the frames of sequences of one kind.
void largestFrame(const StreamBuild& build, bool heads, int* w, int* h) {
  *w = *h = 0;
  auto visit = [&](const Sequence& s) {
    for (const SeqFrame& f : s.frames) {
      if (f.rect < 0 || f.rect >= static_cast<int>(build.rects.size())) continue;
      *w = std::max(*w, build.rects[f.rect].width);
      *h = std::max(*h, build.rects[f.rect].height);
    }
  };
  for (const Entry& e : build.entries) {
    if (heads) {
      for (const Sequence& s : e.heads) visit(s);
    } else {
      visit(e.main);
      for (const Sequence& s : e.bodies) visit(s);
    }
  }
}

Bytes writeStream(StreamBuild& build) {
  uint32_t palette[256] = {};
  packPixels(build, palette);
  if (build.bodyW < 0) largestFrame(build, false, &build.bodyW, &build.bodyH);
  if (build.headW < 0) largestFrame(build, true, &build.headW, &build.headH);

  Bytes out;
  put_bytes(out, STREAM_MAGIC, 4);
  put_u32(out, static_cast<uint32_t>(build.version));
  if (build.version == STREAM_VERSION_MAX) {
    uint32_t bits;
    memcpy(&bits, &build.scale, 4);
    put_u32(out, bits);
  }
  size_t pack = out.size();
  put_u16(out, static_cast<uint16_t>(build.headW));
  put_u16(out, static_cast<uint16_t>(build.headH));
  put_u16(out, static_cast<uint16_t>(build.bodyW));
  put_u16(out, static_cast<uint16_t>(build.bodyH));
  put_u16(out, static_cast<uint16_t>(build.entries.size()));
  put_u16(out, static_cast<uint16_t>(build.rects.size()));
  put_u32(out, 0);  // rectangle table, set below
  put_u32(out, 0);  // palette, set below
  put_u16(out, 0);
  put_u16(out, build.flags);
  size_t entryTable = out.size();
  out.resize(out.size() + 4 * build.entries.size(), 0);

  for (size_t e = 0; e < build.entries.size(); ++e) {
    const Entry& entry = build.entries[e];
    while (out.size() % 4) out.push_back(0);
    size_t start = out.size();
    setI32(out, entryTable + 4 * e, int64_t(start) - int64_t(pack));
    put_u16(out, static_cast<uint16_t>(entry.heads.size()));
    put_u16(out, static_cast<uint16_t>(entry.bodies.size()));
    out.resize(out.size() + 4 * (1 + entry.heads.size() + entry.bodies.size()), 0);
    writeSequence(out, entry.main, start + 4, start);
    for (size_t i = 0; i < entry.heads.size(); ++i) writeSequence(out, entry.heads[i], start + 8 + 4 * i, start);
    for (size_t i = 0; i < entry.bodies.size(); ++i)
      writeSequence(out, entry.bodies[i], start + 8 + 4 * (entry.heads.size() + i), start);
  }

  while (out.size() % 4) out.push_back(0);
  size_t rects = out.size();
  setI32(out, pack + 12, int64_t(rects) - int64_t(pack));
  out.resize(out.size() + STREAM_RECT_BYTES * build.rects.size(), 0);
  setI32(out, pack + 16, int64_t(out.size()) - int64_t(pack));
  for (uint32_t texel : palette) put_u32(out, texel);
  for (size_t i = 0; i < build.rects.size(); ++i) {
    const Rect& r = build.rects[i];
    size_t at = rects + STREAM_RECT_BYTES * i;
    setU16(out, at, static_cast<uint16_t>(static_cast<int16_t>(r.x)));
    setU16(out, at + 2, static_cast<uint16_t>(static_cast<int16_t>(r.y)));
    setU16(out, at + 4, static_cast<uint16_t>(r.width));
    setU16(out, at + 6, static_cast<uint16_t>(r.height));
    if (r.packed.empty()) continue;
    setI32(out, at + 8, int64_t(out.size()) - int64_t(at));
    setI32(out, at + 12, int64_t(r.packed.size()));
    put_bytes(out, r.packed.data(), r.packed.size());
  }
  return out;
}

int runStream(const ToolArgs& args) {
  if (args.size() != 2) return tool_fail("anim stream takes DESCRIPTION.xml and OUT.stream (see --help)");
  StreamBuild build;
  try {
    readDescription(args[0], build);
  } catch (const DescriptionError& error) {
    return tool_fail("anim stream: " + error.text);
  }
  Bytes out = writeStream(build);
  if (!tool_write_file(args[1], out)) return tool_fail("anim stream: cannot write " + args[1]);
  return 0;
}

// ---------------------------------------------------------------------------
// dump
// ---------------------------------------------------------------------------

void dumpSequence(const char* kind, const StreamSequence& seq) {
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
  printf("flags 0x%04x: premultiplied %s, anchors %s, row padding %d\n", flags,
         flags & STREAM_FLAG_PREMULTIPLIED ? "yes" : "no", flags & STREAM_FLAG_ANCHORS ? "yes" : "no",
         stream.rowPitch(1));
  printf("pages: body %dx%d, head %dx%d; unpack buffer %zu bytes\n", stream.bodyPageWidth(), stream.bodyPageHeight(),
         stream.headPageWidth(), stream.headPageHeight(), stream.unpackBytes());
  int used = 0;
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

int runAnim(const ToolArgs& args) {
  if (args.empty()) return tool_fail("anim takes pages, stream or dump (see --help)");
  ToolArgs rest(args.begin() + 1, args.end());
  if (args[0] == "pages") return runPages(rest);
  if (args[0] == "stream") return runStream(rest);
  if (args[0] == "dump") return runDump(rest);
  return tool_fail("anim: unknown mode " + args[0] + " (pages, stream or dump)");
}

}  // namespace

KZ8DATA_COMMAND(anim, "anim", "animations from PNG frames: texture pages, STRM streams, stream dumps", USAGE, runAnim);
