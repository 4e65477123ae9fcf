// Ogg Theora (+ Vorbis) clips (see theora_video_clip_theora.h): header parsing,
// the length from the tail of the file, one frame per worker step, sound kept
// about a second ahead of the pictures, seeking by bisection and rewinding for
// loops.
#include "video/theora_video_clip_theora.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "video/theora_audio_interface.h"
#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_frame_queue.h"
#include "video/theora_util.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

namespace {

constexpr int READ_BLOCK = 4096;           // bytes per read into the Ogg layer
constexpr int DURATION_PROBES = 50;        // tail windows of 4096, 8192, ... bytes
constexpr int MAX_SEEK_STEPS = 100;        // bisection steps of a page search
// The largest coded frame a clip may have (4K and a little more). A header can
// claim up to 1,048,560 pixels a side, and every precached frame is allocated
// at that size before anything is decoded.
constexpr unsigned MAX_MOVIE_WIDTH = 4096;
constexpr unsigned MAX_MOVIE_HEIGHT = 2304;
// Silence put before the first sound after a seek, at most. Real movies keep
// their sound within a second of the pictures; a longer gap comes from a
// damaged granule position.
constexpr float MAX_SEEK_SILENCE_SECONDS = 10.0f;

// The samples per channel in a span of time. Times come from the header's frame
// rate and from granule positions, which a damaged file can make absurd: the
// count stays within an int (0 for a negative or undefined span).
int samplesIn(double seconds, int rate) {
  double samples = seconds * rate;
  if (!(samples > 0.0)) return 0;
  return samples >= INT_MAX ? INT_MAX : static_cast<int>(samples);
}

}  // namespace

TheoraVideoClip_Theora::TheoraVideoClip_Theora(TheoraDataSource* dataSource, int outputMode, int nPrecachedFrames,
                                               bool usePower2Stride)
    : TheoraVideoClip(dataSource, outputMode, nPrecachedFrames, usePower2Stride), m_theoraSetup(nullptr),
      m_theoraDecoder(nullptr), m_vorbisSynthesis(false), m_theoraStreams(0), m_vorbisStreams(0),
      m_readAudioSamples(0), m_lastDecodedFrameNumber(0), m_lastAudioPageTime(0.0f), m_audioPagesEnded(false),
      m_lastVideoPageTime(-1.0f), m_positionLost(false) {
  // Everything the destructor clears is valid from here on, so a clip whose load
  // failed half-way can be deleted.
  memset(&m_oggPage, 0, sizeof(m_oggPage));
  memset(&m_vorbisStreamState, 0, sizeof(m_vorbisStreamState));
  memset(&m_theoraStreamState, 0, sizeof(m_theoraStreamState));
  memset(&m_vorbisDSPState, 0, sizeof(m_vorbisDSPState));
  memset(&m_vorbisBlock, 0, sizeof(m_vorbisBlock));
  ogg_sync_init(&m_oggSyncState);
  th_info_init(&m_theoraInfo);
  th_comment_init(&m_theoraComment);
  vorbis_info_init(&m_vorbisInfo);
  vorbis_comment_init(&m_vorbisComment);
}

