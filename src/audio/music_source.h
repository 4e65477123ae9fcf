// Where one music stream's sound goes: an OpenAL source fed from rotating
// buffers (MusicSource_OpenAL), or a silent source that keeps the track's
// position on the run's clock and writes what happens to a SoundRecord
// (MusicSource_Silent). MusicStream drives it with the same fades and volumes
// either way; the source owns the decoder of its track. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int MUSIC_STREAM_BUFFERS = 4;   // buffers an OpenAL source keeps queued
constexpr int MUSIC_BLOCK_BYTES = 65536;  // one buffer's worth of decoded sound

class MusicSource {
 public:
  virtual ~MusicSource() = default;

  // The track of size bytes at file's current position; false (and closed)
  // when it cannot be decoded. name is the track's path, for the record.
  virtual bool open(FILE* file, uint32_t size, const char* name) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // The open track's first sound made ready, looping or not; false when the
  // track holds no sound at all.
  virtual bool prepare(bool loop) = 0;
  virtual void play() = 0;  // from the start, or on from a pause
  virtual void pause() = 0;
  virtual bool isPlaying() const = 0;  // a paused source is not playing
  virtual void setGain(float gain) = 0;
  // Once a frame: the sound that has played makes room for what comes next. A
  // source that ran dry plays on with the new sound unless its stream is paused.
  virtual void stream(bool paused) = 0;
};
