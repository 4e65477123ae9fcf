// "KZ8A" archive reader (see archive_file.h and archive_format.h).
#include "core/archive_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/archive_format.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/util.h"

namespace {

// Two header bytes plus a four-byte checksum, so a packed size below 6 cannot hold a deflate
// stream.
constexpr uint32_t ZLIB_WRAPPER_BYTES = 6;    // header and checksum around a deflate stream
// One longest match of 258 bytes can come from about two bits, four of them to a packed byte: 258
// × 4 = 1032.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;  // 258 bytes from two bits at best

// Lets unique_ptr release malloc'd buffers with free.
struct BufferFree {
  void operator()(char* p) const { free(p); }
};

bool readU32(FILE* fp, uint32_t* value) {
  unsigned char bytes[4];
  if (fread(bytes, 1, 4, fp) != 4) return false;
  *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

}  // namespace

ArchiveFile::ArchiveFile(FILE* stream, std::string name)
    : m_name(std::move(name)), m_stream(stream), m_fp(stream) {
  if (!m_fp) damaged("no stream");
  // The archive may begin partway through the stream; offsets are stored relative to this start.
  // With a start of 4096, a stored offset of 100 becomes 4196. A failing ftell counts as a start
  // of 0.
  long start = ftell(m_fp);
  m_base = start < 0 ? 0 : static_cast<uint64_t>(start);
  readTable();
}

ArchiveFile::~ArchiveFile() = default;

void ArchiveFile::damaged(const char* what) const {
  kz8_fatal(kz8_format("Damaged archive '%s': %s", m_name.c_str(), what));
}

void ArchiveFile::readTable() {
  char magic[4];
  // Reads at m_base, since the constructor has not moved the stream.
  if (fread(magic, 1, 4, m_fp) != 4) damaged("short header");
  if (memcmp(magic, ARCHIVE_FILE_MAGIC, 4) != 0) damaged("not a KZ8A archive (bad magic)");
  uint32_t count = 0;
  if (!readU32(m_fp, &m_version) || !readU32(m_fp, &m_headerWord) || !readU32(m_fp, &count))
    damaged("short header");
  // The version must match exactly; m_headerWord is read but not checked here.
  if (m_version != ARCHIVE_FILE_VERSION)
    kz8_fatal(kz8_format("Damaged archive '%s': version %u, expected %u", m_name.c_str(), m_version,
                         ARCHIVE_FILE_VERSION));

  // The table must fit in the file before anything is allocated for it.
  if (fseek(m_fp, 0, SEEK_END) != 0) damaged("cannot seek");
  long end = ftell(m_fp);
  uint64_t fileEnd = end < 0 ? 0 : static_cast<uint64_t>(end);
  // In 64 bits, so a count near 2^32 cannot wrap the product back below the file's end.
  uint64_t tableEnd = m_base + ARCHIVE_HEADER_BYTES + static_cast<uint64_t>(count) * ARCHIVE_ENTRY_BYTES;
  if (tableEnd > fileEnd) damaged("entry table runs past the end of the file");
  // Moves back from the end of the file to the first table entry.
  if (fseek(m_fp, static_cast<long>(m_base + ARCHIVE_HEADER_BYTES), SEEK_SET) != 0) damaged("cannot seek");

  m_entries.resize(count);
  for (ArchiveEntry& entry : m_entries) {
    uint32_t offset = 0;
    if (!readU32(m_fp, &entry.hash) || !readU32(m_fp, &offset) || !readU32(m_fp, &entry.size) ||
        !readU32(m_fp, &entry.packedSize))
      damaged("short entry table");
    // Offsets become absolute here, so extract and seekToFile seek directly to them.
    entry.offset = m_base + offset;
  }
  checkEntries(fileEnd);
}

void ArchiveFile::checkEntries(uint64_t fileEnd) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const ArchiveEntry& entry = m_entries[i];
    // An entry occupies its packed size in the file when it is compressed, and its full size when
    // it is not.
    uint64_t stored = entry.packedSize ? entry.packedSize : entry.size;
    if (entry.offset + stored > fileEnd)
      kz8_fatal(kz8_format("Damaged archive '%s': entry %zu (hash %08x) runs past the end of the file",
                           m_name.c_str(), i, entry.hash));
    // zlib-wrapped data has a 2-byte header and a 4-byte checksum around the
    // deflate stream; below that the inflate length would wrap.
    if (entry.packedSize != 0 && entry.packedSize < ZLIB_WRAPPER_BYTES)
      kz8_fatal(kz8_format("Damaged archive '%s': entry %zu (hash %08x) has a packed size of %u",
                           m_name.c_str(), i, entry.hash, entry.packedSize));
    // No deflate stream expands beyond this ratio, so a larger size is a lie that
    // would only make the reader allocate memory for nothing.
    if (entry.packedSize != 0 && entry.size > static_cast<uint64_t>(entry.packedSize) * MAX_DEFLATE_RATIO)
      kz8_fatal(kz8_format("Damaged archive '%s': entry %zu (hash %08x) claims %u bytes from %u packed",
                           m_name.c_str(), i, entry.hash, entry.size, entry.packedSize));
    // The bisection search relies on the order.
    if (i > 0 && m_entries[i - 1].hash > entry.hash)
      kz8_fatal(kz8_format("Damaged archive '%s': entries not sorted at %zu", m_name.c_str(), i));
  }
}

