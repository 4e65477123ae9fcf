// The "STRM" writer shared by `kz8-data anim stream` and `kz8-data megaset`:
// frame images, de-duplicated rectangles, one median-cut palette per stream,
// packed pixels and the file layout.
#include "stream_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "graphics/strm_format.h"

namespace stream_writer {

// Throws StreamBuildError carrying the message; the writer's material errors below all leave
// through here.
void buildFail(const std::string& text) { throw StreamBuildError{text}; }

// ---------------------------------------------------------------------------
// Frame images
// ---------------------------------------------------------------------------

bool loadFrame(const std::string& path, Frame* frame, bool* hasAlpha, std::string* error) {
  ToolImage image;
  if (!tool_read_png(path, &image, error)) return false;
  // origWidth and origHeight keep the loaded size, since trim later shrinks width and height.
  frame->width = frame->origWidth = image.width;
  frame->height = frame->origHeight = image.height;
  frame->rgba.resize(size_t(image.width) * image.height * 4);
  // Rewrites each pixel as four bytes, reading the image at its own channel stride; without a
  // fourth channel alpha is 255. hasAlpha may be null.
  for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
    for (int c = 0; c < 3; ++c) frame->rgba[i * 4 + c] = image.pixels[i * image.channels + c];
    frame->rgba[i * 4 + 3] = image.channels == 4 ? image.pixels[i * 4 + 3] : 255;
  }
  if (hasAlpha) *hasAlpha = image.channels == 4;
  return true;
}

// Finds the bounding box of pixels with non-zero alpha; right starts at -1, so a frame with no
// visible pixel keeps right < 0. x and y move by the cropped margin so the pixels still draw at
// the same place: visible pixels from (2,3) to (5,7) give a 4 x 5 frame with x += 2 and y += 3.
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
  // ">>" skips whitespace around the numbers, but after B only whitespace may follow: "1.5, -2"
  // passes, "1,2,3" and "1;2" do not.
  return (in >> *a >> comma >> *b) && comma == ',' && (in >> std::ws).eof();
}

bool parseSize(const std::string& text, int* w, int* h) {
  // Both numbers must be read and each lie in 0 to 65535, so a negative side such as 10x-1 is
  // refused.
  return sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w >= 0 && *h >= 0 && *w <= 0xFFFF && *h <= 0xFFFF;
}

bool parseInt(const std::string& text, long* out) {
  // Without this test strtol would leave end at the start of an empty string, whose first byte is
  // the terminator, and "" would pass as 0. Base 0 reads "0x1F" as 31 and "017" as octal 15.
  if (text.empty()) return false;
  char* end = nullptr;
  *out = strtol(text.c_str(), &end, 0);
  return *end == 0;
}

bool anchorFits(float x, float y) {
  // putI16 stores anchors as signed 16-bit counts of STREAM_ANCHOR_UNIT, so a point fits when each
  // coordinate is within 32767 units of the origin.
  const float limit = 32767 * STREAM_ANCHOR_UNIT;
  return std::fabs(x) <= limit && std::fabs(y) <= limit;
}

// ---------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------

int addRect(StreamBuild& build, Frame&& f) {
  // The key is x, y, width and height as four little-endian bytes each, then the RGBA; two frames
  // share a rectangle only when both pixels and offset match, and empty trimmed frames at the same
  // offset share one.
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
  // A repeat is answered before the range checks, which the first copy has already passed.
  if (it != build.rectIndex.end()) return it->second;
  // Positions must fit the signed 16-bit and sizes the unsigned 16-bit fields of the rectangle
  // records writeStream fills.
  if (f.x < -32768 || f.x > 32767 || f.y < -32768 || f.y > 32767 || f.width > 0xFFFF || f.height > 0xFFFF)
    buildFail("a frame is too large or too far from its origin");
  Rect r;
  r.x = f.x;
  r.y = f.y;
  r.width = f.width;
  r.height = f.height;
  r.rgba = std::move(f.rgba);
  int index = static_cast<int>(build.rects.size());
  build.rects.push_back(std::move(r));
  build.rectIndex[key] = index;
  // Checked after adding, so indices 0 to 65534 are accepted and the 65536th rectangle throws.
  if (build.rects.size() > 0xFFFF) buildFail("more than 65535 frame rectangles");
  return index;
}

