// The running game: one Game per started or restored game, reached through
// g_game. It owns the world of the game (the current Location, the script
// globals, the globals script, the achievements, the speech history, and
// through the game seams the inventories and the in-game interface), runs the
// world on a fixed logic step of 1/30 s, carries out location changes at the
// start of a frame, keeps the stack of locations to return to, counts play
// time and shows the centred message of the prologue mode. The life cycle
// drives it through its mode owners; the main menu starts games through
// newGame. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KessaScript;
class System;

// The fixed logic step, seconds.
constexpr float LOGIC_STEP_SECONDS = 1.0f / 30.0f;
// A new game starts here until its first location is set.
constexpr const char* GAME_FIRST_LOCATION = "The Zen Garden";
constexpr const char* NO_ACTIVE_PLAYER = "none";
constexpr const char* GLOBALS_SCRIPT_PATH = "globals/compiled.kessa";
// Text display time: per byte, and on top.
constexpr int SPEECH_MS_PER_CHARACTER = 40;
constexpr int SPEECH_MS_BASE = 600;
constexpr float MESSAGE_FADE_SECONDS = 0.5f;

class Game {
 public:
  explicit Game(System* system);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Location changes: carried out by the next update, before its logic steps.
  void setLocation(const char* name);  // a second request replaces the first
  void pushLocation(const char* name);  // remembers the current location to return to
  void popLocation();                   // nothing while a change is pending or nothing is pushed
  void popPushedLocations(int n);       // drops n entries without changing location

  // One frame of MODE_GAME: the pending change, the logic steps, the interface,
  // play time. Always answers true (keep the mode).
  bool update(float dt);
  void render(float dt);

  // The prologue message: shows the key's text for twice its speech time.
  void showMessage(const char* key);
  // Draws the message; false on the first call that takes its time below 0.
  bool renderMessage(float dt);

  void setPercent(int n);
  // Display time of a text in ms: 40 per byte plus 600.
  static int giveSpeechTime(const char* text);
  // Drawn last by the location; nothing yet.
  void renderOverlay() {}
  // Brings m_playTime up to date with the platform's clock and returns it.
  int updatePlayTime();
  void setPlayTime(int ms);

  // The game clock: logic steps since the location loaded, in milliseconds.
  uint32_t giveGameTime() const;
  KessaScript* globalsScript() const { return m_globalsScript; }

  // The fields other parts read and write (script functions, the interface,
  // saved games), in their fixed order.
  System* m_system = nullptr;
  int32_t m_logicFrames = 0;          // logic steps since the current location loaded
  std::string m_locationName;         // also the location to load while a change is pending
  std::vector<std::string> m_pushedLocations;  // locations to return to; top = back()
  bool m_changePending = false;
  bool m_fadeInPending = false;       // the next render starts the fade from black
  KessaScript* m_globalsScript = nullptr;  // owned
  std::string m_activePlayerName;
  int32_t m_playTime = 0;             // ms
  int32_t m_percent = 0;              // 0..100
  int32_t m_hintsRevealed = 0;
  int32_t m_sessions = 1;
  int32_t m_buttonFilter = 0;         // HUD buttons and interface actions held back by scripts
  std::string m_messageKey;           // prologue text key
  float m_messageTime = 0.0f;         // seconds the message still shows
  bool m_autosaveAllowed = true;
  int32_t m_gameNum = 0;              // saved as "gameUID"
  bool m_telescopeMode = false;
  bool m_tutorialMode = false;
  bool m_inTutorial = false;

 private:
  void changeLocation();
  void runLogicSteps(float dt);
};

extern Game* g_game;

// Deletes the current game, makes a new one and asks for location: the game
// number from the settings, the global "debug_start" (its low byte), and
// MODE_START_GAME, whose fade leads to MODE_GAME and the location's load.
void newGame(const char* location, int debugStart);

// Makes the inventory layout that the tutorial put aside when it started
// ("was_classic_inv") the player's again ("classic_inv"); nothing when none
// was put aside. The tutorial's end calls it, and so does a tutorial game that
// goes before its end.
void kz8_restore_classic_inventory();

// The game clock for a number of logic steps: steps x (1/30 as a float) x 1000,
// in extended precision, truncated toward zero to 64 bits; the low 32 bits.
uint32_t kz8_game_clock_ms(int32_t logicFrames);
// The clock of g_game; 0 without a game.
uint32_t kz8_game_time_ms();

// Logic time not yet stepped: one accumulator for the whole process, kept
// across new games, restores and location changes.
float kz8_logic_accumulator();
void kz8_set_logic_accumulator(float seconds);
// Adds dt to *accumulator, takes one step length off it per step it holds and
// answers the number of steps taken (Game::update runs that many on the process
// accumulator).
int kz8_take_logic_steps(float* accumulator, float dt);
