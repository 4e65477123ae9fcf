// The running game: one Game per started or restored game, reached through
// g_game. It is the game's record (g_gameRecord, see game_record.h) and owns the
// world of the game (the current Location, the script globals, the globals
// script, the achievements, the speech history, and through the game seams the
// inventories and the in-game interface), runs the world on a fixed logic step
// of 1/30 s, carries out location changes at the start of a frame, counts play
// time and shows the centred message of the prologue mode. The life cycle
// drives it through its mode owners; the main menu starts games through
// newGame. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "world/game_record.h"

class System;

constexpr const char* GLOBALS_SCRIPT_PATH = "globals/compiled.kessa";
constexpr float MESSAGE_FADE_SECONDS = 0.5f;

class Game : public GameRecord {
 public:
  explicit Game(System* system);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // One frame of MODE_GAME: the pending change, the logic steps, the interface,
  // play time. Always answers true (keep the mode).
  bool update(float dt);
  void render(float dt);

  // The prologue message: shows the key's text for twice its speech time.
  void showMessage(const char* key);
  // Draws the message; false on the first call that takes its time below 0.
  bool renderMessage(float dt);

  // Display time of a text in ms: 40 per byte plus 600.
  static int giveSpeechTime(const char* text) { return kz8_speech_time_ms(text); }
  // Drawn last by the location; nothing yet.
  void renderOverlay() {}
  // Brings m_playTime up to date with the platform's clock and returns it.
  int updatePlayTime();
  void setPlayTime(int ms);

  // The fields the engine and saved games read and write beside the record's,
  // in their fixed order.
  System* m_system = nullptr;
  bool m_fadeInPending = false;       // the next render starts the fade from black
  int32_t m_playTime = 0;             // ms
  int32_t m_sessions = 1;
  std::string m_messageKey;           // prologue text key
  float m_messageTime = 0.0f;         // seconds the message still shows
  int32_t m_gameNum = 0;              // saved as "gameUID"

 private:
  void changeLocation();
  void runLogicSteps(float dt);
};

extern Game* g_game;

// Deletes the current game, makes a new one and asks for location: the game
// number from the settings, the global "debug_start" (its low byte), and
// MODE_START_GAME, whose fade leads to MODE_GAME and the location's load.
void newGame(const char* location, int debugStart);

// Logic time not yet stepped: one accumulator for the whole process, kept
// across new games, restores and location changes.
float kz8_logic_accumulator();
void kz8_set_logic_accumulator(float seconds);
// Adds dt to *accumulator, takes one step length off it per step it holds and
// answers the number of steps taken (Game::update runs that many on the process
// accumulator).
int kz8_take_logic_steps(float* accumulator, float dt);
