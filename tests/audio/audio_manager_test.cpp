// The audio manager with a data folder of generated sounds, through OpenAL
// Soft's loopback device: settings, effects and their cache, speech with its
// gain, ducking and lip-sync, game and menu music, and the speech language.
#include "audio/audio_manager.h"

#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "audio/audio_driver_openal.h"
#include "audio/music_player_openal.h"
#include "audio_test_support.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/folders.h"
#include "core/text_table.h"
#include "support/test_support.h"

using namespace kz8test;

namespace {

constexpr double EFFECT_TONE = 441.0, SPEECH_TONE = 441.0, MUSIC_TONE = 330.0, MENU_TONE = 770.0;

std::string lipSyncLine() {
  // Mean squares of every 16th sample: 100,000, 2,000,000, 100,000, about 4,000,
  // then silence. 523 Hz spreads the measured phases evenly.
  const double a1 = std::sqrt(200000.0) / 32767, a2 = 2000.0 / 32767, a3 = std::sqrt(8000.0) / 32767;
  char text[512];
  snprintf(text, sizeof(text),
           "format rate=22050 channels=1 length=1.8\n"
           "tone at=0.0 dur=0.4 freq=523 amp=%.6f attack=0 release=0\n"
           "tone at=0.4 dur=0.4 freq=523 amp=%.6f attack=0 release=0\n"
           "tone at=0.8 dur=0.4 freq=523 amp=%.6f attack=0 release=0\n"
           "tone at=1.2 dur=0.4 freq=523 amp=%.6f attack=0 release=0\n",
           a1, a2, a1, a3);
  return text;
}

// An Ogg file of 10 s that claims 20 million frames: 40 MB decoded.
std::vector<uint8_t> hugeClaim() {
  return withClaimedLength(encodeOgg(sineDescription(22050, 1, 10.0, 441, 0.5), 1.0f), 20000000);
}

// An Ogg file of 10 s whose last page claims one second: the pages hold more
// sound than the decoded buffer is sized for.
std::vector<uint8_t> loweredClaim(double frequency) {
  return withClaimedLength(encodeOgg(sineDescription(22050, 1, 10.0, frequency, 0.5), 1.0f), 22050);
}

class AudioManagerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_data = new kz8test::TempDir();
    const std::string sfx = s_data->file("sfx/audio/sfx/");
    kz8test::writeFile(sfx + "tone.ogg", encodeOgg(sineDescription(22050, 1, 1.0, EFFECT_TONE, 0.5), 0.8f));
    kz8test::writeFile(sfx + "UI_click.ogg", encodeOgg(sineDescription(22050, 1, 0.5, EFFECT_TONE, 0.5), 0.8f));
    kz8test::writeFile(sfx + "huge.ogg", hugeClaim());
    kz8test::writeFile(sfx + "lowered.ogg", loweredClaim(EFFECT_TONE));
    kz8test::writeFile(sfx + "refused.ogg",
                       kz8test::readFile(corpusFile("fuzz_music_stream", "codebook-refused-then-decoded.ogg")));
    kz8test::packArchive(s_data->file("sfx.kz8a"), s_data->file("sfx"));

    const std::string music = s_data->file("music/audio/music/");
    kz8test::writeFile(music + "theme.ogg", encodeOgg(sineDescription(44100, 2, 4.0, MUSIC_TONE, 0.5)));
    kz8test::writeFile(music + "MENU_01_168.ogg", encodeOgg(sineDescription(44100, 2, 2.0, MENU_TONE, 0.5)));
    kz8test::packArchive(s_data->file("music.kz8a"), s_data->file("music"), true);

