// The movie player's shared half: the timed subtitle cues of a movie (read
// from "globals/movies.xml", each with its recorded line) and the skip button
// that shows while the mouse moves. The back end (MoviePlayerTheora, in the
// video layer) adds the picture and its sound; the platform holds one player
// for the process lifetime (System::moviePlayer).
//
// The platform layer sits below graphics, sound and the speech boxes, so what
// the player draws and plays goes through MovieHooks, which those layers fill.
// An empty hook does nothing (a missing sprite: no skip button). Main thread only.
#pragma once

#include <string>
#include <vector>

constexpr const char* MOVIE_SUBTITLES_PATH = "globals/movies.xml";
constexpr int SKIP_BUTTON_HIDE_MS = 2000;   // the button hides this long after the last activity
constexpr int SKIP_CLICK_WINDOW_MS = 2000;  // two clicks within this end the movie
constexpr float SUBTITLE_X = 0.5f;          // share of the logical width
constexpr float SUBTITLE_Y = 0.85f;         // share of the logical height

// One "line" element of the movie's subtitles.
struct SubtitleCue {
  std::string key;         // text key of the subtitle and of its recording
  int start = 0;           // ms on the movie clock; -1: when the cursor reaches the cue
  int duration = 0;        // ms of the recording at load, 0 without one
  bool shown = false;
  bool done = false;
  bool playAudio = false;  // "playAudio" was exactly "true"
  int delay = 0;           // previous cue's post-delay + this cue's pre-delay, ms
  int postDelay = 0;       // ms
};

// What the player needs from the layers above the platform.
struct MovieHooks {
  // The size of the current frame of the interface sprite ("skipbutton");
  // false when the sprite does not exist.
  bool (*spriteSize)(const char* name, int* width, int* height) = nullptr;
  // Draws the interface sprite with its drawing position at the screen point;
  // frame -1 keeps its current frame.
  void (*drawSprite)(const char* name, int frame, float screenX, float screenY) = nullptr;
  void (*playSpeech)(const char* key) = nullptr;
  int (*speechDurationMs)(const char* key) = nullptr;
  // The speech box of a voiceover line, centred on the point.
  void (*drawSubtitle)(const char* text, float x, float y) = nullptr;
};
MovieHooks& kz8_movie_hooks();

class MoviePlayer {
 public:
  MoviePlayer() = default;
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;
  virtual ~MoviePlayer();

  // Reads the movie's cues and places the skip button; the base always answers true.
  virtual bool load(const char* name);
  virtual void unload() {}
  // Skip button and subtitle cues; true to keep playing (always, for the base).
  virtual bool update(float dt);
  // Skip button, pointer and the current subtitle.
  virtual bool render(float dt);
  // The movie clock in ms.
  virtual int getTimeMs() { return 0; }
  // The OpenGL context is about to go (releaseDisplay) or has been re-made
  // (restoreDisplay): a back end re-makes what belonged to the old context.
  virtual void releaseDisplay() {}
  virtual void restoreDisplay() {}

  // The cues of the name from "globals/movies.xml"; false when the file is
  // missing or unreadable (the list is then empty).
  bool loadSubtitles(const char* name);
  void updateSkipButton(int now);
  bool skipButtonClicked();

  // --- State, for the back end and for tests ---
  const std::vector<SubtitleCue>& cues() const { return m_cues; }
  int currentCue() const { return m_currentCue; }
  bool skipButtonVisible() const { return m_skipButtonVisible; }
  int clickCount() const { return m_clickCount; }
  bool subtitlesOn() const { return m_subtitlesOn; }
  int skipButtonX() const { return m_skipX; }
  int skipButtonY() const { return m_skipY; }
  int skipButtonWidth() const { return m_skipWidth; }
  int skipButtonHeight() const { return m_skipHeight; }

 protected:
  void updateCues(int now);
  void renderSkipButton();

  int m_skipX = 0;  // logical screen coordinates
  int m_skipY = 0;
  int m_skipWidth = 0;
  int m_skipHeight = 0;
  int m_clickCount = 0;      // clicks on the visible button within the current window
  int m_lastClickTime = 0;   // movie ms
  bool m_skipButtonVisible = false;
  int m_lastActivityTime = 0;  // movie ms
  bool m_subtitlesOn = true;
  std::vector<SubtitleCue> m_cues;
  int m_currentCue = 0;  // index into m_cues; m_cues.size() once past the last
};
