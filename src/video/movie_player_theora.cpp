// The Theora movie player (see movie_player_theora.h).
#include "video/movie_player_theora.h"

#include <cstring>

#include "audio/audio_manager.h"
#include "core/archive_file.h"
#include "core/data_manager.h"
#include "core/log.h"
#include "core/text_table.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "system/system.h"
#include "system/texture.h"
#include "video/theora_data_source.h"
#include "video/theora_exception.h"
#include "video/theora_openal_audio_interface.h"
#include "video/theora_silent_audio_interface.h"
#include "video/theora_util.h"
#include "video/theora_video_clip.h"
#include "video/theora_video_frame.h"
#include "video/theora_video_manager.h"

namespace {

// ---------------------------------------------------------------------------
// Movie hooks of the video layer
// ---------------------------------------------------------------------------

Animation* uiSprite(const char* name) {
  // Until the graphics caches exist, every sprite hook finds no sprite: the size hook reports
  // false and the draw hook does nothing.
  if (!g_resourceCaches) return nullptr;
  return g_resourceCaches->getAnimation(DataManager::uiPath(name).c_str(), 0);
}

// Gives the size of the sprite's current frame; when the sprite is missing or has no frames it
// returns false and leaves width and height untouched.
bool spriteSize(const char* name, int* width, int* height) {
  Animation* sprite = uiSprite(name);
  if (!sprite || sprite->frameCount() == 0) return false;
  int frame = sprite->currentFrame();
  *width = sprite->frameWidth(frame);
  *height = sprite->frameHeight(frame);
  return true;
}

// Screen coordinates are converted to world coordinates and the tint is reset to opaque white
// before each draw; a negative frame keeps whatever frame the sprite already shows.
void drawSprite(const char* name, int frame, float screenX, float screenY) {
  Animation* sprite = uiSprite(name);
  if (!sprite) return;
  if (frame >= 0) sprite->setFrame(frame);
  sprite->setPosition(kz8_screen_to_world_x(screenX), kz8_screen_to_world_y(screenY));
  sprite->setColour(255, 255, 255, 255);
  sprite->draw();
}

// Neither speech hook checks for null, so the global audio manager must exist before the video
// layer calls them.
void playSpeech(const char* key) { g_audioManager->playSpeech(key, 1.0f); }

int speechDurationMs(const char* key) { return g_audioManager->speechDurationMs(key); }

}  // namespace

