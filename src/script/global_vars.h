// Script globals: the named integers through which scripts, the speech history,
// hints, puzzles and the engine keep the story's state. Defined once per game by
// "globals/globals.xml" (root "globals", one element per global with the
// attributes "name" and "value"); no global is added or removed afterwards. The
// ones changed since then are written into saved games. Owned by the Game.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/xml.h"

struct GlobalVar {
  int32_t value = 0;
  uint32_t hash = 0;  // kz8_hash of the name
  std::string name;
  bool dirty = false;  // changed since the game was made: saved
};

class GlobalVars {
 public:
  // Loads "globals/globals.xml" through the data manager.
  GlobalVars();
  // Loads the given definition text instead (tests and tools).
  explicit GlobalVars(const std::string& xmlText);

  void load(const char* xmlText);
  GlobalVar& findGVar(const char* name);  // fatal for a name not defined
  int32_t getGVar(const char* name);
  void setGVar(const char* name, int32_t value, int flag = 0);  // flag unused
  void incGVar(const char* name);
  void decGVar(const char* name);
  // Appends a "flag" element (name, value) to node for every changed global.
  void save(KZ8::XMLNode* node) const;

  const std::map<std::string, GlobalVar, std::less<>>& all() const { return m_vars; }

 private:
  void defineDebugStart();

  // By byte-wise order of the names; looked up by C string without a copy.
  std::map<std::string, GlobalVar, std::less<>> m_vars;
};

extern GlobalVars* g_globalVars;
