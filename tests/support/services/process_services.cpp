#include "support/services/process_services.h"

#include <type_traits>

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

// Frees the service in one slot.
template <auto& slot>
void release() {
  delete slot;
  slot = nullptr;
}

// Fills the slot with a new service unless it holds one, and notes how to free it.
template <auto& slot, typename... Args>
void provide(std::vector<void (*)()>& releases, Args... args) {
  using Service = std::remove_reference_t<decltype(*slot)>;
  if (slot) return;
  slot = new Service(args...);
  releases.push_back(&release<slot>);
}

}  // namespace

ProcessServices::ProcessServices() {
  provide<g_playStatistics>(m_release, stoppedClock);
  provide<g_pushedMegas>(m_release);
  provide<g_speechColours>(m_release);
  provide<g_playerHistory>(m_release);
  provide<g_hints>(m_release);
  provide<g_notices>(m_release);
  provide<g_minigame_encryption>(m_release);
  provide<g_minigame_cuneform>(m_release);
  provide<g_sceneManager>(m_release);
  if (!g_audioManager) {
    g_audioManager = new AudioManager(new AudioDriver_Silent(&m_sound),
                                      new MusicPlayer_Silent(&m_sound, SoundSource::GAME_MUSIC),
                                      new MusicPlayer_Silent(&m_sound, SoundSource::MENU_MUSIC));
    m_release.push_back(&release<g_audioManager>);
  }
}

ProcessServices::~ProcessServices() {
  for (auto it = m_release.rbegin(); it != m_release.rend(); ++it) (*it)();
}

}  // namespace kz8test
