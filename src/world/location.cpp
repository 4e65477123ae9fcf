// The location record: construction, the loading steps, destruction, objects
// and the logic step (see location.h).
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
#include "script/scene_manager.h"
#include "system/system.h"
#include "system/texture.h"
#include "world/game_record.h"
#include "world/mega.h"
#include "world/player_history.h"

Location* g_location = nullptr;

namespace {

// The default scale line 0 of a location without "scaling" elements: scale
// 1.0 everywhere, between these fractions of the logical height.
const float DEFAULT_SCALE_Y1 = 0.3f;
const float DEFAULT_SCALE_Y2 = 0.6f;
const int DEFAULT_LOGICAL_HEIGHT = 720;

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
  // Not counted, so fitScales never touches it: fitted here, it gives 1.0.
  line.fit();
}

Location::~Location() {
  g_sceneManager->cancelAll();
  if (m_scriptEngine && m_scriptEngine->hasScript(AUDIO_TERMINATE_SCRIPT)) {
    ScriptContext terminate = m_scriptEngine->getScript(AUDIO_TERMINATE_SCRIPT);
    m_scriptEngine->Process_logic_script(terminate, false);
  }
  delete m_scriptEngine;
  m_scriptEngine = nullptr;
  deleteRenderTarget();
  // The members (cues, zones, points, areas, the object slots) go with the record.
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void Location::load(const char* name, bool withAudioObjects) {
  // 1. Counters and the scripts the interface runs.
  g_gameRecord->m_logicFrames = 0;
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
  deleteRenderTarget();
  m_parallax = 1.0f;
  m_shadowMap.clear();
  for (int i = 0; i < 4; ++i) {
    m_shade[i] = 0;
    m_colour[i] = 255;
  }

  // 3. The previous location's layer images.
  auto& images = g_resourceCaches->layerImages();
  for (int i = 0; i < images.slotCount(); ++i) images.evict(i);

  // 4. The location's own script.
  delete m_scriptEngine;
  m_scriptEngine = new KessaScript(kz8_format("locations/%s/compiled.kessa", name));

  // 5. Sound of the previous location.
  g_audioManager->stopAllSfx();
  g_audioManager->clearSfxCache();

  // 6. The description; a missing one leaves the location empty.
  std::string path = kz8_format("locations/%s/%s.xml", name, name);
  FileBuffer description(DataManager::loadFile(path.c_str()));
  if (description) readXml(description.get());

  // 7.
  fitScales();
  findPlayerObject();
  g_playerHistory->addLocation();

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
  int lightIndex = 0;  // every list, a matching context's too, fills the lights from light 0
  for (KZ8::XMLNode* node = first; node; node = node->NextSibling()) {
    KZ8_CHECK(node->Type() == KZ8::XMLNode::TINYXML_ELEMENT || node->Type() == KZ8::XMLNode::TINYXML_COMMENT);
    if (node->Type() == KZ8::XMLNode::TINYXML_ELEMENT) handleElement(node->ToElement(), lightIndex);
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
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    if (m_objects[i].m_name != g_gameRecord->m_activePlayerName) continue;
    if (m_playerFound) kz8_fatal("More than one player object found!?");
    m_playerFound = true;
    m_playerIndex = static_cast<int32_t>(i);
  }
}

void LocationScale::fit() {
  slope = (s2 - s1) / (y2 - y1);
  intercept = s2 - y2 * slope;
}

void Location::fitScales() {
  for (int i = 0; i < m_scaleCount && i < MAX_SCALE_LINES; ++i) m_scales[i].fit();
}

float Location::scaleAt(int line, float y) const {
  if (line < 0 || line >= MAX_SCALE_LINES) line = 0;
  return m_scales[line].scaleAt(y);
}

int Location::findScale(const char* name) {
  for (int i = 0; i < MAX_SCALE_LINES; ++i)
    if (m_scales[i].id == name) return i;
  kz8_fatal(kz8_format("cant find scale indexed with name [%s]", name));
}

void Location::cameraFollowPlayer() {
  if (!m_playerFound) return;
  m_camera.followPlayer(givePlayerObject(), m_backgroundCount, m_foregroundCount, m_parallax, this);
}

// ---------------------------------------------------------------------------
// Logic step
// ---------------------------------------------------------------------------

void Location::update(float stepSeconds) {
  for (m_currentObjectIndex = 0; m_currentObjectIndex < static_cast<int32_t>(m_objectCount);
       ++m_currentObjectIndex) {
    Mega& object = m_objects[m_currentObjectIndex];
    if (object.m_live) object.update();
  }
  g_sceneManager->update(stepSeconds);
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
