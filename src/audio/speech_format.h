// The "AUFS" speech archive format, shared by the engine's reader and the data
// tool's writer. All integers are unsigned 32-bit little-endian:
//   magic "AUFS", entry count,
//   count entries of { id, offset, size }, ascending by id as unsigned numbers,
//   then the payloads (each a complete Ogg Vorbis file) anywhere after them.
// id is kz8_hash of the line's text key; offset counts from the start of the
// file; size is at least 1.
#pragma once

#include <cstdint>

constexpr char SPEECH_ARCHIVE_MAGIC[4] = {'A', 'U', 'F', 'S'};
constexpr uint32_t SPEECH_HEADER_BYTES = 8;
constexpr uint32_t SPEECH_ENTRY_BYTES = 12;
constexpr const char* SPEECH_ARCHIVE_EXTENSION = ".kzs";
