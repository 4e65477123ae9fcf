#include "core/util.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

// ---------------------------------------------------------------------------
// Powers of two
// ---------------------------------------------------------------------------

uint32_t kz8_next_pow2(uint32_t n) {
  if (n == 0) return 2;
  if ((n & (n - 1)) == 0) return n;
  int highest = 31 - __builtin_clz(n);
  return 2u << highest;
}

// ---------------------------------------------------------------------------
// Raw inflate
// ---------------------------------------------------------------------------

namespace {

constexpr uint32_t ZLIB_HEADER_BYTES = 2;
constexpr uint32_t ZLIB_TRAILER_BYTES = 4;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One decompressor per thread, made on first use: it holds only tables that
// every inflate rebuilds.
libdeflate_decompressor* threadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> s_decompressor(
      libdeflate_alloc_decompressor());
  return s_decompressor.get();
}

}  // namespace

// The whole buffer is at hand, so libdeflate inflates it in one call, in about
// half of zlib's time; zlib stays for data that streams.
int kz8_uncompress(void* dest, uint32_t* destLen, const void* source, uint32_t sourceLen) {
  // Too short to hold even the header and the checksum: the deflate length
  // would wrap below zero.
  if (sourceLen < ZLIB_HEADER_BYTES + ZLIB_TRAILER_BYTES) return Z_DATA_ERROR;
  libdeflate_decompressor* decompressor = threadDecompressor();
  if (!decompressor) return Z_MEM_ERROR;

  size_t produced = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      decompressor, static_cast<const uint8_t*>(source) + ZLIB_HEADER_BYTES,
      sourceLen - ZLIB_HEADER_BYTES - ZLIB_TRAILER_BYTES, dest, *destLen, &produced);
  switch (result) {
    case LIBDEFLATE_SUCCESS:
      *destLen = static_cast<uint32_t>(produced);
      return Z_OK;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return Z_BUF_ERROR;
    default:  // damaged, or cut short
      return Z_DATA_ERROR;
  }
}

// ---------------------------------------------------------------------------
// UTF-8 to UTF-16
// ---------------------------------------------------------------------------

namespace {

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

uint16_t s_wideText[MAX_WIDE_TEXT];

}  // namespace

uint16_t* kz8_utf8_to_utf16(uint16_t* out, const char* text, int capacity) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int used = 0;
  while (*p) {
    if (used + 1 >= capacity) return nullptr;  // one unit besides the terminator
    unsigned char lead = p[0];
    if (lead < 0x80) {
      out[used++] = lead;
      p += 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (!isContinuation(p[1])) return nullptr;
      out[used++] = static_cast<uint16_t>(((lead << 6) & 0x7FF) | (p[1] & 0x3F));
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      unsigned char b2 = p[1];
      if (!isContinuation(b2)) return nullptr;
      if (lead == 0xE0 && b2 < 0xA0) return nullptr;  // overlong
      if (lead == 0xED && b2 >= 0xA0) return nullptr;  // surrogate
      if (!isContinuation(p[2])) return nullptr;
      out[used++] = static_cast<uint16_t>((lead << 12) | ((b2 << 6) & 0xFFF) | (p[2] & 0x3F));
      p += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      unsigned char b2 = p[1];
      if (!isContinuation(b2)) return nullptr;
      if (lead == 0xF0 && b2 < 0x90) return nullptr;   // overlong
      if (lead == 0xF4 && b2 >= 0x90) return nullptr;  // above U+10FFFF
      if (!isContinuation(p[2]) || !isContinuation(p[3])) return nullptr;
      if (used + 2 >= capacity) return nullptr;  // a surrogate pair needs two units
      uint32_t c = ((lead & 0x07u) << 18) | ((b2 & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      out[used++] = static_cast<uint16_t>(0xD800 | ((c - 0x10000) >> 10));
      out[used++] = static_cast<uint16_t>(0xDC00 | ((c - 0x10000) & 0x3FF));
      p += 4;
    } else {
      return nullptr;
    }
  }
  if (capacity < 1) return nullptr;
  out[used] = 0;
  return out;
}

uint16_t* kz8_widen(const char* text) { return kz8_utf8_to_utf16(s_wideText, text, MAX_WIDE_TEXT); }
