// The soak's player: the engine in this process on the real SDL/OpenGL
// platform, fed random input through SDL's own event queue (so Alt+Return
// re-creates the real window), or the input of a log when replaying.
//
// First it makes one saved game in each location and open puzzle through the
// main menu's own save hook (random input rarely leaves the hall); then it
// plays segments, each starting with a restore of one of those saves through
// the main menu (Escape first), until the time runs out. Between restores it
// clicks, drags, presses keys, opens the menu, toggles full screen, and saves
// and restores slots of its own. It never presses the main menu's Quit or
// web-page buttons, nor Ctrl+Q or Alt+F4.
//
// Random clicks in the main menu's save page can save over a segment's slot,
// so each segment puts its save back as it was made before restoring it. The
// restored game must then reach play in the saved location (and open the
// puzzle, for a puzzle's segment) within SETTLE_FRAMES, live and in a replay
// alike; when it does not, the player stops with SOAK_EXIT_STUCK and says
// which segment, in which state.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>

#include "core/data_manager.h"
#include "core/display_config.h"
#include "core/folders.h"
#include "core/mode_stack.h"
#include "core/profile_manager.h"
#include "core/text_table.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "graphics/screen_effects.h"
#include "menus/game_services.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_screen.h"
#include "saves/save_file_manager.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "soak.h"
#include "system/system.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "world/game_object.h"
#include "world/location.h"

namespace {

const char* const HALL = "scene_01_gallery_interior";
const char* const ARCHIVE = "scene_02_archive";
const char* const READING_TABLE = "scene_00_map_velmo_closeup";
const char* const ROOF = "scene_03_observatory_roof";
const char* const TELEGRAM = "scene_02_telegram_closeup";

// The segments' saves. The roof's is made only when the data has the roof.
const SoakStart STARTS[] = {
    {1, HALL, "", HALL},
    {2, ARCHIVE, "", ARCHIVE},
    {3, READING_TABLE, "", READING_TABLE},
    // The telegraph opens the cipher over the telegram's close-up, whose
    // telegram (under the same name) opens it again after a restore.
    {4, ARCHIVE, "action-tamsel-telegraph", TELEGRAM},
    {5, READING_TABLE, "action-tamsel-clay_tablet", READING_TABLE},
    {6, ROOF, "", ROOF},
};
// Slots the random input saves into and restores from (slot 0 is the
// autosave's, 1 to 6 the segments').
constexpr int FIRST_OWN_SLOT = 7;
constexpr int OWN_SLOTS = 2;
static_assert(FIRST_OWN_SLOT + OWN_SLOTS <= NUM_SLOTS, "the soak's slots exist");

// A segment lasts this long at most; a short soak shortens them so that every
// start is visited once (down to the least).
constexpr double MAX_SEGMENT_SECONDS = 45.0;
constexpr double MIN_SEGMENT_SECONDS = 8.0;
constexpr uint64_t SETTLE_FRAMES = 3000;      // a restore or new game until play
constexpr uint64_t QUIET_FRAMES = 300;        // random input held back for a menu action
constexpr uint64_t GIVE_UP_FRAMES = 3000;     // a menu action not reached is dropped
constexpr uint64_t ESCAPE_INTERVAL = 90;      // frames between Escapes that open the menu
constexpr uint64_t REPLAY_TAIL_FRAMES = 600;  // frames played after a replayed log's last event

const SDL_Keycode KEYS[] = {
    SDLK_i,     SDLK_SPACE, SDLK_RETURN, SDLK_TAB,   SDLK_BACKSPACE, SDLK_UP, SDLK_DOWN, SDLK_LEFT,
    SDLK_RIGHT, SDLK_a,     SDLK_h,      SDLK_m,     SDLK_q,         SDLK_s,  SDLK_1,    SDLK_9,
    SDLK_F1,    SDLK_F4,    SDLK_F5,     SDLK_F12,   SDLK_PAGEUP,    SDLK_DELETE,
};

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool fading() { return g_screenEffects && g_screenEffects->inEffect(); }

bool inMainMenu() {
  return g_modeStack->topMode() == MODE_MENU && g_menuManager && g_menuManager->isActive() &&
         g_menuManager->top()->getType() == MENU_TYPE_MAIN && !fading();
}

bool playable() {
  return g_modeStack->topMode() == MODE_GAME && g_game && !g_game->m_fadeInPending && g_location && g_ui &&
         g_ui->m_inputOn && !fading() && g_sceneManager->runnerCount() == 0;
}

// The point lies on (or within a few pixels of) the main menu's Quit or
// web-page button.
bool onQuitPath(int x, int y) {
  if (!g_menuManager || !g_menuManager->isActive() || !g_menuManager->top()) return false;
  const std::string quit = TextTable::get("main_menu_quit");
  const std::string web = TextTable::get("main_menu_quellport");
  const int MARGIN = 6;
  for (MenuElement* element : g_menuManager->top()->elements()) {
    auto* button = dynamic_cast<MenuButton*>(element);
    if (!button) continue;
    const std::string label = button->label().getText();
    if (label != quit && label != web) continue;
    if (x >= button->getX() - MARGIN && x < button->getX() + button->getWidth() + MARGIN &&
        y >= button->getY() - MARGIN && y < button->getY() + button->getHeight() + MARGIN)
      return true;
  }
  return false;
}

void pushMouse(Uint32 type, int x, int y, char button) {
  const DisplayConfig& display = g_system->displayConfig();
  const float sx = static_cast<float>(display.displayWidth) / static_cast<float>(display.logicalWidth);
  const float sy = static_cast<float>(display.displayHeight) / static_cast<float>(display.logicalHeight);
  SDL_Event event = {};
  event.type = type;
  const int wx = static_cast<int>((static_cast<float>(x) + 0.5f) * sx);
  const int wy = static_cast<int>((static_cast<float>(y) + 0.5f) * sy);
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = wx;
    event.motion.y = wy;
  } else {
    event.button.button = button == 'R' ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = wx;
    event.button.y = wy;
  }
  SDL_PushEvent(&event);
}

