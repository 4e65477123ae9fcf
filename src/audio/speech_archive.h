// One language's speech archive ("AUFS", see speech_format.h): the directory is
// read and checked against the file once when the archive opens; single
// recordings are read on demand by the hash of their text key.
//
// The archive owns its file stream until close (or destruction). Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SpeechEntry {
  uint32_t id;      // kz8_hash of the text key
  uint32_t offset;  // payload position from the start of the file
  uint32_t size;    // payload bytes
};

class SpeechArchive {
 public:
  // Takes ownership of fp and reads the magic and the directory. A damaged
  // archive (wrong magic, short directory, entries outside the file) is a fatal
  // error naming it.
  explicit SpeechArchive(FILE* fp, std::string name = "speech archive");
  ~SpeechArchive();
  SpeechArchive(const SpeechArchive&) = delete;
  SpeechArchive& operator=(const SpeechArchive&) = delete;

  void close();

  const SpeechEntry* find(uint32_t id) const;
  uint32_t size(uint32_t id) const;  // 0 when absent
  // A malloc'd copy of the payload that the caller frees; null when absent.
  char* read(uint32_t id);

  uint32_t count() const { return static_cast<uint32_t>(m_entries.size()); }

 private:
  [[noreturn]] void damaged(const char* what) const;

  std::string m_name;
  FILE* m_fp = nullptr;
  std::vector<SpeechEntry> m_entries;
};
