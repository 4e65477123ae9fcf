// Small engine-wide helpers: powers of two, raw inflate of zlib-wrapped data,
// UTF-8 to UTF-16. (Hashing, random numbers and errors have headers of their own.)
#pragma once

#include <cstdint>

constexpr int MAX_WIDE_TEXT = 4096;  // UTF-16 units of the kz8_widen buffer, terminator included

// n when n is a power of two, 2 for 0, else the next power of two above n.
uint32_t kz8_next_pow2(uint32_t n);

// Inflates zlib-wrapped data as raw deflate, the whole buffer at once: the
// two-byte header is stepped over and the four-byte checksum is neither
// inflated nor verified. Returns a zlib code: Z_OK with *destLen the bytes
// produced; Z_DATA_ERROR for a damaged or truncated stream (or input shorter
// than header and trailer); Z_BUF_ERROR when the output room was too small.
int kz8_uncompress(void* dest, uint32_t* destLen, const void* source, uint32_t sourceLen);

// Converts NUL-terminated UTF-8 into at most capacity - 1 units and a 0; returns
// out, or null for an invalid sequence or text that does not fit.
uint16_t* kz8_utf8_to_utf16(uint16_t* out, const char* text, int capacity);

// kz8_utf8_to_utf16 into one shared buffer of MAX_WIDE_TEXT units. Main thread only.
uint16_t* kz8_widen(const char* text);
