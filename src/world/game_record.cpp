// The running game's record (see game_record.h).
#include "world/game_record.h"

#include <cstring>

#include "core/config_manager.h"
#include "core/log.h"
#include "world/world_events.h"

GameRecord* g_gameRecord = nullptr;

namespace {

// The main menu's Tutorial puts the player's classic layout aside in this key.
constexpr const char* WAS_CLASSIC_INVENTORY_KEY = "was_classic_inv";
constexpr const char* CLASSIC_INVENTORY_KEY = "classic_inv";
constexpr int CLASSIC_INVENTORY_RESTORED = 42;  // any value: the key's presence is the setting

}  // namespace

// ---------------------------------------------------------------------------
// Location stack
// ---------------------------------------------------------------------------

void GameRecord::setLocation(const char* name) {
  m_locationName = name;
  m_changePending = true;
}

void GameRecord::pushLocation(const char* name) {
  m_pushedLocations.push_back(m_locationName);
  setLocation(name);
  g_worldEvents->cancelInventoryReopen();
}

void GameRecord::popLocation() {
  if (m_changePending || m_pushedLocations.empty()) return;
  m_changePending = true;
  m_locationName = m_pushedLocations.back();
  m_pushedLocations.pop_back();
  g_worldEvents->cancelInventoryReopen();
}

void GameRecord::popPushedLocations(int n) {
  for (int i = 0; i < n; ++i) {
    KZ8_CHECK(m_pushedLocations.size());
    m_pushedLocations.pop_back();
  }
}

// ---------------------------------------------------------------------------
// Counters and clock
// ---------------------------------------------------------------------------

void GameRecord::setPercent(int n) {
  // The check keeps the text ("n<=100") the game has always printed.
  static_assert(MAX_GAME_PERCENT == 100, "the check's text names the limit");
  KZ8_CHECK(n<=100);
  m_percent = n;
}

uint32_t GameRecord::giveGameTime() const { return kz8_game_clock_ms(m_logicFrames); }

uint32_t kz8_game_clock_ms(int32_t logicFrames) {
  // The step length is a float; the product is taken in extended precision, as
  // every clock reader (timed pauses, speech, talking heads) must agree on it.
  long double ms = static_cast<long double>(logicFrames) * static_cast<long double>(LOGIC_STEP_SECONDS) * 1000.0L;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ms)));
}

uint32_t kz8_game_time_ms() { return g_gameRecord ? g_gameRecord->giveGameTime() : 0; }

int kz8_speech_time_ms(const char* text) {
  return SPEECH_MS_PER_CHARACTER * static_cast<int>(strlen(text)) + SPEECH_MS_BASE;
}

// ---------------------------------------------------------------------------
// The tutorial's inventory layout
// ---------------------------------------------------------------------------

void kz8_restore_classic_inventory() {
  if (!g_configManager || !g_configManager->hasKey(WAS_CLASSIC_INVENTORY_KEY)) return;
  g_configManager->setInt(CLASSIC_INVENTORY_KEY, CLASSIC_INVENTORY_RESTORED);
  g_configManager->erase(WAS_CLASSIC_INVENTORY_KEY);
}
