// The movie player's subtitles and skip button (see movie_player.h).
#include "system/movie_player.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/text_table.h"
#include "core/xml.h"
#include "system/system.h"

namespace {

// Process-wide hooks, filled in by higher layers through kz8_movie_hooks; each hook is checked for
// null before use.
MovieHooks s_hooks;

// A whole attribute value as an int: digits with an optional sign, nothing else.
bool parseInt(const char* text, int* out) {
  // Null or empty text fails. strtol must consume every character and the value must fit in 32
  // bits, so "12" gives 12, while "12ms" and "3000000000" fail.
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long value = strtol(text, &end, 10);
  if (*end || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L) return false;
  *out = static_cast<int>(value);
  return true;
}

// An optional delay: absent is 0; present, it must be a whole non-negative int.
bool parseDelay(const KZ8::XMLElement* line, const char* name, int* out) {
  *out = 0;
  // An absent attribute succeeds with 0; a present one must parse and be non-negative, so "-5"
  // makes the caller drop the whole line.
  const char* text = line->Attribute(name);
  if (!text) return true;
  return parseInt(text, out) && *out >= 0;
}

int durationOf(const std::string& key) {
  // Without the speechDurationMs hook, every cue lasts 0 ms.
  return s_hooks.speechDurationMs ? s_hooks.speechDurationMs(key.c_str()) : 0;
}

}  // namespace

MovieHooks& kz8_movie_hooks() { return s_hooks; }

MoviePlayer::~MoviePlayer() = default;

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool MoviePlayer::load(const char* name) {
  // A load failure is not passed on: load still answers true, and the movie plays with no cues.
  if (!loadSubtitles(name)) m_cues.clear();

  // A missing sprite leaves a button of size 0, which is never drawn or hit.
  m_skipWidth = m_skipHeight = 0;
  if (s_hooks.spriteSize && !s_hooks.spriteSize("skipbutton", &m_skipWidth, &m_skipHeight))
    m_skipWidth = m_skipHeight = 0;
  // The button sits in the bottom-right corner of the logical screen; on 1920 x 1080 with a 200 x
  // 80 sprite it is placed at (1720, 1000).
  m_skipX = g_system->logicalWidth() - m_skipWidth;
  m_skipY = g_system->logicalHeight() - m_skipHeight;
  m_clickCount = 0;
  m_lastClickTime = 0;
  m_skipButtonVisible = false;
  m_lastActivityTime = 0;

  // Subtitles are drawn unless the config has the key no_speech_rendering, whatever its value.
  m_subtitlesOn = !(g_configManager && g_configManager->hasKey("no_speech_rendering"));
  m_currentCue = 0;
  return true;
}

