// The running game (see game.h).
#include "engine/game.h"

#include <cstdlib>
#include <string>

#include "engine/save_body.h"

#include "core/config_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "core/text_table.h"
#include "graphics/font.h"
#include "graphics/screen_effects.h"
#include "graphics/size_picker.h"
#include "saves/restore_check.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "script/script_functions.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/achievements.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/player_history.h"
#include "world/pushed_megas.h"
#include "world/speech_box.h"
#include "world/speech_history.h"

Game* g_game = nullptr;

namespace {

// Logic time not yet stepped; lives as long as the process.
float s_accumulator = 0.0f;

// Locations that start scenes on load get this many zero-time steps before the
// first frame is drawn, so their scenes have begun by then.
const int START_SCENE_STEPS = 3;
const float MESSAGE_WRAP = 0.85f;  // of the logical width
const int MESSAGE_ALIGN_CENTRE = 1;
const char* const MISSING_PLAYER_NOTICE = "** missing <active-player-name> **";

// The idle counters start again after a restore; their flags in the body are
// those of the moment of saving.
const char* const IDLE_COUNTERS[] = {"tamsel_idle_counter", "zarin_idle_counter"};

void deleteInterface() {
  delete g_ui;
  g_ui = nullptr;
}

// A location change (and a restore) ends both puzzles, the cuneform puzzle
// first; their state waits for the next init_cuneform or init_encrypt.
void deactivatePuzzles() {
  g_minigame_cuneform->deactivate();
  g_minigame_encryption->deactivate();
}

// After the interface is made or enabled for a new location or a restored
// game: an inventory open before stays shut, the buttons show the new state.
void settleInterface() {
  if (!g_ui) return;
  g_ui->cancelInventoryReopen();
  g_ui->refreshButtons();
}

}  // namespace

// ---------------------------------------------------------------------------
// Accumulator
// ---------------------------------------------------------------------------

float kz8_logic_accumulator() { return s_accumulator; }
void kz8_set_logic_accumulator(float seconds) { s_accumulator = seconds; }

