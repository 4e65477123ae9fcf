// Process entry and life cycle. Start-up and shutdown follow one fixed order;
// each service is created and released at its place in both lists (services of
// subsystems still to come are named where they join). The frame cycle
// dispatches on the top of the game-mode stack and calls the game, the menus,
// the movie player and the sound that own the modes directly.
#include "engine/engine.h"

#include <cstdlib>

#include "audio/audio_driver_openal.h"
#include "audio/audio_driver_silent.h"
#include "audio/audio_manager.h"
#include "audio/music_player_openal.h"
#include "audio/music_player_silent.h"
#include "audio/sound_record.h"
#include "core/config_manager.h"
#include "core/data_manager.h"
#include "core/display_config.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/mode_stack.h"
#include "core/os.h"
#include "core/play_statistics.h"
#include "core/profile_manager.h"
#include "core/random.h"
#include "core/run_clock.h"
#include "core/text_table.h"
#include "engine/game.h"
#include "engine/game_owner.h"
#include "engine/splash.h"
#include "graphics/font.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_transform.h"
#include "graphics/size_picker.h"
#include "menus/game_services.h"
#include "menus/main_menu.h"
#include "menus/menu_manager.h"
#include "saves/save_file_manager.h"
#include "script/scene_manager.h"
#include "system/movie_player.h"
#include "system/system.h"
#include "system/system_sdl_gl.h"
#include "ui/flow_functions.h"
#include "ui/inventory.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "ui/ui.h"
#include "video/movie_player_theora.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/location_functions.h"
#include "world/notices.h"
#include "world/object_functions.h"
#include "world/player_history.h"
#include "world/progress_functions.h"
#include "world/pushed_megas.h"
#include "world/speech_box.h"
#include "world/speech_colours.h"
#include "world/speech_functions.h"

