// The "AUFS" speech archive reader (see speech_archive.h).
#include "audio/speech_archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/speech_format.h"
#include "core/log.h"

namespace {

// Little-endian; b[3] is widened to uint32_t before the 24-bit shift, because a uint8_t promotes
// to int and a value of 128 or more would shift into the sign bit.
bool readU32(FILE* fp, uint32_t* value) {
  uint8_t b[4];
  if (fread(b, 1, 4, fp) != 4) return false;
  *value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace

SpeechArchive::SpeechArchive(FILE* fp, std::string name) : m_name(std::move(name)), m_fp(fp) {
  KZ8_CHECK(m_fp);

  if (fseeko(m_fp, 0, SEEK_END) != 0) damaged("cannot find its length");
  const uint64_t fileLength = static_cast<uint64_t>(ftello(m_fp));
  fseeko(m_fp, 0, SEEK_SET);

  char magic[4];
  bool READ_SUCCEEDED = fread(magic, 1, 4, m_fp) == 4;
  if (!READ_SUCCEEDED) damaged("short header");
  if (0 != strncmp(SPEECH_ARCHIVE_MAGIC, magic, 4)) damaged("not an AUFS file");
  uint32_t count = 0;
  if (!readU32(m_fp, &count)) damaged("short header");

  // The count is checked against the file before anything is allocated for it.
  const uint64_t directoryEnd = SPEECH_HEADER_BYTES + uint64_t{SPEECH_ENTRY_BYTES} * count;
  if (directoryEnd > fileLength) damaged("the directory runs past the end of the file");

  m_entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    SpeechEntry& entry = m_entries[i];
    if (!readU32(m_fp, &entry.id) || !readU32(m_fp, &entry.offset) || !readU32(m_fp, &entry.size))
      damaged("short directory");
    if (entry.size == 0) damaged("an entry of 0 bytes");
    // The sum is taken in 64 bits so that an offset near 2^32 plus its size cannot wrap back
    // inside the file; no payload may overlap the directory.
    if (entry.offset < directoryEnd || uint64_t{entry.offset} + entry.size > fileLength)
      damaged("an entry lies outside the file");
    // Lookups are binary searches in unsigned order.
    if (i > 0 && m_entries[i - 1].id >= entry.id) damaged("the directory is not sorted by id");
  }
}

SpeechArchive::~SpeechArchive() { close(); }

void SpeechArchive::close() {
  m_entries.clear();
  // shrink_to_fit gives back the directory's memory; m_fp is set to null so that a second close,
  // or the destructor after close, does nothing.
  m_entries.shrink_to_fit();
  if (m_fp) fclose(m_fp);
  m_fp = nullptr;
}

void SpeechArchive::damaged(const char* what) const {
  kz8_fatal(kz8_format("Damaged speech archive '%s': %s", m_name.c_str(), what));
}

const SpeechEntry* SpeechArchive::find(uint32_t id) const {
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                             [](const SpeechEntry& entry, uint32_t key) { return entry.id < key; });
  // lower_bound returns the first id that is not less than the key; the equality test tells a
  // match apart from an absent id.
  return (it != m_entries.end() && it->id == id) ? &*it : nullptr;
}

uint32_t SpeechArchive::size(uint32_t id) const {
  const SpeechEntry* entry = find(id);
  return entry ? entry->size : 0;
}

char* SpeechArchive::read(uint32_t id) {
  const SpeechEntry* entry = find(id);
  if (!entry || !m_fp) return nullptr;
  // The constructor rejected sizes of 0, so malloc is never asked for zero bytes.
  char* bytes = static_cast<char*>(malloc(entry->size));
  KZ8_CHECK(bytes);
  // Every read seeks first, because the one file position is shared by all reads.
  bool READ_SUCCEEDED = fseeko(m_fp, entry->offset, SEEK_SET) == 0 && fread(bytes, entry->size, 1, m_fp) == 1;
  if (!READ_SUCCEEDED) {
    free(bytes);
    damaged("a recording was cut short");
  }
  return bytes;
}
