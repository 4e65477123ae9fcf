/*
 * Fills each engine-wide global that is still null with a test back end, and deletes only what it
 * made when it goes. Each call to provide stores an undo closure for the object it made, and the
 * destructor runs those closures newest first. Globals that were already set when the object was
 * built are skipped, so they are never deleted here. A closure clears its global only while the
 * global still points at the object made here, but it deletes that object either way.
 */
#include "support/process_services.h"

#include "audio/audio_manager.h"
#include "core/config_manager.h"
#include "core/mode_stack.h"
#include "core/play_statistics.h"
#include "core/profile_manager.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "menus/menu_manager.h"
#include "script/scene_manager.h"
#include "support/fake_game_services.h"
#include "support/system/headless_system.h"
#include "world/hints.h"
#include "world/notices.h"
#include "world/player_history.h"
#include "world/pushed_megas.h"
#include "world/speech_colours.h"
#ifdef KZ8_TEST_WITH_UI
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#endif
#ifdef KZ8_TEST_WITH_SAVES
#include "saves/save_file_manager.h"
#endif

namespace kz8test {
namespace {

// The statistics' clock stands still: a test's play time is its own business.
uint32_t stoppedClock() { return 0; }

// Empty documents handed to Hints and GlobalSpeechColours when this object makes them.
const char* const NO_HINTS = "<hints/>";
const char* const NO_SPEECH_COLOURS = "<speech-colours/>";

}  // namespace

template <typename T, typename Make>
void ProcessServices::provide(T*& global, Make make) {
  // A global that is already set stays the fixture's, and no undo entry is stored for it.
  if (global) return;
  T* made = make();
  global = made;
  // The global itself is captured by reference, and the object made by value, so the closure sees
  // whatever the global holds when it runs.
  m_undo.push_back([&global, made] {
    // If a test put its own object in the global after this, that object is left in place.
    if (global == made) global = nullptr;
    delete made;
  });
}

// In kz8_init's order, so each part finds those it reads when it is made.
ProcessServices::ProcessServices() {
  provide(g_configManager, [] { return new ConfigManager(); });
  provide(g_system, [] { return new HeadlessSystem(); });
  provide(g_resourceCaches, [] { return new ResourceCaches(1280, 720); });
  provide(g_playStatistics, [] { return new PlayStatistics(stoppedClock); });
  provide(g_profileManager, [] { return new ProfileManager(); });
  provide(g_screenEffects, [] { return new ScreenEffects(); });
  provide(g_modeStack, [] { return new ModeStack(); });
  provide(g_gameServices, [] { return new FakeGameServices(); });
  provide(g_menuManager, [] { return new MenuManager(); });
  provide(g_audioManager, [] { return new AudioManager(nullptr, nullptr, nullptr); });
#ifdef KZ8_TEST_WITH_SAVES
  provide(g_saveFileManager, [] { return new SaveFileManager(); });
#endif
  provide(g_pushedMegas, [] { return new PushedMegaLocation(); });
  provide(g_speechColours, [] { return new GlobalSpeechColours(NO_SPEECH_COLOURS); });
  provide(g_playerHistory, [] { return new PlayerHistoryManager(); });
  provide(g_hints, [] { return new Hints(NO_HINTS); });
  provide(g_notices, [] { return new NoticeQueue(); });
#ifdef KZ8_TEST_WITH_UI
  provide(g_minigame_encryption, [] { return new MinigameEncryption(); });
  provide(g_minigame_cuneform, [] { return new MinigameCuneform(); });
#endif
  provide(g_sceneManager, [] { return new SceneManager(); });
}

ProcessServices::~ProcessServices() {
  // The undo closures run in the reverse of the constructor's order, so parts are deleted before
  // the parts made ahead of them.
  for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo) (*undo)();
}

}  // namespace kz8test
