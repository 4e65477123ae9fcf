// The decoder set-up check of Vorbis streams (see vorbis_headers.h).
#include "audio/vorbis_headers.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <map>

namespace {

constexpr int VORBIS_HEADERS = 3;  // identification, comment, setup

// One logical stream's headers as they arrive.
struct HeaderState {
  ogg_stream_state stream;
  vorbis_info info;
  vorbis_comment comment;
  int headers = 0;     // headers read; VORBIS_HEADERS once all are in
  bool done = false;   // checked, or not a Vorbis stream

  explicit HeaderState(int serial) {
    ogg_stream_init(&stream, serial);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~HeaderState() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_stream_clear(&stream);
  }
  HeaderState(const HeaderState&) = delete;
  HeaderState& operator=(const HeaderState&) = delete;

  // Takes a page; false when the headers are complete and no decoder starts.
  bool take(ogg_page* page) {
    if (done) return true;
    ogg_stream_pagein(&stream, page);
    ogg_packet packet;
    for (int r; !done && (r = ogg_stream_packetout(&stream, &packet)) != 0;) {
      if (r < 0 || vorbis_synthesis_headerin(&info, &comment, &packet) != 0) {
        done = true;  // a gap or a refused header: vorbisfile refuses it too
        break;
      }
      if (++headers == VORBIS_HEADERS) {
        done = true;
        return decoderStarts();
      }
    }
    return true;
  }

  bool decoderStarts() {
    vorbis_dsp_state dsp;
    memset(&dsp, 0, sizeof(dsp));
    if (vorbis_synthesis_init(&dsp, &info) != 0) return false;  // cleared by the failure
    vorbis_dsp_clear(&dsp);
    return true;
  }
};

}  // namespace

bool kz8_vorbis_decoders_can_start(const unsigned char* bytes, size_t size) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
  if (size) memcpy(buffer, bytes, size);
  ogg_sync_wrote(&sync, static_cast<long>(size));
  // By serial number; a beginning page starts the stream again (a chained file
  // may reuse a serial number in a later link).
  std::map<int, HeaderState*> streams;
  bool starts = true;
  ogg_page page;
  for (int r; starts && (r = ogg_sync_pageout(&sync, &page)) != 0;) {
    if (r < 0) continue;
    const int serial = ogg_page_serialno(&page);
    auto found = streams.find(serial);
    if (ogg_page_bos(&page)) {
      if (found != streams.end()) delete found->second;
      found = streams.insert_or_assign(serial, new HeaderState(serial)).first;
    }
    if (found != streams.end()) starts = found->second->take(&page);
  }
  for (auto& entry : streams) delete entry.second;
  ogg_sync_clear(&sync);
  return starts;
}
