// The "STRM" packed-animation writer of the data tool (format in
// graphics/strm_format.h), shared by `kz8-data anim stream` (frames from an XML
// description) and `kz8-data megaset` (walking characters' packs).
//
// A StreamBuild collects entries of sequences whose frames name rectangles;
// addRect de-duplicates identical frames; writeStream builds one palette of 255
// colours for all rectangles (index 0 transparent), packs their pixels with the
// row padding of the flags and lays the file out. Errors in the material
// (a frame too large for the format, a page or frame above the engine's largest
// texture side, too many rectangles) throw StreamBuildError.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tool_io.h"

namespace stream_writer {

struct StreamBuildError {
  std::string text;
};
[[noreturn]] void buildFail(const std::string& text);

// An RGBA image (straight alpha) with the place of its top-left corner
// relative to an origin.
struct Frame {
  int width = 0, height = 0;
  int x = 0, y = 0;  // offset of the pixels from the drawing position
  int origWidth = 0, origHeight = 0;
  std::vector<uint8_t> rgba;
};

bool loadFrame(const std::string& path, Frame* frame, bool* hasAlpha, std::string* error);
// Crops to the pixels with alpha; a fully transparent frame becomes 0 x 0.
void trim(Frame* f);

// "A,B" with numbers.
bool parsePair(const std::string& text, float* a, float* b);
// "WxH", each 0 to 65535.
bool parseSize(const std::string& text, int* w, int* h);
// A whole number in C notation (0x... allowed).
bool parseInt(const std::string& text, long* out);

struct SeqFrame {
  int rect = -1;  // index into the rectangle table
  bool hasAnchors = false;
  float anchors[8] = {};  // four x,y points in pixels from the origin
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
  int bodyW = -1, bodyH = -1, headW = -1, headH = -1;  // -1: the largest frame's
  int zlibLevel = 9;  // packing effort for the pixels
  std::vector<Entry> entries;
  std::vector<Rect> rects;
  std::map<std::vector<uint8_t>, int> rectIndex;  // de-duplication key -> index
};

// Whether a point (pixels) fits the format's quarter-pixel 16-bit anchors.
bool anchorFits(float x, float y);

// The rectangle index of the frame, shared with an identical earlier one.
int addRect(StreamBuild& build, Frame&& f);

// The whole stream file. Fills the default page sizes in the build; refuses
// (StreamBuildError) a page or a frame above STREAM_MAX_PAGE_SIDE.
Bytes writeStream(StreamBuild& build);

}  // namespace stream_writer
