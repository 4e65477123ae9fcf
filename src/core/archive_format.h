// The "KZ8A" resource archive format, shared by the engine's reader and the data
// tool's writer. Little-endian:
//   magic "KZ8A", version (2), a header word (kept, unused), entry count,
//   then count entries of { hash, offset, size, packed size } (all uint32),
//   sorted by hash as unsigned numbers; the data lies anywhere after the table.
// An entry's offset counts from the start of the archive; packed size 0 means
// the data is stored as is, else it is that many bytes of zlib-wrapped data.
#pragma once

#include <cstdint>

constexpr char ARCHIVE_FILE_MAGIC[4] = {'K', 'Z', '8', 'A'};
constexpr uint32_t ARCHIVE_FILE_VERSION = 2;
constexpr uint32_t ARCHIVE_HEADER_BYTES = 16;
constexpr uint32_t ARCHIVE_ENTRY_BYTES = 16;
constexpr const char* ARCHIVE_EXTENSION = ".kz8a";
