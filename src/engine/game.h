// The running game: one Game per started or restored game, reached through
// g_game. It is the game's record (g_gameRecord, see world/game_record.h) and
// owns what lives as long as the game: the current Location, the script
// globals, the globals script, the achievements, the speech history, both
// inventories and the in-game interface. It runs the world on a fixed logic
// step of 1/30 s, carries out location changes at the start of a frame, counts
// play time and shows the centred message of the prologue mode. The frame cycle
// drives it; the main menu starts games through newGame and restores them
// through restoreGame. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "world/game_record.h"
#include "world/world_events.h"

class System;

constexpr float MESSAGE_FADE_SECONDS = 0.5f;

class Game : public GameRecord, public WorldEvents {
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
  // Drawn over the location and its interface; nothing yet.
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

  // The world's events, passed on to the interface, the inventories and the
  // puzzles; without an interface they do nothing (see world/world_events.h).
  void inputOff() override;
  void clearCameraDragPoint() override;
  void speakerStarted(const char* name) override;
  void sceneEnded() override;
  void autosaveRequested() override;
  void cancelInventoryReopen() override;
  void releaseLiftedObject() override;
  void dropLiftedObject() override;
  void addTutorialLine(const char* key) override;
  void playerChanged() override;
  void drawPuzzles() override;
  void drawInterface() override;
  void drawSpeechLine(GameObject* speaker, float x, float y) override;
  void carriedItemGiven(const char* owner, const char* item, int32_t type) override;
  void carriedItemTaken(const char* owner, const char* item) override;
  void clearSpeechMenus() override;
  InterfaceState interfaceState() override;
  bool speechWaitsForClick() override;
  bool liftDrag(int slot, LiftDrag* drag) override;
  int32_t liftedObject(LiftDrag* drag) override;
  bool isChosenSubject(const char* subject) override;
  void setSubjectHandled() override;
  bool subjectHandled() override;
  bool isSelectedItem(const char* item) override;
  bool playerHolds(const char* item) override;
  void requireSubjects() override;
  bool hasSubjectsLeft() override;
  bool hasLoopSubjectsLeft() override;
  void runSpeechItemMissing() override;
  void lowerSpeechMenuLevel() override;
  bool speechMenuExited() override;
  bool noSubjectMatched() override;

 private:
  void changeLocation();
  void runLogicSteps(float dt);
};

extern Game* g_game;

// Deletes the current game, makes a new one and asks for location: the game
// number from the settings, the global "debug_start" (its low byte), and
// MODE_START_GAME, whose fade leads to MODE_GAME and the location's load.
void newGame(const char* location, int debugStart);

// Restores the slot of the current profile into a new Game (g_game). The body
// is read and checked before the running game is given up, so an unreadable or
// malformed save answers false and the game (if any) goes on; the fatal
// "Couldn't restore save" when a body that passed still cannot be restored.
bool restoreGame(int slot);
// Slot 0, the autosave.
bool restoreAutoSave();

// Deletes the running game, if any (the end of the game modes, the shutdown).
void kz8_end_game();

// The game's own script effects ("prologue").
void kz8_install_game_functions();

// Logic time not yet stepped: one accumulator for the whole process, kept
// across new games, restores and location changes.
float kz8_logic_accumulator();
void kz8_set_logic_accumulator(float seconds);
// Adds dt to *accumulator, takes one step length off it per step it holds and
// answers the number of steps taken (Game::update runs that many on the process
// accumulator).
int kz8_take_logic_steps(float* accumulator, float dt);
