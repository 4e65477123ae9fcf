// Ogg page checksums set right on a fuzzer's input. Every Ogg page carries a
// CRC of its bytes, so almost every mutation inside a page would only teach
// the fuzzer that libogg drops damaged pages. The targets that read Ogg streams
// set each complete page's checksum first, so the mutations reach the codecs'
// packets and headers; the input's bytes are otherwise kept as they are.
#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kz8fuzz {

constexpr size_t OGG_PAGE_HEADER = 27;  // bytes before the lacing values

// A copy of the input with the checksum of every complete page beginning at an
// "OggS" set to what libogg computes.
inline std::vector<uint8_t> withOggChecksums(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  size_t at = 0;
  while (at + OGG_PAGE_HEADER <= bytes.size()) {
    if (memcmp(&bytes[at], "OggS", 4) != 0) {
      at++;
      continue;
    }
    const size_t segments = bytes[at + 26];
    const size_t headerBytes = OGG_PAGE_HEADER + segments;
    if (at + headerBytes > bytes.size()) break;
    size_t bodyBytes = 0;
    for (size_t i = 0; i < segments; i++) bodyBytes += bytes[at + OGG_PAGE_HEADER + i];
    if (at + headerBytes + bodyBytes > bytes.size()) {
      at++;
      continue;
    }
    ogg_page page;
    page.header = &bytes[at];
    page.header_len = static_cast<long>(headerBytes);
    page.body = &bytes[at + headerBytes];
    page.body_len = static_cast<long>(bodyBytes);
    ogg_page_checksum_set(&page);
    at += headerBytes + bodyBytes;
  }
  return bytes;
}

}  // namespace kz8fuzz