void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod) {
  SDL_Event event = {};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
}

class Player {
 public:
  Player(const SoakOptions& options, SoakShared* shared) : m_options(options), m_shared(shared), m_rng(options.seed) {}

  int run();

 private:
  bool prepare();
  bool prepareStart(const SoakStart& start);
  bool startEngine();
  void stopEngine();
  bool frameUntil(bool (*done)(), uint64_t limit);
  void frame();
  int play();

  void generate();
  void queueClick(int x, int y, char button);
  void queueDrag();
  void queueKey(SDL_Keycode key);
  void queueMenuAction(const char* verb, int slot);
  void tendMenuAction();
  void startSettle(int slot);
  bool tendSettle();
  std::string settleState() const;
  bool keepStart(int slot);
  bool putBackStart(int slot);
  bool execute(const SoakEvent& event);
  bool give(const SoakEvent& event);
  bool executeMenuAction(const SoakEvent& event);
  void count(const SoakEvent& event);
  void watchPuzzles();
  std::string endState() const;
  int finish(int status);
  void log(const SoakEvent& event);
  void note(const std::string& text);
  int fail(const std::string& why);
  int stuck();

  SoakEvent at(uint64_t frame, const char* verb, int a = 0, int b = 0, char button = 'L') const {
    SoakEvent event;
    event.frame = frame;
    event.verb = verb;
    event.a = a;
    event.b = b;
    event.button = button;
    return event;
  }
  int randomInt(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

  const SoakOptions& m_options;
  SoakShared* m_shared;
  std::mt19937 m_rng;
  FILE* m_log = nullptr;
  bool m_started = false;
  uint64_t m_frame = 0;
  std::deque<SoakEvent> m_queue;  // this run's coming primitive inputs, in frame order
  std::vector<SoakStart> m_starts;
  size_t m_nextStart = 0;
  double m_nextSegment = 0.0;
  std::set<int> m_ownSaves;
  bool m_puzzleOpen = false;  // a puzzle was open at the last frame
  bool m_playing = false;     // the saves are made: the run's figures count

  // A save, restore or segment waiting for the main menu.
  struct MenuAction {
    std::string verb;
    int slot = 0;
    uint64_t since = 0;
    uint64_t lastEscape = 0;
  };
  bool m_menuPending = false;
  MenuAction m_menu;
  // A segment's restore on its way to play, then to its open puzzle.
  struct Settle {
    const SoakStart* start = nullptr;  // none: no restore is settling
    bool puzzle = false;               // play was reached; the puzzle is awaited
    uint64_t since = 0;
  };
  Settle m_settle;
};

// ---------------------------------------------------------------------------
// Engine
// ---------------------------------------------------------------------------

bool Player::startEngine() {
  // The real window, on the run's fixed clock with silent sound and both
  // random generators seeded: the same input at the same frames meets the
  // same game.
  kz8_set_system_factory(nullptr);
  RunOptions run;
  run.fixedStepMs = FIXED_STEP_MS;
  run.silentSound = true;
  run.seeded = true;
  run.seed = m_options.seed;
  kz8_set_run_options(run);
  DisplayConfig request;
  kz8_init(&request);
  m_started = true;
  return frameUntil(inMainMenu, SETTLE_FRAMES);
}

void Player::stopEngine() {
  if (m_started) kz8_shutdown();
  m_started = false;
}

void Player::frame() {
  kz8_cycle();
  ++m_frame;
  watchPuzzles();
  m_shared->frame = m_frame;
  m_shared->mode = g_modeStack->topMode();
  const char* name = g_location ? g_location->name().c_str() : "";
  snprintf(m_shared->location, sizeof(m_shared->location), "%s", name);
}

bool Player::frameUntil(bool (*done)(), uint64_t limit) {
  for (uint64_t i = 0; i < limit && !done(); ++i) {
    frame();
    if (g_system->shouldQuit()) return false;
  }
  return done();
}

// ---------------------------------------------------------------------------
// The segments' saves
// ---------------------------------------------------------------------------

bool Player::prepareStart(const SoakStart& start) {
  if (!startEngine()) return false;
  newGame(start.location, 1);
  // The locations a player has to return to there, as the story leaves them.
  if (strcmp(start.location, ARCHIVE) == 0 || strcmp(start.location, ROOF) == 0) {
    g_game->m_pushedLocations = {HALL};
  } else if (strcmp(start.location, READING_TABLE) == 0) {
    g_game->m_pushedLocations = {HALL, ARCHIVE};
  }
  if (strcmp(start.location, ARCHIVE) == 0) {
    // Been here before, and the lamp burns: the telegraph's tape can be read.
    g_globalVars->setGVar("archive_visited", 1);
    g_globalVars->setGVar("archive_lit", 1);
  }
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  bool ok = frameUntil(playable, SETTLE_FRAMES) && g_location->name() == start.location;
  if (ok && start.puzzleScene[0]) {
    ok = g_sceneManager->addScene(g_location->scriptEngine()->getScript(start.puzzleScene), false) &&
         frameUntil([] { return g_sceneManager->runnerCount() == 0; }, SETTLE_FRAMES) &&
         (g_minigame_encryption->isActive() || g_minigame_cuneform->isActive()) && g_location->name() == start.savedIn;
  }
  ok = ok && g_gameServices->saveToSlot(start.slot) && keepStart(start.slot);
  stopEngine();
  return ok;
}

// The slot's files (the save and its player history) into the starts folder.
bool Player::keepStart(int slot) {
  namespace fs = std::filesystem;
  const SaveSlot& saved = g_saveFileManager->slot(slot);
  const std::string kept = m_options.startsFolder + "slot" + std::to_string(slot);
  std::error_code error;
  fs::copy_file(m_options.userFolder + saved.m_fileName, kept, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  fs::copy_file(m_options.userFolder + saved.m_historyFileName, kept + ".history", fs::copy_options::overwrite_existing,
                error);
  return !error;
}

// The kept files back into the slot of the current profile, and its record
// read again (the menus show it).
bool Player::putBackStart(int slot) {
  namespace fs = std::filesystem;
  SaveSlot& saved = g_saveFileManager->slot(slot);
  const std::string kept = m_options.startsFolder + "slot" + std::to_string(slot);
  std::error_code error;
  fs::copy_file(kept, m_options.userFolder + saved.m_fileName, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  fs::copy_file(kept + ".history", m_options.userFolder + saved.m_historyFileName, fs::copy_options::overwrite_existing,
                error);
  if (error) return false;
  saved.scan(g_profileManager ? g_profileManager->currentProfile() : 0, slot);
  return saved.m_used;
}

bool Player::prepare() {
  for (const SoakStart& start : STARTS) {
    const std::string description = std::string("locations/") + start.location + "/" + start.location + ".xml";
    setDataFolder(m_options.dataFolder);
    DataManager::init();
    bool present = DataManager::fileExists(description.c_str());
    // The roof joins once its pictures are in the data too.
    if (present && strcmp(start.location, ROOF) == 0) {
      const std::string picture = "graphics/1280x720/location/" + std::string(ROOF) + "/roof_main";
      present = false;
      for (const char* suffix : {".tex", "_0.tex", ".stream", ".anim"})
        present = present || DataManager::fileExists((picture + suffix).c_str());
    }
    DataManager::shutdown();
    if (!present) {
      note(std::string("no ") + start.location + " in the data: no segment starts there");
      continue;
    }
    if (m_options.prepare && !prepareStart(start)) {
      snprintf(m_shared->failure, sizeof(m_shared->failure), "could not make the save in %s%s%s", start.location,
               start.puzzleScene[0] ? " with " : "", start.puzzleScene);
      return false;
    }
    m_starts.push_back(start);
    note("slot " + std::to_string(start.slot) + ": " + start.location +
         (start.puzzleScene[0] ? std::string(" then ") + start.puzzleScene : std::string()));
  }
  return !m_starts.empty();
}

// ---------------------------------------------------------------------------
// Random input
// ---------------------------------------------------------------------------

void Player::queueClick(int x, int y, char button) {
  const uint64_t hold = static_cast<uint64_t>(randomInt(1, 4));
  m_queue.push_back(at(m_frame, "move", x, y));
  m_queue.push_back(at(m_frame + 1, "press", x, y, button));
  m_queue.push_back(at(m_frame + 1 + hold, "release", x, y, button));
}

// A long press carried across the screen: a camera drag, or an item carried
// out of the inventory.
void Player::queueDrag() {
  const int x0 = randomInt(0, 1279), y0 = randomInt(0, 719);
  const int x1 = randomInt(0, 1279), y1 = randomInt(0, 719);
  const int steps = randomInt(8, 40);
  m_queue.push_back(at(m_frame, "move", x0, y0));
  m_queue.push_back(at(m_frame + 1, "press", x0, y0));
  for (int i = 1; i <= steps; ++i)
    m_queue.push_back(at(m_frame + 1 + i, "move", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
  m_queue.push_back(at(m_frame + 2 + steps, "release", x1, y1));
}

void Player::queueKey(SDL_Keycode key) {
  m_queue.push_back(at(m_frame, "keydown", key));
  m_queue.push_back(at(m_frame + 1, "keyup", key));
}

void Player::queueMenuAction(const char* verb, int slot) {
  m_menuPending = true;
  m_menu = MenuAction();
  m_menu.verb = verb;
  m_menu.slot = slot;
  m_menu.since = m_frame;
}

void Player::generate() {
  const int roll = randomInt(0, 999);
  const int x = randomInt(0, 1279), y = randomInt(0, 719);
  if (roll < 180) {
    m_queue.push_back(at(m_frame, "move", x, y));
  } else if (roll < 500) {
    queueClick(x, y, 'L');
  } else if (roll < 560) {
    queueClick(x, y, 'R');
  } else if (roll < 640) {
    queueDrag();
  } else if (roll < 730) {
    queueKey(KEYS[randomInt(0, static_cast<int>(sizeof(KEYS) / sizeof(KEYS[0])) - 1)]);
  } else if (roll < 750) {
    queueKey(SDLK_ESCAPE);
  } else if (roll < 753) {
    m_queue.push_back(at(m_frame, "altreturn"));
  } else if (roll < 758 && !m_menuPending) {
    queueMenuAction("save", FIRST_OWN_SLOT + randomInt(0, OWN_SLOTS - 1));
  } else if (roll < 762 && !m_menuPending && !m_ownSaves.empty()) {
    auto slot = m_ownSaves.begin();
    std::advance(slot, randomInt(0, static_cast<int>(m_ownSaves.size()) - 1));
    queueMenuAction("restore", *slot);
  }
  // Otherwise a pause.
}

// Opens the main menu with Escape while the game plays, and gives the waiting
// action when the menu is there.
void Player::tendMenuAction() {
  if (!m_menuPending) return;
  if (m_frame - m_menu.since > GIVE_UP_FRAMES) {
    note("frame " + std::to_string(m_frame) + ": no main menu for " + m_menu.verb + ", dropped");
    m_menuPending = false;
    return;
  }
  if (inMainMenu()) {
    SoakEvent event = at(m_frame, m_menu.verb.c_str(), m_menu.slot);
    m_menuPending = false;
    if (!execute(event)) return;
    log(event);
    if (event.verb != "segment") return;
    m_shared->segments++;
    startSettle(event.a);
    return;
  }
  if (playable() && m_frame - m_menu.lastEscape > ESCAPE_INTERVAL && m_queue.empty()) {
    queueKey(SDLK_ESCAPE);
    m_menu.lastEscape = m_frame;
  }
}

void Player::startSettle(int slot) {
  m_settle = Settle();
  for (const SoakStart& start : m_starts)
    if (start.slot == slot) m_settle.start = &start;
  m_settle.since = m_frame;
}

// After a segment's restore: play in the saved location, then (live) the
// puzzle's scene and its open puzzle. False when the game did not get there
// within SETTLE_FRAMES: the restore is stuck.
bool Player::tendSettle() {
  if (!m_settle.start) return true;
  const SoakStart& start = *m_settle.start;
  if (m_frame - m_settle.since > SETTLE_FRAMES) return false;
  if (m_settle.puzzle) {
    const bool open = g_minigame_encryption->isActive() || g_minigame_cuneform->isActive();
    if (open && g_sceneManager->runnerCount() == 0) m_settle.start = nullptr;
    return true;
  }
  if (!playable() || g_location->name() != start.savedIn) return true;
  if (!start.puzzleScene[0]) {
    m_settle.start = nullptr;
    return true;
  }
  m_settle.puzzle = true;
  m_settle.since = m_frame;
  // A replay gives the logged scene at this same frame.
  if (m_options.replay) return true;
  SoakEvent event = at(m_frame, "scene");
  event.name = start.puzzleScene;
  if (execute(event)) log(event);
  return true;
}

// What a stuck restore left: enough to tell where it hangs.
std::string Player::settleState() const {
  const SoakStart& start = *m_settle.start;
  std::string text = "the restore of slot " + std::to_string(start.slot) + " (" + start.savedIn +
                     (start.puzzleScene[0] ? std::string(" then ") + start.puzzleScene : std::string()) + ") " +
                     (m_settle.puzzle ? "did not open its puzzle" : "did not reach play") + " within " +
                     std::to_string(SETTLE_FRAMES) + " frames; mode " + std::to_string(g_modeStack->topMode()) +
                     ", location " + (g_location ? g_location->name() : std::string("none"));
  if (g_game) text += std::string(", fade-in pending ") + (g_game->m_fadeInPending ? "yes" : "no");
  if (g_ui) text += std::string(", input ") + (g_ui->m_inputOn ? "on" : "off");
  text += std::string(", fading ") + (fading() ? "yes" : "no") + ", scene runners " +
          std::to_string(g_sceneManager->runnerCount());
  return text;
}

// ---------------------------------------------------------------------------
// Giving the input
// ---------------------------------------------------------------------------

bool Player::executeMenuAction(const SoakEvent& event) {
  if (!inMainMenu()) return false;
  if (event.verb == "save") {
    if (!g_gameServices->gameExists() || !g_gameServices->saveToSlot(event.a)) return false;
    m_ownSaves.insert(event.a);
    return true;
  }
  // As the main menu's restore: the game fades out and the restored one in.
  // A segment starts from its save as it was made.
  if (event.verb == "segment" && !putBackStart(event.a)) return false;
  const bool hadGame = g_gameServices->gameExists();
  if (!g_gameServices->restoreSlot(event.a)) return false;
  g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS);
  g_modeStack->push(hadGame ? MODE_RETURN_TO_GAME : MODE_START_GAME);
  return true;
}

bool Player::execute(const SoakEvent& event) {
  const bool done = give(event);
  if (done) count(event);
  return done;
}

bool Player::give(const SoakEvent& event) {
  if (event.verb == "move") {
    pushMouse(SDL_MOUSEMOTION, event.a, event.b, 'L');
  } else if (event.verb == "press" || event.verb == "release") {
    if (onQuitPath(event.a, event.b)) return false;
    pushMouse(event.verb == "press" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, event.a, event.b, event.button);
  } else if (event.verb == "keydown" || event.verb == "keyup") {
    pushKey(event.verb == "keydown" ? SDL_KEYDOWN : SDL_KEYUP, event.a, KMOD_NONE);
  } else if (event.verb == "altreturn") {
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
  } else if (event.verb == "save" || event.verb == "restore" || event.verb == "segment") {
    return executeMenuAction(event);
  } else if (event.verb == "scene") {
    if (!g_location) return false;
    return g_sceneManager->addScene(g_location->scriptEngine()->getScript(event.name.c_str()), false);
  }
  return true;
}

// The run's figures in the page the watcher reads (a replay counts the same).
void Player::count(const SoakEvent& event) {
  if (event.verb == "press") m_shared->presses++;
  else if (event.verb == "keydown") m_shared->keys++;
  else if (event.verb == "altreturn") m_shared->fullScreenToggles++;
  else if (event.verb == "save") m_shared->saves++;
  else if (event.verb == "restore" || event.verb == "segment") m_shared->restores++;
}

// A puzzle that opens counts once, however it was opened (only while playing:
// the making of the saves opens them too).
void Player::watchPuzzles() {
  const bool open = (g_minigame_encryption && g_minigame_encryption->isActive()) ||
                    (g_minigame_cuneform && g_minigame_cuneform->isActive());
  if (open && !m_puzzleOpen && m_playing) m_shared->puzzles++;
  m_puzzleOpen = open;
}

// Where the run ended, with a digest of the game's state there: the
// location, the top mode, the script globals, the carried items, the
// player's position and the view. A replay of the run's log ends in the same.
std::string Player::endState() const {
  uint64_t digest = 14695981039346656037ull;  // FNV-1a
  const auto mix = [&digest](const std::string& text) {
    for (unsigned char c : text + '\n') {
      digest ^= c;
      digest *= 1099511628211ull;
    }
  };
  mix(std::to_string(g_modeStack->topMode()));
  const std::string location = g_location ? g_location->name() : std::string();
  mix(location);
  if (g_globalVars)
    for (const auto& [name, var] : g_globalVars->all()) mix(name + "=" + std::to_string(var.value));
  if (g_inventory) {
    for (int i = 0; i < MAX_inv_items; ++i) {
      const InventoryItem& item = g_inventory->item(0, i);
      if (item.present) mix(item.owner + ":" + item.name);
    }
  }
  if (g_location && g_location->m_playerFound) {
    WorldPoint* at = g_location->givePlayerObject()->givePosition();
    if (at) mix(std::to_string(at->x) + "," + std::to_string(at->y));
    mix(std::to_string(g_location->m_camera.scrollX()) + "," + std::to_string(g_location->m_camera.scrollY()));
  }
  char text[256];
  snprintf(text, sizeof(text), "frame %llu, mode %d, location %s, state %016llx",
           static_cast<unsigned long long>(m_frame), g_modeStack->topMode(),
           location.empty() ? "(none)" : location.c_str(), static_cast<unsigned long long>(digest));
  return text;
}

int Player::finish(int status) {
  note(std::string("end at ") + endState());
  stopEngine();
  return status;
}

void Player::log(const SoakEvent& event) {
  if (m_options.replay || !m_log) return;
  fprintf(m_log, "%s\n", kz8_soak_format(event).c_str());
  fflush(m_log);
}

void Player::note(const std::string& text) {
  if (m_log && !m_options.replay) {
    fprintf(m_log, "# %s\n", text.c_str());
    fflush(m_log);
  }
  fprintf(stdout, "kz8-soak: %s\n", text.c_str());
  fflush(stdout);
}

int Player::stuck() {
  const std::string state = settleState();
  note("frame " + std::to_string(m_frame) + ": " + state);
  snprintf(m_shared->failure, sizeof(m_shared->failure), "%s", state.c_str());
  log(at(m_frame, "end"));
  return finish(SOAK_EXIT_STUCK);
}

int Player::fail(const std::string& why) {
  if (!m_shared->failure[0]) snprintf(m_shared->failure, sizeof(m_shared->failure), "%s", why.c_str());
  stopEngine();
  return SOAK_EXIT_FAILED;
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

int Player::play() {
  std::vector<SoakEvent> replayed;
  size_t next = 0;
  if (m_options.replay) replayed = kz8_soak_read_log(m_options.logPath.c_str());
  // A log that says where the run ended is replayed to that frame.
  uint64_t lastFrame = replayed.empty() ? 0 : replayed.back().frame + REPLAY_TAIL_FRAMES;
  for (const SoakEvent& event : replayed)
    if (event.verb == "end") lastFrame = event.frame;
  const double deadline = wallSeconds() + m_options.seconds;
  m_nextSegment = 0.0;  // the first segment at once
  m_playing = true;
  const double segmentSeconds =
      std::clamp(m_options.seconds / static_cast<double>(m_starts.size()), MIN_SEGMENT_SECONDS, MAX_SEGMENT_SECONDS);

  while (m_options.replay ? m_frame < lastFrame : wallSeconds() < deadline) {
    if (m_options.replay) {
      // As live: the settling is looked at before the frame's input.
      if (!tendSettle()) return stuck();
      for (; next < replayed.size() && replayed[next].frame <= m_frame; ++next) {
        const SoakEvent& event = replayed[next];
        if (!execute(event) || event.verb != "segment") continue;
        m_shared->segments++;
        startSettle(event.a);
      }
    } else {
      if (!m_menuPending && !m_settle.start && wallSeconds() >= m_nextSegment) {
        const SoakStart& start = m_starts[m_nextStart++ % m_starts.size()];
        queueMenuAction("segment", start.slot);
        m_nextSegment = wallSeconds() + segmentSeconds;
      }
      tendMenuAction();
      if (!tendSettle()) return stuck();
      // No random input while a restore settles: it could close the puzzle.
      const bool quiet = (m_menuPending && m_frame - m_menu.since < QUIET_FRAMES) || m_settle.start;
      if (m_queue.empty() && !quiet) generate();
      while (!m_queue.empty() && m_queue.front().frame <= m_frame) {
        SoakEvent event = m_queue.front();
        m_queue.pop_front();
        event.frame = m_frame;
        if (execute(event)) log(event);
      }
    }
    frame();
    m_shared->frames++;
    if (g_system->shouldQuit()) {
      note("frame " + std::to_string(m_frame) + ": the game asked to quit");
      log(at(m_frame, "end"));
      return finish(SOAK_EXIT_QUIT);
    }
  }
  log(at(m_frame, "end"));
  return finish(0);
}

int Player::run() {
  setenv("KZ8_NO_MESSAGE_BOX", "1", 1);
  // The window's icon is looked up in the working folder, as the game is started.
  if (chdir(m_options.dataFolder.c_str()) != 0) return fail("cannot enter " + m_options.dataFolder);
  setDataFolder(m_options.dataFolder);
  setUserDataFolder(m_options.userFolder);
  if (!m_options.replay) {
    m_log = fopen(m_options.logPath.c_str(), "w");
    if (!m_log) return fail("cannot write " + m_options.logPath);
    fprintf(m_log, "# kz8-soak input log, seed %u\n", m_options.seed);
  }
  if (!prepare()) return fail(m_shared->failure[0] ? m_shared->failure : "no location for a segment");
  if (!startEngine()) return fail("the main menu did not open");
  // Frames count from here: a replay makes the saves again first.
  m_frame = 0;
  return play();
}

}  // namespace

int kz8_soak_play(const SoakOptions& options, SoakShared* shared) {
  Player player(options, shared);
  return player.run();
}
