#include "core/hash.h"

uint32_t kz8_hash(const char* name) {
  uint32_t h = 0;
  if (!name) return 0;
  for (const char* p = name; *p; ++p) {
    // The byte counts as a signed char: 0x80..0xFF add negative values.
    h = h * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  }
  return h;
}
