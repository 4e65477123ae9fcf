// The colours of speakers' speech text, read once from "globals/colours.xml"
// and kept for the whole process (g_speechColours). The speech code colours a
// speaking object from it; a speaker without an entry keeps the object's own
// colour. Main thread only.
#pragma once

#include <map>
#include <string>

#include "system/system.h"

class GameObject;

class GlobalSpeechColours {
 public:
  GlobalSpeechColours();  // reads "globals/colours.xml"; a missing file gives no entries
  // Reads a description from memory (tests, tools).
  explicit GlobalSpeechColours(const char* xmlText);

  // When the speaker has an entry, the object's speech colour becomes it.
  void applyColour(GameObject* object, const char* speaker) const;
  // The stored colour of a speaker; false when there is none.
  bool find(const char* speaker, Colour* colour) const;
  size_t size() const { return m_colours.size(); }

 private:
  void load(const char* xmlText);

  std::map<std::string, Colour> m_colours;  // by speaker name, byte-wise
};

extern GlobalSpeechColours* g_speechColours;