    const std::string lines = s_data->file("lines/");
    std::filesystem::create_directories(s_data->file("audio/speech"));
    kz8test::writeFile(lines + "line_tone.ogg", encodeOgg(sineDescription(22050, 1, 0.5, SPEECH_TONE, 0.5), 0.8f));
    kz8test::writeFile(lines + "line_lips.ogg", encodeOgg(lipSyncLine(), 1.0f));
    kz8test::writeFile(lines + "line_short.ogg", encodeOgg(sineDescription(22050, 1, 0.3, 523, 0.5)));
    kz8test::writeFile(lines + "line_lowered.ogg", loweredClaim(SPEECH_TONE));
    kz8test::CommandResult result =
        kz8test::runTool({"speech", lines, s_data->file("audio/speech/english.kzs")});
    ASSERT_EQ(result.status, 0) << result.output;
    // German lies at the top of the data folder, the second place searched.
    result = kz8test::runTool({"speech", lines, s_data->file("german.kzs")});
    ASSERT_EQ(result.status, 0) << result.output;
  }
  static void TearDownTestSuite() {
    delete s_data;
    s_data = nullptr;
  }

  void SetUp() override {
    setDataFolder(s_data->path());
    setUserDataFolder(m_user.path());
    DataManager::init();
    g_configManager = new ConfigManager();
    g_textLanguage = "english";
  }
  void TearDown() override {
    delete m_manager;
    m_manager = nullptr;
    delete g_configManager;
    g_configManager = nullptr;
    DataManager::shutdown();
  }

  AudioManager& create() {
    m_driver = new LoopbackDriver();
    m_manager = new AudioManager(m_driver, new MusicPlayer_OpenAL(), new MusicPlayer_OpenAL());
    return *m_manager;
  }
  // Plays on in frames of 1/30 s, updating the manager after each.
  std::vector<float> step(double seconds) {
    std::vector<float> out;
    for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5); ++i) {
      std::vector<float> frame = m_driver->render(FRAME_SAMPLES);
      out.insert(out.end(), frame.begin(), frame.end());
      m_manager->update(static_cast<float>(FRAME));
    }
    return out;
  }

  // The level of a tone over 0.05 to 0.25 s from now: the mixer glides to a new gain first.
  double level(double frequency) {
    step(0.05);
    return toneLevel(step(0.2), frequency);
  }

  static kz8test::TempDir* s_data;
  kz8test::TempDir m_user;
  LoopbackDriver* m_driver = nullptr;
  AudioManager* m_manager = nullptr;
};

kz8test::TempDir* AudioManagerTest::s_data = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

