// Animation sound cues of one location: which sound (or which sound group)
// plays when a given object's animation reaches a given event, in which playing
// direction, on which effect channel and at which volume. Event names map to
// event ids through one process-wide table read from "globals/events.xml" by
// the first CueManager made. Each Location owns one CueManager, filled by its
// description's cue and sound-group elements. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xml.h"

// The playing direction a cue answers to.
enum CueDirection : int32_t {
  CUE_FORWARD = 0,
  CUE_BACKWARD = 1,
  CUE_BOTH = 2,
};

struct Cue {
  int32_t channel = 0;      // logical effect channel, mapped when played
  int32_t volume = 0;       // percent
  uint32_t objectKey = 0;   // name hash of the object
  std::string sound;
  std::string group;
  int32_t eventId = 0;
  int32_t direction = CUE_BOTH;
  bool isGroup = false;     // plays the next sound of `group` instead of `sound`
};

struct SfxGroup {
  std::string name;
  std::vector<std::string> sounds;
  bool random = false;
  int32_t lastIndex = 0;  // the last sequential (or random) pick
};

struct CueEvent {
  int32_t id = 0;
  std::string name;
};

class CueManager {
 public:
  CueManager();  // the first one in the process reads the event table

  // The id of a named event; an unknown name is fatal.
  int32_t resolveEvent(const char* name);

  void addCue(uint32_t objectKey, const char* eventName, const char* sound, const char* direction,
              int channel, int volume);
  void addGroupCue(uint32_t objectKey, const char* eventName, const char* group, const char* direction,
                   int channel, int volume);
  // A group from the "sfx-group-item" children starting at firstChild.
  void addSfxGroup(const char* name, KZ8::XMLNode* firstChild, bool random);
  void addSfxGroupItem(SfxGroup& group, const char* sound);

  // Plays the first cue for this event and object that answers to the playing
  // direction; at most one per call.
  void fireCue(int32_t eventId, uint32_t objectKey, bool forward);
  // The next sound of a named group (footsteps).
  void fireGroupCue(const char* group, int channel, int volume);
  // The next sound of a named group; an unknown group is fatal. An empty group
  // answers null (nothing to play).
  const char* processGroupCue(const char* group);

  const std::vector<Cue>& cues() const { return m_cues; }
  const std::vector<SfxGroup>& groups() const { return m_groups; }

 private:
  void playCueSound(const char* sound, int channel, int volume);
  void appendCue(Cue cue, const char* eventName, const char* direction);

  std::vector<Cue> m_cues;
  std::vector<SfxGroup> m_groups;
  int32_t m_eventsLoaded = 0;  // events this instance read (the first one only)
};

// The process-wide event table (read by the first CueManager).
const std::vector<CueEvent>& kz8_cue_events();
// Empties the table and lets the next CueManager read the file again: for tests
// that swap the data folder.
void kz8_reset_cue_events();
