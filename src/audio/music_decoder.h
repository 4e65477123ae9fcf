// A music track decoded with vorbisfile straight from its slice of the "music"
// archive (entries are stored unpacked and read in place): the read, seek,
// close and tell callbacks over the slice, and the decoder that fills blocks
// of 16-bit PCM and starts a looping track again at its end. Opening reads the
// track's headers, not the whole track, so a five-minute track starts as fast
// as a short one. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include <vorbis/vorbisfile.h>

constexpr int MAX_MUSIC_DECODE_ERRORS = 32;  // errors in a row that end a track

// The slice of the archive file a track lives in. Freed by the close callback.
struct MusicSlice {
  FILE* file;
  long start;     // file position of the track's first byte
  uint32_t size;  // bytes of the entry
  uint32_t position;  // read position within the slice
};

size_t vorbis_music_read(void* destination, size_t itemSize, size_t itemCount, void* slice);
int vorbis_music_seek(void* slice, ogg_int64_t offset, int whence);
int vorbis_music_close(void* slice);
long vorbis_music_tell(void* slice);

class MusicDecoder {
 public:
  MusicDecoder() = default;
  ~MusicDecoder() { close(); }
  MusicDecoder(const MusicDecoder&) = delete;
  MusicDecoder& operator=(const MusicDecoder&) = delete;

  // The track of size bytes at file's current position. False (and closed)
  // when vorbisfile refuses it, or when libvorbis could not set its decoder up
  // for one of the track's streams (see vorbis_headers.h).
  bool open(FILE* file, uint32_t size);
  void close();
  bool isOpen() const { return m_info != nullptr; }

  int channels() const { return m_info ? m_info->channels : 0; }
  long rate() const { return m_info ? m_info->rate : 0; }
  // The whole track's length, from its last page.
  double seconds();

  // Decodes up to bytes of interleaved 16-bit little-endian PCM into block: a
  // damaged packet is skipped, a track that answers nothing but errors ends,
  // and at the end a looping track starts again from its first sample.
  // Answers the bytes filled, 0 when the track has no more sound.
  int read(char* block, int bytes, bool loop);

 private:
  bool everyStreamCanDecode(const MusicSlice& slice);

  OggVorbis_File m_vorbis = {};
  vorbis_info* m_info = nullptr;  // set while a track is open
};
