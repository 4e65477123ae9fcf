// The one place through which the engine makes sound (g_audioManager): effects
// and interface sounds on channels 0 to 8 with a cache of decoded effects, game
// and menu music, speech lines on channel 9 from the speech archive of the
// chosen language, the three volume settings, ducking of the music under
// speech and the loudness of the current speech for lip-sync.
//
// Owns the audio driver, both music players and the speech archive. Created by
// the engine start-up after the settings store and the text language, updated
// once per frame, deleted at shutdown. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "audio/audio_driver.h"
#include "audio/vorbis_memory.h"

class MusicPlayer;
class SpeechArchive;

constexpr int UI_SFX_CHANNEL = 8;
constexpr int SPEECH_CHANNEL = 9;
constexpr int NUM_SFX_CHANNELS = 8;            // 0 to 7: scripts, cues, objects
constexpr int NUM_PAUSING_SFX_CHANNELS = 4;    // 0 to 3 pause under the menu and are saved
constexpr int SFX_CACHE_LIMIT = 31457280;      // bytes (30 MiB) the effect cache may hold
constexpr const char* MENU_MUSIC_PATH = "audio/music/MENU_01_168.ogg";

struct SfxCacheEntry {
  int size = 0;               // bytes of the stored Ogg data
  char* ogg = nullptr;        // stored undecoded (malloc'd), or
  PcmBuffer* pcm = nullptr;   // stored decoded
};

class AudioManager {
 public:
  // Takes ownership of all three (any may be null), reads the volumes from the
  // settings store (g_configManager), initialises the driver and the players
  // and opens the speech archive.
  AudioManager(AudioDriver* driver, MusicPlayer* gameMusic, MusicPlayer* menuMusic);
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Effects
  bool playSfx(const char* name, int channel, float volume, bool loop);
  void loadSfx(const char* name, bool decode);
  bool stopSfx(unsigned channel);
  void stopAllSfx();
  void pauseSfx();
  void resumeSfx();
  // The driver channel of a logical effect channel 0 to 7 from data; any other
  // value is fatal.
  int mapSfxChannel(unsigned channel);
  void clearSfxCache();

  // Music
  bool playMusic(const char* name, float volume, bool loop, float fadeSeconds);
  void stopMusic(float fadeSeconds);
  bool isMusicPlaying();
  void pauseMusic();
  void startMenuMusic();
  void stopMenuMusic();

  // Speech
  bool playSpeech(const char* lineKey, float volume);
  void stopSpeech();
  bool isSpeechPlaying();
  bool isMouthOpen();
  int speechDurationMs(const char* lineKey);
  bool hasSpeechLanguage(const char* language);
  bool setSpeechLanguage(const char* language);

  // Volumes, 0..1; the setters clamp and store the percent in the settings.
  void setMusicVolume(float volume);
  void setSfxVolume(float volume);
  void setSpeechVolume(float volume);
  float musicVolume() const { return m_musicVolume; }
  float sfxVolume() const { return m_sfxVolume; }
  float speechVolume() const { return m_speechVolume; }

  // Once per frame, before the mode update.
  void update(float dt);

  // The state a saved game records.
  const std::string& currentMusic() const { return m_currentMusic; }
  bool musicLoop() const { return m_musicLoop; }
  float musicTrackVolume() const { return m_musicTrackVolume; }
  const std::string& channelSound(int channel) const { return m_channelSound[channel]; }
  bool channelLoop(int channel) const { return m_channelLoop[channel]; }
  float channelVolume(int channel) const { return m_channelVolume[channel]; }
  const std::string& speechLanguage() const { return m_speechLanguage; }
  bool menuMusicOn() const { return m_menuMusicOn; }
  // The game's music was playing when the menu music paused it: a game saved
  // from the menu keeps its music although the paused track is not playing.
  bool musicHeldByMenu() const { return m_menuMusicOn && m_musicHeldByMenu; }

 private:
  // decodersStarted: the bytes decoded before (see decodeVorbisMemory).
  bool playOgg(int channel, const char* bytes, int size, float volume, bool loop, bool decodersStarted = false);
  bool playFile(int channel, const char* path, float volume, bool loop);

  float m_musicVolume = 0.55f;
  float m_sfxVolume = 0.45f;
  float m_speechVolume = 0.75f;
  AudioDriver* m_driver = nullptr;
  MusicPlayer* m_musicPlayer = nullptr;
  MusicPlayer* m_menuMusicPlayer = nullptr;
  SpeechArchive* m_speechArchive = nullptr;
  std::string m_speechLanguage = "english";
  std::string m_currentMusic;      // last game-music track started, bare name
  bool m_musicLoop = false;
  float m_musicTrackVolume = 0.0f;  // volume of that track; the base of ducking
  bool m_musicStopping = false;     // stopMusic was called since that track started
  std::string m_channelSound[NUM_AUDIO_CHANNELS];
  bool m_channelLoop[NUM_AUDIO_CHANNELS] = {};
  float m_channelVolume[NUM_AUDIO_CHANNELS] = {};  // before the effect volume setting
  bool m_menuMusicOn = false;
  bool m_musicHeldByMenu = false;
  bool m_musicDucked = false;  // the game music was lowered for speech
  int m_mouthState = 1;        // lip-sync: 0 open, 1 closed
  PcmBuffer m_channelPcm[NUM_AUDIO_CHANNELS];
  std::map<std::string, SfxCacheEntry> m_sfxCache;
  int m_sfxCacheBytes = 0;
  // Effect paths whose bytes have decoded: the archives do not change while
  // the engine runs, so their decoders need no set-up check at the next load
  // (the effect cache empties at every location, this does not).
  std::set<std::string> m_decodedPaths;
};

extern AudioManager* g_audioManager;
