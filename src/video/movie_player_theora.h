// The movie player of the game: an Ogg Theora movie from the "movie" archive,
// read in place, decoded by the video library's workers, heard through OpenAL
// (its sound is the movie's clock) and drawn over the whole screen, with the
// subtitles and skip button of MoviePlayer on top.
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
class Texture2D;
class TheoraVideoClip;
class TheoraVideoManager;
class Theora_OpenAL_AudioInterfaceFactory;

constexpr int MOVIE_LOAD_WORKERS = 1;   // while the clip's headers are read
constexpr int MOVIE_PLAY_WORKERS = 2;
constexpr float MOVIE_BUFFERED_SHARE = 0.5f;  // of the frame queue, before the clock runs
constexpr int MOVIE_BYTES_PER_PIXEL = 3;

class MoviePlayerTheora : public MoviePlayer {
 public:
  // Opens the "movie" archive (none when it is missing).
  MoviePlayerTheora();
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

  TheoraVideoClip* m_clip = nullptr;  // none while no movie is loaded
  bool m_buffering = false;           // the clock waits until the queue is half full
  TheoraVideoManager* m_manager = nullptr;
  Theora_OpenAL_AudioInterfaceFactory* m_audioFactory = nullptr;
  Texture2D* m_texture = nullptr;     // clip width x height, 3 bytes per pixel
  ArchiveFile* m_archive = nullptr;   // "movie", owned
  std::vector<unsigned char> m_lastFrame;  // the picture on screen, to refill a re-made texture
};

// Fills the empty movie hooks that the video layer can answer: the interface
// sprites through the graphics caches and the recordings through the audio
// manager. The subtitle drawing is the speech box's, filled above.
void kz8_install_movie_hooks();