namespace {

// ---------------------------------------------------------------------------
// Palette and pixels
// ---------------------------------------------------------------------------

struct ColourBox {
  // Each distinct packed RGBA value with the number of pixels that use it.
  std::vector<std::pair<uint32_t, uint32_t>> colours;  // colour, pixel count
};

// Returns the byte channel (0 red to 3 alpha in texelOf's packing) whose values spread furthest in
// the box, and that spread in *range; ties go to the lower channel because the test is strict.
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
  // All colours start in one box; with no visible pixels there are no boxes, the palette stays
  // zero and mapping stays empty.
  std::vector<ColourBox> boxes(1);
  for (const auto& entry : histogram) boxes[0].colours.push_back(entry);
  if (histogram.empty()) boxes.clear();
  // At most 255 boxes, so indices 1 to 255 suffice and 0 stays free for transparency.
  while (boxes.size() < 255) {
    // A box needs two colours and a non-zero spread to be split; distinct colours always differ in
    // some channel, so splitting stops before 255 boxes only once every box holds one colour.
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
    // Sorts the chosen box along its widest channel; the box is then cut where the running pixel
    // count first reaches half.
    std::sort(colours.begin(), colours.end(), [channel](const auto& a, const auto& b) {
      return ((a.first >> (8 * channel)) & 0xFF) < ((b.first >> (8 * channel)) & 0xFF);
    });
    uint64_t total = 0, half = 0;
    for (const auto& c : colours) total += c.second;
    // cut stays between 1 and size - 1, so both halves keep a colour: counts 5, 1, 1, 1 (total 8)
    // reach half at the first colour, giving boxes [5] and [1, 1, 1].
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
  // Each box becomes palette[i + 1], the pixel-weighted mean of its colours per channel, rounded
  // by adding count / 2; count is never zero, as every box holds a colour with a positive count.
  // Red values 10 (3 pixels) and 20 (1 pixel) give (30 + 20 + 2) / 4 = 13.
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

// Packs red in the low byte and alpha in the high one; premultiplying scales each colour channel
// by alpha with rounding, e.g. red 200 at alpha 128 gives (25600 + 127) / 255 = 100.
uint32_t texelOf(const uint8_t* p, bool premultiplied) {
  uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
  if (premultiplied) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Bytes per row of indices: ROWS_PAD4 gives multiples of 4, otherwise the bits from
// STREAM_FLAG_PAD_SHIFT up give the multiple, else 1. Width 10 with a padding of 4 gives 12.
int rowPitch(int width, uint16_t flags) {
  int pad = 1;
  if (flags & STREAM_FLAG_ROWS_PAD4) pad = 4;
  else if (flags >= (1u << STREAM_FLAG_PAD_SHIFT)) pad = flags >> STREAM_FLAG_PAD_SHIFT;
  return (width + pad - 1) / pad * pad;
}

// One palette serves every rectangle, built from the colours of visible pixels only; transparent
// pixels and row padding stay index 0. Each non-empty rectangle gets its index rows and their zlib
// packing; empty ones keep no pixel data.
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
        // The lookup always finds the colour, since the histogram came from the same pixels with
        // the same premultiplied setting and every histogram colour ended in some box.
        if (p[3]) r.indices[size_t(y) * pitch + x] = mapping[texelOf(p, premultiplied)];
      }
    r.packed = tool_zlib_compress(r.indices.data(), r.indices.size(), build.zlibLevel);
  }
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

void setI32(Bytes& out, size_t at, int64_t value) { set_u32(out, at, static_cast<uint32_t>(static_cast<int32_t>(value))); }
// Converts pixels to the nearest whole number of STREAM_ANCHOR_UNIT and appends it as a signed
// 16-bit value.
void putI16(Bytes& out, float pixels) { put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(pixels / STREAM_ANCHOR_UNIT)))); }
// Overwrites two bytes already reserved in out, low byte first.
void setU16(Bytes& out, size_t at, uint16_t value) {
  out[at] = value & 0xFF;
  out[at + 1] = value >> 8;
}

// Appends a sequence at a 4-byte boundary and stores its offset from entryStart in the slot at
// offsetAt. The reserved header is patched later: the name's offset at +0, one anchor table offset
// per point from +4, the head table at +20, the event and frame counts at +24 and +26, all
// relative to the sequence start. Frame rectangle indices and (frame, id) events follow it, then
// the NUL-terminated name and the optional tables.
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
  // Anchor and head tables are written only when the first frame has them, and then hold a point
  // for every frame; otherwise their offsets stay zero.
  if (!seq.frames.empty() && seq.frames[0].hasAnchors) {
    for (int t = 0; t < STREAM_ANCHOR_TABLES; ++t) {
      // Table t holds point t of every frame as x, y pairs.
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
      // Frames whose rect is not a valid index, such as the default -1, are skipped; with none
      // left both sides stay 0.
      if (f.rect < 0 || f.rect >= static_cast<int>(build.rects.size())) continue;
      *w = std::max(*w, build.rects[f.rect].width);
      *h = std::max(*h, build.rects[f.rect].height);
    }
  };
  for (const Entry& e : build.entries) {
    // Head pages cover the head sequences; body pages cover the main sequence and the bodies.
    if (heads) {
      for (const Sequence& s : e.heads) visit(s);
    } else {
      visit(e.main);
      for (const Sequence& s : e.bodies) visit(s);
    }
  }
}