// The table may hold equal hashes, since only a falling order is rejected; lower_bound then
// returns the first of them.
const ArchiveEntry* ArchiveFile::findHash(uint32_t hash) const {
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), hash,
                             [](const ArchiveEntry& entry, uint32_t h) { return entry.hash < h; });
  if (it == m_entries.end() || it->hash != hash) return nullptr;
  return &*it;
}

// Only the path's hash is compared, so two paths with the same kz8_hash resolve to the same entry.
const ArchiveEntry* ArchiveFile::findEntry(const char* path) const { return findHash(kz8_hash(path)); }

uint32_t ArchiveFile::fileSize(const char* path) const {
  const ArchiveEntry* entry = findEntry(path);
  return entry ? entry->size : 0;
}

// A path containing ".xml" anywhere gets a terminating zero, so the text can be read as a C
// string.
char* ArchiveFile::getFileByName(const char* path, size_t* outSize) {
  if (!path) return nullptr;
  const ArchiveEntry* entry = findEntry(path);
  if (!entry) return nullptr;
  return extract(*entry, strstr(path, ".xml") != nullptr, path, outSize);
}

char* ArchiveFile::getFileByHash(uint32_t hash, bool addTerminator, size_t* outSize) {
  const ArchiveEntry* entry = findHash(hash);
  if (!entry) return nullptr;
  char label[16];
  // Eight hex digits plus the terminator fit in the 16 bytes; the label only names the entry in
  // messages.
  snprintf(label, sizeof(label), "%08x", hash);
  return extract(*entry, addTerminator, label, outSize);
}

char* ArchiveFile::extract(const ArchiveEntry& entry, bool addTerminator, const char* label, size_t* outSize) {
  // Held until the data is known good, so a fatal error that returns (the
  // fuzzing build's) leaves nothing behind.
  size_t allocated = static_cast<size_t>(entry.size) + (addTerminator ? 1 : 0);
  // An empty entry without a terminator still allocates 1 byte, so a null result can only mean
  // that allocation failed.
  std::unique_ptr<char, BufferFree> result(static_cast<char*>(malloc(allocated ? allocated : 1)));
  if (!result) kz8_fatal(kz8_format("ArchiveFile::getFileByName(%s) failed to allocate memory", label));
  // The extra byte at index size holds the terminator; the data fills the bytes before it.
  if (addTerminator) result.get()[entry.size] = 0;

  if (fseek(m_fp, static_cast<long>(entry.offset), SEEK_SET) != 0) damaged("cannot seek to an entry");
  if (entry.packedSize == 0) {
    if (fread(result.get(), 1, entry.size, m_fp) != entry.size)
      kz8_fatal(kz8_format("Damaged archive '%s': short read of '%s'", m_name.c_str(), label));
  } else {
    std::unique_ptr<char, BufferFree> packed(static_cast<char*>(malloc(entry.packedSize)));
    if (!packed) kz8_fatal(kz8_format("ArchiveFile::getFileByName(%s) failed to allocate memory", label));
    if (fread(packed.get(), 1, entry.packedSize, m_fp) != entry.packedSize)
      kz8_fatal(kz8_format("Damaged archive '%s': short read of '%s'", m_name.c_str(), label));
    // produced starts as the room in result, entry.size, and is compared with entry.size after
    // inflating.
    uint32_t produced = entry.size;
    int status = kz8_uncompress(result.get(), &produced, packed.get(), entry.packedSize);
    // A packed entry must inflate to exactly its size: a short one would hand
    // the caller uninitialised bytes.
    if (status != Z_OK || produced != entry.size)
      kz8_fatal(kz8_format("Damaged archive '%s': '%s' does not inflate to its %u bytes (zlib %d, %u bytes)",
                           m_name.c_str(), label, entry.size, status, status == Z_OK ? produced : 0));
  }
  // The size reported excludes the terminator.
  if (outSize) *outSize = entry.size;
  // Ownership passes to the caller, who frees the buffer with free.
  return result.release();
}

// Returns the archive's own shared stream positioned at the stored bytes, with nothing inflated;
// the next extract or seekToFile moves it. Callers that need raw data check packedSize themselves.
FILE* ArchiveFile::seekToFile(const char* path) {
  const ArchiveEntry* entry = findEntry(path);
  if (!entry) return nullptr;
  if (fseek(m_fp, static_cast<long>(entry->offset), SEEK_SET) != 0) return nullptr;
  return m_fp;
}