TheoraVideoClip_Theora::~TheoraVideoClip_Theora() {
  if (m_theoraDecoder) th_decode_free(m_theoraDecoder);
  th_setup_free(m_theoraSetup);
  if (m_vorbisSynthesis) {
    vorbis_block_clear(&m_vorbisBlock);
    vorbis_dsp_clear(&m_vorbisDSPState);
  }
  ogg_stream_clear(&m_theoraStreamState);
  th_comment_clear(&m_theoraComment);
  th_info_clear(&m_theoraInfo);
  ogg_stream_clear(&m_vorbisStreamState);
  vorbis_comment_clear(&m_vorbisComment);
  vorbis_info_clear(&m_vorbisInfo);
  ogg_sync_clear(&m_oggSyncState);
  destroyAllAudioPackets();
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void TheoraVideoClip_Theora::load(TheoraDataSource* source) {
  m_stream = source;
  readStreamHeaders();
  if (m_theoraInfo.frame_width > MAX_MOVIE_WIDTH || m_theoraInfo.frame_height > MAX_MOVIE_HEIGHT)
    throw _THEORA_GENERIC_EXCEPTION("Unsupported frame size (" + str(static_cast<int>(m_theoraInfo.frame_width)) +
                                    "x" + str(static_cast<int>(m_theoraInfo.frame_height)) + ")");

  m_theoraDecoder = th_decode_alloc(&m_theoraInfo, m_theoraSetup);
  if (!m_theoraDecoder) throw _THEORA_GENERIC_EXCEPTION("Error parsing Theora stream headers.");
  m_width = static_cast<int>(m_theoraInfo.frame_width);
  m_height = static_cast<int>(m_theoraInfo.frame_height);
  setPictureRegion();
  int w = getWidth();
  m_stride = m_usePower2Stride ? _nextPow2(w) : w;
  m_fps = static_cast<float>(m_theoraInfo.fps_numerator) / static_cast<float>(m_theoraInfo.fps_denominator);

  m_frameQueue = new TheoraFrameQueue(this);
  m_frameQueue->setSize(m_numPrecachedFrames);

  findDuration();
  m_loopDuration = m_duration;
  ogg_sync_reset(&m_oggSyncState);
  m_stream->seek(0);

  if (m_vorbisStreams) {
    // Checked before the sink reserves a second of sound by the header's numbers.
    if (!theoraAudioFormatPlayable(m_vorbisInfo.channels, m_vorbisInfo.rate))
      throw _THEORA_GENERIC_EXCEPTION("Unsupported sound format (channels: " + str(m_vorbisInfo.channels) +
                                      ", rate: " + std::to_string(m_vorbisInfo.rate) + " Hz)");
    // Headers that parse can still describe codebooks or modes the decoder
    // cannot set up; its state is then empty and every later call would read it.
    if (vorbis_synthesis_init(&m_vorbisDSPState, &m_vorbisInfo) != 0)
      throw _THEORA_GENERIC_EXCEPTION("Error setting up the vorbis decoder");
    vorbis_block_init(&m_vorbisDSPState, &m_vorbisBlock);
    m_vorbisSynthesis = true;
    m_numAudioChannels = m_vorbisInfo.channels;
    m_audioFrequency = static_cast<int>(m_vorbisInfo.rate);
    TheoraAudioInterfaceFactory* factory = TheoraVideoManager::getSingleton().getAudioInterfaceFactory();
    if (factory) setAudioInterface(factory->create(this, m_numAudioChannels, m_audioFrequency));
  }
  m_frameDuration = 1.0f / m_fps;
}

// The crop rectangle of the header; one that does not fit the coded frame (the
// header parser refuses those already) falls back to the whole frame.
void TheoraVideoClip_Theora::setPictureRegion() {
  const th_info& info = m_theoraInfo;
  bool fits = info.pic_width > 0 && info.pic_height > 0 && info.pic_x + info.pic_width <= info.frame_width &&
              info.pic_y + info.pic_height <= info.frame_height;
  m_picX = fits ? static_cast<int>(info.pic_x) : 0;
  m_picY = fits ? static_cast<int>(info.pic_y) : 0;
  m_picWidth = fits ? static_cast<int>(info.pic_width) : m_width;
  m_picHeight = fits ? static_cast<int>(info.pic_height) : m_height;
}

void TheoraVideoClip_Theora::readStreamHeaders() {
  const bool wantSound = TheoraVideoManager::getSingleton().getAudioInterfaceFactory() != nullptr;
  ogg_packet packet;

  // Identify the streams from their beginning pages; the first other page ends this.
  for (bool done = false; !done;) {
    char* buffer = ogg_sync_buffer(&m_oggSyncState, READ_BLOCK);
    int bytes = m_stream->read(buffer, READ_BLOCK);
    ogg_sync_wrote(&m_oggSyncState, bytes);
    if (bytes == 0) break;
    while (ogg_sync_pageout(&m_oggSyncState, &m_oggPage) > 0) {
      if (!ogg_page_bos(&m_oggPage)) {
        if (m_theoraStreams) ogg_stream_pagein(&m_theoraStreamState, &m_oggPage);
        if (m_vorbisStreams) ogg_stream_pagein(&m_vorbisStreamState, &m_oggPage);
        done = true;
        break;
      }
      ogg_stream_state test;
      ogg_stream_init(&test, ogg_page_serialno(&m_oggPage));
      ogg_stream_pagein(&test, &m_oggPage);
      // A beginning page whose packet does not complete on it is no header we know.
      bool havePacket = ogg_stream_packetout(&test, &packet) == 1;
      if (havePacket && !m_theoraStreams &&
          th_decode_headerin(&m_theoraInfo, &m_theoraComment, &m_theoraSetup, &packet) > 0) {
        memcpy(&m_theoraStreamState, &test, sizeof(test));
        m_theoraStreams = 1;
      } else if (havePacket && wantSound && !m_vorbisStreams &&
                 vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) >= 0) {
        memcpy(&m_vorbisStreamState, &test, sizeof(test));
        m_vorbisStreams = 1;
      } else {
        ogg_stream_clear(&test);
      }
    }
  }
  // Without a Theora stream there is nothing to decode (sound alone or no Ogg at all).
  if (!m_theoraStreams) throw _THEORA_GENERIC_EXCEPTION("invalid theora stream");

  // The remaining header packets of both streams.
  while ((m_theoraStreams && m_theoraStreams < 3) || (m_vorbisStreams && m_vorbisStreams < 3)) {
    while (m_theoraStreams && m_theoraStreams < 3) {
      int result = ogg_stream_packetout(&m_theoraStreamState, &packet);
      if (result == 0) break;
      if (result < 0) throw _THEORA_GENERIC_EXCEPTION("Error parsing Theora stream headers.");
      int header = th_decode_headerin(&m_theoraInfo, &m_theoraComment, &m_theoraSetup, &packet);
      if (header == 0) throw _THEORA_GENERIC_EXCEPTION("invalid theora stream");
      // A damaged header would otherwise count and leave the decoder without setup data.
      if (header < 0) throw _THEORA_GENERIC_EXCEPTION("Error parsing Theora stream headers.");
      m_theoraStreams++;
    }
    while (m_vorbisStreams && m_vorbisStreams < 3) {
      int result = ogg_stream_packetout(&m_vorbisStreamState, &packet);
      if (result == 0) break;
      if (result < 0) throw _THEORA_GENERIC_EXCEPTION("Error parsing vorbis stream headers");
      if (vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &packet) != 0)
        throw _THEORA_GENERIC_EXCEPTION("invalid stream");
      m_vorbisStreams++;
    }
    if (!((m_theoraStreams && m_theoraStreams < 3) || (m_vorbisStreams && m_vorbisStreams < 3))) break;
    if (ogg_sync_pageout(&m_oggSyncState, &m_oggPage) > 0) {
      if (m_theoraStreams) ogg_stream_pagein(&m_theoraStreamState, &m_oggPage);
      if (m_vorbisStreams) ogg_stream_pagein(&m_vorbisStreamState, &m_oggPage);
    } else {
      char* buffer = ogg_sync_buffer(&m_oggSyncState, READ_BLOCK);
      int bytes = m_stream->read(buffer, READ_BLOCK);
      ogg_sync_wrote(&m_oggSyncState, bytes);
      if (bytes == 0) throw _THEORA_GENERIC_EXCEPTION("End of file found prematurely");
    }
  }
}

