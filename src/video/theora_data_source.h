// The byte sources a clip reads its Ogg data from. Positions are relative to the
// start of the source. A source is owned by its clip and read only by the worker
// that holds the clip (or by the application's thread while the clip loads).
//
// TheoraFileDataSource reads a file, or a slice of an already open stream (the
// "movie" archive's stream at an entry), so a movie is read in place; the stream
// form leaves the stream to its owner. TheoraMemoryFileDataSource reads a whole
// file into memory first.
#pragma once

#include <cstdio>
#include <string>

class TheoraDataSource {
 public:
  virtual ~TheoraDataSource();
  // Reads at most nBytes; answers the count (0 at the end).
  virtual int read(void* output, int nBytes) = 0;
  virtual std::string describe() = 0;  // the description, which names the clip
  virtual void seek(long byteIndex) = 0;
  virtual long size() = 0;
  virtual long tell() = 0;
};

class TheoraFileDataSource : public TheoraDataSource {
 public:
  // Opens filename for binary reading (a file that does not open reads as empty).
  explicit TheoraFileDataSource(const std::string& filename);
  // The slice of length size that begins at the stream's current position; size
  // 0 means the whole file from its start.
  TheoraFileDataSource(FILE* stream, long size);
  ~TheoraFileDataSource() override;

  int read(void* output, int nBytes) override;
  std::string describe() override { return "File Source"; }
  void seek(long byteIndex) override;
  long size() override { return m_filePtr ? m_size : 0; }
  long tell() override;

 private:
  FILE* m_filePtr;
  long m_size;        // bytes of the slice
  long m_baseOffset;  // stream position where the slice begins
  std::string m_filename;
  bool m_ownsStream;
};

class TheoraMemoryFileDataSource : public TheoraDataSource {
 public:
  // Reads the whole file; raises _TheoraGenericException when it does not open.
  explicit TheoraMemoryFileDataSource(const std::string& filename);
  ~TheoraMemoryFileDataSource() override;

  int read(void* output, int nBytes) override;
  std::string describe() override { return "MEM:" + m_filename; }
  void seek(long byteIndex) override;
  long size() override { return m_size; }
  long tell() override { return m_readPointer; }

 private:
  std::string m_filename;
  long m_size;
  long m_readPointer;
  unsigned char* m_data;  // owned
};
