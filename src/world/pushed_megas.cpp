// Saved character positions (see pushed_megas.h).
#include "world/pushed_megas.h"

#include "core/log.h"
#include "core/truncate.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/mega.h"

PushedMegaLocation* g_pushedMegas = nullptr;

// A null name is stored as an empty string.
void PushedMegaLocation::setLocationName(const char* name) { m_locationName = name ? name : ""; }

void PushedMegaLocation::add(const char* name, int x, int y, int dir, bool hotspot) {
  if (dir < 0 || dir >= NUM_DIRS) return;
  m_entries.push_back(PushedMega{name ? name : "", static_cast<float>(x), static_cast<float>(y), dir, hotspot});
}

void PushedMegaLocation::addFromMega(Mega& mega) {
  // The direction is taken as the character has it, without the range check that add makes.
  const WorldPoint* feet = mega.givePosition();
  m_entries.push_back(PushedMega{mega.m_name, feet->x, feet->y, mega.m_direction, mega.m_hotspotLive});
}

void PushedMegaLocation::exclude(const char* name) {
  if (!name) return;
  for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
    // Only the first matching entry goes. Returning straight after the erase also keeps the loop
    // from using the erased iterator.
    if (entry->mega == name) {
      m_entries.erase(entry);
      return;
    }
  }
}

void PushedMegaLocation::restore() {
  // With no location, or positions that belong to another location, nothing changes and the
  // entries are kept.
  if (!g_location || m_locationName != g_location->name()) return;
  for (const PushedMega& entry : m_entries) {
    GameObject* object = g_location->findObject(entry.mega.c_str());
    if (!object)
      kz8_fatal(kz8_format("trying to reset position for %s but not found. Likely #save_mega_positions mismatch",
                           entry.mega.c_str()));
    // Every slot of a location is a Mega.
    static_cast<Mega*>(object)->placeAtPushedPosition(WorldPoint{entry.x, entry.y}, entry.dir, entry.hotspot);
  }
  // Emptying the entries after placing means a second call places nothing.
  m_entries.clear();
  m_locationName = PUSHED_MEGAS_RESTORED_LOCATION;
  g_gameRecord->m_pushedLocations.clear();
}

void PushedMegaLocation::save(KZ8::XMLNode* node) const {
  // The location name alone is never written.
  if (m_entries.empty()) return;
  auto* location = new KZ8::XMLElement("pushed_mega_location");
  location->LinkEndChild(new TiXmlText(m_locationName.c_str()));
  node->LinkEndChild(location);
  // Each "pushed_mega" element is a sibling of "pushed_mega_location" under node, not its child.
  for (const PushedMega& entry : m_entries) {
    auto* element = new KZ8::XMLElement("pushed_mega");
    element->SetAttribute("mega", entry.mega.c_str());
    // The position is truncated to whole world units.
    element->SetAttribute("x", kz8_trunc_to_int(entry.x));
    element->SetAttribute("y", kz8_trunc_to_int(entry.y));
    element->SetAttribute("dir", entry.dir);
    element->SetAttribute("hotspot", entry.hotspot ? "true" : "false");
    node->LinkEndChild(element);
  }
}
