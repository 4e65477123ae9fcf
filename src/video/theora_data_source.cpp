// Byte sources of the video library (see theora_data_source.h).
#include "video/theora_data_source.h"

#include <cstdlib>
#include <cstring>

#include "video/theora_exception.h"

TheoraDataSource::~TheoraDataSource() {}

// ---------------------------------------------------------------------------
// File slices
// ---------------------------------------------------------------------------

TheoraFileDataSource::TheoraFileDataSource(const std::string& filename)
    : m_filePtr(nullptr), m_size(0), m_baseOffset(0), m_filename(filename), m_ownsStream(true) {
  // When the open fails, m_filePtr stays null, and read, seek, tell and size then treat the source
  // as empty.
  m_filePtr = fopen(filename.c_str(), "rb");
  if (!m_filePtr) return;
  fseek(m_filePtr, 0, SEEK_END);
  m_size = ftell(m_filePtr);
  fseek(m_filePtr, 0, SEEK_SET);
}

TheoraFileDataSource::TheoraFileDataSource(FILE* stream, long size)
    : m_filePtr(stream), m_size(size), m_baseOffset(0), m_filename("dummy"), m_ownsStream(false) {
  if (!m_filePtr) {
    m_size = 0;
    return;
  }
  // The slice begins wherever the stream stands now. Every seek and tell is shifted by this base.
  m_baseOffset = ftell(m_filePtr);
  // Size 0 takes the whole file. The size becomes the file length and the base 0, and the stream
  // is rewound to the start of the file.
  if (m_size == 0) {
    fseek(m_filePtr, 0, SEEK_END);
    m_size = ftell(m_filePtr);
    fseek(m_filePtr, 0, SEEK_SET);
    m_baseOffset = 0;
  }
}

TheoraFileDataSource::~TheoraFileDataSource() {
  if (m_filePtr && m_ownsStream) fclose(m_filePtr);
}

int TheoraFileDataSource::read(void* output, int nBytes) {
  if (!m_filePtr || nBytes <= 0) return 0;
  // Never past the end of the slice: the archive's next entry follows it.
  long left = m_size - tell();
  if (left <= 0) return 0;
  // A request is clamped to what is left of the slice: with size 1000, position 990 and a request
  // of 64, only 10 bytes are read.
  if (nBytes > left) nBytes = static_cast<int>(left);
  return static_cast<int>(fread(output, 1, static_cast<size_t>(nBytes), m_filePtr));
}

void TheoraFileDataSource::seek(long byteIndex) {
  if (m_filePtr) fseek(m_filePtr, m_baseOffset + byteIndex, SEEK_SET);
}

// The position is relative to the slice, so it is 0 at the slice's first byte whatever the
// stream's absolute offset.
long TheoraFileDataSource::tell() { return m_filePtr ? ftell(m_filePtr) - m_baseOffset : 0; }

// ---------------------------------------------------------------------------
// Whole files in memory
// ---------------------------------------------------------------------------

TheoraMemoryFileDataSource::TheoraMemoryFileDataSource(const std::string& filename)
    : m_filename(filename), m_size(0), m_readPointer(0), m_data(nullptr) {
  FILE* f = fopen(filename.c_str(), "rb");
  // Unlike TheoraFileDataSource, a file that will not open throws here rather than reading as
  // empty.
  if (!f) throw _THEORA_GENERIC_EXCEPTION("Can't open video file: " + filename);
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  // At least one byte is allocated, so an empty file still gets a pointer and m_size stays 0.
  // m_size is the count actually read, so a short read shrinks the source.
  m_data = static_cast<unsigned char*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
  if (m_data && size > 0) m_size = static_cast<long>(fread(m_data, 1, static_cast<size_t>(size), f));
  fclose(f);
}

TheoraMemoryFileDataSource::~TheoraMemoryFileDataSource() { free(m_data); }

int TheoraMemoryFileDataSource::read(void* output, int nBytes) {
  // This copies the smaller of nBytes and what remains: with size 100, position 90 and a request
  // of 20 it copies 10, and afterwards 0.
  long n = m_size - m_readPointer;
  if (nBytes < n) n = nBytes;
  if (n <= 0) return 0;
  memcpy(output, m_data + m_readPointer, static_cast<size_t>(n));
  m_readPointer += n;
  return static_cast<int>(n);
}

void TheoraMemoryFileDataSource::seek(long byteIndex) {
  // Clamped, so a read after a wild seek copies nothing rather than from outside the bytes.
  m_readPointer = byteIndex < 0 ? 0 : (byteIndex > m_size ? m_size : byteIndex);
}
