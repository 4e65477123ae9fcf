// Animation sound cues (see cue_manager.h).
#include "world/cue_manager.h"

#include <cstdlib>
#include <cstring>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/log.h"

namespace {

const char* const EVENTS_PATH = "globals/events.xml";

// Filled once per process by loadEvents, in file order; resolveEvent takes the first entry with a
// matching name, so a duplicate name later in the file never resolves.
std::vector<CueEvent> s_events;
// Set before the read, so a missing file is not read again by later CueManagers; only
// kz8_reset_cue_events clears it.
bool s_eventsLoaded = false;

// Reads "globals/events.xml"; a missing file leaves the table empty.
int32_t loadEvents() {
  size_t size = 0;
  FileBuffer text(DataManager::loadFile(EVENTS_PATH, &size));
  if (!text) return 0;
  KZ8::XMLDocument doc;
  doc.Parse(text.get());
  // A parse error stops the game with the file's line instead of leaving a partial table.
  if (doc.Error()) kz8_fatal(kz8_format("%s: %s (line %d)", EVENTS_PATH, doc.ErrorDesc(), doc.ErrorRow()));
  KZ8::XMLNode* root = doc.FirstChild("events");
  if (!root) return 0;
  int32_t count = 0;
  for (KZ8::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    // Only elements and comments may sit under the root; elements with other names are skipped
    // below, anything else is a failed check.
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* element = node->ToElement();
    if (!element || element->ValueStr() != "event") continue;
    // An event without its name or id could never be matched as meant: the
    // file is wrong, say where.
    const char* name = element->Attribute("name");
    int id = 0;
    if (!name || element->QueryIntAttribute("ID", &id) != TIXML_SUCCESS)
      kz8_fatal(kz8_format("%s: <event> on line %d needs \"name\" and an integer \"ID\"", EVENTS_PATH,
                           element->Row()));
    s_events.push_back({id, name});
    ++count;
  }
  return count;
}

// A null or unrecognised direction text answers to both playing directions.
int32_t directionFromText(const char* text) {
  if (text && strcmp(text, "forward") == 0) return CUE_FORWARD;
  if (text && strcmp(text, "backward") == 0) return CUE_BACKWARD;
  return CUE_BOTH;
}

// Forward play matches CUE_FORWARD and CUE_BOTH cues, backward play matches CUE_BACKWARD and
// CUE_BOTH cues.
bool answersTo(const Cue& cue, bool forward) {
  return forward ? cue.direction != CUE_BACKWARD : cue.direction != CUE_FORWARD;
}

}  // namespace

const std::vector<CueEvent>& kz8_cue_events() { return s_events; }

void kz8_reset_cue_events() {
  s_events.clear();
  s_eventsLoaded = false;
}

CueManager::CueManager() {
  // Only the first CueManager reads the file, so m_eventsLoaded stays 0 in every later one.
  if (!s_eventsLoaded) {
    s_eventsLoaded = true;
    m_eventsLoaded = loadEvents();
  }
}

int32_t CueManager::resolveEvent(const char* name) {
  // A linear search; a null name matches no entry and falls through to the fatal error.
  for (const CueEvent& event : s_events)
    if (name && event.name == name) return event.id;
  kz8_fatal(kz8_format("CueManager::resolveEvent can't resolve event name %s", name ? name : "(null)"));
}

void CueManager::appendCue(Cue cue, const char* eventName, const char* direction) {
  // The event is resolved before the cue is stored, so an unknown event name stops the game before
  // anything is queued or preloaded.
  cue.eventId = resolveEvent(eventName);
  cue.direction = directionFromText(direction);
  m_cues.push_back(std::move(cue));
}

void CueManager::addCue(uint32_t objectKey, const char* eventName, const char* sound, const char* direction,
                        int channel, int volume) {
  Cue cue;
  cue.channel = channel;
  cue.volume = volume;
  cue.objectKey = objectKey;
  cue.sound = sound ? sound : "";
  appendCue(std::move(cue), eventName, direction);
  // Preloaded after the cue is stored; group cues have no preload here, their sounds are preloaded
  // as the group's items are read.
  g_audioManager->loadSfx(sound, true);
}

void CueManager::addGroupCue(uint32_t objectKey, const char* eventName, const char* group, const char* direction,
                             int channel, int volume) {
  Cue cue;
  cue.channel = channel;
  cue.volume = volume;
  cue.objectKey = objectKey;
  cue.group = group ? group : "";
  cue.isGroup = true;
  appendCue(std::move(cue), eventName, direction);
}

void CueManager::addSfxGroup(const char* name, KZ8::XMLNode* firstChild, bool random) {
  SfxGroup group;
  group.name = name ? name : "";
  group.random = random;
  for (KZ8::XMLNode* node = firstChild; node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    KZ8::XMLElement* element = node->ToElement();
    if (!element || element->ValueStr() != "sfx-group-item") continue;
    addSfxGroupItem(group, element->GetText());
  }
  // The group is stored only after all its items, in document order, so item indices match the
  // file.
  m_groups.push_back(std::move(group));
}

void CueManager::addSfxGroupItem(SfxGroup& group, const char* sound) {
  // An empty item would name "audio/sfx/.ogg": keep the slot (picks stay in
  // step with the file) but there is nothing to preload.
  group.sounds.push_back(sound ? sound : "");
  if (sound && g_audioManager) g_audioManager->loadSfx(sound, true);
}

void CueManager::playCueSound(const char* sound, int channel, int volume) {
  if (!sound || !*sound || !g_audioManager) return;
  // Volume is a percent scaled to 0..1 (80 gives 0.8); the logical channel goes through
  // mapSfxChannel.
  g_audioManager->playSfx(sound, g_audioManager->mapSfxChannel(channel), volume * 0.01f, false);
}

void CueManager::fireCue(int32_t eventId, uint32_t objectKey, bool forward) {
  for (const Cue& cue : m_cues) {
    // Cues are tried in the order they were added; the first match plays and ends the search, even
    // when its group yields nothing to play.
    if (cue.eventId != eventId || cue.objectKey != objectKey || !answersTo(cue, forward)) continue;
    playCueSound(cue.isGroup ? processGroupCue(cue.group.c_str()) : cue.sound.c_str(), cue.channel, cue.volume);
    return;
  }
}

void CueManager::fireGroupCue(const char* group, int channel, int volume) {
  playCueSound(processGroupCue(group), channel, volume);
}

const char* CueManager::processGroupCue(const char* name) {
  for (SfxGroup& group : m_groups) {
    // The first group with the name wins; a null name skips them all and ends in the fatal error.
    if (!name || group.name != name) continue;
    const int32_t count = static_cast<int32_t>(group.sounds.size());
    // A group without items has nothing to play.
    if (count == 0) return nullptr;
    if (group.random) {
      // Random picks may repeat the previous sound.
      group.lastIndex = rand() % count;
    } else {
      // Sequential picks advance before reading and wrap: lastIndex starts at 0, so with three
      // sounds the picks go 1, 2, 0, 1.
      group.lastIndex = group.lastIndex + 1 >= count ? 0 : group.lastIndex + 1;
    }
    return group.sounds[group.lastIndex].c_str();
  }
  kz8_fatal(kz8_format("processGroupCue cant find %s", name ? name : "(null)"));
}