bool MoviePlayer::loadSubtitles(const char* name) {
  m_cues.clear();
  m_currentCue = 0;
  size_t size = 0;
  // The file is reread on each load. Only movie elements whose filename equals the name exactly
  // contribute, in document order, and several matching elements append their lines.
  FileBuffer text(DataManager::loadFile(MOVIE_SUBTITLES_PATH, &size));
  if (!text) return false;
  KZ8::XMLDocument doc;
  doc.Parse(text.get());
  const KZ8::XMLElement* root = doc.RootElement();
  if (doc.Error() || !root) return false;

  for (const KZ8::XMLElement* movie = root->FirstChildElement("movie"); movie;
       movie = movie->NextSiblingElement("movie")) {
    const char* file = movie->Attribute("filename");
    if (!file || strcmp(file, name) != 0) continue;
    int runningPostDelay = 0;  // restarts with each matching element
    for (const KZ8::XMLElement* line = movie->FirstChildElement("line"); line;
         line = line->NextSiblingElement("line")) {
      const char* key = line->Attribute("lineReference");
      SubtitleCue cue;
      int preDelay = 0;
      // A line with no lineReference, a start that is not a whole int, or a bad delay is dropped
      // silently, and it leaves runningPostDelay as it was.
      if (!key || !parseInt(line->Attribute("start"), &cue.start) || !parseDelay(line, "preDelay", &preDelay) ||
          !parseDelay(line, "postDelay", &cue.postDelay))
        continue;
      cue.key = key;
      const char* playAudio = line->Attribute("playAudio");
      cue.playAudio = playAudio && strcmp(playAudio, "true") == 0;
      cue.duration = durationOf(cue.key);
      // Each cue waits for the previous kept cue's post-delay plus its own pre-delay; a postDelay
      // of 500 followed by a preDelay of 200 gives a delay of 700.
      cue.delay = runningPostDelay + preDelay;
      runningPostDelay = cue.postDelay;
      m_cues.push_back(cue);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

bool MoviePlayer::update(float dt) {
  int now = getTimeMs();
  // Once SKIP_CLICK_WINDOW_MS has passed since the last click, the count drops to 0, and the
  // refreshed activity time keeps a visible button up for another SKIP_BUTTON_HIDE_MS.
  if (m_clickCount > 0 && now - m_lastClickTime > SKIP_CLICK_WINDOW_MS) {
    m_clickCount = 0;
    m_lastActivityTime = now;
  }
  updateSkipButton(now);
  // Each frame on which skipButtonClicked answers true adds one click and restarts the window.
  if (skipButtonClicked()) {
    m_lastClickTime = now;
    ++m_clickCount;
  }
  if (!m_cues.empty()) updateCues(now);
  return true;
}

void MoviePlayer::updateSkipButton(int now) {
  // Hiding is checked first: a visible button idle for more than SKIP_BUTTON_HIDE_MS hides even if
  // the mouse moves on that frame, and it reappears on the next frame with activity.
  if (m_skipButtonVisible && m_lastActivityTime + SKIP_BUTTON_HIDE_MS < now) {
    m_skipButtonVisible = false;
    m_lastActivityTime = 0;
  } else if (g_system->input().flags & (INPUT_MOUSE_MOVED | INPUT_LEFT_DOWN)) {
    m_skipButtonVisible = true;
    m_lastActivityTime = now;
  }
}

bool MoviePlayer::skipButtonClicked() {
  // A button with no sprite size never registers. The bounds are inclusive on both edges, so a
  // 200-wide button at x 1720 accepts a mouseX from 1720 through 1920.
  if (!m_skipButtonVisible || m_skipWidth <= 0 || m_skipHeight <= 0) return false;
  InputState input = g_system->input();
  if (!(input.flags & INPUT_LEFT_DOWN)) return false;
  return input.mouseX >= m_skipX && input.mouseX <= m_skipX + m_skipWidth && input.mouseY >= m_skipY &&
         input.mouseY <= m_skipY + m_skipHeight;
}

// The cue at the cursor waits for its time, shows for the length of its
// recording, then hands over to the next. A cue reached after its window has
// passed is skipped unseen and unheard.
void MoviePlayer::updateCues(int now) {
  // Past the last cue, nothing more happens.
  if (m_currentCue >= static_cast<int>(m_cues.size())) return;
  SubtitleCue& cue = m_cues[m_currentCue];
  // A start of -1 becomes the clock time at which the cursor first reaches the cue.
  if (cue.start == -1) cue.start = now;
  const int t = cue.start + cue.delay;
  // t is the time at which the cue may appear; a negative t never waits.
  if (t >= 0 && now < t) return;
  // A shown cue stays up until its duration has elapsed.
  if (cue.shown && now < t + cue.duration) return;
  // The cursor advances when the cue has run, or when now is already past t + duration; with t
  // 1000, duration 2000 and now 3500, the cue is skipped without playing. With a duration of 0,
  // the cue shows only if now equals t exactly.
  if (cue.done || now > t + cue.duration) {
    ++m_currentCue;
    if (m_currentCue < static_cast<int>(m_cues.size())) m_cues[m_currentCue].shown = false;
    return;
  }
  // Speech plays once, when the cue first shows; done then lets the first call after its window
  // advance the cursor.
  if (cue.playAudio && s_hooks.playSpeech) s_hooks.playSpeech(cue.key.c_str());
  cue.shown = true;
  cue.done = true;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

bool MoviePlayer::render(float dt) {
  // The skip button is drawn whether or not subtitles are on.
  if (m_skipButtonVisible) renderSkipButton();
  // Only the cue at the cursor is drawn, and only once it has shown. Its key is looked up in
  // TextTable and centred at SUBTITLE_X, SUBTITLE_Y of the logical size, which is (960, 918) on
  // 1920 x 1080.
  if (m_subtitlesOn && m_currentCue < static_cast<int>(m_cues.size()) && m_cues[m_currentCue].shown &&
      s_hooks.drawSubtitle) {
    s_hooks.drawSubtitle(TextTable::get(m_cues[m_currentCue].key.c_str()),
                         static_cast<float>(g_system->logicalWidth()) * SUBTITLE_X,
                         static_cast<float>(g_system->logicalHeight()) * SUBTITLE_Y);
  }
  return true;
}

void MoviePlayer::renderSkipButton() {
  // The pressed sprite shows while any click in the current window is counted. Frame -1 keeps the
  // button's current frame, while the pointer is drawn at frame 0 at the mouse position.
  if (!s_hooks.drawSprite || m_skipWidth <= 0 || m_skipHeight <= 0) return;
  s_hooks.drawSprite(m_clickCount > 0 ? "skipbutton_press" : "skipbutton", -1, static_cast<float>(m_skipX),
                     static_cast<float>(m_skipY));
  InputState input = g_system->input();
  s_hooks.drawSprite("pointer", 0, static_cast<float>(input.mouseX), static_cast<float>(input.mouseY));
}
