/*
 * Reads a packed-animation stream in place from its bytes, using little-endian field readers and
 * views over sequences and entries. The StreamData constructor checks every offset once. It first
 * validates the header, version, scale and row padding. It then checks the entry table, rectangle
 * table, palette, page sizes and each rectangle's packed pixels. Finally it runs each entry's
 * main, head and body sequences through checkSequence. Along the way it derives the unpack buffer
 * size and the longest main sequence. After loading, the view accessors trust the offsets and only
 * bound indices with KZ8_CHECK, and any damage found at load is fatal with the stream's name.
 */
#include "graphics/stream_data.h"

#include <cstring>

#include "core/log.h"
#include "graphics/strm_format.h"

namespace {

// Little-endian whatever the host: bytes 0x34 0x12 read as 0x1234.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The signed readers reinterpret the unsigned bits, so 0xFFFF reads as -1.
int16_t i16(const uint8_t* p) { return static_cast<int16_t>(u16(p)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

// Sequence header fields.
constexpr int SEQ_NAME = 0;
constexpr int SEQ_ANCHORS = 4;
constexpr int SEQ_HEAD_ANCHORS = 20;
constexpr int SEQ_EVENTS = 24;
constexpr int SEQ_FRAMES = 26;

constexpr float MAX_STREAM_SCALE = 32768.0f;

// Each frame has one 4-byte point made of two signed 16-bit values scaled by STREAM_ANCHOR_UNIT;
// frame 3 reads bytes 12 to 15 of the table.
StreamPoint point(const uint8_t* table, int frame) {
  const uint8_t* p = table + 4 * frame;
  return {i16(p) * STREAM_ANCHOR_UNIT, i16(p + 2) * STREAM_ANCHOR_UNIT};
}

}  // namespace

// ---------------------------------------------------------------------------
// Sequences and entries (read in place; StreamData checked them)
// ---------------------------------------------------------------------------

const char* StreamSequence::name() const { return reinterpret_cast<const char*>(m_at + i32(m_at + SEQ_NAME)); }
int StreamSequence::frameCount() const { return u16(m_at + SEQ_FRAMES); }
int StreamSequence::eventCount() const { return u16(m_at + SEQ_EVENTS); }

// After the header come frameCount 16-bit rectangle indices, then eventCount 4-byte events. With
// 10 frames, the events start 20 bytes past the header.
int StreamSequence::rectIndex(int i) const {
  int m_frames = frameCount();
  KZ8_CHECK(i >= 0 && i < m_frames);
  return u16(m_at + STREAM_SEQUENCE_HEADER_BYTES + 2 * i);
}

StreamEvent StreamSequence::event(int i) const {
  int m_events = eventCount();
  KZ8_CHECK(i >= 0 && i < m_events);
  const uint8_t* p = m_at + STREAM_SEQUENCE_HEADER_BYTES + 2 * frameCount() + 4 * i;
  return {u16(p), u16(p + 2)};
}

// A zero anchor offset means the sequence has no tables. Otherwise it is the first of
// STREAM_ANCHOR_TABLES offsets, each relative to the sequence header.
bool StreamSequence::hasAnchors() const { return i32(m_at + SEQ_ANCHORS) != 0; }

StreamPoint StreamSequence::anchor(int table, int frame) const {
  int m_frames = frameCount();
  KZ8_CHECK(hasAnchors() && table >= 0 && table < STREAM_ANCHOR_TABLES);
  KZ8_CHECK(frame >= 0 && frame < m_frames);
  // Reads the chosen table's offset from the header, then the frame's point inside that table.
  return point(m_at + i32(m_at + SEQ_ANCHORS + 4 * table), frame);
}

bool StreamSequence::hasHeadAnchors() const { return i32(m_at + SEQ_HEAD_ANCHORS) != 0; }

StreamPoint StreamSequence::headAnchor(int frame) const {
  int m_frames = frameCount();
  KZ8_CHECK(hasHeadAnchors());
  KZ8_CHECK(frame >= 0 && frame < m_frames);
  return point(m_at + i32(m_at + SEQ_HEAD_ANCHORS), frame);
}

// Entry layout: head count, body count, the main sequence's offset, then the head offsets followed
// by the body offsets, all relative to the entry.
int StreamEntry::headCount() const { return u16(m_at); }
int StreamEntry::bodyCount() const { return u16(m_at + 2); }
StreamSequence StreamEntry::main() const { return StreamSequence(m_at + i32(m_at + 4)); }

StreamSequence StreamEntry::head(int i) const {
  int m_heads = headCount();
  KZ8_CHECK(i >= 0 && i < m_heads);
  return StreamSequence(m_at + i32(m_at + STREAM_ENTRY_HEADER_BYTES + 4 * i));
}

StreamSequence StreamEntry::body(int i) const {
  int m_bodies = bodyCount();
  KZ8_CHECK(i >= 0 && i < m_bodies);
  // Body offsets sit after all the head offsets, so body i is at slot headCount() + i.
  return StreamSequence(m_at + i32(m_at + STREAM_ENTRY_HEADER_BYTES + 4 * (headCount() + i)));
}

// ---------------------------------------------------------------------------
// The stream and its one-time check
// ---------------------------------------------------------------------------

void StreamData::fail(const char* what) const {
  kz8_fatal(kz8_format("Damaged stream '%s': %s", m_name.c_str(), what));
}

// Sums are made in 64 bits from 32-bit offsets. At 90 with 20 bytes in a 100-byte file the check
// fails, because 110 > 100.
void StreamData::checkRange(int64_t at, int64_t bytes, const char* what) const {
  if (at < 0 || bytes < 0 || at + bytes > static_cast<int64_t>(m_size)) fail(what);
}

StreamData::StreamData(const uint8_t* data, size_t size, const char* name)
    : m_data(data), m_size(size), m_name(name ? name : "") {
  KZ8_CHECK(data);
  // The magic is compared before the size-8 check, so a short file with the wrong start is
  // reported as having no header rather than as cut short.
  if (size < 4 || memcmp(data, STREAM_MAGIC, 4) != 0) fail("no \"STRM\" header");
  if (size < 8) fail("the file ends inside the header");
  m_version = i32(data + 4);
  if (m_version < STREAM_VERSION_MIN || m_version > STREAM_VERSION_MAX)
    kz8_fatal(kz8_format("PackedAnimation version mismatch! (found: %d, should be: %d or %d)", m_version,
                         STREAM_VERSION_MIN, STREAM_VERSION_MAX));
  // The highest accepted version uses STREAM_PACK_OFFSET_V5; every lower accepted version uses the
  // V4 offset.
  m_pack = m_version == STREAM_VERSION_MAX ? STREAM_PACK_OFFSET_V5 : STREAM_PACK_OFFSET_V4;
  checkRange(m_pack, STREAM_PACK_HEADER_BYTES, "the file ends inside the pack header");
  if (m_version == STREAM_VERSION_MAX) {
    // The scale is stored as the bit pattern of a float; memcpy copies those bits into m_scale
    // without a pointer cast.
    uint32_t bits = u32(data + 8);
    memcpy(&m_scale, &bits, sizeof(m_scale));
    // Sizes are taken times the scale into ints: keep 65535 x scale inside them.
    if (!(m_scale > 0.0f && m_scale < MAX_STREAM_SCALE)) fail("the scale is not a number between 0 and 32768");
  }

  const uint8_t* pack = data + m_pack;
  uint16_t flagBits = flags();
  // A set ROWS_PAD4 flag wins over any padding in the high bits. With neither, m_padding keeps the
  // value it already had.
  if (flagBits & STREAM_FLAG_ROWS_PAD4) {
    m_padding = 4;
  } else if (flagBits >= (1u << STREAM_FLAG_PAD_SHIFT)) {
    // The bits above the shift give the padding. 8 passes, but 6 fails because 6 & 5 = 4.
    m_padding = flagBits >> STREAM_FLAG_PAD_SHIFT;
    if (m_padding & (m_padding - 1)) fail("the row padding in the flags is not a power of two");
  }

  int entries = entryCount();
  // Each entry offset takes 4 bytes, so 3 entries need 12 bytes after the pack header.
  checkRange(int64_t(m_pack) + STREAM_PACK_HEADER_BYTES, 4 * int64_t(entries), "the entry table runs past the end");
  // The rectangle table and palette offsets are relative to the pack header, not to the file.
  int64_t rects = m_pack + int64_t(i32(pack + 12));
  checkRange(rects, int64_t(rectCount()) * STREAM_RECT_BYTES, "the frame-rectangle table runs past the end");
  int64_t palette = m_pack + int64_t(i32(pack + 16));
  checkRange(palette, 4 * STREAM_PALETTE_ENTRIES, "the palette runs past the end");
  // The palette is copied out once, so later reads take it from m_palette rather than from the
  // stream.
  for (uint32_t i = 0; i < STREAM_PALETTE_ENTRIES; ++i) m_palette[i] = u32(data + palette + 4 * i);

  // The unpack buffer is made from these sizes: a page beyond any texture, or a
  // frame larger than its packed bytes can inflate to, would only make the
  // reader allocate gigabytes for nothing.
  if (headPageWidth() > STREAM_MAX_PAGE_SIDE || headPageHeight() > STREAM_MAX_PAGE_SIDE ||
      bodyPageWidth() > STREAM_MAX_PAGE_SIDE || bodyPageHeight() > STREAM_MAX_PAGE_SIDE)
    fail("a texture page is larger than 4096 pixels");
  // The buffer starts at one whole body page and then grows to the largest unpacked rectangle;
  // head page sizes do not enter it.
  m_unpackBytes = size_t(bodyPageWidth()) * bodyPageHeight();
  for (int i = 0; i < rectCount(); ++i) {
    const uint8_t* r = data + rects + STREAM_RECT_BYTES * i;
    int32_t packed = i32(r + 12);
    // A zero packed size marks a rectangle without pixels, and rect() then sets no pixel pointer
    // for it.
    if (packed == 0) continue;
    if (packed < 0) fail("a frame rectangle has a negative packed size");
    // The pixel offset at +8 is relative to the rectangle's own record.
    checkRange(rects + STREAM_RECT_BYTES * i + int64_t(i32(r + 8)), packed, "a frame's pixels lie outside the file");
    // The width is rounded up to the row padding: with padding 4, a 10 x 3 frame unpacks to 12 x 3
    // = 36 bytes.
    size_t unpacked = size_t(rowPitch(u16(r + 4))) * u16(r + 6);
    if (static_cast<int64_t>(unpacked) > packed * STREAM_MAX_DEFLATE_RATIO)
      fail("a frame rectangle holds more pixels than its packed size can give");
    if (unpacked > m_unpackBytes) m_unpackBytes = unpacked;
  }

  for (int e = 0; e < entries; ++e) {
    // Entry offsets are relative to the pack header; each entry's sequence offsets are relative to
    // the entry.
    int64_t at = m_pack + int64_t(i32(pack + STREAM_PACK_HEADER_BYTES + 4 * e));
    checkRange(at, STREAM_ENTRY_HEADER_BYTES, "an entry lies outside the file");
    const uint8_t* entry = data + at;
    int heads = u16(entry), bodies = u16(entry + 2);
    // Two 16-bit counts sum to at most 131,070, so this 64-bit size stays small.
    checkRange(at + STREAM_ENTRY_HEADER_BYTES, 4 * int64_t(heads + bodies), "an entry's sequence table runs past the end");
    checkSequence(at + i32(entry + 4), "a main sequence");
    // Read only after checkSequence has confirmed that the main sequence's header lies inside the
    // file.
    int frames = StreamSequence(data + at + i32(entry + 4)).frameCount();
    if (frames > m_largestMain) m_largestMain = frames;
    for (int s = 0; s < heads + bodies; ++s)
      checkSequence(at + i32(entry + STREAM_ENTRY_HEADER_BYTES + 4 * s), s < heads ? "a head sequence" : "a body sequence");
  }
}

void StreamData::checkSequence(int64_t at, const char* what) {
  // The prefix gives messages such as "a head sequence lies outside the file".
  std::string context = std::string(what) + " ";
  auto check = [&](int64_t from, int64_t bytes, const char* part) {
    checkRange(from, bytes, (context + part).c_str());
  };
  check(at, STREAM_SEQUENCE_HEADER_BYTES, "lies outside the file");
  const uint8_t* seq = m_data + at;
  int frames = u16(seq + SEQ_FRAMES), events = u16(seq + SEQ_EVENTS);
  // Frame indices and events follow the header, at 2 bytes per frame and 4 per event.
  check(at + STREAM_SEQUENCE_HEADER_BYTES, 2 * int64_t(frames) + 4 * int64_t(events),
        "has frames or events past the end");

  int64_t name = at + i32(seq + SEQ_NAME);
  check(name, 1, "has its name outside the file");
  // The earlier check puts name below m_size, so the search covers at least one byte. It stops at
  // the file's end, so the name's zero byte must lie inside the stream.
  if (!memchr(m_data + name, 0, m_size - size_t(name))) fail((context + "has an unterminated name").c_str());

  // Every anchor table is checked, each holding 4 bytes per frame.
  if (i32(seq + SEQ_ANCHORS) != 0)
    for (int t = 0; t < STREAM_ANCHOR_TABLES; ++t)
      check(at + i32(seq + SEQ_ANCHORS + 4 * t), 4 * int64_t(frames), "has an anchor table outside the file");
  if (i32(seq + SEQ_HEAD_ANCHORS) != 0)
    check(at + i32(seq + SEQ_HEAD_ANCHORS), 4 * int64_t(frames), "has a head-anchor table outside the file");
}

// The pack header holds the head page width and height, the body page width and height, the entry
// count and the rectangle count, then at bytes 12 and 16 the offsets of the rectangles and the
// palette.
int StreamData::headPageWidth() const { return u16(m_data + m_pack + 0); }
int StreamData::headPageHeight() const { return u16(m_data + m_pack + 2); }
int StreamData::bodyPageWidth() const { return u16(m_data + m_pack + 4); }
int StreamData::bodyPageHeight() const { return u16(m_data + m_pack + 6); }
uint16_t StreamData::flags() const { return u16(m_data + m_pack + STREAM_PACK_FLAGS_AT); }
int StreamData::entryCount() const { return u16(m_data + m_pack + 8); }
int StreamData::rectCount() const { return u16(m_data + m_pack + 10); }

// KZ8_CHECK bounds the index; the offset it leads to was checked at load.
StreamEntry StreamData::entry(int i) const {
  int m_anims = entryCount();
  KZ8_CHECK(i >= 0 && i < m_anims);
  return StreamEntry(m_data + m_pack + i32(m_data + m_pack + STREAM_PACK_HEADER_BYTES + 4 * i));
}

StreamRect StreamData::rect(int index) const {
  StreamRect r;
  // An index outside the table answers a default StreamRect instead of failing.
  if (index < 0 || index >= rectCount()) return r;
  const uint8_t* p = m_data + m_pack + i32(m_data + m_pack + 12) + STREAM_RECT_BYTES * index;
  r.x = i16(p);
  r.y = i16(p + 2);
  r.width = u16(p + 4);
  r.height = u16(p + 6);
  r.packedSize = static_cast<uint32_t>(i32(p + 12));
  // The pixel pointer is relative to the rectangle record, as in the load check.
  if (r.packedSize) r.pixels = p + i32(p + 8);
  r.index = index;
  return r;
}

// Rounds the width up to a multiple of m_padding: width 10 with padding 4 gives 12, and padding 1
// leaves it unchanged.
int StreamData::rowPitch(int width) const { return (width + m_padding - 1) / m_padding * m_padding; }
