// Little-endian fields read and patched in a stream's bytes, for the tests
// that damage a stream built by the data tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kz8test {

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
inline void setLe16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

}  // namespace kz8test
