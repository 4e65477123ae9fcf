// Bounds-checked reads of a script's 16-bit words and of its operands, for the
// script engine's own modules. Byte by byte: a script may start at any offset.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/script_error.h"

inline uint16_t kz8_script_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t kz8_script_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The words of one script, from word 0 to the end of its file.
class ScriptWords {
 public:
  ScriptWords(const unsigned char* data, int count) : m_data(data), m_count(count) {}

  uint16_t word(int index) const {
    if (index < 0 || index >= m_count) pastEnd();
    return kz8_script_u16(m_data + 2 * static_cast<size_t>(index));
  }

  // An int32 operand (low word first); pc moves past it.
  int32_t int32(int& pc) const {
    uint32_t low = word(pc);
    uint32_t high = word(pc + 1);
    pc += 2;
    return static_cast<int32_t>(low | high << 16);
  }

  // A string operand (length word, bytes with their NUL); pc moves past it. The
  // string is used in place, so its NUL must lie inside the words it covers.
  const char* string(int& pc) const {
    int words = word(pc) / 2;
    if (static_cast<int64_t>(pc) + 1 + words > m_count) pastEnd();
    const char* bytes = reinterpret_cast<const char*>(m_data + 2 * (static_cast<size_t>(pc) + 1));
    if (!memchr(bytes, 0, 2 * static_cast<size_t>(words))) scriptError("string without its NUL at word %d", pc);
    pc += 1 + words;
    return bytes;
  }

  [[noreturn]] static void pastEnd() { scriptError("script runs past end of file"); }

 private:
  const unsigned char* m_data;
  int m_count;
};
