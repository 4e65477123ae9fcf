#include "support/services/process_services.h"

#include "audio/audio_driver_silent.h"
#include "audio/audio_manager.h"
#include "audio/music_player_silent.h"
#include "core/play_statistics.h"
#include "script/scene_manager.h"
#include "ui/minigame_cuneform.h"
#include "ui/minigame_encryption.h"
#include "world/hints.h"
#include "world/notices.h"
#include "world/player_history.h"
#include "world/pushed_megas.h"
#include "world/speech_colours.h"

namespace kz8test {

namespace {

// The statistics' clock stands still: tests that read play time set it
// through the game, not the statistics.
uint32_t stoppedClock() { return 0; }

// Makes *slot when it is empty and notes how to free it again.
template <typename T, typename Make>
void provide(T*& slot, std::vector<void (*)()>& release, void (*free)(), Make make) {
  if (slot) return;
  slot = make();
  release.push_back(free);
}

}  // namespace

ProcessServices::ProcessServices() {
  provide(g_playStatistics, m_release, [] { delete g_playStatistics; g_playStatistics = nullptr; },
          [] { return new PlayStatistics(stoppedClock); });
  provide(g_pushedMegas, m_release, [] { delete g_pushedMegas; g_pushedMegas = nullptr; },
          [] { return new PushedMegaLocation(); });
  provide(g_speechColours, m_release, [] { delete g_speechColours; g_speechColours = nullptr; },
          [] { return new GlobalSpeechColours(); });
  provide(g_playerHistory, m_release, [] { delete g_playerHistory; g_playerHistory = nullptr; },
          [] { return new PlayerHistoryManager(); });
  provide(g_hints, m_release, [] { delete g_hints; g_hints = nullptr; }, [] { return new Hints(); });
  provide(g_notices, m_release, [] { delete g_notices; g_notices = nullptr; }, [] { return new NoticeQueue(); });
  provide(g_minigame_encryption, m_release, [] { delete g_minigame_encryption; g_minigame_encryption = nullptr; },
          [] { return new MinigameEncryption(); });
  provide(g_minigame_cuneform, m_release, [] { delete g_minigame_cuneform; g_minigame_cuneform = nullptr; },
          [] { return new MinigameCuneform(); });
  provide(g_sceneManager, m_release, [] { delete g_sceneManager; g_sceneManager = nullptr; },
          [] { return new SceneManager(); });
  SoundRecord* record = &m_sound;
  if (!g_audioManager) {
    g_audioManager = new AudioManager(new AudioDriver_Silent(record),
                                      new MusicPlayer_Silent(record, SoundSource::GAME_MUSIC),
                                      new MusicPlayer_Silent(record, SoundSource::MENU_MUSIC));
    m_release.push_back([] { delete g_audioManager; g_audioManager = nullptr; });
  }
}

ProcessServices::~ProcessServices() {
  for (auto it = m_release.rbegin(); it != m_release.rend(); ++it) (*it)();
}

}  // namespace kz8test
