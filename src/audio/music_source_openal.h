// A music stream's OpenAL source: the track decoded a block at a time into
// four buffers that rotate on one source. Needs the OpenAL context of the audio
// driver. Main thread only.
#pragma once

#include <AL/al.h>

#include "audio/music_decoder.h"
#include "audio/music_source.h"

class MusicSource_OpenAL : public MusicSource {
 public:
  MusicSource_OpenAL();   // generates the buffers and the source
  ~MusicSource_OpenAL() override;  // closes the track, deletes the source and buffers
  MusicSource_OpenAL(const MusicSource_OpenAL&) = delete;
  MusicSource_OpenAL& operator=(const MusicSource_OpenAL&) = delete;

  bool open(FILE* file, uint32_t size, const char* name) override;
  void close() override;
  bool isOpen() const override { return m_decoder.isOpen(); }
  bool prepare(bool loop) override;
  void play() override;
  void pause() override;
  bool isPlaying() const override;
  void setGain(float gain) override;
  void stream(bool paused) override;

 private:
  bool fillBuffer(ALuint buffer);

  MusicDecoder m_decoder;
  bool m_loop = false;
  ALuint m_buffers[MUSIC_STREAM_BUFFERS] = {};
  ALuint m_source = 0;
  ALenum m_format = AL_FORMAT_STEREO16;
};