// The name of a sequence that shows the rectangle, for messages.
std::string sequenceShowing(const StreamBuild& build, int rect) {
  auto shows = [rect](const Sequence& s) {
    for (const SeqFrame& f : s.frames)
      if (f.rect == rect) return true;
    return false;
  };
  // Searches entries in order, main before heads before bodies, and gives the first name found, or
  // "" when no sequence uses the rectangle.
  for (const Entry& e : build.entries) {
    if (shows(e.main)) return e.main.name;
    for (const Sequence& s : e.heads)
      if (shows(s)) return s.name;
    for (const Sequence& s : e.bodies)
      if (shows(s)) return s.name;
  }
  return "";
}

std::string sizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// Pages and frames become textures: the engine refuses a page above
// STREAM_MAX_PAGE_SIDE, and a frame, which the format keeps as one rectangle
// and the engine draws as one texture, cannot be split across pages.
void checkTextureSides(const StreamBuild& build) {
  const std::string limit = " (the engine's pages and frames are at most " + std::to_string(STREAM_MAX_PAGE_SIDE) +
                            " pixels a side)";
  auto tooLarge = [](int w, int h) { return w > STREAM_MAX_PAGE_SIDE || h > STREAM_MAX_PAGE_SIDE; };
  if (tooLarge(build.bodyW, build.bodyH)) buildFail("the body page is " + sizeText(build.bodyW, build.bodyH) + limit);
  if (tooLarge(build.headW, build.headH)) buildFail("the head page is " + sizeText(build.headW, build.headH) + limit);
  // Each deduplicated rectangle is checked after trimming; the first too large throws, naming a
  // sequence to look in.
  for (size_t i = 0; i < build.rects.size(); ++i) {
    const Rect& r = build.rects[i];
    if (!tooLarge(r.width, r.height)) continue;
    const std::string name = sequenceShowing(build, static_cast<int>(i));
    buildFail("a frame" + (name.empty() ? std::string() : " of '" + name + "'") + " is " + sizeText(r.width, r.height) +
              " pixels after trimming" + limit + "; split the picture into smaller objects");
  }
}

}  // namespace

// Order matters: default page sizes are filled first so the check sees them, and pixels are packed
// before the layout because the rectangle records need the packed data. Offsets in the header and
// entry table count from pack; those inside entries, sequences and rectangle records count from
// their own start.
Bytes writeStream(StreamBuild& build) {
  if (build.bodyW < 0) largestFrame(build, false, &build.bodyW, &build.bodyH);
  if (build.headW < 0) largestFrame(build, true, &build.headW, &build.headH);
  checkTextureSides(build);
  uint32_t palette[256] = {};
  packPixels(build, palette);

  Bytes out;
  put_bytes(out, STREAM_MAGIC, 4);
  put_u32(out, static_cast<uint32_t>(build.version));
  // Only this version stores the scale, as the raw bits of the float.
  if (build.version == STREAM_VERSION_MAX) {
    uint32_t bits;
    memcpy(&bits, &build.scale, 4);
    put_u32(out, bits);
  }
  // pack marks the start of the fixed block; the rectangle table's offset goes at pack + 12 and
  // the palette's at pack + 16.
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
  // One 4-byte offset slot per entry, filled as each entry is written.
  out.resize(out.size() + 4 * build.entries.size(), 0);

  for (size_t e = 0; e < build.entries.size(); ++e) {
    const Entry& entry = build.entries[e];
    while (out.size() % 4) out.push_back(0);
    size_t start = out.size();
    setI32(out, entryTable + 4 * e, int64_t(start) - int64_t(pack));
    // An entry is its head and body counts, then slots for the main sequence at +4, the heads from
    // +8 and the bodies after them; writeSequence fills each slot.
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
  // The rectangle records are reserved now and filled after the palette, whose 256 entries follow
  // them; palette index 0 stays 0 because buildPalette fills from 1.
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
    // The pixel offset counts from the record itself; empty rectangles keep offset and size zero.
    setI32(out, at + 8, int64_t(out.size()) - int64_t(at));
    setI32(out, at + 12, int64_t(r.packed.size()));
    put_bytes(out, r.packed.data(), r.packed.size());
  }
  return out;
}
}  // namespace stream_writer