void TheoraVideoClip_Theora::findDuration() {
  const long size = m_stream->size();
  const int serial = m_theoraStreamState.serialno;
  long frames = 0;
  for (int attempt = 1; attempt <= DURATION_PROBES; attempt++) {
    long offset = static_cast<long>(READ_BLOCK) * attempt;
    ogg_sync_reset(&m_oggSyncState);
    // A source smaller than the window is read whole, from its start.
    long start = std::max(0L, size - offset);
    long toRead = std::min(offset, size);
    m_stream->seek(start);
    char* buffer = ogg_sync_buffer(&m_oggSyncState, toRead);
    long got = 0;
    while (got < toRead) {
      int bytes = m_stream->read(buffer + got, static_cast<int>(toRead - got));
      if (bytes <= 0) break;
      got += bytes;
    }
    ogg_sync_wrote(&m_oggSyncState, got);
    for (int r; (r = ogg_sync_pageout(&m_oggSyncState, &m_oggPage)) != 0;) {
      if (r < 0 || ogg_page_serialno(&m_oggPage) != serial) continue;
      ogg_int64_t granule = ogg_page_granulepos(&m_oggPage);
      if (granule >= 0)
        frames = static_cast<long>(th_granule_frame(m_theoraDecoder, granule)) + 1;
      else if (frames > 0)
        frames++;
    }
    if (frames > 0) {
      m_numFrames = static_cast<int>(frames);
      m_duration = static_cast<float>(frames) / m_fps;
      return;
    }
    if (offset >= size) break;  // the whole source has been read: more windows see nothing new
  }
  TheoraVideoManager::log("unable to determine file duration!");
}

