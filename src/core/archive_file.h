// Reads one "KZ8A" resource archive: its header and sorted entry table, and the
// entries' bytes (stored, or zlib-packed and inflated on extraction).
//
// The whole table is checked against the file when the archive opens, so every
// later extraction stays inside the file; a damaged archive is a fatal error
// naming it. The archive owns its stream: a seek and the following read must
// not be interleaved with another request on the same archive (the music and
// movie players open archives of their own for that reason).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct ArchiveEntry {
  uint32_t hash;        // kz8_hash of the resource path
  uint64_t offset;      // from the start of the file (the archive may begin inside it)
  uint32_t size;        // bytes once unpacked
  uint32_t packedSize;  // 0: stored as is
};

class ArchiveFile {
 public:
  // Reads the header and the table from the stream's current position; takes
  // ownership of the stream. name is used in error messages.
  explicit ArchiveFile(FILE* stream, std::string name = "archive");
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  const ArchiveEntry* findEntry(const char* path) const;
  const ArchiveEntry* findHash(uint32_t hash) const;
  bool hasFile(const char* path) const { return findEntry(path) != nullptr; }
  uint32_t fileSize(const char* path) const;

  // The unpacked bytes in a buffer from malloc, which the caller frees; null when
  // the archive has no such entry. A path containing ".xml" gets one more byte,
  // a 0, so XML can be parsed in place. outSize (optional) receives the size
  // without that byte.
  char* getFileByName(const char* path, size_t* outSize = nullptr);
  char* getFileByHash(uint32_t hash, bool addTerminator, size_t* outSize = nullptr);

  // The archive's stream positioned at the entry's data (not unpacked), or null.
  FILE* seekToFile(const char* path);

  const std::string& name() const { return m_name; }
  uint32_t version() const { return m_version; }
  uint32_t headerWord() const { return m_headerWord; }
  const std::vector<ArchiveEntry>& entries() const { return m_entries; }

 private:
  [[noreturn]] void damaged(const char* what) const;
  void readTable();
  void checkEntries(uint64_t fileEnd) const;
  // label names the entry in error messages (its path, or its hash).
  char* extract(const ArchiveEntry& entry, bool addTerminator, const char* label, size_t* outSize);

  struct StreamCloser {
    void operator()(FILE* fp) const { fclose(fp); }
  };

  std::string m_name;
  // Owned through a member, so a stream is closed also when the constructor
  // does not finish.
  std::unique_ptr<FILE, StreamCloser> m_stream;
  FILE* m_fp = nullptr;  // m_stream's stream
  uint64_t m_base = 0;  // stream position at which the header began
  uint32_t m_version = 0;
  uint32_t m_headerWord = 0;
  std::vector<ArchiveEntry> m_entries;
};
