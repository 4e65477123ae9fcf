// The audio manager (see audio_manager.h).
#include "audio/audio_manager.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/music_player.h"
#include "audio/speech_archive.h"
#include "audio/speech_format.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text_table.h"

AudioManager* g_audioManager = nullptr;

namespace {

constexpr float DEFAULT_MUSIC_VOLUME = 0.55f;
constexpr float DEFAULT_SFX_VOLUME = 0.45f;
constexpr float DEFAULT_SPEECH_VOLUME = 0.75f;
constexpr float DUCKED_MUSIC = 0.9f;     // share of the track volume while speech plays
constexpr float MENU_MUSIC_VOLUME = 0.2f;
constexpr float MENU_MUSIC_FADE = 1.0f;  // seconds

// Mean-square loudness at which the mouth changes, indexed by the mouth state
// (0 open, 1 closed): an open mouth stays open down to the first, a closed one
// opens only above the second.
constexpr uint32_t LIPSYNC_THRESHOLDS[2] = {5000, 120000};
constexpr int LIPSYNC_STRIDE = 16;  // every 16th sample of the window is measured

// Logical effect channels from data to driver channels.
constexpr int s_sfxChannelMap[NUM_SFX_CHANNELS] = {0, 1, 2, 3, 4, 5, 6, 7};

float clamp01(float v) { return v < 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v); }

// Settings hold whole percent, truncated from the double of the float volume
// (so the default 0.45 is stored as 44).
int volumePercent(float volume) { return static_cast<int>(static_cast<double>(volume) * 100.0); }

float readVolume(const char* key, float fallback) {
  if (!g_configManager->hasKey(key)) {
    g_configManager->setInt(key, volumePercent(fallback));
    return fallback;
  }
  int percent = g_configManager->getInt(key);
  if (percent >= 100) return 1.0f;
  if (percent < 0) return 0.0f;
  return static_cast<float>(percent) * 0.01f;
}

std::string sfxPath(const char* name) { return std::string("audio/sfx/") + name + ".ogg"; }

// The speech language becomes part of a file path: only the five language
// names are accepted.
bool isLanguageName(const char* language) {
  return language && strcmp(kz8_language_name(kz8_language_index(language)), language) == 0;
}

