// The "STRM" packed-animation stream format, shared by the engine's reader
// (stream_data.cpp) and the data tool's writer (tools/anim_tool.cpp).
// Little-endian throughout:
//   "STRM", int32 version (4 or 5), version 5 only: float scale; then the pack.
// Pack header (24 bytes; offsets inside the pack count from the pack's start):
//   u16 head page width, u16 head page height, u16 body page width,
//   u16 body page height, u16 entry count, u16 frame-rectangle count,
//   i32 rectangle table offset, i32 palette offset (256 RGBA texels),
//   u16 unused, u16 flags, then one i32 offset per entry.
// Entry (offsets from the entry's start): u16 head count H, u16 body count B,
//   i32 main sequence, H i32 head sequences, B i32 body sequences.
// Sequence (28-byte header; offsets from the sequence's start): i32 name (NUL
//   ended), 4 x i32 anchor tables (0: none), i32 head-anchor table (0: none),
//   u16 event count, u16 frame count, then u16 rectangle index per frame, then
//   per event { u16 frame, u16 id }. Anchor tables: per frame i16 x, i16 y in
//   quarter pixels.
// Rectangle (16 bytes): i16 x, i16 y, u16 width, u16 height, i32 pixel offset
//   (from the rectangle's start), i32 packed size (0: an empty frame). The pixels
//   are zlib-wrapped 8-bit palette indices, rows padded as the flags say.
#pragma once

#include <cstdint>

constexpr char STREAM_MAGIC[4] = {'S', 'T', 'R', 'M'};
constexpr char STREAM_MEGA_MAGIC[4] = {'M', 'E', 'G', 'A'};  // an older format, refused
constexpr int32_t STREAM_VERSION_MIN = 4;
constexpr int32_t STREAM_VERSION_MAX = 5;  // the only version with a scale
constexpr uint32_t STREAM_PACK_OFFSET_V4 = 8;
constexpr uint32_t STREAM_PACK_OFFSET_V5 = 12;
constexpr uint32_t STREAM_PACK_HEADER_BYTES = 24;
constexpr uint32_t STREAM_PACK_FLAGS_AT = 22;
constexpr uint32_t STREAM_ENTRY_HEADER_BYTES = 8;
constexpr uint32_t STREAM_SEQUENCE_HEADER_BYTES = 28;
constexpr uint32_t STREAM_RECT_BYTES = 16;
constexpr uint32_t STREAM_PALETTE_ENTRIES = 256;
constexpr int STREAM_ANCHOR_TABLES = 4;
constexpr float STREAM_ANCHOR_UNIT = 0.25f;  // anchor values are quarter pixels
// A texture page's side at most: pages are textures, and 4096 is the largest
// side the engine asks of every graphics card.
constexpr int STREAM_MAX_PAGE_SIDE = 4096;
// No deflate stream expands beyond this ratio (258 bytes from two bits).
constexpr int64_t STREAM_MAX_DEFLATE_RATIO = 1032;

// Pack flags.
constexpr uint16_t STREAM_FLAG_PREMULTIPLIED = 1u << 1;  // drawn with blend mode 2
constexpr uint16_t STREAM_FLAG_ROWS_PAD4 = 1u << 3;      // rows padded to 4 bytes
constexpr uint16_t STREAM_FLAG_ANCHORS = 1u << 4;        // frames carry anchor points
// Without STREAM_FLAG_ROWS_PAD4, a flags value of 256 or more pads rows to its
// high byte (a power of two).
constexpr uint16_t STREAM_FLAG_PAD_SHIFT = 8;
