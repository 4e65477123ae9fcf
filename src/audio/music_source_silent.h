// A music stream's silent source: it opens and checks the track as the OpenAL
// source does, plays nothing, keeps the track's position on the run's clock
// (core/run_clock.h), ends a track that does not loop when its time is up and
// wraps one that loops, and writes every start, stop, end, pause, resume, gain
// change and wrap to a SoundRecord with its frame. Main thread only.
#pragma once

#include <string>

#include "audio/music_decoder.h"
#include "audio/music_source.h"
#include "audio/sound_record.h"

class MusicSource_Silent : public MusicSource {
 public:
  // The record may be null; which and index name the stream in it.
  MusicSource_Silent(SoundRecord* record, SoundSource which, int index)
      : m_record(record), m_which(which), m_index(index) {}
  ~MusicSource_Silent() override { close(); }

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
  // Seconds played since the start, counting every pass of a loop.
  double played() const;
  double inTrack(double played) const;
  void note(SoundChange change, double position);

  SoundRecord* m_record;
  SoundSource m_which;
  int m_index;
  MusicDecoder m_decoder;
  std::string m_name;
  double m_seconds = 0.0;  // the open track's length
  bool m_loop = false;
  bool m_started = false;  // played since it was prepared
  bool m_ended = false;
  bool m_paused = false;
  float m_gain = 0.0f;
  double m_held = 0.0;     // seconds played up to m_sinceMs (or to the pause)
  uint32_t m_sinceMs = 0;  // the run's time the position counts on from
  int64_t m_wraps = 0;     // passes of a looping track noted so far
};