// ---------------------------------------------------------------------------
// Reading and decoding (worker, thread-access mutex held)
// ---------------------------------------------------------------------------

ogg_int64_t TheoraVideoClip_Theora::firstFrameGranule() {
  // Bitstream 3.2.0 counts granule positions from 0, later versions from 1.
  bool v320 = m_theoraInfo.version_major == 3 && m_theoraInfo.version_minor == 2 && m_theoraInfo.version_subminor == 0;
  return v320 ? 0 : 1;
}

bool TheoraVideoClip_Theora::_readData() {
  const float time = m_restarted ? 0.0f : m_timer.load()->getTime();
  for (bool first = true;; first = false) {
    char* buffer = ogg_sync_buffer(&m_oggSyncState, READ_BLOCK);
    int bytes = m_stream->read(buffer, READ_BLOCK);
    ogg_sync_wrote(&m_oggSyncState, bytes);
    // Only a read that brings nothing at all is the end; pages taken by an earlier
    // read of this call still wait to be decoded.
    if (bytes == 0) return !first;
    while (ogg_sync_pageout(&m_oggSyncState, &m_oggPage) > 0) {
      int serial = ogg_page_serialno(&m_oggPage);
      if (serial == m_theoraStreamState.serialno) {
        ogg_int64_t granule = ogg_page_granulepos(&m_oggPage);
        if (granule >= 0) m_lastVideoPageTime = static_cast<float>(th_granule_time(m_theoraDecoder, granule));
        ogg_stream_pagein(&m_theoraStreamState, &m_oggPage);
      }
      if (m_audioInterface && m_vorbisStreams && serial == m_vorbisStreamState.serialno) {
        ogg_int64_t granule = ogg_page_granulepos(&m_oggPage);
        m_lastAudioPageTime = static_cast<float>(vorbis_granule_time(&m_vorbisDSPState, granule));
        m_audioPagesEnded = ogg_page_eos(&m_oggPage) != 0;
        ogg_stream_pagein(&m_vorbisStreamState, &m_oggPage);
      }
    }
    // Keep the sound at least a second ahead of the clock.
    if (!m_audioInterface || m_audioPagesEnded || time + 1.0f < m_lastAudioPageTime) return true;
  }
}