namespace {

// Play time is measured on the platform's clock.
uint32_t platformTicks() { return g_system->ticks(); }

// ---------------------------------------------------------------------------
// Engine state
// ---------------------------------------------------------------------------

bool s_initialised = false;
GameOwner s_gameOwner;  // what the menus and the interface ask of the game
uint32_t s_previousTicks = 0;  // ms of the previous frame; the first frame measures from 0
Splash* s_splash = nullptr;    // only while kz8_init runs
SystemFactory s_systemFactory = nullptr;

// The resource a data folder must hold for the engine to start.
const char* const GLOBALS_XML_PATH = "globals/globals.xml";

const int WORLD_WIDTH = 1920;
const int WORLD_HEIGHT = 1080;

// The animations start-up loads into the cache: both player characters' direction
// sets and blinks, never evicted, then the menu and interface sprites.
const int PINNED_PRIORITY = 4;
const char* const PRELOAD_BLINKS[] = {
    "mega/tamsel_idle_blink", "mega/tamsel_stand_b_blink", "mega/tamsel_stand_c_blink",
    "mega/zarin_idle_blink",  "mega/zarin_stand_b_blink",  "mega/zarin_stand_c_blink",
};
const char* const PRELOAD_SPRITES[] = {
    "menu/button_back", "ui/cogs", "ui/creased_menu_pieces", "ui/eye", "ui/hotspot", "ui/pointer", "ui/mouth",
};

void splashStep() {
  if (s_splash) s_splash->step();
}

// The player's clicks as a menu closes into the game were meant for its
// buttons, not for the scene fading in where they stood.
void holdGameInputWhileFadingIn() {
  if (g_ui) g_ui->holdInputWhileFadingIn();
}

void fadeDown() { g_screenEffects->start(FADE_DOWN, MODE_FADE_SECONDS); }
void fadeUp() { g_screenEffects->start(FADE_UP, MODE_FADE_SECONDS); }
bool isBlack() { return g_screenEffects->isBlack(); }

// The game's share of the modes; without a game (a test's bare mode) they do
// nothing.
void gameUpdate(float dt) {
  if (g_game) g_game->update(dt);
}
void gameRender(float dt) {
  if (g_game) g_game->render(dt);
}
// False once the prologue's text has expired (or without a game).
bool gameRenderMessage(float dt) { return g_game && g_game->renderMessage(dt); }

// The platform's movie player; a platform without one plays no movies, and
// the movie mode then ends at once.
MoviePlayer* moviePlayer() { return g_system ? g_system->moviePlayer() : nullptr; }
bool movieUpdate(float dt) {
  MoviePlayer* movie = moviePlayer();
  return movie && movie->update(dt);
}
void movieRender(float dt) {
  if (MoviePlayer* movie = moviePlayer()) movie->render(dt);
}
void movieUnload() {
  if (MoviePlayer* movie = moviePlayer()) movie->unload();
}

// A movie's subtitles are drawn in a voiceover's monologue box.
constexpr int SUBTITLE_STYLE = 2;
constexpr int SUBTITLE_TAIL = 1;
constexpr int SUBTITLE_BIAS = 0;

void drawSubtitle(const char* text, float x, float y) {
  drawSpeechBox(x, y, text, SUBTITLE_STYLE, SUBTITLE_TAIL, SUBTITLE_BIAS);
}

// The movie hooks (sprites, recordings, the speech box for subtitles), the
// flow script functions, and the player the platform holds for the process.
void startMovies() {
  kz8_install_movie_hooks();
  MovieHooks& movieHooks = kz8_movie_hooks();
  if (!movieHooks.drawSubtitle) movieHooks.drawSubtitle = drawSubtitle;
  kz8_install_flow_functions();

  // Only the game's SDL platform (or a test's kind of it) plays movies; a
  // headless platform is given a player by the test, or has none (a New game
  // there starts without the intro).
  if (dynamic_cast<System_SDL_GL*>(g_system) && !g_system->moviePlayer())
    g_system->setMoviePlayer(new MoviePlayerTheora(
        kz8_run_options().silentSound ? MovieTiming::RUN_CLOCK : MovieTiming::OPENAL_SOUND, &kz8_sound_record()));
}

// The interface's script effects, before the data is read.
void installInterfaceFunctions() {
  kz8_install_ui_script_functions();
  kz8_install_inventory_functions();
  kz8_install_ui_tutorial();
}

void preloadAnimations() {
  char name[64];
  for (const char* who : {"tamsel", "zarin"}) {
    for (int direction = 0; direction < 8; ++direction) {
      snprintf(name, sizeof(name), "mega/%s%d", who, direction);
      g_resourceCaches->getAnimation(name, PINNED_PRIORITY);
      splashStep();
    }
  }
  for (const char* blink : PRELOAD_BLINKS) {
    g_resourceCaches->getAnimation(blink, PINNED_PRIORITY);
    splashStep();
  }
  for (const char* sprite : PRELOAD_SPRITES) {
    g_resourceCaches->getAnimation(sprite, 0);
    splashStep();
  }
}

// ---------------------------------------------------------------------------
// The run's choices
// ---------------------------------------------------------------------------

RunOptions s_runOptions;
SoundRecord s_soundRecord;

// The clock and the random draws the run asked for.
void startRun() {
  g_runClock.start(s_runOptions.fixedStepMs, s_runOptions.paceFrames);
  s_soundRecord.clear();
  if (!s_runOptions.seeded) {
    kz8_seed_crt_rand();
    return;
  }
  srand(s_runOptions.seed);
  kz8_rand_seed(&g_randomState, static_cast<int32_t>(s_runOptions.seed));
}

AudioDriver* makeAudioDriver() {
  if (s_runOptions.silentSound) return new AudioDriver_Silent(&s_soundRecord);
  return new AudioDriver_OpenAL();
}

MusicPlayer* makeMusicPlayer(SoundSource which) {
  if (s_runOptions.silentSound) return new MusicPlayer_Silent(&s_soundRecord, which);
  return new MusicPlayer_OpenAL();
}

}  // namespace

void kz8_set_run_options(const RunOptions& options) { s_runOptions = options; }
const RunOptions& kz8_run_options() { return s_runOptions; }
SoundRecord& kz8_sound_record() { return s_soundRecord; }

void kz8_seed_crt_rand() { srand(kz8_os_ticks_ms()); }
void kz8_set_system_factory(SystemFactory factory) { s_systemFactory = factory; }
bool kz8_initialised() { return s_initialised; }

// ---------------------------------------------------------------------------
// Process entry
// ---------------------------------------------------------------------------

