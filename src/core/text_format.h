// The ".txa" text table format, shared by the engine's reader and the data tool.
// Little-endian: magic "TEXT", a word the reader skips, the entry count, then
// count entries of { kz8_hash of the key, offset of the text from the start of
// the file } sorted by hash as unsigned numbers, then the UTF-8 texts, each
// ended by a NUL.
#pragma once

#include <cstdint>

constexpr char TEXT_FILE_MAGIC[4] = {'T', 'E', 'X', 'T'};
constexpr uint32_t TEXT_HEADER_BYTES = 12;
constexpr uint32_t TEXT_ENTRY_BYTES = 8;