bool TheoraVideoClip_Theora::decodeNextFrame() {
  // Packets already taken from the data are still decoded after its end.
  if (m_endOfFile && ogg_stream_packetpeek(&m_theoraStreamState, nullptr) != 1) return false;
  TheoraVideoFrame* frame = m_frameQueue->requestEmptyFrame();
  if (!frame) return false;

  ogg_packet packet;
  bool shouldRestart = false;
  for (;;) {
    int result = ogg_stream_packetout(&m_theoraStreamState, &packet);
    if (result < 0) {  // a gap in the data; the next packet follows
      m_positionLost = true;
      continue;
    }
    if (result == 0) {
      if (_readData()) continue;
      // Held pictures at the end have no picture of their own, but their page
      // counts them: a clip of unknown length loops where its last page ends.
      if (m_looping && m_loopDuration < 0.0f && m_lastVideoPageTime > 0.0f) m_loopDuration = m_lastVideoPageTime;
      if (!m_looping) m_endOfFile = true;
      m_frameQueue->lock();
      frame->m_inUse = false;
      m_frameQueue->unlock();
      shouldRestart = m_looping;
      break;
    }
    // The decoder counts the pictures it was given: after a lost page or a refused
    // packet it numbers every later one too early (keyframes included), so the
    // pictures would come before their time. The next packet that carries its
    // position sets the count right.
    if (m_positionLost && packet.granulepos >= 0) {
      ogg_int64_t position = packet.granulepos;
      th_decode_ctl(m_theoraDecoder, TH_DECCTL_SET_GRANPOS, &position, sizeof(position));
      m_positionLost = false;
    }
    ogg_int64_t granule = 0;
    int decoded = th_decode_packetin(m_theoraDecoder, &packet, &granule);
    if (decoded < 0) m_positionLost = true;
    // Duplicates (held pictures) and damaged packets give no new picture.
    if (decoded != 0) continue;
    float time = static_cast<float>(th_granule_time(m_theoraDecoder, granule));
    unsigned long number = static_cast<unsigned long>(th_granule_frame(m_theoraDecoder, granule));
    // A late frame is decoded (the next ones need it) but not converted, except
    // every 16th, so the picture keeps changing under heavy load.
    if (m_timer.load()->getTime() > time && !m_restarted && (number & 15) != 0) {
      m_droppedFrames++;
      m_displayedFrames++;
      continue;
    }
    frame->m_timeToDisplay = time - m_frameDuration;
    frame->m_iteration = m_iteration;
    frame->m_frameNumber = static_cast<int>(number);
    m_lastDecodedFrameNumber = number;
    th_ycbcr_buffer buffer;
    th_decode_ycbcr_out(m_theoraDecoder, buffer);
    TheoraYCbCrPlanes planes;
    memset(&planes, 0, sizeof(planes));
    planes.y = buffer[0].data;
    planes.u = buffer[1].data;
    planes.v = buffer[2].data;
    planes.yStride = buffer[0].stride;
    planes.uStride = buffer[1].stride;
    planes.vStride = buffer[2].stride;
    frame->decode(&planes);
    break;
  }

  if (m_audioInterface) {
    TheoraMutex::ScopeLock guard(m_audioMutex);
    decodeAudio();
  }
  if (shouldRestart) rewindDecoder();
  return true;
}

float TheoraVideoClip_Theora::decodeAudio() {
  if (m_restarted) return -1.0f;
  ogg_packet packet;
  float** pcm;
  float timestamp = -1.0f;
  bool timestampKnown = false;
  const float factor = 1.0f / static_cast<float>(m_audioFrequency);
  const float videoTime = static_cast<float>(m_lastDecodedFrameNumber) / m_fps;
  const float ahead = static_cast<float>(m_frameQueue->getSize()) / m_fps + 1.0f;
  for (;;) {
    int samples = vorbis_synthesis_pcmout(&m_vorbisDSPState, &pcm);
    if (samples > 0) {
      addAudioPacket(pcm, samples, m_audioGain);
      m_readAudioSamples = m_readAudioSamples > INT_MAX - samples ? INT_MAX : m_readAudioSamples + samples;
      if (timestampKnown) timestamp += samples * factor;
      vorbis_synthesis_read(&m_vorbisDSPState, samples);
      continue;
    }
    int result = ogg_stream_packetout(&m_vorbisStreamState, &packet);
    if (result > 0) {
      if (vorbis_synthesis(&m_vorbisBlock, &packet) == 0) {
        if (!timestampKnown && packet.granulepos >= 0) {
          timestamp = static_cast<float>(vorbis_granule_time(&m_vorbisDSPState, packet.granulepos));
          timestampKnown = true;
        }
        vorbis_synthesis_blockin(&m_vorbisDSPState, &m_vorbisBlock);
      }
      continue;
    }
    if (result < 0) continue;  // a gap in the data
    float audioTime = m_readAudioSamples * factor;
    if (ahead > audioTime - videoTime && _readData()) continue;
    return timestamp;
  }
}

void TheoraVideoClip_Theora::flushAudioPackets() {
  if (!m_audioInterface || m_timer.load()->isPaused()) return;
  TheoraMutex::ScopeLock guard(m_audioMutex);
  TheoraAudioPacketQueue::flushAudioPackets(m_audioInterface);
}

