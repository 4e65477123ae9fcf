// The cross-fading music player (see music_stream_player.h).
#include "audio/music_stream_player.h"

#include "audio/music_stream.h"
#include "core/archive_file.h"
#include "core/data_manager.h"

namespace {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

MusicStreamPlayer::MusicStreamPlayer() {
  // Each slot opens its own archive object, so the two streams keep separate file positions while
  // they cross-fade; a slot whose archive failed to open stays null and play returns false for it.
  for (ArchiveFile*& archive : m_archives) archive = DataManager::openArchive("music");
}

// The streams are deleted before the archives, while the FILE handles that seekToFile gave them
// still belong to live archives.
MusicStreamPlayer::~MusicStreamPlayer() {
  for (MusicStream*& stream : m_streams) {
    delete stream;
    stream = nullptr;
  }
  for (ArchiveFile*& archive : m_archives) {
    delete archive;
    archive = nullptr;
  }
}

bool MusicStreamPlayer::init() {
  // makeSource is pure virtual, so the streams can only be made here, after construction; slots
  // that already hold a stream are kept, so a second call changes nothing.
  for (int i = 0; i < 2; ++i)
    if (!m_streams[i]) m_streams[i] = new MusicStream(makeSource(i));
  return true;
}

bool MusicStreamPlayer::play(const char* path, float volume, bool loop, float fadeSeconds) {
  // The old track fades out over the same seconds the new one fades in, which makes the
  // cross-fade; a stream already fading out keeps its own fade.
  if (MusicStream* previous = m_streams[m_current]; previous && !previous->isFadingOut())
    previous->fadeOutAndStop(fadeSeconds);
  // Flips 0 to 1 or 1 to 0 even when the play below then fails, so the old track has been told to
  // fade out in any case.
  m_current ^= 1;

  ArchiveFile* archive = m_archives[m_current];
  MusicStream* stream = m_streams[m_current];
  if (!archive || !stream || !path) return false;
  const ArchiveEntry* entry = archive->findEntry(path);
  // Tracks are read in place: a packed entry holds no Ogg stream to read.
  if (!entry || entry->packedSize != 0) return false;
  FILE* file = archive->seekToFile(path);
  if (!file) return false;
  // open reads from the position seekToFile just set, and entry->size bytes from there.
  stream->open(file, entry->size, path);
  stream->start(volume, loop, fadeSeconds);
  return true;
}

bool MusicStreamPlayer::stop(float fadeSeconds) {
  for (MusicStream* stream : m_streams)
    if (stream) stream->fadeOutAndStop(fadeSeconds);
  return true;
}

bool MusicStreamPlayer::update(float dt) {
  for (MusicStream* stream : m_streams)
    if (stream) stream->update(dt);
  return true;
}

void MusicStreamPlayer::setVolume(float volume) {
  volume = clamp01(volume);
  for (MusicStream* stream : m_streams)
    if (stream && stream->isSourcePlaying() && !stream->isFadingIn() && !stream->isFadingOut())
      stream->setGain(volume);
}

void MusicStreamPlayer::setMasterVolume(float volume) {
  volume = clamp01(volume);
  for (MusicStream* stream : m_streams)
    if (stream) stream->setMasterVolume(volume);
}

void MusicStreamPlayer::setDuck(float share) {
  share = clamp01(share);
  for (MusicStream* stream : m_streams)
    if (stream) stream->setDuck(share);
}

bool MusicStreamPlayer::isPlaying() {
  for (MusicStream* stream : m_streams)
    if (stream && stream->isSourcePlaying()) return true;
  return false;
}

void MusicStreamPlayer::pause() {
  for (MusicStream* stream : m_streams)
    if (stream) stream->pause();
}

void MusicStreamPlayer::resume() {
  for (MusicStream* stream : m_streams)
    if (stream) stream->resume();
}
