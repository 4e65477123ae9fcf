// Packing and unpacking of the "TL3S" save file (the format is in
// save_format.h) and the guarded parse of its XML body. The file is outside
// input: saves are copied between machines and edited by hand, so every length
// is checked against the file and a cap before anything is allocated, and a
// body nested deeper than MAX_SAVE_NESTING is refused before TinyXML's
// recursive parser sees it (KZ8::XMLDocument's limit). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xml.h"

// The header's words as stored; magic tells whether bytes 0 to 3 are "TL3S".
struct SaveHeader {
  bool magic = false;
  uint32_t version = 0;
  uint32_t packed = 0;       // P
  uint32_t length = 0;       // L
  uint32_t key = 0;          // K
  uint32_t packedCheck = 0;  // P ^ K as stored
  uint32_t lengthCheck = 0;  // L ^ K as stored
};

// The header checks of a file of fileSize bytes, each on its own, in the order
// the reader makes them (the data tool prints them all).
struct SaveHeaderChecks {
  bool sizeAboveHeader = false;   // more than the 32 header bytes
  bool sizeWithinCap = false;     // at most MAX_SAVE_BYTES
  bool magic = false;
  bool version = false;           // 0 or 1
  bool sizeMatches = false;       // exactly 32 + P
  bool packedCheck = false;       // word 20 ^ K == P
  bool lengthCheck = false;       // word 24 ^ K == L
  bool lengthWithinCap = false;   // L at most MAX_SAVE_BYTES
  bool all() const;
};

// Reads the 32 header bytes at bytes.
SaveHeader kz8_read_save_header(const uint8_t* bytes);
SaveHeaderChecks kz8_check_save_header(const SaveHeader& header, size_t fileSize);

// Inflates the header's P payload bytes into a zeroed buffer of L + 1 bytes;
// the body is the text up to the first NUL (a stream that inflates short of L
// leaves zeros, as the format always has). False when zlib does not answer
// success or the buffer cannot be had.
bool kz8_inflate_save_body(const SaveHeader& header, const uint8_t* payload, std::string* body);

// The whole reader: the body of the save file at path (a full path), or "" on
// any failure. The header is read and checked before the payload is.
std::string kz8_read_save_file(const std::string& path);

// Header and compressed body, with the given key; empty when zlib fails.
std::vector<uint8_t> kz8_pack_save_game(const std::string& body, uint32_t key);
// As above with K = rand(), as every save does.
std::vector<uint8_t> packSaveGame(const std::string& body);

// Parses a body: false when it is nested deeper than MAX_SAVE_NESTING, does not
// parse, or has no root element.
bool kz8_parse_save_body(const std::string& body, KZ8::XMLDocument* document);
// Whether every child of the root is an element or a comment: anything else
// lies outside the format and makes the body unusable.
bool kz8_save_children_valid(const KZ8::XMLElement& root);
