// The clip of an Ogg file with one Theora video stream and optionally one Vorbis
// sound stream (libogg, libtheora's decoder, libvorbis synthesis). Its headers are
// parsed by load on the application's thread; decoding, reading, seeking and
// rewinding run on a worker holding the clip's thread-access mutex. Decoded sound
// waits in the clip's packet queue (under the audio mutex) until the
// application's thread hands it to the audio interface.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include "video/theora_audio_packet_queue.h"
#include "video/theora_video_clip.h"

class TheoraVideoClip_Theora : public TheoraVideoClip, public TheoraAudioPacketQueue {
 public:
  TheoraVideoClip_Theora(TheoraDataSource* dataSource, int outputMode, int nPrecachedFrames, bool usePower2Stride);
  ~TheoraVideoClip_Theora() override;

  void performSeek() override;
  bool _readData() override;
  float decodeAudio() override;
  // Raises _TheoraGenericException for damaged headers or a file without Theora.
  void load(TheoraDataSource* source) override;
  void rewindDecoder() override;
  std::string getDecoderName() override { return "Theora"; }
  bool decodeNextFrame() override;
  void flushAudioPackets() override;

 private:
  void readStreamHeaders();
  void setPictureRegion();
  void findDuration();
  // Bisects the source for the page of targetFrame; answers its keyframe, or
  // leaves the source at the page when returnKeyFrame is false.
  long seekPage(long targetFrame, bool returnKeyFrame);
  void trimSeekedAudio(float seekTime, float soundTime);
  bool fineSeek(int targetFrame, bool granuleKnown);
  // The granule position that makes the next decoded picture frame 0.
  ogg_int64_t firstFrameGranule();

  ogg_sync_state m_oggSyncState;
  ogg_page m_oggPage;
  ogg_stream_state m_vorbisStreamState;
  ogg_stream_state m_theoraStreamState;
  th_info m_theoraInfo;
  th_comment m_theoraComment;
  th_setup_info* m_theoraSetup;
  th_dec_ctx* m_theoraDecoder;
  vorbis_info m_vorbisInfo;
  vorbis_comment m_vorbisComment;
  vorbis_dsp_state m_vorbisDSPState;
  vorbis_block m_vorbisBlock;
  bool m_vorbisSynthesis;     // synthesis state and block initialised
  int m_theoraStreams;        // Theora header packets read
  int m_vorbisStreams;        // Vorbis header packets read; 0 = no sound
  int m_readAudioSamples;     // per channel, since the start or the last seek
  unsigned long m_lastDecodedFrameNumber;
  float m_lastAudioPageTime;  // end time of the latest Vorbis page read
  bool m_audioPagesEnded;     // the latest Vorbis page read ended the stream
  float m_lastVideoPageTime;  // end time of the latest Theora page read; -1 before one
  bool m_positionLost;        // a gap or a refused packet since the decoder's count was last set
};
