// Location record, loading and destruction (see location.h).
#include "world/location.h"

#include <cstring>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_effects.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "system/system.h"
#include "system/texture.h"
#include "world/game.h"
#include "world/game_seams.h"
#include "world/mega.h"

Location* g_location = nullptr;

namespace {

// The default scale line 0 of a location without "scaling" elements: scale
// 1.0 everywhere, between these fractions of the logical height.
const float DEFAULT_SCALE_Y1 = 0.3f;
const float DEFAULT_SCALE_Y2 = 0.6f;
const int DEFAULT_LOGICAL_HEIGHT = 720;

const char* text(KZ8::XMLElement* element) {
  const char* t = element->GetText();
  return t ? t : "";
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

Location::Location() : m_objects(std::make_unique<Mega[]>(MAX_GAME_OBJECTS)) {
  m_router.reset();
  int logicalHeight = g_system ? g_system->logicalHeight() : DEFAULT_LOGICAL_HEIGHT;
  LocationScale& line = m_scales[0];
  line.y1 = DEFAULT_SCALE_Y1 * logicalHeight;
  line.y2 = DEFAULT_SCALE_Y2 * logicalHeight;
  line.s1 = 1.0f;
  line.s2 = 1.0f;
}

Location::~Location() {
  kz8_seam_call(kz8_game_seams().scenes.cancelAll);
  if (m_scriptEngine && m_scriptEngine->hasScript(AUDIO_TERMINATE_SCRIPT)) {
    ScriptContext terminate = m_scriptEngine->getScript(AUDIO_TERMINATE_SCRIPT);
    m_scriptEngine->Process_logic_script(terminate, false);
  }
  delete m_scriptEngine;
  m_scriptEngine = nullptr;
  delete m_renderTarget;
  m_renderTarget = nullptr;
  // The members (cues, zones, points, areas, the object slots) go with the record.
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void Location::load(const char* name, bool withAudioObjects) {
  // 1. Counters and the scripts the interface runs.
  if (g_game) g_game->m_logicFrames = 0;
  m_objectCount = 0;
  m_currentObjectIndex = 0;
  m_floorScript = ScriptContext();
  m_backButtonScript = ScriptContext();
  for (int i = 0; i < MAX_GAME_OBJECTS; ++i) m_objects[i].reset();

  // 2. Names and the drawing state.
  m_name = name;
  m_nameKey = std::string(LOCATION_NAME_KEY_PREFIX) + name;
  m_graphicsLocation = name;
  m_gridPath = kz8_format("locations/%s/grid.xml", name);
  m_backgroundCount = 0;
  m_foregroundCount = 0;
  m_lightMaskName = DEFAULT_LIGHT_MASK;
  delete m_renderTarget;
  m_renderTarget = nullptr;
  m_parallax = 1.0f;
  m_shadowMap.clear();
  for (int i = 0; i < 4; ++i) {
    m_shade[i] = 0;
    m_colour[i] = 255;
  }

  // 3. The previous location's layer images.
  if (g_resourceCaches) {
    auto& images = g_resourceCaches->layerImages();
    for (int i = 0; i < images.slotCount(); ++i) images.evict(i);
  }

  // 4. The location's own script.
  delete m_scriptEngine;
  m_scriptEngine = new KessaScript(kz8_format("locations/%s/compiled.kessa", name));

  // 5. Sound of the previous location.
  if (g_audioManager) {
    g_audioManager->stopAllSfx();
    g_audioManager->clearSfxCache();
  }

  // 6. The description; a missing one leaves the location empty.
  std::string path = kz8_format("locations/%s/%s.xml", name, name);
  FileBuffer description(DataManager::loadFile(path.c_str()));
  if (description) readXml(description.get());

  // 7.
  fitScales();
  findPlayerObject();
  kz8_seam_call(kz8_game_seams().playerHistory.addLocation, name);

  // 8. After every described object.
  if (withAudioObjects) addAudioObjects();
}

void Location::readXml(const char* buffer) {
  KZ8::XMLDocument doc;
  doc.Parse(buffer);
  if (doc.Error())
    kz8_fatal(kz8_format("locations/%s/%s.xml: %s (line %d)", m_name.c_str(), m_name.c_str(), doc.ErrorDesc(),
                         doc.ErrorRow()));
  KZ8::XMLElement* root = doc.FirstChildElement("location");
  if (root) parseElements(root->FirstChild());
}

void Location::parseElements(KZ8::XMLNode* first) {
  for (KZ8::XMLNode* node = first; node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    if (node->Type() == KZ8::XMLNode::TINYXML_ELEMENT) handleElement(node->ToElement());
  }
}

// The elements of the game core; the others (layers, lights, camera, walking,
// zones, music, the begin scene) are ignored until the location draws.
void Location::handleElement(KZ8::XMLElement* element) {
  const std::string& kind = element->ValueStr();
  if (kind == "active-player-name") {
    if (g_game) g_game->m_activePlayerName = text(element);
  } else if (kind == "object") {
    addObject(text(element));
  } else if (kind == "setglobal" || kind == "context") {
    const char* global = element->Attribute("global");
    int value = 0;
    if (!global || element->QueryIntAttribute("value", &value) != TIXML_SUCCESS)
      kz8_fatal(kz8_format("locations/%s/%s.xml: <%s> on line %d needs \"global\" and an integer \"value\"",
                           m_name.c_str(), m_name.c_str(), kind.c_str(), element->Row()));
    if (kind == "setglobal") {
      g_globalVars->setGVar(global, value);
    } else if (g_globalVars->getGVar(global) == value) {
      parseElements(element->FirstChild());
    }
  } else if (kind == "sfx") {
    uint32_t object = kz8_hash(element->Attribute("object"));
    const char* event = element->Attribute("event");
    const char* direction = element->Attribute("direction");
    int channel = 0;
    int volume = 0;
    element->QueryIntAttribute("channel", &channel);
    element->QueryIntAttribute("volume", &volume);
    if (const char* group = element->Attribute("group")) {
      m_cueManager.addGroupCue(object, event, group, direction, channel, volume);
    } else if (const char* sfx = element->Attribute("sfx")) {
      m_cueManager.addCue(object, event, sfx, direction, channel, volume);
    } else {
      kz8_fatal("<sfx> element doesn't have a 'group' or 'sfx' attribute!");
    }
  } else if (kind == "sfx-group") {
    const char* name = element->Attribute("name");
    const char* type = element->Attribute("type");
    if (!name)
      kz8_fatal(kz8_format("locations/%s/%s.xml: <sfx-group> on line %d has no \"name\"", m_name.c_str(),
                           m_name.c_str(), element->Row()));
    m_cueManager.addSfxGroup(name, element->FirstChild(), type && strcmp(type, "random") == 0);
  }
}

void Location::addObject(const char* name) {
  GameObject* object = nextFreeSlot();
  object->reset();
  object->setup(name, m_name.c_str());
  slotSetUp();
}

void Location::addAudioObjects() {
  if (m_scriptEngine->hasScript(AUDIO_INIT_SCRIPT)) {
    GameObject* object = nextFreeSlot();
    object->reset();
    object->runAudioInit();
    slotSetUp();
  }
  if (m_scriptEngine->hasScript(MUSIC_POLL_SCRIPT)) {
    GameObject* object = nextFreeSlot();
    object->reset();
    object->setupMusicPoll();
    slotSetUp();
  }
}

// The slot the next object takes; it is the current object while it is set up
// (its init script asks for itself). The audio objects get the same check as
// described ones: a full table is fatal, not a write past it.
GameObject* Location::nextFreeSlot() {
  if (m_objectCount >= static_cast<uint32_t>(MAX_GAME_OBJECTS))
    kz8_fatal(kz8_format(" Too many game objects %d %d!", static_cast<int>(m_objectCount), MAX_GAME_OBJECTS));
  m_currentObjectIndex = static_cast<int32_t>(m_objectCount);
  m_settingUp = true;
  return &m_objects[m_objectCount];
}

// The slot from nextFreeSlot is set up: it counts, and the index moves on with
// the count.
void Location::slotSetUp() {
  m_settingUp = false;
  ++m_objectCount;
  m_currentObjectIndex = static_cast<int32_t>(m_objectCount);
}

void Location::findPlayerObject() {
  m_playerFound = false;
  if (!g_game) return;
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    if (m_objects[i].m_name != g_game->m_activePlayerName) continue;
    if (m_playerFound) kz8_fatal("More than one player object found!?");
    m_playerFound = true;
    m_playerIndex = static_cast<int32_t>(i);
  }
}

void Location::fitScales() {
  for (int i = 0; i < m_scaleCount && i < MAX_SCALE_LINES; ++i) {
    LocationScale& line = m_scales[i];
    line.slope = (line.s2 - line.s1) / (line.y2 - line.y1);
    line.intercept = line.s2 - line.y2 * line.slope;
  }
}

int Location::findScale(const char* name) {
  for (int i = 0; i < MAX_SCALE_LINES; ++i)
    if (m_scales[i].id == name) return i;
  kz8_fatal(kz8_format("cant find scale indexed with name [%s]", name));
}

void Location::cameraFollowPlayer() { kz8_seam_call(kz8_game_seams().camera.followPlayer); }

// ---------------------------------------------------------------------------
// Update and drawing
// ---------------------------------------------------------------------------

void Location::update(float stepSeconds) {
  for (m_currentObjectIndex = 0; m_currentObjectIndex < static_cast<int32_t>(m_objectCount);
       ++m_currentObjectIndex) {
    Mega& object = m_objects[m_currentObjectIndex];
    if (object.m_live) object.update();
  }
  kz8_seam_call(kz8_game_seams().scenes.update, stepSeconds);
}

void Location::render(float dt) {
  g_screenEffects->draw();
  if (g_game) g_game->renderOverlay();
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

Mega& Location::slot(int index) {
  KZ8_CHECK(index >= 0 && index < MAX_GAME_OBJECTS);
  return m_objects[index];
}

GameObject* Location::giveObject(int index) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_objectCount) return nullptr;
  return &m_objects[index];
}

// Outside an object's step (the scene runners step after the object loop) the
// index is the object count: that is no object, not the slot past the last one.
// While an object is set up it is the current one, before the count includes it.
GameObject* Location::giveCurrentObject() {
  if (m_currentObjectIndex < 0 || m_currentObjectIndex >= MAX_GAME_OBJECTS) return nullptr;
  if (static_cast<uint32_t>(m_currentObjectIndex) < m_objectCount || m_settingUp)
    return &m_objects[m_currentObjectIndex];
  return nullptr;
}

GameObject* Location::findObject(const char* name) {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < m_objectCount; ++i)
    if (m_objects[i].m_name == name) return &m_objects[i];
  return nullptr;
}

GameObject* Location::findObjectByHash(uint32_t hash) {
  for (uint32_t i = 0; i < m_objectCount; ++i)
    if (m_objects[i].m_nameHash == hash) return &m_objects[i];
  return nullptr;
}

GameObject* Location::givePlayerObject() {
  if (!m_playerFound) kz8_fatal("Location::givePlayerObject says no player object in this location! :O");
  return giveObject(m_playerIndex);
}

// ---------------------------------------------------------------------------
// Animation events
// ---------------------------------------------------------------------------

void Location::handleAnimationEvent(int32_t eventId, GameObject* object, bool forward) {
  bool footstep = eventId == EVENT_FOOTSTEP_1 || eventId == EVENT_FOOTSTEP_2 ||
                  (eventId >= EVENT_FOOTSTEP_SHUFFLE_1 && eventId <= EVENT_FOOTSTEP_SHUFFLE_5);
  // Footsteps play from the footstep areas, which arrive with walking.
  if (footstep) return;
  m_cueManager.fireCue(eventId, object->m_nameHash, forward);
}