int SDL_main(int argc, char* argv[]) {
  setDataFolder("./");
  initUserDataFolder();
  kz8_apply_arguments(argc, argv);
  kz8_run();
  return 0;
}

int kz8_run() {
  DisplayConfig request;  // display, logical and render size all 1280 x 720
  kz8_init(&request);
  while (!g_system->shouldQuit()) kz8_cycle();
  kz8_shutdown();
  return 0;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void kz8_init(const DisplayConfig* requested) {
  DisplayConfig request = *requested;

  startRun();
  installInterfaceFunctions();
  DataManager::init();
  if (!DataManager::fileExists(GLOBALS_XML_PATH))
    kz8_fatal(kz8_format("Couldn't find game assets! (%s)", DataManager::absence(GLOBALS_XML_PATH, "general").c_str()));

  g_configManager = new ConfigManager();
  kz8_apply_startup_settings(g_configManager, &request);

  g_system = s_systemFactory ? s_systemFactory() : new System_SDL_GL();
  g_system->setDisplayReapplyHook(kz8_apply_display);
  // Handed to the audio manager below, which owns them from then on.
  AudioDriver* audioDriver = makeAudioDriver();
  MusicPlayer* gameMusic = makeMusicPlayer(SoundSource::GAME_MUSIC);
  MusicPlayer* menuMusic = makeMusicPlayer(SoundSource::MENU_MUSIC);

  g_resourceCaches = new ResourceCaches(request.renderWidth, request.renderHeight);
  FontManager::init();
  kz8_apply_display(&request);

  s_splash = new Splash();
  s_splash->start();
  SizePicker::init();

  g_playStatistics = new PlayStatistics(platformTicks);
  g_playStatistics->logEvent(0, "reboot");
  splashStep();

  g_profileManager = new ProfileManager();
  splashStep();

  g_screenEffects = new ScreenEffects();
  g_screenEffects->start(FADE_BLACK, 0.0f);
  g_modeStack = new ModeStack();
  splashStep();

  // Before the menus: their first screen asks whether a game exists.
  g_gameServices = &s_gameOwner;
  g_menuManager = new MenuManager();
  g_audioManager = new AudioManager(audioDriver, gameMusic, menuMusic);
  splashStep();
  // Reads every slot file (start-up step 17).
  g_saveFileManager = new SaveFileManager();

  g_screenEffects->start(FADE_UP, STARTUP_FADE_SECONDS);
  splashStep();

  g_pushedMegas = new PushedMegaLocation();
  g_hints = new Hints();
  g_speechColours = new GlobalSpeechColours();
  g_playerHistory = new PlayerHistoryManager();
  // Both puzzles live across games, to shutdown.
  g_minigame_encryption = new MinigameEncryption();
  g_minigame_cuneform = new MinigameCuneform();
  kz8_install_puzzle_functions();
  g_notices = new NoticeQueue();
  kz8_install_progress_functions();
  g_sceneManager = new SceneManager();
  kz8_install_scene_functions();
  kz8_install_object_functions();
  kz8_install_location_functions();
  kz8_install_speech_functions();
  // The inventory's script functions once more after the world's, so that
  // none of the world's fills can leave them out.
  kz8_install_inventory_functions();
  startMovies();
  kz8_install_game_functions();
  splashStep();

  preloadAnimations();

  SizePicker::speechFont();
  splashStep();
  SizePicker::labelFont();
  splashStep();

  s_initialised = true;
  s_splash->finish();
  delete s_splash;
  s_splash = nullptr;

  // The services that live as long as the process are all made by now: the
  // engine uses them from here on without asking whether they exist, so a
  // missing one stops the start, by name, instead of a later frame.
  const struct {
    const void* service;
    const char* name;
  } processServices[] = {
      {g_configManager, "g_configManager"},   {g_system, "g_system"},
      {g_resourceCaches, "g_resourceCaches"}, {g_playStatistics, "g_playStatistics"},
      {g_profileManager, "g_profileManager"}, {g_screenEffects, "g_screenEffects"},
      {g_modeStack, "g_modeStack"},           {g_gameServices, "g_gameServices"},
      {g_menuManager, "g_menuManager"},       {g_audioManager, "g_audioManager"},
      {g_saveFileManager, "g_saveFileManager"}, {g_pushedMegas, "g_pushedMegas"},
      {g_hints, "g_hints"},                   {g_speechColours, "g_speechColours"},
      {g_playerHistory, "g_playerHistory"},   {g_minigame_encryption, "g_minigame_encryption"},
      {g_minigame_cuneform, "g_minigame_cuneform"}, {g_notices, "g_notices"},
      {g_sceneManager, "g_sceneManager"},
  };
  for (const auto& required : processServices) {
    if (!required.service) kz8_fatal(kz8_format("Start-up left %s unmade", required.name));
  }
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

void kz8_set_screen_scale(const DisplayConfig* config) {
  setGraphicsScale(static_cast<float>(config->renderWidth) / WORLD_WIDTH,
                   static_cast<float>(config->renderHeight) / WORLD_HEIGHT);
  setGraphicsOffset(0.0f, 0.0f);
}

void kz8_apply_display(const DisplayConfig* request) {
  // The location's target goes with the old context and comes back after.
  LocationRenderTargetRenewal renderTarget;
  DisplayConfig current = g_system->displayConfig();
  if (!request) request = &current;
  kz8_set_screen_scale(request);
  g_system->setFullscreen(g_configManager->getInt("fullscreen") == 1);
  g_system->setMonitor(g_configManager->getInt("monitor"));
  // Textures belong to the context that made them: the caches and fonts are
  // released before the window and context are re-created, not after. The
  // platform's new render size is the request's.
  g_resourceCaches->setResolution(request->renderWidth, request->renderHeight);
  FontManager::unloadAll();
  g_system->initDisplay(request);
  if (g_menuManager) g_menuManager->displayChanged();
}

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

bool kz8_mode_update(int32_t mode, float dt) {
  switch (mode) {
    case MODE_GAME:
      gameUpdate(dt);
      return true;
    case MODE_MENU: {
      if (g_screenEffects->inEffect()) return true;
      bool keep = g_menuManager->update(dt);
      if (!keep) {
        fadeDown();
        g_modeStack->push(MODE_RETURN_TO_GAME);
        keep = true;
      }
      return keep;
    }
    case MODE_MENU_OVER_GAME:
      if (g_screenEffects->inEffect()) return true;
      return g_menuManager->update(dt);
    case MODE_MOVIE:
      return movieUpdate(dt);
    case MODE_MENU_FADE_OUT:
      return !isBlack();
    case MODE_PROLOGUE:
    case MODE_PROLOGUE_FADE:
    case MODE_START_GAME:
    case MODE_QUIT_GAME:
    case MODE_END_GAME:
    case MODE_AFTER_CREDITS:
    case MODE_GAME_TO_MENU:
    case MODE_RETURN_TO_GAME:
      return true;
    default:
      kz8_fatal("activeMode: unhandled mode");
  }
}

void kz8_mode_render(int32_t mode, float dt) {
  switch (mode) {
    case MODE_GAME:
      g_system->hasFeature(0);
      gameRender(dt);
      break;
    case MODE_MENU:
      g_system->hasFeature(0);
      g_menuManager->render(dt);
      break;
    case MODE_MENU_OVER_GAME:
      gameRender(0.0f);
      g_menuManager->render(dt);
      break;
    case MODE_MOVIE:
      movieRender(dt);
      break;
    case MODE_PROLOGUE:
      if (!gameRenderMessage(dt)) {
        g_modeStack->pop();
        g_modeStack->push(MODE_PROLOGUE_FADE);
        fadeDown();
      }
      break;
    case MODE_PROLOGUE_FADE:
      gameRenderMessage(0.0f);
      if (isBlack()) g_modeStack->pop();
      break;
    case MODE_MENU_FADE_OUT:
      if (!isBlack()) g_menuManager->render(dt);
      break;
    case MODE_START_GAME:
      g_menuManager->render(dt);
      if (isBlack()) {
        g_modeStack->pop();
        g_modeStack->push(MODE_GAME);
        g_audioManager->stopMenuMusic();
        holdGameInputWhileFadingIn();
      }
      break;
    case MODE_QUIT_GAME:
      gameRender(dt);
      if (isBlack()) {
        g_modeStack->pop();
        g_modeStack->pop();
        g_modeStack->pop();
        fadeUp();
        kz8_end_game();
      }
      break;
    case MODE_END_GAME:
      gameRender(dt);
      if (isBlack()) {
        fadeUp();
        g_modeStack->push(MODE_AFTER_CREDITS);
        MenuManager::runMenu(MENU_TYPE_CREDITS);
      }
      break;
    case MODE_AFTER_CREDITS:
      g_modeStack->pop();
      g_modeStack->pop();
      g_modeStack->pop();
      fadeUp();
      setMainMenuPage(PAGE_NONE);
      kz8_end_game();
      break;
    case MODE_GAME_TO_MENU:
      gameRender(dt);
      if (isBlack()) {
        g_modeStack->pop();
        fadeUp();
      }
      break;
    case MODE_RETURN_TO_GAME:
      g_menuManager->render(dt);
      if (isBlack()) {
        g_modeStack->pop();
        g_modeStack->pop();
        fadeUp();
        g_audioManager->stopMenuMusic();
        if (g_modeStack->topMode() == MODE_GAME) holdGameInputWhileFadingIn();
      }
      break;
    default:
      kz8_fatal("activeMode: unhandled mode");
  }
}

void kz8_cycle() {
  if (!s_initialised) kz8_fatal("kz8_cycle() called without calling kz8_init() first!");
  g_runClock.beginFrame();

  // The main menu opens when nothing else is left: an empty stack, or only the
  // menu mode at index 1 with no screen open (after the end credits).
  int32_t mode = g_modeStack->topMode();
  bool empty = g_modeStack->top == 0 && mode == MODE_NONE;
  bool idleMenu = g_modeStack->top == 1 && mode == MODE_MENU && !g_menuManager->isActive();
  if (empty || idleMenu) {
    MenuManager::runMenu(MENU_TYPE_MAIN);
    mode = g_modeStack->topMode();
  }

  g_system->pollEvents();

  uint32_t now = g_system->ticks();
  float dt = static_cast<float>(now - s_previousTicks) / 1000.0f;
  s_previousTicks = now;
  if (dt > MAX_FRAME_SECONDS) dt = MAX_FRAME_SECONDS;

  g_audioManager->update(dt);

  if (mode == MODE_NONE || mode > MODE_RETURN_TO_GAME) kz8_fatal("activeMode: unhandled mode");
  bool keep = kz8_mode_update(mode, dt);

  g_system->setDrawing(s_runOptions.drawEveryFrame);
  g_system->beginFrame();
  g_system->clear(Colour());
  kz8_mode_render(mode, dt);
  updateNotices(dt);
  g_screenEffects->update(dt);
  if (mode != MODE_GAME && mode != MODE_MOVIE) g_screenEffects->draw();
  g_system->swapBuffers();
  g_system->setDrawing(true);

  if (!keep) {
    if (mode == MODE_MOVIE) movieUnload();
    g_modeStack->pop();
  }
}

// ---------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------

template <typename T>
static void destroy(T*& service) {
  delete service;
  service = nullptr;
}

void kz8_shutdown() {
  if (g_playStatistics) g_playStatistics->onShutdown();
  kz8_end_game();
  // The movie goes first: its workers, sound and texture use what follows.
  movieUnload();
  destroy(g_sceneManager);
  destroy(g_notices);
  destroy(g_minigame_encryption);
  destroy(g_minigame_cuneform);
  destroy(g_playerHistory);
  destroy(g_speechColours);
  destroy(g_hints);
  destroy(g_pushedMegas);
  destroy(g_profileManager);
  destroy(g_playStatistics);
  destroy(g_saveFileManager);  // waits for an autosave under way
  FontManager::unloadAll();
  destroy(g_audioManager);
  destroy(g_modeStack);
  destroy(g_menuManager);
  g_gameServices = nullptr;
  // The main menu's page outlives its screens but not the engine: a start
  // after this one opens the first page, as a new process does.
  setMainMenuPage(PAGE_NONE);
  destroy(g_resourceCaches);  // while the OpenGL context still exists
  destroy(g_screenEffects);
  destroy(g_system);
  destroy(g_configManager);  // writes "kz8.ini"
  TextTable::unload();
  DataManager::shutdown();
  s_initialised = false;
  s_previousTicks = 0;
  s_runOptions = RunOptions();
}
