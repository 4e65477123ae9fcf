// Fixtures of the speech tests: a world (ObjectWorld) with a text table, a
// speech archive of generated voices, the speech and subtitle fonts and the
// three speech-box images, and an audio manager whose driver plays speech on
// the game clock (ClockedSpeechDriver), so that a voice lasts exactly its
// length in logic steps and its loudness is read where the clock stands.
#pragma once

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "audio/audio_driver.h"
#include "object_fixtures.h"

namespace kz8test {

// Plays each channel's buffer on the game clock (kz8_game_time_ms): a sound
// started at t plays until t + its length; nothing is heard.
class ClockedSpeechDriver : public AudioDriver {
 public:
  bool init() override { return true; }
  bool shutdown() override { return true; }
  bool play(int channel, const int16_t* samples, int byteCount, int rate, int channels, int reserved, float gain,
            bool loop) override;
  bool isPlaying(int channel) override;
  void stop(int channel) override;
  void pause(int) override {}
  void resume(int) override {}
  void setVolume(int, float) override {}
  int getSampleOffset(int channel) override;

  std::vector<int> started;  // the channel of every play, in order
  // The game-clock ms at which the channel's current sound started.
  uint32_t startMs(int channel) const { return m_channels[channel].startMs; }

 private:
  struct Voice {
    bool playing = false;
    uint32_t startMs = 0;
    int frames = 0;
    int rate = 1;
  };
  Voice m_channels[NUM_AUDIO_CHANNELS];
};

// A folder for what the speech tests build once per process, removed at exit
// by the process that made it (not by a death test's child).
const std::string& speechBuildFolder();

// A voice description for `kz8-data ogg`: segments of segmentMs, loud (a
// 220 Hz saw) and silent in turn, starting loud.
std::string segmentedVoice(int segmentMs, int segments);
// A loud voice of that length.
std::string steadyVoice(int ms);

// The speech box images: 16 x 16 tiles, 12 frames for "speechbox", 8 for
// "monologue_box" and "jaggedbox" (10 x 10, its fixed step).
// The tails (frames 8 to 11 of the speech box) are red, the rest white with a
// black mark; the down and up tails (8 and 9) are a tile wide and two long,
// the up tail drawn a tile above its row.
constexpr int BOX_TILE = 16;
constexpr int JAGGED_TILE = 10;

// The box images and the speech fonts as (archive path, bytes), the images
// under graphicsFolder ("graphics/<w>x<h>/").
std::vector<std::pair<std::string, std::string>> speechBoxFiles(const std::string& graphicsFolder);

class SpeechWorld {
 public:
  SpeechWorld();
  ~SpeechWorld();

  // --- Before start ---
  // A text line; with a voice description, its recording in the archive. An
  // entry "damaged" is stored as bytes that are no Ogg file.
  void addLine(const std::string& key, const std::string& text, const std::string& voice = "");
  void addDamagedVoice(const std::string& key, const std::string& text);
  // Fonts and box images (built once per process). flatSpeechBox gives the
  // speech box a frame 0 without width, as a damaged image would.
  void addBoxes(bool flatSpeechBox = false);
  // The world with these objects; then the texts, the archive and the audio
  // manager with the clocked driver.
  void start(const std::vector<std::string>& objects, const std::string& more = "");

  ObjectWorld world;
  ClockedSpeechDriver* driver = nullptr;  // owned by g_audioManager

 private:
  std::map<std::string, std::string> m_texts;
  std::map<std::string, std::string> m_voices;  // key -> Ogg bytes
};

}  // namespace kz8test
