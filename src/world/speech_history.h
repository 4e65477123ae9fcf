// What the player has done, counted for the scripts to react to: how often an
// object was looked at or used, how often a scene ran, how often a subject was
// chosen, and the local values scripts set. One store per game
// (g_speechHistory, made by the Game and saved with it). Counts an interaction
// would cause wait as pending until the interaction takes the game over, so a
// click that leads nowhere counts nothing. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/xml.h"

class SpeechHistory {
 public:
  // A count to make once the interaction takes over (commitPending).
  void queueCount(const std::string& key, const std::string& counterName);
  void commitPending();
  void discardPending();

  // A stored key's value + 1, a new key 0; the script global named by the
  // counter is set to the stored value.
  void increment(const std::string& key, const std::string& counterName);
  void set(const std::string& key, int32_t value);
  void restore(const std::string& key, int32_t value) { set(key, value); }

  // The stored value: one less than the times counted, and 0 when never
  // counted (has() tells the two apart).
  int32_t count(const std::string& key) const;
  bool has(const std::string& key) const { return m_counts.count(key) != 0; }

  // kind + "-" + player + "-" + object + "-" + location: the global "result"
  // and the answer become the times counted (0 when never).
  int32_t countForObject(const char* kind, const char* object);
  // kind + "-" + player + "-" + a + "-" + b, the same way.
  int32_t countForKey(const char* kind, const char* a, const char* b);

  // One "speech-history" element per stored key, in key order.
  void save(KZ8::XMLNode* parent) const;

  const std::map<std::string, int32_t>& counts() const { return m_counts; }
  size_t pendingCount() const { return m_pendingKeys.size(); }

 private:
  int32_t timesCounted(const std::string& key);

  std::map<std::string, int32_t> m_counts;      // byte-wise key order
  std::vector<std::string> m_pendingKeys;
  std::vector<std::string> m_pendingCounters;   // script global names, parallel to the keys
};

extern SpeechHistory* g_speechHistory;