TEST_F(AudioManagerTest, VolumesAreReadAndWrittenAsPercent) {
  {
    AudioManager fresh(nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(fresh.musicVolume(), 0.55f);
    EXPECT_FLOAT_EQ(fresh.sfxVolume(), 0.45f);
    EXPECT_FLOAT_EQ(fresh.speechVolume(), 0.75f);
    EXPECT_EQ(g_configManager->getString("volume_music"), "55");
    EXPECT_EQ(g_configManager->getString("volume_sfx"), "44");  // 0.45f is a little below 0.45
    EXPECT_EQ(g_configManager->getString("volume_speech"), "75");
  }
  g_configManager->setInt("volume_music", 150);
  g_configManager->setInt("volume_sfx", -5);
  g_configManager->setInt("volume_speech", 30);
  AudioManager stored(nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(stored.musicVolume(), 1.0f);
  EXPECT_FLOAT_EQ(stored.sfxVolume(), 0.0f);
  EXPECT_FLOAT_EQ(stored.speechVolume(), 0.3f);

  struct Case {
    float given, stored;
    const char* percent;
  };
  for (const Case& c : {Case{0.456f, 0.456f, "45"}, Case{-1.0f, 0.0f, "0"}, Case{2.0f, 1.0f, "100"}}) {
    SCOPED_TRACE(c.given);
    stored.setMusicVolume(c.given);
    stored.setSfxVolume(c.given);
    stored.setSpeechVolume(c.given);
    EXPECT_FLOAT_EQ(stored.musicVolume(), c.stored);
    EXPECT_FLOAT_EQ(stored.sfxVolume(), c.stored);
    EXPECT_FLOAT_EQ(stored.speechVolume(), c.stored);
    for (const char* key : {"volume_music", "volume_sfx", "volume_speech"})
      EXPECT_EQ(g_configManager->getString(key), c.percent) << key;
  }
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

TEST_F(AudioManagerTest, AnEffectPlaysAtItsGainAndLoopsWhenAsked) {
  AudioManager& audio = create();
  audio.setSfxVolume(1.0f);
  ASSERT_TRUE(audio.playSfx("tone", 0, 1.0f, false));
  const double reference = toneLevel(step(0.2), EFFECT_TONE);
  ASSERT_GT(reference, 0.1);
  audio.stopSfx(0);

  audio.setSfxVolume(0.5f);
  ASSERT_TRUE(audio.playSfx("tone", 1, 0.5f, false));
  EXPECT_NEAR(toneLevel(step(0.2), EFFECT_TONE) / reference, 0.25, 0.01);
  step(1.0);
  EXPECT_FALSE(m_driver->isPlaying(1));

  ASSERT_TRUE(audio.playSfx("tone", 2, 0.8f, true));
  step(2.5);
  EXPECT_TRUE(m_driver->isPlaying(2));
  EXPECT_NEAR(toneLevel(step(0.2), EFFECT_TONE) / reference, 0.4, 0.02);
  // A new effect volume reaches the playing channels.
  audio.setSfxVolume(0.25f);
  EXPECT_NEAR(level(EFFECT_TONE) / reference, 0.2, 0.01);
  EXPECT_EQ(audio.channelSound(2), "tone");
  EXPECT_TRUE(audio.channelLoop(2));
  EXPECT_TRUE(audio.stopSfx(2));
  EXPECT_EQ(audio.channelSound(2), "");
  EXPECT_FALSE(m_driver->isPlaying(2));
}

TEST_F(AudioManagerTest, ChannelsOutsideTheTableAreRefused) {
  AudioManager& audio = create();
  for (int channel : {-1, 9, 10, INT_MIN}) {
    SCOPED_TRACE(channel);
    EXPECT_FALSE(audio.playSfx("tone", channel, 1.0f, true));
    EXPECT_FALSE(audio.stopSfx(static_cast<unsigned>(channel)));
  }
  EXPECT_FALSE(audio.playSfx(nullptr, 0, 1.0f, false));
  EXPECT_FALSE(audio.playSfx("no_such_sound", 0, 1.0f, false));
  for (unsigned channel = 0; channel < 8; ++channel) EXPECT_EQ(audio.mapSfxChannel(channel), static_cast<int>(channel));
  EXPECT_EXIT(audio.mapSfxChannel(8), testing::ExitedWithCode(1), "channel >= 0 && channel < 8");
  EXPECT_EXIT(audio.mapSfxChannel(static_cast<unsigned>(-1)), testing::ExitedWithCode(1), "channel < 8");
}

TEST_F(AudioManagerTest, TheEffectCacheKeepsInterfaceSoundsAndPreloads) {
  AudioManager& audio = create();
  ASSERT_TRUE(audio.playSfx("UI_click", 8, 0.1f, false));  // from the file, and cached decoded
  audio.loadSfx("tone", false);                            // cached as Ogg bytes
  audio.loadSfx("huge", true);   // 40 MB decoded: over the limit, not cached
  audio.loadSfx("huge", false);  // but its Ogg bytes fit
  DataManager::shutdown();       // from here on only the cache has sounds

  for (const char* name : {"UI_click", "tone", "huge"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(audio.playSfx(name, 3, 1.0f, false));
  }
  EXPECT_TRUE(audio.playSfx("UI_click", 8, 1.0f, false));
  EXPECT_GT(rms(m_driver->render(4410)), 0.01);

  audio.clearSfxCache();
  EXPECT_FALSE(audio.playSfx("UI_click", 8, 1.0f, false));
  DataManager::init();
  audio.loadSfx("huge", true);
  DataManager::shutdown();
  EXPECT_FALSE(audio.playSfx("huge", 3, 1.0f, false));
}

// An effect is spared the decoder set-up check at a later load only once it has
// decoded: one whose codebooks no decoder takes is refused at every load, and
// never plays (unchecked, vorbisfile would take it for a silent sound).
TEST_F(AudioManagerTest, AnEffectNoDecoderStartsWithIsRefusedAtEveryLoad) {
  AudioManager& audio = create();
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    audio.loadSfx("refused", true);
    EXPECT_TRUE(audio.playSfx("refused", 0, 1.0f, false));  // from its file: nothing to play
    EXPECT_FALSE(m_driver->isPlaying(0));
    audio.clearSfxCache();  // as a location load does
  }
  audio.loadSfx("tone", true);
  audio.clearSfxCache();
  audio.loadSfx("tone", true);  // the second time without the check
  DataManager::shutdown();      // from here on only the cache has it
  ASSERT_TRUE(audio.playSfx("tone", 1, 1.0f, false));
  EXPECT_GT(rms(m_driver->render(4410)), 0.01);
}

// One damaged effect or line must not end the game: it plays for the length
// it announces, whether played from its file, decoded into the cache or spoken.
TEST_F(AudioManagerTest, ASoundLongerThanItsLastPageSaysPlaysForTheLengthItClaims) {
  AudioManager& audio = create();
  audio.setSfxVolume(1.0f);
  ASSERT_TRUE(audio.playSfx("lowered", 0, 1.0f, false));
  EXPECT_GT(toneLevel(step(0.5), EFFECT_TONE), 0.1);
  step(0.6);
  EXPECT_FALSE(m_driver->isPlaying(0));

  audio.loadSfx("lowered", true);
  DataManager::shutdown();  // from here on only the cache has it
  ASSERT_TRUE(audio.playSfx("lowered", 1, 1.0f, false));
  EXPECT_GT(toneLevel(step(0.5), EFFECT_TONE), 0.1);
  step(0.6);
  EXPECT_FALSE(m_driver->isPlaying(1));

  EXPECT_EQ(audio.speechDurationMs("line_lowered"), 1000);
  ASSERT_TRUE(audio.playSpeech("line_lowered", 1.0f));
  EXPECT_GT(toneLevel(step(0.5), SPEECH_TONE), 0.1);
  step(0.6);
  EXPECT_FALSE(audio.isSpeechPlaying());
}

TEST_F(AudioManagerTest, WithoutADriverNothingSoundsAndNothingBreaks) {
  AudioManager audio(nullptr, nullptr, nullptr);
  EXPECT_TRUE(audio.playSfx("tone", 0, 1.0f, false));  // from a file: true
  audio.loadSfx("UI_click", true);
  EXPECT_FALSE(audio.playSfx("UI_click", 8, 1.0f, false));  // cached decoded: false
  EXPECT_FALSE(audio.stopSfx(0));
  EXPECT_TRUE(audio.playSpeech("line_tone", 1.0f));
  EXPECT_FALSE(audio.isSpeechPlaying());
  EXPECT_FALSE(audio.isMouthOpen());
  EXPECT_FALSE(audio.playMusic("theme", 1.0f, true, 0.0f));
  EXPECT_FALSE(audio.isMusicPlaying());
  audio.startMenuMusic();
  audio.stopMenuMusic();
  audio.update(0.1f);
}

// ---------------------------------------------------------------------------
// Speech
// ---------------------------------------------------------------------------

TEST_F(AudioManagerTest, SpeechPlaysOnItsChannelWithTheSquaredVolume) {
  AudioManager& audio = create();
  audio.setSfxVolume(1.0f);
  ASSERT_TRUE(audio.playSfx("tone", 0, 1.0f, false));
  const double reference = toneLevel(step(0.2), EFFECT_TONE);
  audio.stopSfx(0);

  audio.setSpeechVolume(0.5f);
  ASSERT_TRUE(audio.playSpeech("line_tone", 1.0f));
  EXPECT_TRUE(audio.isSpeechPlaying());
  EXPECT_TRUE(m_driver->isPlaying(SPEECH_CHANNEL));
  EXPECT_NEAR(toneLevel(step(0.2), SPEECH_TONE) / reference, 0.25, 0.01);
  audio.stopSpeech();
  EXPECT_FALSE(audio.isSpeechPlaying());

  EXPECT_FALSE(audio.playSpeech("not_recorded", 1.0f));
  EXPECT_EQ(audio.speechDurationMs("line_tone"), 500);
  EXPECT_EQ(audio.speechDurationMs("line_short"), 300);
  EXPECT_EQ(audio.speechDurationMs("not_recorded"), 0);
}

TEST_F(AudioManagerTest, SpeechDucksTheGameMusicUntilItEnds) {
  AudioManager& audio = create();
  audio.setMusicVolume(1.0f);
  ASSERT_TRUE(audio.playMusic("theme", 0.8f, true, 0.0f));
  const double before = toneLevel(step(0.3), MUSIC_TONE);
  ASSERT_GT(before, 0.1);
  ASSERT_TRUE(audio.playSpeech("line_tone", 1.0f));
  EXPECT_NEAR(level(MUSIC_TONE) / before, 0.9, 0.02);
  step(0.3);
  EXPECT_FALSE(audio.isSpeechPlaying());
  EXPECT_NEAR(level(MUSIC_TONE) / before, 1.0, 0.02);
}

TEST_F(AudioManagerTest, TheMouthFollowsTheLoudnessOfTheSpeech) {
  AudioManager& audio = create();
  // Near the end of a loud line the window is cut to what is left of it (the
  // first line decoded: its buffer ends with it, so a longer window would read
  // past the allocation).
  ASSERT_TRUE(audio.playSpeech("line_short", 1.0f));
  m_driver->render(static_cast<int>(0.295 * RENDER_RATE));
  EXPECT_TRUE(audio.isMouthOpen());
  m_driver->render(RENDER_RATE / 10);
  EXPECT_FALSE(audio.isMouthOpen());

  ASSERT_TRUE(audio.playSpeech("line_lips", 1.0f));
  struct Poll {
    double at;  // seconds into the line
    bool open;
    const char* why;
  };
  double now = 0;
  for (const Poll& p : {Poll{0.2, false, "closed stays closed at 100,000"}, Poll{0.6, true, "opens above 120,000"},
                        Poll{1.0, true, "open stays open at 100,000"}, Poll{1.4, false, "closes below 5,000"},
                        Poll{1.7, false, "silence"}, Poll{2.0, false, "the line has ended"}}) {
    SCOPED_TRACE(p.why);
    m_driver->render(static_cast<int>((p.at - now) * RENDER_RATE + 0.5));
    now = p.at;
    EXPECT_EQ(audio.isMouthOpen(), p.open);
  }
}

TEST_F(AudioManagerTest, TheSpeechLanguageComesFromTheSettingsOrTheTextLanguage) {
  struct Case {
    const char* stored;        // "speech_language", or null for none
    const char* textLanguage;
    const char* chosen;
    bool hasArchive;
  };
  const Case cases[] = {
      {nullptr, "english", "english", true},
      {nullptr, "german", "german", true},  // "german.kzs" at the top of the data folder
      {nullptr, "spanish", "english", true},
      {"german", "english", "german", true},
      {"../../german", "english", "english", true},  // not a language: never part of a path
      {"french", "english", "english", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    if (c.stored) {
      g_configManager->setString("speech_language", c.stored);
    } else {
      g_configManager->erase("speech_language");
    }
    g_textLanguage = c.textLanguage;
    AudioManager audio(nullptr, nullptr, nullptr);
    EXPECT_EQ(audio.speechLanguage(), c.chosen);
    EXPECT_EQ(audio.speechDurationMs("line_tone") == 500, c.hasArchive);
  }

  AudioManager audio(nullptr, nullptr, nullptr);
  EXPECT_TRUE(audio.hasSpeechLanguage("german"));
  EXPECT_FALSE(audio.hasSpeechLanguage("italian"));
  EXPECT_FALSE(audio.hasSpeechLanguage("audio/speech/english"));
  EXPECT_FALSE(audio.setSpeechLanguage("italian"));  // a failed switch leaves no archive
  EXPECT_EQ(audio.speechDurationMs("line_tone"), 0);
  EXPECT_FALSE(audio.playSpeech("line_tone", 1.0f));
  EXPECT_TRUE(audio.setSpeechLanguage("german"));
  EXPECT_EQ(audio.speechLanguage(), "german");
  EXPECT_EQ(audio.speechDurationMs("line_tone"), 500);
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

TEST_F(AudioManagerTest, TheSameTrackOnlyChangesVolumeUnlessItEndedOrIsStopping) {
  AudioManager& audio = create();
  audio.setMusicVolume(1.0f);
  ASSERT_TRUE(audio.playMusic("theme", 1.0f, false, 0.0f));
  const double full = toneLevel(step(0.3), MUSIC_TONE);
  // Again, with a fade: no restart, the volume changes at once.
  ASSERT_TRUE(audio.playMusic("theme", 0.5f, true, 2.0f));
  EXPECT_NEAR(level(MUSIC_TONE) / full, 0.5, 0.02);
  EXPECT_FALSE(audio.musicLoop());  // the loop flag stays as it was

  // Stopped with a fade and asked for again: it starts anew instead of fading away.
  audio.stopMusic(0.5f);
  EXPECT_EQ(audio.currentMusic(), "theme");
  EXPECT_EQ(audio.musicTrackVolume(), 0.0f);
  step(0.1);
  ASSERT_TRUE(audio.playMusic("theme", 1.0f, true, 0.0f));
  step(1.0);
  EXPECT_TRUE(audio.isMusicPlaying());
  EXPECT_NEAR(toneLevel(step(0.2), MUSIC_TONE) / full, 1.0, 0.03);

  // Ended: the same name starts it again.
  ASSERT_TRUE(audio.playMusic("other_name_missing", 1.0f, false, 0.0f) == false);
  step(0.1);
  EXPECT_FALSE(audio.isMusicPlaying());
  ASSERT_TRUE(audio.playMusic("theme", 1.0f, false, 0.0f));
  step(0.1);
  EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(AudioManagerTest, MenuMusicPausesExactlyTheGameSounds) {
  AudioManager& audio = create();
  audio.setMusicVolume(1.0f);
  ASSERT_TRUE(audio.playMusic("theme", 1.0f, true, 0.0f));
  for (int channel = 0; channel <= 8; ++channel) {
    if (channel == 1) continue;
    ASSERT_TRUE(audio.playSfx("tone", channel, 0.1f, true));
  }
  ASSERT_TRUE(audio.playSpeech("line_lips", 0.1f));
  step(0.1);

  audio.startMenuMusic();
  step(1.5);
  const double menuLevel = toneLevel(step(0.2), MENU_TONE);
  EXPECT_GT(menuLevel, 0.02);
  audio.startMenuMusic();  // already on: nothing restarts
  EXPECT_NEAR(toneLevel(step(0.2), MENU_TONE) / menuLevel, 1.0, 0.03);
  for (int channel : {0, 2, 3, 9}) EXPECT_FALSE(m_driver->isPlaying(channel)) << channel;
  for (int channel = 4; channel <= 8; ++channel) EXPECT_TRUE(m_driver->isPlaying(channel)) << channel;
  EXPECT_FALSE(audio.isMusicPlaying());
  EXPECT_TRUE(audio.menuMusicOn());

  audio.stopMenuMusic();
  step(FRAME);
  EXPECT_LT(toneLevel(step(0.2), MENU_TONE), 0.001);
  for (int channel : {0, 2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_TRUE(m_driver->isPlaying(channel)) << channel;
  EXPECT_FALSE(m_driver->isPlaying(1));  // stopped before the menu: stays stopped
  EXPECT_TRUE(audio.isMusicPlaying());
  EXPECT_FALSE(audio.menuMusicOn());
}

// ---------------------------------------------------------------------------
// The real default device
// ---------------------------------------------------------------------------

namespace {

// In a fresh process, so that OpenAL Soft reads this configuration: its wave
// driver writes what the default device plays into a file.
void playMenuMusicIntoAWaveFile(const std::string& data) {
  kz8test::TempDir dir;
  const std::string wav = kz8test::routeOpenALToWaveFile(dir);
  setDataFolder(data);
  setUserDataFolder(dir.path());
  g_configManager = new ConfigManager();
  auto* driver = new AudioDriver_OpenAL();
  AudioManager* audio = new AudioManager(driver, new MusicPlayer_OpenAL(), new MusicPlayer_OpenAL());
  audio->startMenuMusic();
  // The wave driver plays in real time: about three seconds.
  for (int i = 0; i < 150; ++i) {
    audio->update(0.02f);
    usleep(20000);
  }
  ALCdevice* device = driver->device();
  alGetError();
  const bool quiet = alcGetError(device) == ALC_NO_ERROR && alGetError() == AL_NO_ERROR;
  delete audio;  // closes the device, which completes the file
  const double level = kz8test::wavLastSecondLevel(kz8test::readFile(wav));
  fprintf(stderr, "menu music level %.1f, OpenAL errors: %s\n", level, quiet ? "none" : "some");
  exit(quiet && level > 200.0 ? 0 : 2);
}

}  // namespace

TEST(AudioManagerDevice, TheMenuMusicReachesTheDefaultDevice) {
  kz8test::TempDir data;
  kz8test::writeFile(data.file("stage/audio/music/MENU_01_168.ogg"),
                     encodeOgg(sineDescription(44100, 2, 4.0, MENU_TONE, 0.5)));
  kz8test::packArchive(data.file("music.kz8a"), data.file("stage"), true);
  EXPECT_EXIT(playMenuMusicIntoAWaveFile(data.path()), testing::ExitedWithCode(0), "OpenAL errors: none");
}
