// In-memory Ogg Vorbis decoding over vorbisfile (see vorbis_memory.h).
#include "audio/vorbis_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/vorbis_headers.h"
#include "core/log.h"

namespace {

char s_scratch[VORBIS_SCRATCH_BYTES];  // receives each chunk before it is copied out

const ov_callbacks MEMORY_CALLBACKS = {vorbis_memory_read, vorbis_memory_seek, vorbis_memory_close,
                                       vorbis_memory_tell};

struct StreamShape {
  int64_t neededBytes;
  int channels;
  int rate;
};

// Opens the stream and reads its length and shape. False (with the decoder
// already cleared) for anything that is not a decodable stream: no Vorbis
// headers, headers no decoder starts with (see vorbis_headers.h; not checked
// again for bytes that decoded before), no samples,
// or more decoded bytes than MAX_VORBIS_MEMORY_BYTES - a damaged length must
// turn into neither a huge nor a negative allocation.
bool openStream(OggVorbis_File* vf, VorbisMemorySource* source, StreamShape* shape, bool decodersStarted = false) {
  if (!decodersStarted && !kz8_vorbis_decoders_can_start(source->data, static_cast<size_t>(source->size)))
    return false;
  if (ov_open_callbacks(source, vf, nullptr, 0, MEMORY_CALLBACKS) < 0) return false;
  vorbis_info* info = ov_info(vf, -1);
  ogg_int64_t frames = ov_pcm_total(vf, -1);
  if (!info || info->channels < 1 || info->rate < 1 || frames <= 0 ||
      frames > static_cast<ogg_int64_t>(MAX_VORBIS_MEMORY_BYTES) / 2 / info->channels) {
    ov_clear(vf);
    return false;
  }
  shape->neededBytes = static_cast<int64_t>(frames) * info->channels * 2;
  shape->channels = info->channels;
  shape->rate = static_cast<int>(info->rate);
  return true;
}

}  // namespace

PcmBuffer::~PcmBuffer() { free(samples); }

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

int16_t* decodeVorbisMemory(const void* ogg, int size, PcmBuffer& out) {
  return decodeVorbisMemory(ogg, size, out, MAX_VORBIS_MEMORY_BYTES);
}

int16_t* decodeVorbisMemory(const void* ogg, int size, PcmBuffer& out, int64_t maxBytes, bool decodersStarted) {
  out.byteCount = 0;
  out.channels = 0;
  out.rate = 0;
  if (!out.samples) out.capacity = 0;
  if (!ogg || size <= 0) return nullptr;

  VorbisMemorySource source = {static_cast<const uint8_t*>(ogg), size, 0};
  OggVorbis_File vf;
  StreamShape shape;
  if (!openStream(&vf, &source, &shape, decodersStarted)) return nullptr;
  if (shape.neededBytes > maxBytes) {
    ov_clear(&vf);
    return nullptr;
  }

  const int needed = static_cast<int>(shape.neededBytes);
  if (out.capacity < needed) {
    int16_t* pcm16 = static_cast<int16_t*>(realloc(out.samples, static_cast<size_t>(needed)));
    KZ8_CHECK(pcm16);
    out.samples = pcm16;
    out.capacity = needed;
  }

  char* bytes = reinterpret_cast<char*>(out.samples);
  int decodeCount = 0;
  int bitstream = 0;
  while (decodeCount < needed) {
    long chunk = ov_read(&vf, s_scratch, VORBIS_SCRATCH_BYTES, 0, 2, 1, &bitstream);
    if (chunk <= 0) break;  // end of stream, or a decoding error: keep what was decoded
    // A damaged file can hold more sound than its last granule position
    // announces. The buffer was sized (and a cache charged) by the
    // announcement, so that is what plays; the rest is dropped.
    const int copied = chunk < needed - decodeCount ? static_cast<int>(chunk) : needed - decodeCount;
    memcpy(bytes + decodeCount, s_scratch, static_cast<size_t>(copied));
    decodeCount += copied;
  }
  // A stream that broke off early must not play what the buffer held before.
  memset(bytes + decodeCount, 0, static_cast<size_t>(needed - decodeCount));

  out.channels = shape.channels;
  out.rate = shape.rate;
  out.byteCount = needed;
  ov_clear(&vf);
  return out.samples;
}

bool queryVorbisMemory(const void* ogg, int size, int* neededBytes, int* byteCount, int* channels, int* rate) {
  *neededBytes = 0;
  *byteCount = 0;
  *channels = 0;
  *rate = 0;
  if (!ogg || size <= 0) return false;

  VorbisMemorySource source = {static_cast<const uint8_t*>(ogg), size, 0};
  OggVorbis_File vf;
  StreamShape shape;
  if (!openStream(&vf, &source, &shape)) return false;
  *neededBytes = static_cast<int>(shape.neededBytes);
  *byteCount = static_cast<int>(shape.neededBytes);
  *channels = shape.channels;
  *rate = shape.rate;
  ov_clear(&vf);
  return true;
}

// ---------------------------------------------------------------------------
// vorbisfile callbacks over a memory block
// ---------------------------------------------------------------------------

size_t vorbis_memory_read(void* destination, size_t itemSize, size_t itemCount, void* source) {
  VorbisMemorySource* memory = static_cast<VorbisMemorySource*>(source);
  if (itemSize == 0) return 0;
  size_t left = static_cast<size_t>(memory->size - memory->position);
  size_t n = itemSize * itemCount;
  if (n > left) n = left;
  if (n > 0) {
    memcpy(destination, memory->data + memory->position, n);
    memory->position += static_cast<int>(n);
  }
  return n / itemSize;
}

int vorbis_memory_seek(void* source, ogg_int64_t offset, int whence) {
  VorbisMemorySource* memory = static_cast<VorbisMemorySource*>(source);
  // Positions are 32-bit like the block's size: only the low half of the offset counts.
  const int64_t low = static_cast<int32_t>(static_cast<uint32_t>(offset));
  int64_t position;
  switch (whence) {
    case SEEK_SET: position = low; break;
    case SEEK_CUR: position = memory->position + low; break;
    case SEEK_END: position = memory->size + low; break;
    default: kz8_fatal("Invalid whence in vorbis_memory_seek!");
  }
  // vorbisfile never asks for a place before the block; clamping keeps a read
  // from ever starting outside it.
  if (position > memory->size) position = memory->size;
  if (position < 0) position = 0;
  memory->position = static_cast<int>(position);
  return memory->position;
}

int vorbis_memory_close(void*) { return 0; }

long vorbis_memory_tell(void* source) { return static_cast<VorbisMemorySource*>(source)->position; }
