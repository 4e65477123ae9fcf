// A read-only view of a "STRM" packed-animation stream (format in strm_format.h).
// The constructor checks the whole structure once: every offset and table lies
// inside the file, names are terminated, padding is a power of two; a damaged
// stream is the fatal error "Damaged stream '<name>': ...". After that the
// accessors read fields in place without further bounds work, except the
// index checks that callers' data can break ("i < m_frames" and its kin).
//
// The view does not own the bytes; they must outlive it. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct StreamRect {
  int16_t x = 0;         // offset of the frame from the drawing position
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  const uint8_t* pixels = nullptr;  // zlib-wrapped palette indices, in place
  uint32_t packedSize = 0;          // 0: an empty frame, never drawn
  int index = -1;                   // rectangle index, -1 for the empty stand-in
  bool empty() const { return packedSize == 0; }
};

struct StreamEvent {
  uint16_t frame;
  uint16_t id;
};

struct StreamPoint {
  float x;
  float y;
};

class StreamSequence {
 public:
  StreamSequence() = default;
  StreamSequence(const uint8_t* at) : m_at(at) {}
  bool valid() const { return m_at != nullptr; }

  const char* name() const;
  int frameCount() const;
  int eventCount() const;
  int rectIndex(int frame) const;  // checks "i < m_frames"
  StreamEvent event(int i) const;  // checks "i < m_events"
  bool hasAnchors() const;         // only the first table's offset is tested
  StreamPoint anchor(int table, int frame) const;  // pixels (quarter units × 0.25)
  bool hasHeadAnchors() const;
  StreamPoint headAnchor(int frame) const;

 private:
  const uint8_t* m_at = nullptr;
};

class StreamEntry {
 public:
  StreamEntry() = default;
  StreamEntry(const uint8_t* at) : m_at(at) {}

  int headCount() const;
  int bodyCount() const;
  StreamSequence main() const;
  StreamSequence head(int i) const;  // checks i < H
  StreamSequence body(int i) const;  // checks "i < m_bodies"

 private:
  const uint8_t* m_at = nullptr;
};

class StreamData {
 public:
  StreamData(const uint8_t* data, size_t size, const char* name);

  const std::string& name() const { return m_name; }
  int32_t version() const { return m_version; }
  float scale() const { return m_scale; }  // 1.0 for version 4
  uint32_t packOffset() const { return m_pack; }

  int headPageWidth() const;
  int headPageHeight() const;
  int bodyPageWidth() const;
  int bodyPageHeight() const;
  uint16_t flags() const;

  int entryCount() const;
  StreamEntry entry(int i) const;  // checks "i < m_anims"
  int rectCount() const;
  // An index at or beyond the table answers an empty rectangle.
  StreamRect rect(int index) const;
  // The 256 palette texels, copied out so that they are aligned.
  const uint32_t* palette() const { return m_palette; }

  // Bytes in one stored pixel row of that width.
  int rowPitch(int width) const;
  // Room the unpack buffer needs: the body page, and the largest rectangle.
  size_t unpackBytes() const { return m_unpackBytes; }
  // The largest main-sequence frame count of all entries.
  int largestMainFrameCount() const { return m_largestMain; }

 private:
  [[noreturn]] void fail(const char* what) const;
  void checkRange(int64_t at, int64_t bytes, const char* what) const;
  void checkSequence(int64_t at, const char* what);

  const uint8_t* m_data;
  size_t m_size;
  std::string m_name;
  int32_t m_version = 0;
  float m_scale = 1.0f;
  uint32_t m_pack = 0;
  uint32_t m_palette[256] = {};
  int m_padding = 1;  // row alignment in bytes
  size_t m_unpackBytes = 0;
  int m_largestMain = 0;
};
