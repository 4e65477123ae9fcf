// In-memory Ogg Vorbis decoding: turns a whole Ogg Vorbis file held in memory
// (an effect from the resource archives, a line cut from the speech archive)
// into one buffer of 16-bit PCM, or only tells how large that buffer would be.
//
// Main thread only: the decoder reads through one static scratch buffer. The
// caller owns the Ogg bytes and the PcmBuffer, and keeps the buffer between
// calls so that its allocation is reused (it grows, never shrinks).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vorbis/vorbisfile.h>

constexpr int VORBIS_SCRATCH_BYTES = 8192;  // largest chunk asked of the decoder at once
// Decoded bytes a sound held in memory may announce: minutes of sound, far above
// any effect or spoken line (music is streamed). A damaged last page can
// announce up to 2^63 frames, and the buffer is sized before decoding.
constexpr int MAX_VORBIS_MEMORY_BYTES = 64 * 1024 * 1024;

// Decoded 16-bit signed little-endian interleaved samples. Owned by its holder
// and freed with it.
struct PcmBuffer {
  PcmBuffer() = default;
  ~PcmBuffer();
  PcmBuffer(const PcmBuffer&) = delete;
  PcmBuffer& operator=(const PcmBuffer&) = delete;

  int16_t* samples = nullptr;  // malloc'd, capacity bytes
  int byteCount = 0;           // bytes of the decoded sound
  int capacity = 0;            // bytes allocated
  int rate = 0;                // Hz
  int channels = 0;
};

// Decodes the whole stream into out, growing out.samples when it is too small.
// Returns out.samples, or null when the block is not an Ogg Vorbis stream, the
// stream is empty, or its announced length is above MAX_VORBIS_MEMORY_BYTES.
// byteCount is always the announced length: a decoding error in the middle ends
// the decoding and leaves the rest silent, and sound past that length (a
// damaged last page) is dropped.
int16_t* decodeVorbisMemory(const void* ogg, int size, PcmBuffer& out);
// The same for a sound that may take at most maxBytes once decoded (a cache's
// room): a longer one is refused like a block that is no stream, before any
// decoding. One opening of the stream both measures and decodes it.
// decodersStarted: these very bytes were decoded before (the same effect from
// the archives, loaded again at the next location), so the decoder set-up
// check (vorbis_headers.h) is not made again.
int16_t* decodeVorbisMemory(const void* ogg, int size, PcmBuffer& out, int64_t maxBytes,
                            bool decodersStarted = false);

// Reports the decoded form without decoding: the bytes a buffer needs, the byte
// count, channels and rate. All outputs are 0 first; false when the block is
// not a (non-empty, holdable) Ogg Vorbis stream.
bool queryVorbisMemory(const void* ogg, int size, int* neededBytes, int* byteCount, int* channels, int* rate);

// The read position over one memory block, and vorbisfile's callbacks over it
// (declared here so they can be tested on their own).
struct VorbisMemorySource {
  const uint8_t* data;
  int size;
  int position;
};

size_t vorbis_memory_read(void* destination, size_t itemSize, size_t itemCount, void* source);
int vorbis_memory_seek(void* source, ogg_int64_t offset, int whence);
int vorbis_memory_close(void* source);
long vorbis_memory_tell(void* source);
