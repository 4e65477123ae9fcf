// The movie player of the game: an Ogg Theora movie from the "movie" archive,
// read in place, decoded by the video library's workers, heard through OpenAL
// (its sound is the movie's clock) and drawn over the whole screen, with the
// subtitles and skip button of MoviePlayer on top.
//
// A movie keeps time in one of two ways. With OpenAL sound (the game) the
// sound's playing position is the clock. On the run's clock its sound plays
// nothing (into the run's SoundRecord), the clock moves by each frame's time,
// the first frames are waited for instead of buffered over several frames, and
// the frame due is decoded before it is drawn (the workers are waited for), so
// on a fixed clock a movie's pictures and subtitles come at the same frames in
// every run.
//
// One player lives as long as the platform that holds it; one movie at a time.
// The "movie" archive's stream is read only by the clip's worker while a movie
// plays. Unload (and the destructor, which unloads) must run while the OpenAL
// and OpenGL contexts still exist. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "system/movie_player.h"

class ArchiveFile;
class SoundRecord;
class Texture2D;
class TheoraAudioInterfaceFactory;
class TheoraVideoClip;
class TheoraVideoManager;

constexpr int MOVIE_LOAD_WORKERS = 1;   // while the clip's headers are read
constexpr int MOVIE_PLAY_WORKERS = 2;
constexpr float MOVIE_BUFFERED_SHARE = 0.5f;  // of the frame queue, before the clock runs
constexpr int MOVIE_BYTES_PER_PIXEL = 3;
// On the run's clock: the longest wall-clock wait for the workers' frames
// before the movie goes on without them (a worker that hangs).
constexpr float MOVIE_WORKER_WAIT_SECONDS = 10.0f;

enum class MovieTiming {
  OPENAL_SOUND,  // the sound plays through OpenAL and its position is the clock
  RUN_CLOCK,     // silent sound, the frames' time is the clock, frames waited for
};

class MoviePlayerTheora : public MoviePlayer {
 public:
  // Opens the "movie" archive (none when it is missing). On the run's clock the
  // movie's sound goes to the record (which may be null).
  explicit MoviePlayerTheora(MovieTiming timing = MovieTiming::OPENAL_SOUND, SoundRecord* record = nullptr);
  ~MoviePlayerTheora() override;

  // False when the movie's file is not in the archive, is empty or packed, or
  // its streams cannot be read (the library's text is logged).
  bool load(const char* name) override;
  void unload() override;
  bool update(float dt) override;
  bool render(float dt) override;
  int getTimeMs() override;
  virtual void stop();
  void releaseDisplay() override;
  void restoreDisplay() override;

  // "movie/<W>x<H>/<name>_<language>.ogv" for the current render size and text
  // language, or without "_<language>" when the archive has no such entry.
  std::string movieFileName(const char* name);

  bool buffering() const { return m_buffering; }
  TheoraVideoClip* clip() const { return m_clip; }
  Texture2D* texture() const { return m_texture; }

 private:
  void makeTexture();
  // Half the frame queue is ready, or the decoder has read the whole clip.
  bool firstFramesReady();
  // On the run's clock: waits for firstFramesReady.
  void waitForFirstFrames();

  MovieTiming m_timing;
  SoundRecord* m_record;
  TheoraVideoClip* m_clip = nullptr;  // none while no movie is loaded
  bool m_buffering = false;           // the clock waits until the queue is half full
  TheoraVideoManager* m_manager = nullptr;
  TheoraAudioInterfaceFactory* m_audioFactory = nullptr;
  Texture2D* m_texture = nullptr;     // clip width x height, 3 bytes per pixel
  ArchiveFile* m_archive = nullptr;   // "movie", owned
  std::vector<unsigned char> m_lastFrame;  // the picture on screen, to refill a re-made texture
};

// Fills the empty movie hooks that the video layer can answer: the interface
// sprites through the graphics caches and the recordings through the audio
// manager. The subtitle drawing is the speech box's, filled above.
void kz8_install_movie_hooks();
