// The "TL3S" save file: packing, checked reading and the guarded body parse
// (see save_file.h).
#include "saves/save_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/os.h"
#include "saves/save_format.h"

namespace {

// Assembles a little-endian word, low byte first: bytes 01 02 00 00 at `at` give 0x0201 = 513. The
// caller must have four readable bytes from `at`.
uint32_t getU32(const uint8_t* bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The inverse of getU32: it stores the low byte first, so `getU32(putU32(x))` gives back x.
void putU32(uint8_t* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Deleter for FileHandle, so every early return in the reader closes the file.
struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// The size of an open file, or -1.
long fileSize(FILE* file) {
  // Seeking back to the start is needed: the reader's first fread takes the header from offset 0.
  // ftell's own -1 on failure passes through as -1.
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  long size = ftell(file);
  if (fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------

bool SaveHeaderChecks::all() const {
  // A file is accepted only when every check holds; the separate flags remain for the tool that
  // prints each one.
  return sizeAboveHeader && sizeWithinCap && magic && version && sizeMatches && packedCheck && lengthCheck &&
         lengthWithinCap;
}

// Reads the words at offsets 0 to 27 only; the tail at 28 is never looked at.
SaveHeader kz8_read_save_header(const uint8_t* bytes) {
  SaveHeader header;
  header.magic = memcmp(bytes + SAVE_OFFSET_MAGIC, SAVE_MAGIC, sizeof(SAVE_MAGIC)) == 0;
  header.version = getU32(bytes, SAVE_OFFSET_VERSION);
  header.packed = getU32(bytes, SAVE_OFFSET_PACKED);
  header.length = getU32(bytes, SAVE_OFFSET_LENGTH);
  header.key = getU32(bytes, SAVE_OFFSET_KEY);
  header.packedCheck = getU32(bytes, SAVE_OFFSET_PACKED_CHECK);
  header.lengthCheck = getU32(bytes, SAVE_OFFSET_LENGTH_CHECK);
  return header;
}

SaveHeaderChecks kz8_check_save_header(const SaveHeader& header, size_t fileSize) {
  SaveHeaderChecks checks;
  // Strictly above 32, so together with sizeMatches a header-only file (P = 0) is refused, and P
  // is at least 1.
  checks.sizeAboveHeader = fileSize > SAVE_HEADER_SIZE;
  checks.sizeWithinCap = fileSize <= MAX_SAVE_BYTES;
  checks.magic = header.magic;
  checks.version = header.version == SAVE_FORMAT_VERSION || header.version == SAVE_OLDEST_FORMAT_VERSION;
  // In size_t: P + 32 must not wrap.
  checks.sizeMatches = fileSize == static_cast<size_t>(header.packed) + SAVE_HEADER_SIZE;
  // Example: K = 0x10 and P = 0x100 are stored with the check word 0x110; 0x110 ^ 0x10 gives back
  // 0x100.
  checks.packedCheck = (header.packedCheck ^ header.key) == header.packed;
  checks.lengthCheck = (header.lengthCheck ^ header.key) == header.length;
  checks.lengthWithinCap = header.length <= MAX_SAVE_BYTES;
  return checks;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

bool kz8_inflate_save_body(const SaveHeader& header, const uint8_t* payload, std::string* body) {
  // Repeats the cap so a caller that skipped the header checks still cannot make it allocate more
  // than MAX_SAVE_BYTES + 1.
  if (header.length > MAX_SAVE_BYTES) return false;
  // One byte more than L for the terminating NUL; the `()` zero-fills the buffer.
  const size_t capacity = static_cast<size_t>(header.length) + 1;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity]());
  if (!buffer) return false;
  // The capacity passed to zlib is L, not L + 1: a stream that inflates to more than L bytes does
  // not answer Z_OK and is refused.
  uLongf destLength = header.length;
  if (uncompress(reinterpret_cast<Bytef*>(buffer.get()), &destLength, payload, header.packed) != Z_OK) return false;
  // Byte L is beyond anything zlib may write, so the text always ends there even when the body
  // fills all L bytes.
  buffer[header.length] = '\0';
  *body = buffer.get();
  return true;
}

std::string kz8_read_save_file(const std::string& path) {
  // A slot's name may be anything in the user folder: a FIFO or a device is no save.
  FileHandle file(kz8_os_open_regular_file(path.c_str()));
  if (!file) return "";
  long size = fileSize(file.get());
  if (size < 0) return "";
  uint8_t headerBytes[SAVE_HEADER_SIZE];
  // A file shorter than the header, or a short read, fails before any word is decoded.
  if (static_cast<size_t>(size) < SAVE_HEADER_SIZE ||
      fread(headerBytes, 1, SAVE_HEADER_SIZE, file.get()) != SAVE_HEADER_SIZE)
    return "";
  SaveHeader header = kz8_read_save_header(headerBytes);
  // Checking before the allocation below bounds P by the file size, which is at most
  // MAX_SAVE_BYTES.
  if (!kz8_check_save_header(header, static_cast<size_t>(size)).all()) return "";

  std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[header.packed]);
  // Continues from offset 32, where the header read left the file; a short read means the file
  // changed size.
  if (!payload || fread(payload.get(), 1, header.packed, file.get()) != header.packed) return "";
  std::string body;
  if (!kz8_inflate_save_body(header, payload.get(), &body)) return "";
  return body;
}

// ---------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------

std::vector<uint8_t> kz8_pack_save_game(const std::string& body, uint32_t key) {
  const uLong length = static_cast<uLong>(body.size());
  // Room for the worst case, with the header bytes reserved in front of the compressed data.
  std::vector<uint8_t> out(compressBound(length) + SAVE_HEADER_SIZE);
  // In/out: capacity on entry, the real compressed size on return.
  uLongf packed = compressBound(length);
  if (compress(out.data() + SAVE_HEADER_SIZE, &packed, reinterpret_cast<const Bytef*>(body.data()), length) != Z_OK)
    return {};
  memcpy(out.data() + SAVE_OFFSET_MAGIC, SAVE_MAGIC, sizeof(SAVE_MAGIC));
  putU32(out.data(), SAVE_OFFSET_VERSION, SAVE_FORMAT_VERSION);
  putU32(out.data(), SAVE_OFFSET_PACKED, static_cast<uint32_t>(packed));
  putU32(out.data(), SAVE_OFFSET_LENGTH, static_cast<uint32_t>(length));
  putU32(out.data(), SAVE_OFFSET_KEY, key);
  putU32(out.data(), SAVE_OFFSET_PACKED_CHECK, static_cast<uint32_t>(packed) ^ key);
  putU32(out.data(), SAVE_OFFSET_LENGTH_CHECK, static_cast<uint32_t>(length) ^ key);
  memcpy(out.data() + SAVE_OFFSET_TAIL, SAVE_HEADER_TAIL, sizeof(SAVE_HEADER_TAIL));
  // Trims the buffer to the header plus the bytes zlib actually wrote.
  out.resize(SAVE_HEADER_SIZE + packed);
  return out;
}

std::vector<uint8_t> packSaveGame(const std::string& body) {
  return kz8_pack_save_game(body, static_cast<uint32_t>(rand()));
}

// ---------------------------------------------------------------------------
// Body
// ---------------------------------------------------------------------------

bool kz8_parse_save_body(const std::string& body, KZ8::XMLDocument* document) {
  // Set before Parse so that the nesting limit applies to this parse.
  document->setMaxNesting(MAX_SAVE_NESTING);
  document->Parse(body.c_str());
  return !document->Error() && document->RootElement() != nullptr;
}

bool kz8_save_children_valid(const KZ8::XMLElement& root) {
  for (const KZ8::XMLNode* node = root.FirstChild(); node; node = node->NextSibling()) {
    // Only the root's direct children are tested; a text node or declaration there refuses the
    // body.
    if (node->Type() != KZ8::XMLNode::TINYXML_ELEMENT && node->Type() != KZ8::XMLNode::TINYXML_COMMENT) return false;
  }
  return true;
}