// Only empty hooks are filled, so hooks set earlier (such as the speech box's subtitle drawing)
// keep their values, and a second call changes nothing.
void kz8_install_movie_hooks() {
  MovieHooks& hooks = kz8_movie_hooks();
  if (!hooks.spriteSize) hooks.spriteSize = spriteSize;
  if (!hooks.drawSprite) hooks.drawSprite = drawSprite;
  if (!hooks.playSpeech) hooks.playSpeech = playSpeech;
  if (!hooks.speechDurationMs) hooks.speechDurationMs = speechDurationMs;
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

MoviePlayerTheora::MoviePlayerTheora(MovieTiming timing, SoundRecord* record) : m_timing(timing), m_record(record) {
  // The archive may be null; movieFileName and load both check it before use.
  m_archive = DataManager::openArchive("movie");
}

MoviePlayerTheora::~MoviePlayerTheora() {
  // Quitting during a movie: the workers read the archive's stream, so they
  // stop before it closes.
  unload();
  delete m_archive;
}

std::string MoviePlayerTheora::movieFileName(const char* name) {
  const std::string base = DataManager::moviePath(g_system->renderWidth(), g_system->renderHeight(), name);
  // For a name "intro" and a text language "de", "<base>_de.ogv" is tried first; when it is
  // missing, or there is no archive, "<base>.ogv" is returned unchecked, and load's findEntry
  // decides whether it exists.
  std::string localised = base + "_" + g_textLanguage + ".ogv";
  if (m_archive && m_archive->hasFile(localised.c_str())) return localised;
  return base + ".ogv";
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool MoviePlayerTheora::load(const char* name) {
  // The base player's load runs even when this player then returns false.
  MoviePlayer::load(name);
  const std::string path = movieFileName(name);
  const ArchiveEntry* entry = m_archive ? m_archive->findEntry(path.c_str()) : nullptr;
  // A slice of size 0 would read as the whole archive (and play its first
  // movie); a packed entry cannot be read in place.
  if (!entry || entry->size == 0) return false;
  if (entry->packedSize != 0) {
    kz8_log(kz8_format("Movie '%s' is packed in the archive; movies are stored as they are", path.c_str()));
    return false;
  }
  // A second load without unload in between is fatal, rather than leaving the running manager's
  // workers orphaned.
  if (m_manager) kz8_fatal("Calling MoviePlayerTheora::load() while a TheoraVideoManager instance already exists!");

  // One worker reads the clip's headers; the count rises to MOVIE_PLAY_WORKERS only once a clip
  // exists.
  m_manager = new TheoraVideoManager(MOVIE_LOAD_WORKERS);
  if (m_timing == MovieTiming::RUN_CLOCK) m_audioFactory = new Theora_Silent_AudioInterfaceFactory(m_record);
  else m_audioFactory = new Theora_OpenAL_AudioInterfaceFactory();
  m_manager->setAudioInterfaceFactory(m_audioFactory);
  // The archive's shared stream is positioned at the entry and the data source reads entry->size
  // bytes from there, which is why nothing else may read the stream while the movie plays.
  FILE* stream = m_archive->seekToFile(path.c_str());
  TheoraDataSource* source = new TheoraFileDataSource(stream, static_cast<long>(entry->size));
  try {
    m_clip = m_manager->createVideoClip(source, TH_RGB, 0, false);
  } catch (_TheoraGenericException& e) {
    // As a missing movie: the game goes on without it.
    kz8_log(kz8_format("Movie '%s' cannot be played: %s", path.c_str(), e.describe().c_str()));
    // The manager is deleted before the factory it was handed.
    m_clip = nullptr;
    delete m_manager;
    m_manager = nullptr;
    delete m_audioFactory;
    m_audioFactory = nullptr;
    return false;
  }

  // If no clip comes back but nothing was thrown, load still returns true; update and render then
  // return false at once because m_clip is null.
  if (m_clip) {
    m_clip->setLooping(false);
    makeTexture();
    m_manager->setWorkerCount(MOVIE_PLAY_WORKERS);
  }
  m_buffering = true;
  return true;
}

// A black picture until the first frame arrives (or the last picture again
// after the context was re-made).
void MoviePlayerTheora::makeTexture() {
  // The texture has the coded frame size, which can exceed the picture region; render crops to the
  // picture through the UVs.
  const int width = m_clip->getWidth();
  const int height = m_clip->getHeight();
  m_texture = g_system->createTexture(width, height, MOVIE_BYTES_PER_PIXEL);
  const size_t bytes = static_cast<size_t>(width) * height * MOVIE_BYTES_PER_PIXEL;
  // The buffer is kept when its size matches, so a texture re-made by restoreDisplay shows the
  // last picture again; otherwise zero bytes give a black picture.
  if (m_lastFrame.size() != bytes) m_lastFrame.assign(bytes, 0);
  m_texture->upload(m_lastFrame.data(), width, height, width, nullptr);
}

// The clip and manager go first, stopping the workers that read the archive stream, before the
// texture and factory. Every pointer is nulled, so a second call is harmless.
void MoviePlayerTheora::unload() {
  if (m_manager) {
    if (m_clip) m_manager->destroyVideoClip(m_clip);
    delete m_manager;  // stops its workers
  }
  delete m_texture;
  delete m_audioFactory;
  m_clip = nullptr;
  m_manager = nullptr;
  m_texture = nullptr;
  m_audioFactory = nullptr;
  m_buffering = false;
  m_lastFrame.clear();
}

// Only the texture is freed; the clip stays loaded, and render draws nothing until restoreDisplay
// makes a new texture.
void MoviePlayerTheora::releaseDisplay() {
  delete m_texture;
  m_texture = nullptr;
}

void MoviePlayerTheora::restoreDisplay() {
  if (m_clip && !m_texture) makeTexture();
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

bool MoviePlayerTheora::update(float dt) {
  MoviePlayer::update(dt);
  if (!m_manager || !m_clip) return false;
  if (m_buffering) {
    if (m_timing == MovieTiming::RUN_CLOCK) waitForFirstFrames();
    // A clip that can never fill half its queue (a still title card, a few
    // distinct frames) stops buffering once the decoder has read all of it.
    if (!firstFramesReady()) return true;
    m_buffering = false;
  }
  // Once two clicks have been counted, the clip stops and the movie ends on this frame, even while
  // buffering has just finished.
  if (m_clickCount >= 2) {
    m_clip->stop();
    return false;
  }
  m_manager->update(dt);
  // Returns true while the movie goes on, and false once the clip reports it is done.
  return !m_clip->isDone();
}

bool MoviePlayerTheora::firstFramesReady() {
  // With a queue of 16 frames, 8 ready frames satisfy 8 >= 16 * 0.5, which is enough to start.
  const bool halfFull = static_cast<float>(m_clip->countReadyFrames()) >=
                        static_cast<float>(m_clip->getQueueSize()) * MOVIE_BUFFERED_SHARE;
  return halfFull || m_clip->getEndOfFile();
}

void MoviePlayerTheora::waitForFirstFrames() {
  // Each pass sleeps with _psleep(1) and counts as one millisecond, so the wait gives up after
  // 10000 passes.
  for (int elapsed = 0; !firstFramesReady(); ++elapsed) {
    if (elapsed >= MOVIE_WORKER_WAIT_SECONDS * 1000) {
      kz8_log("Movie: the first frames did not come; the movie goes on without waiting");
      return;
    }
    _psleep(1);
  }
}

bool MoviePlayerTheora::render(float dt) {
  if (!m_clip || !m_texture) return false;
  const int width = m_clip->getWidth();
  const int height = m_clip->getHeight();
  // A stopped (skipped) or buffering movie has no frame due.
  if (m_timing == MovieTiming::RUN_CLOCK && !m_buffering && !m_clip->isPaused() &&
      !m_clip->waitForDueFrame(MOVIE_WORKER_WAIT_SECONDS))
    kz8_log("Movie: the frame due did not come; the movie goes on without waiting");
  // The upload uses the frame's own row count. The copy into m_lastFrame happens only when it fits
  // the buffer, so a frame larger than the texture is never copied past its end.
  if (TheoraVideoFrame* frame = m_clip->getNextFrame()) {
    m_texture->bind();
    const int rows = frame->getHeight();
    m_texture->upload(frame->getBuffer(), width, rows, width, nullptr);
    const size_t bytes = static_cast<size_t>(width) * rows * MOVIE_BYTES_PER_PIXEL;
    if (bytes <= m_lastFrame.size()) memcpy(m_lastFrame.data(), frame->getBuffer(), bytes);
    m_clip->popFrame();
  }

  // Only the picture region: beyond it the coded frame holds the encoder's padding.
  SpriteParams params;
  // The cropped picture is stretched over the whole logical screen.
  params.w = static_cast<float>(g_system->logicalWidth());
  params.h = static_cast<float>(g_system->logicalHeight());
  // Given a coded width of 1280, a picture x of 0 and a picture width of 1276, uRight is 1276 /
  // 1280 = 0.996875.
  params.uLeft = static_cast<float>(m_clip->getPictureX()) / static_cast<float>(width);
  params.uRight = static_cast<float>(m_clip->getPictureX() + m_clip->getPictureWidth()) / static_cast<float>(width);
  params.vTop = static_cast<float>(m_clip->getPictureY()) / static_cast<float>(height);
  params.vBottom =
      static_cast<float>(m_clip->getPictureY() + m_clip->getPictureHeight()) / static_cast<float>(height);
  params.smooth = true;
  m_texture->draw(params);

  // The base player draws on top of the movie picture.
  MoviePlayer::render(dt);
  return true;
}

int MoviePlayerTheora::getTimeMs() {
  // Playback time in seconds becomes milliseconds; 2.5 s gives 2500, and with no clip the result
  // is 0.
  return m_clip ? static_cast<int>(m_clip->getPlaybackTime() * 1000.0f) : 0;
}

void MoviePlayerTheora::stop() {
  // Stopping leaves the clip, texture and manager loaded; only unload frees them.
  if (m_clip) m_clip->stop();
}
