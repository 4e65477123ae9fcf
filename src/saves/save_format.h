// The saved-game file "TL3S": a 32-byte header of little-endian 32-bit words,
// then the zlib-compressed XML body. The engine's reader and the data tool's
// writer share these constants, not their code.
//
//   0  magic "TL3S"          16  K, a rand() value
//   4  format version 1      20  P ^ K  (check copy)
//   8  P, packed length      24  L ^ K  (check copy)
//  12  L, body length        28  C1 7F 7F C1 (written, never compared)
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char SAVE_MAGIC[4] = {'T', 'L', '3', 'S'};
constexpr uint32_t SAVE_FORMAT_VERSION = 1;      // written; the reader takes 0 and 1
constexpr uint32_t SAVE_OLDEST_FORMAT_VERSION = 0;
constexpr size_t SAVE_HEADER_SIZE = 32;
constexpr uint8_t SAVE_HEADER_TAIL[4] = {0xC1, 0x7F, 0x7F, 0xC1};

constexpr size_t SAVE_OFFSET_MAGIC = 0;
constexpr size_t SAVE_OFFSET_VERSION = 4;
constexpr size_t SAVE_OFFSET_PACKED = 8;
constexpr size_t SAVE_OFFSET_LENGTH = 12;
constexpr size_t SAVE_OFFSET_KEY = 16;
constexpr size_t SAVE_OFFSET_PACKED_CHECK = 20;
constexpr size_t SAVE_OFFSET_LENGTH_CHECK = 24;
constexpr size_t SAVE_OFFSET_TAIL = 28;

// A real body is a few kilobytes; a file or a body length above this is
// refused before anything of that size is allocated.
constexpr size_t MAX_SAVE_BYTES = 64u * 1024u * 1024u;
// The body has two levels; deeper nesting is refused before TinyXML's
// recursive parser sees it.
constexpr int MAX_SAVE_NESTING = 16;

// The body's root element and the body version this engine writes.
constexpr const char* SAVE_ROOT = "tl3_save_game";
constexpr int SAVE_BODY_VERSION = 1;
