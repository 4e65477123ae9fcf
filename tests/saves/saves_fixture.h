// The world the saved-game tests run in: a small data folder built once per
// process (script globals, a globals script with the interaction fallbacks of
// the player character "tamsel", two achievements, "first" and the percentage
// "count", and two locations, "room" with two plain objects and "attic" empty), the services a Game reaches (the headless
// System, settings and saves in a temporary user folder, play statistics, the
// saved character positions) and an audio manager without a driver whose game
// music goes to a recording player, and the process's other services (the
// hints, the puzzles, the player history, the scene manager ...) as empty ones.
// A Game brings its own carried items and achievements.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "support/services/process_services.h"
#include "support/system/headless_system.h"
#include "support/test_support.h"

class Game;

namespace kz8test {

// Game music as the audio manager hands it on.
class RecordingMusicPlayer : public MusicPlayer {
 public:
  bool init() override { return true; }
  bool play(const char* path, float volume, bool loop, float) override;
  bool stop(float) override;
  bool update(float) override { return true; }
  void setVolume(float volume) override { this->volume = volume; }
  void setMasterVolume(float) override {}
  bool isPlaying() override { return playing; }
  void pause() override { paused = true; }
  void resume() override { paused = false; }

  std::string path;
  float volume = -1.0f;
  bool loop = false;
  bool playing = false;
  bool paused = false;
};

class SavesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new Game in "room" with its location loaded, as a location change
  // leaves it (no logic step run).
  Game& startGame(const char* location = "room");
  // The saved-game manager, scanning the user folder now.
  void makeManager();
  // The save file of profile 0 and slot as a path.
  std::string slotPath(int slot) const;

  TempDir m_user;
  HeadlessSystem* m_system = nullptr;
  RecordingMusicPlayer* m_music = nullptr;  // owned by the audio manager
  // The process's other services, after the fixture's own; a test that wants
  // its own hints, history or puzzles replaces the one made here.
  std::unique_ptr<ProcessServices> m_process;
};

}  // namespace kz8test