int kz8_take_logic_steps(float* accumulator, float dt) {
  *accumulator += dt;
  int steps = 0;
  while (*accumulator >= LOGIC_STEP_SECONDS) {
    ++steps;
    *accumulator -= LOGIC_STEP_SECONDS;
  }
  return steps;
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

// The record and the events are reachable from the first thing the game makes to the last it
// releases: the location's "terminate" script runs while the game goes.
Game::Game(System* system) : m_system(system) {
  g_gameRecord = this;
  g_worldEvents = this;
  g_globalVars = new GlobalVars();
  g_location = new Location();
  delete g_inventory;
  delete g_systemMenu;
  g_inventory = new Inventory(false);
  g_systemMenu = new Inventory(true);
  delete g_achievements;
  g_achievements = new Achievements();
  g_speechHistory = new SpeechHistory();
  m_globalsScript = new KessaScript(GLOBALS_SCRIPT_PATH);
  if (!g_configManager->hasKey("profile_number")) g_configManager->setInt("profile_number", 0);
  g_pushedMegas->clear();
}

// A tutorial left before its end (the window closed, a story game or a restore
// chosen over it from the game menu) must not keep the player's layout from
// them: the settings are written at the shutdown and read by the next game.
Game::~Game() {
  if (m_inTutorial) kz8_restore_classic_inventory();
  delete g_location;
  g_location = nullptr;
  delete g_globalVars;
  g_globalVars = nullptr;
  deleteInterface();
  delete m_globalsScript;
  m_globalsScript = nullptr;
  delete g_achievements;
  g_achievements = nullptr;
  delete g_speechHistory;
  g_speechHistory = nullptr;
  delete g_inventory;
  g_inventory = nullptr;
  delete g_systemMenu;
  g_systemMenu = nullptr;
  g_worldEvents = nullptr;
  g_gameRecord = nullptr;
}

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

bool Game::update(float dt) {
  if (m_changePending) changeLocation();

  if (g_ui && g_ui->inToolMode()) {
    g_ui->update(dt);
    return true;
  }

  runLogicSteps(dt);
  g_inventory->update(dt);
  g_systemMenu->update(dt);
  if (g_ui) g_ui->update(dt);
  updatePlayTime();
  return true;
}

void Game::runLogicSteps(float dt) {
  int steps = kz8_take_logic_steps(&s_accumulator, dt);
  const int32_t top = g_modeStack->top;
  const int32_t mode = g_modeStack->topMode();
  for (int i = 0; i < steps; ++i) {
    g_location->update(LOGIC_STEP_SECONDS);
    ++m_logicFrames;
    // A step that covered the game with another mode ("play_movie", "prologue",
    // "end_game") is the frame's last: the world stands still under that mode,
    // and the scene that yielded to it must not run on in a second step (on to
    // "end_game" over a movie never shown). The frame's other step is dropped.
    if (g_modeStack->top != top || g_modeStack->topMode() != mode) break;
  }
}

// The change happens here, at the start of a frame, never inside a logic step:
// the runners and objects of the old location are all gone before the new one
// loads.
void Game::changeLocation() {
  m_changePending = false;
  m_telescopeMode = false;
  m_fadeInPending = true;

  g_sceneManager->cancelAll();
  deactivatePuzzles();

  delete g_location;
  g_location = nullptr;
  g_location = new Location();
  g_location->load(m_locationName.c_str(), true);

  if (m_tutorialMode) {
    // The tutorial's texts live in the interface: each location builds it anew.
    deleteInterface();
    g_ui = new UI();
  } else if (g_ui) {
    g_ui->enable();
  } else {
    g_ui = new UI();
  }
  g_ui->requestAutosave();
  settleInterface();

  g_hints->refresh();
  g_pushedMegas->restore();
  g_location->cameraFollowPlayer();
  g_playStatistics->onLocationLeave();
  g_playStatistics->onLocationEnter(m_locationName.c_str());
  g_playStatistics->onLocationLoaded();

  if (kz8_scene_runner_count() >= 1) {
    for (int i = 0; i < START_SCENE_STEPS; ++i) g_location->update(0.0f);
  }

  // A developer start lasts for the first location only.
  g_globalVars->setGVar("debug_start", 0);
}

void Game::render(float dt) {
  g_location->render(dt);
  renderOverlay();

  if (g_ui && g_ui->takeScreenshotRequest()) {
    if (m_system->drawing()) free(m_system->screenshot());
  } else if (m_activePlayerName == NO_ACTIVE_PLAYER) {
    const float x = static_cast<float>(m_system->logicalWidth() / 2);
    const float y = static_cast<float>(m_system->logicalHeight() / 2);
    drawSpeechText(x, y, MISSING_PLAYER_NOTICE, Colour{255, 255, 0, 255}, 0);
  }

  if (m_fadeInPending) {
    m_fadeInPending = false;
    if (g_screenEffects->isBlack()) g_screenEffects->start(FADE_UP, MESSAGE_FADE_SECONDS);
    if (g_ui) g_ui->resetCursorPosition();
  }
}

// ---------------------------------------------------------------------------
// Prologue message
// ---------------------------------------------------------------------------

void Game::showMessage(const char* key) {
  m_messageKey = key;
  // Timed by the key's own characters, not by the text it looks up.
  m_messageTime = 2.0f * static_cast<float>(kz8_speech_time_ms(key) * 0.001);
  g_modeStack->push(MODE_PROLOGUE);
  g_screenEffects->start(FADE_UP, MESSAGE_FADE_SECONDS);
}

bool Game::renderMessage(float dt) {
  Font* font = SizePicker::speechFont();
  const char* text = TextTable::getByHash(kz8_hash(m_messageKey.c_str()));
  int logicalWidth = m_system->logicalWidth();
  int logicalHeight = m_system->logicalHeight();

  int width = static_cast<int>(logicalWidth * MESSAGE_WRAP);
  int lines = font->countLines(text, width);
  // A one-line text is centred on its own width.
  if (lines < 2) width = font->textWidth(text);
  int x = static_cast<int>(logicalWidth * 0.5 - width * 0.5);
  int y = static_cast<int>(logicalHeight * 0.5 - lines * font->lineHeight() * 0.5);
  font->drawWrappedText(text, x, y, width, Colour{255, 255, 255, 255}, MESSAGE_ALIGN_CENTRE);

  m_messageTime -= dt;
  return m_messageTime >= 0.0f;
}

// ---------------------------------------------------------------------------
// Play time
// ---------------------------------------------------------------------------

int Game::updatePlayTime() {
  // Both counters take the same milliseconds: the statistics' period ends now.
  m_playTime += static_cast<int32_t>(m_system->ticks() - g_playStatistics->startTick());
  g_playStatistics->addPlayTime();
  g_playStatistics->restartClock();
  return m_playTime;
}

void Game::setPlayTime(int ms) {
  m_playTime = ms;
  g_playStatistics->restartClock();
}

// ---------------------------------------------------------------------------
// New game
// ---------------------------------------------------------------------------

void newGame(const char* location, int debugStart) {
  delete g_game;
  g_game = nullptr;
  g_game = new Game(g_system);
  g_game->m_gameNum = g_configManager->getInt("game_num");
  g_configManager->setInt("game_num", g_configManager->getInt("game_num") + 1);
  g_globalVars->setGVar("debug_start", debugStart & 0xff);
  g_game->setLocation(location);
  g_modeStack->push(MODE_START_GAME);
  g_playerHistory->clear();
}

// ---------------------------------------------------------------------------
// Restore
// ---------------------------------------------------------------------------

bool restoreGame(int slot) {
  std::string body = g_saveFileManager->slot(slot).readFile();
  if (body.empty() || !kz8_save_body_restorable(body)) return false;

  // The old game's scene runners and puzzles hold its objects; as at a
  // location change, they go before the world they point into. Unlike a
  // location change, the puzzles' kept state belongs to the old game too: the
  // body brings the restored game's own.
  g_sceneManager->cancelAll();
  deactivatePuzzles();
  g_minigame_encryption->forget();
  g_minigame_cuneform->forget();
  kz8_end_game();
  g_game = new Game(g_system);
  if (!restoreSaveGameXml(*g_game, body)) kz8_fatal("Couldn't restore save");

  // The interface of the restored game: made when missing, enabled, the
  // autosave countdown stopped; then the hints are evaluated again.
  if (!g_ui) g_ui = new UI();
  g_ui->enable();
  g_ui->cancelAutosave();
  settleInterface();
  g_hints->refresh();
  g_game->m_fadeInPending = true;
  g_game->m_sessions += 1;
  for (const char* counter : IDLE_COUNTERS) {
    if (g_globalVars->all().count(counter)) g_globalVars->setGVar(counter, 0);
  }
  return true;
}

bool restoreAutoSave() { return restoreGame(AUTOSAVE_SLOT_NUMBER); }

void kz8_end_game() {
  delete g_game;
  g_game = nullptr;
}

// ---------------------------------------------------------------------------
// The world's events
// ---------------------------------------------------------------------------

// A location's init scripts run before the first change makes the interface:
// until then the interface's events do nothing and its questions answer "no
// interface".
void Game::inputOff() {
  if (g_ui) g_ui->disable();
}
void Game::clearCameraDragPoint() {
  if (g_ui) g_ui->clearCameraDragPoint();
}
void Game::speakerStarted(const char* name) {
  if (g_ui) g_ui->setSpeakingObject(name);
}
void Game::sceneEnded() {
  if (g_ui) g_ui->sceneFinished();
}
void Game::autosaveRequested() {
  if (g_ui) g_ui->requestAutosave();
}
void Game::cancelInventoryReopen() {
  if (g_ui) g_ui->cancelInventoryReopen();
}
void Game::releaseLiftedObject() {
  if (g_ui) g_ui->releaseLiftedObject();
}
void Game::dropLiftedObject() {
  if (g_ui) g_ui->dropLiftedObject();
}
void Game::addTutorialLine(const char* key) {
  if (g_ui) g_ui->addTutorialLine(key);
}
void Game::playerChanged() {
  if (g_ui) g_ui->updateInventoryButton();
}

void Game::drawPuzzles() {
  if (g_minigame_encryption && g_minigame_encryption->isActive()) g_minigame_encryption->render();
  if (g_minigame_cuneform && g_minigame_cuneform->isActive()) g_minigame_cuneform->render();
}

// The location draws the interface with the frame time the interface was
// updated with in the same frame.
void Game::drawInterface() {
  if (g_ui) renderUI(g_ui, g_ui->m_dt);
}

void Game::drawSpeechLine(GameObject* speaker, float x, float y) {
  kz8_draw_speech_line(speaker, x, y, g_ui && g_ui->m_classicSpeech);
}

void Game::carriedItemGiven(const char* owner, const char* item, int32_t type) {
  g_inventory->addItem(owner, item, type, false);
}
void Game::carriedItemTaken(const char* owner, const char* item) {
  g_inventory->removeItem(owner, item);
}
void Game::clearSpeechMenus() {
  g_inventory->clearSpeechMenus();
}

InterfaceState Game::interfaceState() { return g_ui ? g_ui->state() : InterfaceState(); }

bool Game::speechWaitsForClick() { return g_ui && g_ui->speechWaitsForClick(); }

bool Game::liftDrag(int slot, LiftDrag* drag) {
  if (!g_ui || !g_ui->isLiftedObject(slot)) return false;
  g_ui->fillLiftDrag(drag);
  return true;
}

// Asked by the drop scenes, which may run after the release has ended the drag:
// the slot holds whatever the mode.
int32_t Game::liftedObject(LiftDrag* drag) {
  if (!g_ui) return NO_OBJECT;
  g_ui->fillLiftDrag(drag);
  return g_ui->m_liftedObject;
}

bool Game::isChosenSubject(const char* subject) { return g_inventory->isChosenSubject(subject); }
void Game::setSubjectHandled() { g_inventory->m_subjectHandled = true; }
bool Game::subjectHandled() { return g_inventory->m_subjectHandled; }
bool Game::isSelectedItem(const char* item) { return g_inventory->isSelectedItem(item); }
bool Game::playerHolds(const char* item) { return g_inventory->playerHolds(item); }
void Game::requireSubjects() { g_inventory->requireSubjects(); }
bool Game::hasSubjectsLeft() { return g_inventory->hasSubjectsLeft(); }
bool Game::hasLoopSubjectsLeft() { return g_inventory->hasLoopSubjectsLeft(); }
void Game::runSpeechItemMissing() { g_inventory->runSpeechItemMissing(); }
void Game::lowerSpeechMenuLevel() { g_inventory->lowerLevel(); }
bool Game::speechMenuExited() { return g_inventory->m_backChosen; }
bool Game::noSubjectMatched() { return !g_inventory->m_subjectMatched; }

// ---------------------------------------------------------------------------
// Script effects
// ---------------------------------------------------------------------------

namespace {

uint8_t prologue(unsigned argc, int32_t* ints, const char** strings) {
  g_game->showMessage(strings[0]);
  return 1;
}

}  // namespace

void kz8_install_game_functions() { kz8_set_script_effect("prologue", prologue); }
