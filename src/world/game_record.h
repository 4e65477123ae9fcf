// The running game's record (g_gameRecord): what the world, the script and the
// interface read and write of the game in progress (the step counter, the
// location to load and the stack of locations to return to, the active player,
// the globals script, the completion percent and the flags scripts and the
// tutorial set), with the location stack's operations and the game clock. The
// running Game is this record: it sets g_gameRecord when it is made and clears
// it when it goes, so the record is null only while no game exists. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KessaScript;

// The compiled globals script: the fallback scripts of every location.
constexpr const char* GLOBALS_SCRIPT_PATH = "globals/compiled.kessa";
// The fixed logic step, seconds.
constexpr float LOGIC_STEP_SECONDS = 1.0f / 30.0f;
// A new game starts here until its first location is set.
constexpr const char* GAME_FIRST_LOCATION = "The Zen Garden";
constexpr const char* NO_ACTIVE_PLAYER = "none";
// Text display time: per byte, and on top.
constexpr int SPEECH_MS_PER_CHARACTER = 40;
constexpr int SPEECH_MS_BASE = 600;

// The game's completion percentage runs from 0 to this.
constexpr int32_t MAX_GAME_PERCENT = 100;

class GameRecord {
 public:
  GameRecord(const GameRecord&) = delete;
  GameRecord& operator=(const GameRecord&) = delete;

  // Location changes: carried out by the game's next update, before its logic
  // steps.
  void setLocation(const char* name);  // a second request replaces the first
  void pushLocation(const char* name);  // remembers the current location to return to
  void popLocation();                   // nothing while a change is pending or nothing is pushed
  void popPushedLocations(int n);       // drops n entries without changing location

  void setPercent(int n);
  // The game clock: logic steps since the location loaded, in milliseconds.
  uint32_t giveGameTime() const;
  KessaScript* globalsScript() const { return m_globalsScript; }

  // In their fixed order.
  int32_t m_logicFrames = 0;          // logic steps since the current location loaded
  std::string m_locationName = GAME_FIRST_LOCATION;  // also the location to load while a change is pending
  std::vector<std::string> m_pushedLocations;  // locations to return to; top = back()
  bool m_changePending = false;
  KessaScript* m_globalsScript = nullptr;  // made and deleted by the game
  std::string m_activePlayerName = NO_ACTIVE_PLAYER;
  int32_t m_percent = 0;              // 0..MAX_GAME_PERCENT
  int32_t m_hintsRevealed = 0;
  int32_t m_buttonFilter = 0;         // HUD buttons and interface actions held back by scripts
  bool m_autosaveAllowed = true;
  bool m_telescopeMode = false;
  bool m_tutorialMode = false;
  bool m_inTutorial = false;

 protected:
  // Only the running game is a record.
  GameRecord() = default;
  ~GameRecord() = default;
};

extern GameRecord* g_gameRecord;

// The game clock for a number of logic steps: steps x (1/30 as a float) x 1000,
// in extended precision, truncated toward zero to 64 bits; the low 32 bits.
uint32_t kz8_game_clock_ms(int32_t logicFrames);
// The clock of the running game; 0 without a game.
uint32_t kz8_game_time_ms();
// Display time of a text in ms: 40 per byte plus 600.
int kz8_speech_time_ms(const char* text);

// Makes the inventory layout that the tutorial put aside when it started
// ("was_classic_inv") the player's again ("classic_inv"); nothing when none
// was put aside. The tutorial's end calls it, and so does a tutorial game that
// goes before its end.
void kz8_restore_classic_inventory();
