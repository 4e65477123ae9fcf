// One music stream: a track decoded a block at a time from its place in the
// "music" archive into four OpenAL buffers that rotate on one source, with its
// own fade-in and fade-out. Owned by MusicPlayer_OpenAL; main thread only; needs
// the OpenAL context of the audio driver.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <cstdio>

#include <vorbis/vorbisfile.h>

constexpr int MUSIC_STREAM_BUFFERS = 4;
constexpr int MUSIC_BLOCK_BYTES = 65536;    // one buffer's worth of decoded sound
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

class MusicStream {
 public:
  MusicStream();  // generates the buffers and the source
  ~MusicStream();  // closes the track, deletes the source and buffers
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Opens the track of size bytes at file's current position; closed on failure.
  void open(FILE* file, uint32_t size);
  bool start(float volume, bool loop, float fadeSeconds);
  void update(float dt);
  void close();
  // Begins a fade-out after which the stream closes (0 seconds: silent at once).
  void fadeOutAndStop(float fadeSeconds);
  void pause();
  void resume();
  void setGain(float volume);
  void setMasterVolume(float volume);

  bool isOpen() const { return m_open; }
  bool isSourcePlaying() const;
  bool isFadingIn() const { return m_fadingIn; }
  bool isFadingOut() const { return m_fadingOut; }
  bool isPaused() const { return m_paused; }
  float volume() const { return m_volume; }

 private:
  bool fillBuffer(ALuint buffer);

  bool m_open = false;
  float m_masterVolume = 1.0f;  // the music volume setting
  bool m_fadingIn = false;
  bool m_fadingOut = false;
  bool m_stopAfterFade = false;
  float m_fadeInRate = 1.0f;   // volume units per second
  float m_fadeOutRate = 1.0f;  // volume units per second
  float m_volume = 0.0f;       // 0..1, before the master volume
  float m_targetVolume = 0.0f;
  bool m_loop = false;
  bool m_paused = false;
  FILE* m_file = nullptr;  // the archive's stream; not owned
  OggVorbis_File m_vorbis = {};
  vorbis_info* m_info = nullptr;
  ALuint m_buffers[MUSIC_STREAM_BUFFERS] = {};
  ALuint m_source = 0;
  ALenum m_format = AL_FORMAT_STEREO16;
};
