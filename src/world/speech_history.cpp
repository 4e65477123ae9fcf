// The speech history (see speech_history.h).
#include "world/speech_history.h"

#include "script/global_vars.h"
#include "world/game_record.h"
#include "world/location.h"

// This stays null until a store is assigned, so callers need it set before use.
SpeechHistory* g_speechHistory = nullptr;

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

// With no game record or no location, the key gets an empty segment rather than failing.
std::string playerName() { return g_gameRecord ? g_gameRecord->m_activePlayerName : std::string(); }
std::string locationName() { return g_location ? g_location->name() : std::string(); }

void setGlobal(const std::string& name, int32_t value) {
  g_globalVars->setGVar(name.c_str(), value);
}

}  // namespace

void SpeechHistory::queueCount(const std::string& key, const std::string& counterName) {
  // The keys and their counter names are pushed together so the two vectors stay parallel by
  // index. Duplicate keys are allowed.
  m_pendingKeys.push_back(key);
  m_pendingCounters.push_back(counterName);
}

void SpeechHistory::commitPending() {
  // Pending counts are applied in queue order, so a key queued twice is incremented twice. Both
  // lists are then emptied.
  for (size_t i = 0; i < m_pendingKeys.size(); ++i) increment(m_pendingKeys[i], m_pendingCounters[i]);
  discardPending();
}

void SpeechHistory::discardPending() {
  m_pendingKeys.clear();
  m_pendingCounters.clear();
}

void SpeechHistory::increment(const std::string& key, const std::string& counterName) {
  auto it = m_counts.find(key);
  // A new key stores 0 and the next increment stores 1. The counter global receives the stored
  // value, not the times counted.
  const int32_t value = it == m_counts.end() ? 0 : it->second + 1;
  m_counts[key] = value;
  setGlobal(counterName, value);
}

void SpeechHistory::set(const std::string& key, int32_t value) { m_counts[key] = value; }

int32_t SpeechHistory::count(const std::string& key) const {
  auto it = m_counts.find(key);
  return it == m_counts.end() ? 0 : it->second;
}

int32_t SpeechHistory::timesCounted(const std::string& key) {
  auto it = m_counts.find(key);
  // For example, a key never counted gives 0, and a key counted twice (stored 1) gives 2. The
  // global "result" is set either way.
  const int32_t times = it == m_counts.end() ? 0 : it->second + 1;
  setGlobal("result", times);
  return times;
}

int32_t SpeechHistory::countForObject(const char* kind, const char* object) {
  // For example, kind "look" and object "door" give "look-<player>-door-<location>". A null kind
  // or object gives an empty segment.
  return timesCounted(std::string(orEmpty(kind)) + "-" + playerName() + "-" + orEmpty(object) + "-" +
                      locationName());
}

int32_t SpeechHistory::countForKey(const char* kind, const char* a, const char* b) {
  return timesCounted(std::string(orEmpty(kind)) + "-" + playerName() + "-" + orEmpty(a) + "-" + orEmpty(b));
}

void SpeechHistory::save(KZ8::XMLNode* parent) const {
  // std::map iterates in key order, so the saved elements come out sorted byte-wise.
  for (const auto& [key, value] : m_counts) {
    KZ8::XMLElement element("speech-history");
    element.SetAttribute("flag", key);
    element.SetAttribute("value", value);
    parent->InsertEndChild(element);
  }
}