void TheoraVideoClip_Theora::rewindDecoder() {
  TheoraTimer* timer = m_timer;
  bool paused = timer->isPaused();
  if (!paused) timer->pause();
  th_decode_free(m_theoraDecoder);
  m_theoraDecoder = th_decode_alloc(&m_theoraInfo, m_theoraSetup);
  // Granule position 0 would number the new pass from -1 in streams of bitstream
  // 3.2.1 and later, whose frame 0 has position 1.
  ogg_int64_t granule = firstFrameGranule();
  th_decode_ctl(m_theoraDecoder, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
  m_positionLost = false;
  ogg_stream_reset(&m_theoraStreamState);
  if (m_audioInterface) {
    m_readAudioSamples = 0;
    // The sound still in the stream belongs to the end of this pass.
    ogg_packet packet;
    for (int result; (result = ogg_stream_packetout(&m_vorbisStreamState, &packet)) != 0;) {
      if (result > 0 && vorbis_synthesis(&m_vorbisBlock, &packet) == 0)
        vorbis_synthesis_blockin(&m_vorbisDSPState, &m_vorbisBlock);
    }
    ogg_stream_reset(&m_vorbisStreamState);
  }
  m_lastAudioPageTime = 0.0f;
  m_audioPagesEnded = false;
  ogg_sync_reset(&m_oggSyncState);
  m_stream->seek(0);
  m_endOfFile = false;
  m_restarted = true;
  if (!paused) timer->play();
}

// ---------------------------------------------------------------------------
// Seeking (worker, thread-access mutex held)
// ---------------------------------------------------------------------------

long TheoraVideoClip_Theora::seekPage(long targetFrame, bool returnKeyFrame) {
  ogg_int64_t granule = 0;
  long pageStart = 0;
  if (targetFrame > 0) {
    const int serial = m_theoraStreamState.serialno;
    long seekMin = 0, seekMax = m_stream->size();
    for (int step = 0; step < MAX_SEEK_STEPS; step++) {
      ogg_sync_reset(&m_oggSyncState);
      long mid = seekMin + (seekMax - seekMin) / 2;
      m_stream->seek(mid);
      // Resynchronise and read forward to the first Theora page with a granule position.
      long position = mid;
      bool found = false;
      for (;;) {
        long r = ogg_sync_pageseek(&m_oggSyncState, &m_oggPage);
        if (r < 0) {
          position -= r;
          continue;
        }
        if (r == 0) {
          char* buffer = ogg_sync_buffer(&m_oggSyncState, READ_BLOCK);
          int bytes = m_stream->read(buffer, READ_BLOCK);
          ogg_sync_wrote(&m_oggSyncState, bytes);
          if (bytes == 0) break;
          continue;
        }
        if (ogg_page_serialno(&m_oggPage) == serial && ogg_page_granulepos(&m_oggPage) >= 0) {
          granule = ogg_page_granulepos(&m_oggPage);
          pageStart = position;
          found = true;
          break;
        }
        position += r;
      }
      // No such page after mid: the frame lies before it.
      if (!found) {
        seekMax = mid;
        continue;
      }
      long frame = static_cast<long>(th_granule_frame(m_theoraDecoder, granule));
      if (frame < targetFrame && targetFrame - frame < 10) break;
      if (frame < targetFrame - 1) seekMin = mid;
      else seekMax = mid;
    }
  }
  ogg_sync_reset(&m_oggSyncState);
  m_stream->seek(pageStart);
  if (returnKeyFrame) return static_cast<long>(granule >> m_theoraInfo.keyframe_granule_shift);
  return -1;
}

bool TheoraVideoClip_Theora::fineSeek(int targetFrame, bool granuleKnown) {
  ogg_packet packet;
  for (;;) {
    int result = ogg_stream_packetout(&m_theoraStreamState, &packet);
    if (result < 0) continue;
    if (result == 0) {
      if (!_readData()) return false;
      continue;
    }
    // The decoder numbers the next picture by the granule position set before it.
    if (!granuleKnown && packet.granulepos >= 0) {
      ogg_int64_t granule = packet.granulepos;
      th_decode_ctl(m_theoraDecoder, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
      granuleKnown = true;
    }
    ogg_int64_t granule = 0;
    if (th_decode_packetin(m_theoraDecoder, &packet, &granule) < 0 || !granuleKnown) continue;
    long frame = static_cast<long>(th_granule_frame(m_theoraDecoder, granule));
    if (frame >= targetFrame - 1) return true;
  }
}

void TheoraVideoClip_Theora::trimSeekedAudio(float seekTime, float soundTime) {
  const int channels = m_numAudioChannels;
  float start = soundTime - getAudioPacketQueueLength();
  if (seekTime > start) {
    // Drop the sound before the seek time.
    long drop = static_cast<long>(samplesIn(seekTime - start, m_audioFrequency)) * channels;
    while (m_theoraAudioPacketQueue && drop > 0) {
      TheoraAudioPacket* p = m_theoraAudioPacketQueue;
      if (p->numSamples <= drop) {
        drop -= p->numSamples;
        destroyAudioPacket(popAudioPacket());
        continue;
      }
      int keep = p->numSamples - static_cast<int>(drop);
      float* rest = new float[static_cast<size_t>(keep)];
      memcpy(rest, p->pcm + drop, sizeof(float) * static_cast<size_t>(keep));
      delete[] p->pcm;
      p->pcm = rest;
      p->numSamples = keep;
      break;
    }
  } else if (seekTime < start) {
    // Silence up to the first sound, so it starts where the pictures are.
    long count = static_cast<long>(samplesIn(std::min(start - seekTime, MAX_SEEK_SILENCE_SECONDS), m_audioFrequency)) *
                 channels;
    if (count > 0) {
      TheoraAudioPacket* silence = new TheoraAudioPacket;
      silence->pcm = new float[static_cast<size_t>(count)]();
      silence->numSamples = static_cast<int>(count);
      silence->next = m_theoraAudioPacketQueue;
      m_theoraAudioPacketQueue = silence;
    }
  }
}

void TheoraVideoClip_Theora::performSeek() {
  const int targetFrame = m_seekFrame;
  const float seekTime = targetFrame / m_fps;
  TheoraTimer* timer = m_timer;
  // Paused first: the application's update of a running clock would otherwise
  // land on top of the seek, and every frame after it would count as late.
  bool paused = timer->isPaused();
  if (!paused) timer->pause();
  timer->seek(seekTime);
  m_endOfFile = false;
  m_restarted = false;
  m_frameQueue->clear();
  ogg_stream_reset(&m_theoraStreamState);
  th_decode_free(m_theoraDecoder);
  m_theoraDecoder = th_decode_alloc(&m_theoraInfo, m_theoraSetup);
  m_lastAudioPageTime = 0.0f;
  m_audioPagesEnded = false;
  m_lastDecodedFrameNumber = static_cast<unsigned long>(targetFrame);
  if (m_audioInterface) {
    m_audioMutex->lock();
    ogg_stream_reset(&m_vorbisStreamState);
    vorbis_synthesis_restart(&m_vorbisDSPState);
    destroyAllAudioPackets();
    m_readAudioSamples = samplesIn(seekTime, m_audioFrequency);
  }

  long keyframe = seekPage(targetFrame, true);
  seekPage(std::max(keyframe - 1, 0L), false);
  bool granuleKnown = false;
  if (keyframe < 2) {
    // From the start of the file: the first picture decoded is frame 0.
    ogg_int64_t granule = firstFrameGranule();
    th_decode_ctl(m_theoraDecoder, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
    granuleKnown = true;
  }
  if (targetFrame > 0 && !fineSeek(targetFrame, granuleKnown)) {
    TheoraVideoManager::log(m_name + " [seek]: fineseeking failed, _readData failed!");
    if (m_audioInterface) m_audioMutex->unlock();
    return;
  }
  m_lastDecodedFrameNumber = static_cast<unsigned long>(targetFrame);
  m_positionLost = false;  // the fine seek has set it

  if (m_audioInterface) {
    float soundTime = -1.0f;
    for (;;) {
      soundTime = decodeAudio();
      if (soundTime >= 0.0f || !_readData()) break;
    }
    if (soundTime >= 0.0f) {
      trimSeekedAudio(seekTime, soundTime);
      m_readAudioSamples = samplesIn(soundTime, m_audioFrequency);
    }
    m_lastDecodedFrameNumber = static_cast<unsigned long>(targetFrame);
    m_audioMutex->unlock();
  }
  if (!paused) timer->play();
  // A newer request made meanwhile stays pending.
  int expected = targetFrame;
  m_seekFrame.compare_exchange_strong(expected, -1);
}
