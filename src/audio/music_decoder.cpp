// A music track's decoder over its archive slice (see music_decoder.h).
#include "audio/music_decoder.h"

#include <algorithm>
#include <vector>

#include "audio/vorbis_headers.h"
#include "core/log.h"

namespace {

const ov_callbacks MUSIC_CALLBACKS = {vorbis_music_read, vorbis_music_seek, vorbis_music_close, vorbis_music_tell};

// Bytes from..to of the slice, read past the callbacks' back: the file is put
// back where the slice's position says, where the next callback expects it.
std::vector<unsigned char> sliceBytes(const MusicSlice& slice, int64_t from, int64_t to) {
  from = std::clamp<int64_t>(from, 0, slice.size);
  to = std::clamp<int64_t>(to, from, slice.size);
  std::vector<unsigned char> bytes(static_cast<size_t>(to - from));
  size_t got = 0;
  if (!bytes.empty() && fseek(slice.file, slice.start + static_cast<long>(from), SEEK_SET) == 0)
    got = fread(bytes.data(), 1, bytes.size(), slice.file);
  bytes.resize(got);
  fseek(slice.file, slice.start + static_cast<long>(slice.position), SEEK_SET);
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// vorbisfile callbacks over an archive slice
// ---------------------------------------------------------------------------

size_t vorbis_music_read(void* destination, size_t itemSize, size_t itemCount, void* source) {
  MusicSlice* slice = static_cast<MusicSlice*>(source);
  if (itemSize == 0) return 0;
  size_t n = std::min<size_t>(itemSize * itemCount, slice->size - slice->position);
  if (n > 0) {
    n = fread(destination, 1, n, slice->file);
    slice->position += static_cast<uint32_t>(n);
  }
  return n / itemSize;
}

int vorbis_music_seek(void* source, ogg_int64_t offset, int whence) {
  MusicSlice* slice = static_cast<MusicSlice*>(source);
  const int64_t low = static_cast<int32_t>(static_cast<uint32_t>(offset));
  int64_t position;
  switch (whence) {
    case SEEK_SET: position = low; break;
    case SEEK_CUR: position = int64_t{slice->position} + low; break;
    case SEEK_END: position = int64_t{slice->size} + low; break;
    default: kz8_fatal("Invalid whence in vorbis_music_seek!");
  }
  // Never outside the slice: the file beyond it belongs to other entries.
  position = std::clamp<int64_t>(position, 0, slice->size);
  slice->position = static_cast<uint32_t>(position);
  fseek(slice->file, slice->start + static_cast<long>(slice->position), SEEK_SET);
  return static_cast<int>(slice->position);
}

int vorbis_music_close(void* source) {
  delete static_cast<MusicSlice*>(source);
  return 0;
}

long vorbis_music_tell(void* source) { return static_cast<long>(static_cast<MusicSlice*>(source)->position); }

// ---------------------------------------------------------------------------
// MusicDecoder
// ---------------------------------------------------------------------------

bool MusicDecoder::open(FILE* file, uint32_t size) {
  close();
  MusicSlice* slice = new MusicSlice{file, ftell(file), size, 0};
  // vorbisfile reads the headers of every stream (each link of a chained
  // track) as it opens, but sets a decoder up only when it first decodes.
  if (ov_open_callbacks(slice, &m_vorbis, nullptr, 0, MUSIC_CALLBACKS) < 0) {
    delete slice;  // a failed open leaves the data source to its owner
    return false;
  }
  m_info = ov_info(&m_vorbis, -1);
  if (!m_info || !everyStreamCanDecode(*slice)) {
    ov_clear(&m_vorbis);  // frees the slice through the close callback
    m_info = nullptr;
    return false;
  }
  return true;
}

// Each stream's headers, as vorbisfile found them, go through the set-up check
// before anything decodes. A source vorbisfile could not seek in has no table
// of streams: its whole slice is checked.
bool MusicDecoder::everyStreamCanDecode(const MusicSlice& slice) {
  if (!m_vorbis.seekable || !m_vorbis.offsets || !m_vorbis.dataoffsets) {
    const std::vector<unsigned char> bytes = sliceBytes(slice, 0, slice.size);
    return kz8_vorbis_decoders_can_start(bytes.data(), bytes.size());
  }
  for (int link = 0; link < m_vorbis.links; ++link) {
    const std::vector<unsigned char> headers =
        sliceBytes(slice, m_vorbis.offsets[link], m_vorbis.dataoffsets[link]);
    if (!kz8_vorbis_decoders_can_start(headers.data(), headers.size())) return false;
  }
  return true;
}

void MusicDecoder::close() {
  if (!m_info) return;
  ov_clear(&m_vorbis);  // frees the slice through the close callback
  m_info = nullptr;
}

double MusicDecoder::seconds() {
  if (!m_info) return 0.0;
  const double total = ov_time_total(&m_vorbis, -1);
  return total > 0.0 ? total : 0.0;
}

int MusicDecoder::read(char* block, int bytes, bool loop) {
  if (!m_info) return 0;
  int filled = 0;
  int errorsInRow = 0;
  bool rewound = false;  // a track that yields nothing after a rewind would spin for ever
  while (filled < bytes) {
    int bitstream = 0;
    long got = ov_read(&m_vorbis, block + filled, bytes - filled, 0, 2, 1, &bitstream);
    if (got > 0) {
      filled += static_cast<int>(got);
      errorsInRow = 0;
      continue;
    }
    if (got < 0) {
      // A damaged packet is skipped; a track that answers nothing but errors ends.
      if (++errorsInRow < MAX_MUSIC_DECODE_ERRORS) continue;
      return filled;
    }
    // End of the track.
    if (filled > 0) break;
    if (!loop || rewound || ov_pcm_seek(&m_vorbis, 0) != 0) return 0;
    rewound = true;
  }
  return filled;
}