// "audio/speech/<language>.kzs", else "<language>.kzs" at the top of the data folder.
FILE* openSpeechFile(const char* language, std::string* name) {
  if (!isLanguageName(language)) return nullptr;
  *name = std::string("audio/speech/") + language + SPEECH_ARCHIVE_EXTENSION;
  if (FILE* fp = DataManager::openDataFile(name->c_str())) return fp;
  *name = std::string(language) + SPEECH_ARCHIVE_EXTENSION;
  return DataManager::openDataFile(name->c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

AudioManager::AudioManager(AudioDriver* driver, MusicPlayer* gameMusic, MusicPlayer* menuMusic)
    : m_driver(driver), m_musicPlayer(gameMusic), m_menuMusicPlayer(menuMusic) {
  KZ8_CHECK(g_configManager);
  m_musicVolume = readVolume("volume_music", DEFAULT_MUSIC_VOLUME);
  m_sfxVolume = readVolume("volume_sfx", DEFAULT_SFX_VOLUME);
  m_speechVolume = readVolume("volume_speech", DEFAULT_SPEECH_VOLUME);

  if (m_driver) m_driver->init();
  for (MusicPlayer* player : {m_musicPlayer, m_menuMusicPlayer}) {
    if (!player) continue;
    player->init();
    player->setMasterVolume(m_musicVolume);
  }

  m_speechLanguage = "english";
  if (g_configManager->hasKey("speech_language")) {
    std::string stored = g_configManager->getString("speech_language");
    if (isLanguageName(stored.c_str())) m_speechLanguage = stored;
    if (!setSpeechLanguage(stored.c_str())) setSpeechLanguage("english");
  } else if (!setSpeechLanguage(g_textLanguage.c_str())) {
    setSpeechLanguage("english");
  }
}

AudioManager::~AudioManager() {
  delete m_speechArchive;
  m_speechArchive = nullptr;
  // The players' sources go before the driver's context.
  delete m_musicPlayer;
  delete m_menuMusicPlayer;
  delete m_driver;
  m_musicPlayer = nullptr;
  m_menuMusicPlayer = nullptr;
  m_driver = nullptr;
  clearSfxCache();
}

void AudioManager::update(float dt) {
  if (m_driver) m_driver->update();
  // The duck lowers both tracks of a cross-fade along with their fades, so a
  // track that fades in under a line comes in ducked and stays so.
  if (m_musicPlayer && m_musicPlayer->isPlaying()) {
    const bool speech = m_driver && m_driver->isPlaying(SPEECH_CHANNEL);
    if (speech != m_musicDucked) m_musicPlayer->setDuck(speech ? DUCKED_MUSIC : 1.0f);
    m_musicDucked = speech;
  }
  if (m_musicPlayer) m_musicPlayer->update(dt);
  if (m_menuMusicPlayer) m_menuMusicPlayer->update(dt);
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

bool AudioManager::playSfx(const char* name, int channel, float volume, bool loop) {
  // Saved games pass their channel straight in: compare as unsigned so that a
  // negative one is refused as well.
  if (!name || static_cast<unsigned>(channel) > UI_SFX_CHANNEL) return false;
  m_channelSound[channel] = name;
  m_channelLoop[channel] = loop;
  m_channelVolume[channel] = volume;

  auto cached = m_sfxCache.find(name);
  if (cached != m_sfxCache.end()) {
    const SfxCacheEntry& entry = cached->second;
    if (entry.pcm) {
      if (!m_driver) return false;
      return m_driver->play(channel, entry.pcm->samples, entry.pcm->byteCount, entry.pcm->rate,
                            entry.pcm->channels, 0, volume * m_sfxVolume, loop);
    }
    return playOgg(channel, entry.ogg, entry.size, volume, loop);
  }
  if (strncmp(name, "UI_", 3) == 0) loadSfx(name, true);
  return playFile(channel, sfxPath(name).c_str(), volume, loop);
}

bool AudioManager::playFile(int channel, const char* path, float volume, bool loop) {
  size_t size = 0;
  FileBuffer bytes(DataManager::loadFile(path, &size));
  if (!bytes || size > INT_MAX) return false;
  const bool decodedBefore = m_decodedPaths.count(path) != 0;
  playOgg(channel, bytes.get(), static_cast<int>(size), volume, loop, decodedBefore);
  if (!decodedBefore && m_channelPcm[channel].byteCount > 0) m_decodedPaths.insert(path);
  return true;
}

bool AudioManager::playOgg(int channel, const char* bytes, int size, float volume, bool loop, bool decodersStarted) {
  if (!bytes) return false;
  PcmBuffer& pcm = m_channelPcm[channel];
  if (decodeVorbisMemory(bytes, size, pcm, MAX_VORBIS_MEMORY_BYTES, decodersStarted) && m_driver)
    m_driver->play(channel, pcm.samples, pcm.byteCount, pcm.rate, pcm.channels, 0, volume * m_sfxVolume, loop);
  return true;
}

void AudioManager::loadSfx(const char* name, bool decode) {
  if (!name || m_sfxCache.count(name)) return;
  const std::string path = sfxPath(name);
  if (!decode && int64_t{m_sfxCacheBytes} + DataManager::fileSize(path.c_str()) > SFX_CACHE_LIMIT) return;
  size_t size = 0;
  FileBuffer bytes(DataManager::loadFile(path.c_str(), &size));
  if (!bytes || size > INT_MAX) return;

  SfxCacheEntry entry;
  if (decode) {
    // Charged, and so checked, at its decoded size; the decoder measures it
    // and decodes in one opening of the stream (setting a decoder up is most
    // of the work for a short sound).
    std::unique_ptr<PcmBuffer> pcm(new PcmBuffer());
    const bool decodedBefore = m_decodedPaths.count(path) != 0;
    if (!decodeVorbisMemory(bytes.get(), static_cast<int>(size), *pcm, SFX_CACHE_LIMIT - int64_t{m_sfxCacheBytes},
                            decodedBefore))
      return;
    m_decodedPaths.insert(path);
    m_sfxCacheBytes += pcm->capacity;
    entry.pcm = pcm.release();
  } else {
    entry.size = static_cast<int>(size);
    entry.ogg = bytes.release();
    m_sfxCacheBytes += entry.size;
  }
  m_sfxCache[name] = entry;
}

bool AudioManager::stopSfx(unsigned channel) {
  if (channel > UI_SFX_CHANNEL || !m_driver) return false;
  m_channelSound[channel].clear();
  m_channelLoop[channel] = false;
  m_channelVolume[channel] = 0.0f;
  m_driver->stop(static_cast<int>(channel));
  return true;
}

void AudioManager::stopAllSfx() {
  for (unsigned channel = 0; channel < NUM_SFX_CHANNELS; ++channel) stopSfx(channel);
}

void AudioManager::pauseSfx() {
  if (!m_driver) return;
  for (int channel = 0; channel < NUM_PAUSING_SFX_CHANNELS; ++channel) m_driver->pause(channel);
}

void AudioManager::resumeSfx() {
  if (!m_driver) return;
  for (int channel = 0; channel < NUM_PAUSING_SFX_CHANNELS; ++channel) m_driver->resume(channel);
}

int AudioManager::mapSfxChannel(unsigned channel) {
  if (channel >= NUM_SFX_CHANNELS) kz8_check_failed("channel >= 0 && channel < 8", __FILE__, __LINE__);
  return s_sfxChannelMap[channel];
}

void AudioManager::clearSfxCache() {
  stopAllSfx();
  for (auto& [name, entry] : m_sfxCache) {
    delete entry.pcm;
    free(entry.ogg);
  }
  m_sfxCache.clear();
  m_sfxCacheBytes = 0;
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

bool AudioManager::playMusic(const char* name, float volume, bool loop, float fadeSeconds) {
  if (!name || !m_musicPlayer) return false;
  volume = clamp01(volume);
  m_musicTrackVolume = volume;
  // The same track again only changes its volume - unless it is on its way out,
  // then it starts anew instead of fading away.
  if (m_currentMusic == name && !m_musicStopping && m_musicPlayer->isPlaying()) {
    m_musicPlayer->setVolume(volume);
    return true;
  }
  m_currentMusic = name;
  if (fadeSeconds < 0.0f) fadeSeconds = 0.0f;
  m_musicLoop = loop;
  m_musicStopping = false;
  const std::string path = std::string("audio/music/") + name + ".ogg";
  return m_musicPlayer->play(path.c_str(), volume, loop, fadeSeconds);
}

void AudioManager::stopMusic(float fadeSeconds) {
  m_musicLoop = false;
  m_musicTrackVolume = 0.0f;
  m_musicStopping = true;
  if (m_musicPlayer) m_musicPlayer->stop(fadeSeconds > 0.0f ? fadeSeconds : 0.0f);
}

bool AudioManager::isMusicPlaying() { return m_musicPlayer && m_musicPlayer->isPlaying(); }

void AudioManager::pauseMusic() {
  if (m_musicPlayer) m_musicPlayer->pause();
}

void AudioManager::startMenuMusic() {
  if (m_menuMusicOn) return;
  pauseSfx();
  if (m_driver) m_driver->pause(SPEECH_CHANNEL);
  m_musicHeldByMenu = m_musicPlayer && m_musicPlayer->isPlaying();
  if (m_musicPlayer) m_musicPlayer->pause();
  if (m_menuMusicPlayer) m_menuMusicPlayer->play(MENU_MUSIC_PATH, MENU_MUSIC_VOLUME, true, MENU_MUSIC_FADE);
  m_menuMusicOn = true;
}

void AudioManager::stopMenuMusic() {
  if (!m_menuMusicOn) return;
  if (m_menuMusicPlayer) m_menuMusicPlayer->stop(0.0f);
  resumeSfx();
  if (m_driver) m_driver->resume(SPEECH_CHANNEL);
  if (m_musicPlayer) m_musicPlayer->resume();
  m_menuMusicOn = false;
  m_musicHeldByMenu = false;
}

// ---------------------------------------------------------------------------
// Speech
// ---------------------------------------------------------------------------

bool AudioManager::playSpeech(const char* lineKey, float volume) {
  if (!m_speechArchive) return false;
  const uint32_t id = kz8_hash(lineKey);
  const uint32_t size = m_speechArchive->size(id);
  FileBuffer bytes(m_speechArchive->read(id));
  if (!bytes) return false;
  PcmBuffer& pcm = m_channelPcm[SPEECH_CHANNEL];
  if (!decodeVorbisMemory(bytes.get(), size > INT_MAX ? 0 : static_cast<int>(size), pcm)) return true;
  if (!m_driver) return true;
  // The speech setting enters squared; effects take theirs once.
  m_driver->play(SPEECH_CHANNEL, pcm.samples, pcm.byteCount, pcm.rate, pcm.channels, 0,
                 volume * m_speechVolume * m_speechVolume, false);
  return true;
}

void AudioManager::stopSpeech() {
  if (m_driver) m_driver->stop(SPEECH_CHANNEL);
}

bool AudioManager::isSpeechPlaying() { return m_driver && m_driver->isPlaying(SPEECH_CHANNEL); }

bool AudioManager::isMouthOpen() {
  const PcmBuffer& pcm = m_channelPcm[SPEECH_CHANNEL];
  if (!m_driver || !pcm.samples || pcm.byteCount <= 0 || !m_driver->isPlaying(SPEECH_CHANNEL)) {
    m_mouthState = 1;
    return false;
  }
  // A window of 1/15 s of interleaved samples from the playing position, cut
  // at the end of the line.
  const int64_t total = pcm.byteCount / 2;
  const int64_t start = int64_t{m_driver->getSampleOffset(SPEECH_CHANNEL)} * pcm.channels;
  int64_t window = int64_t{pcm.channels * pcm.rate / 30} * 2;
  if (start < 0 || start >= total) window = 0;
  else if (start + window > total) window = total - start;
  const int64_t n = window / LIPSYNC_STRIDE;
  if (n <= 0) {
    m_mouthState = 1;
    return false;
  }
  // 64 bits: a loud window of squares overflows 32.
  uint64_t sum = 0;
  for (int64_t k = 0; k < n; ++k) {
    int64_t sample = pcm.samples[start + k * LIPSYNC_STRIDE];
    sum += static_cast<uint64_t>(sample * sample);
  }
  const uint64_t mean = sum / static_cast<uint64_t>(n);
  const bool open = mean > LIPSYNC_THRESHOLDS[m_mouthState];
  m_mouthState = open ? 0 : 1;
  return open;
}

int AudioManager::speechDurationMs(const char* lineKey) {
  if (!m_speechArchive) return 0;
  const uint32_t id = kz8_hash(lineKey);
  const uint32_t size = m_speechArchive->size(id);
  FileBuffer bytes(m_speechArchive->read(id));
  if (!bytes || size > INT_MAX) return 0;
  int needed = 0, byteCount = 0, channels = 0, rate = 0;
  if (!queryVorbisMemory(bytes.get(), static_cast<int>(size), &needed, &byteCount, &channels, &rate)) return 0;
  // Milliseconds before the division, so that lines under a second keep their length.
  return static_cast<int>(int64_t{byteCount} * 1000 / (int64_t{channels} * rate * 2));
}

bool AudioManager::hasSpeechLanguage(const char* language) {
  std::string name;
  FILE* fp = openSpeechFile(language, &name);
  if (!fp) return false;
  fclose(fp);
  return true;
}

bool AudioManager::setSpeechLanguage(const char* language) {
  delete m_speechArchive;  // a failed switch leaves no archive
  m_speechArchive = nullptr;
  std::string name;
  FILE* fp = openSpeechFile(language, &name);
  if (!fp) return false;
  m_speechArchive = new SpeechArchive(fp, name);
  m_speechLanguage = language;
  return true;
}

// ---------------------------------------------------------------------------
// Volumes
// ---------------------------------------------------------------------------

void AudioManager::setMusicVolume(float volume) {
  m_musicVolume = clamp01(volume);
  for (MusicPlayer* player : {m_musicPlayer, m_menuMusicPlayer})
    if (player) player->setMasterVolume(m_musicVolume);
  g_configManager->setInt("volume_music", volumePercent(m_musicVolume));
}

void AudioManager::setSfxVolume(float volume) {
  m_sfxVolume = clamp01(volume);
  if (m_driver) {
    for (unsigned channel = 0; channel < NUM_SFX_CHANNELS; ++channel)
      m_driver->setVolume(mapSfxChannel(channel), m_sfxVolume * m_channelVolume[channel]);
  }
  g_configManager->setInt("volume_sfx", volumePercent(m_sfxVolume));
}

void AudioManager::setSpeechVolume(float volume) {
  m_speechVolume = clamp01(volume);
  g_configManager->setInt("volume_speech", volumePercent(m_speechVolume));
}
