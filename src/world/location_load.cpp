// The location description's elements (see location.h): layers, grading and
// the shadow map, lights, the camera, scale lines, the router and its grid,
// walk and footstep areas, walk points, music and the drop zones, beside the
// game elements (the player, objects, globals, contexts and sound cues).
//
// An attribute the element cannot do without is required: a missing one, or
// one that is not a number where a number is wanted, is the fatal error naming
// the description, the element and the attribute. Limits of the fixed tables
// are fatal at load, so that drawing and play can trust what was read.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/audio_manager.h"
#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "system/system.h"
#include "world/game_record.h"
#include "world/world_events.h"
#include "world/hints.h"
#include "world/location.h"
#include "world/speech_history.h"
#include "world/walk_grid.h"

namespace {

const char* text(KZ8::XMLElement* element) {
  const char* t = element->GetText();
  return t ? t : "";
}


bool isText(const char* value, const char* expected) { return value && strcmp(value, expected) == 0; }

// The whole text as a decimal integer.
bool parseInt(const char* value, int* out) {
  if (!value || !*value) return false;
  errno = 0;
  char* end = nullptr;
  long parsed = strtol(value, &end, 10);
  if (*end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *out = static_cast<int>(parsed);
  return true;
}

uint8_t byteOf(int value) {
  if (value < 0) return 0;
  if (value > 255) return 255;
  return static_cast<uint8_t>(value);
}

// The footstep events a "poly-footstep-area" may name, in id order from 19.
const char* const SHUFFLE_EVENTS[] = {"FOOTSTEP_SHUFFLE_1", "FOOTSTEP_SHUFFLE_2", "FOOTSTEP_SHUFFLE_3",
                                      "FOOTSTEP_SHUFFLE_4", "FOOTSTEP_SHUFFLE_5"};

// Lock names of the camera element, in mode order from 1.
const char* const LOCK_X_NAMES[] = {"left", "right", "centre"};
const char* const LOCK_Y_NAMES[] = {"top", "bottom", "centre"};

}  // namespace


// ---------------------------------------------------------------------------
// Element dispatch
// ---------------------------------------------------------------------------

void Location::handleElement(KZ8::XMLElement* element, int& lightIndex) {
  const std::string& kind = element->ValueStr();
  if (kind == "active-player-name") {
    g_gameRecord->m_activePlayerName = text(element);
  } else if (kind == "graphics-location") {
    m_graphicsLocation = text(element);
  } else if (kind == "floor-script") {
    m_floorScript = m_scriptEngine->getScript(text(element));
  } else if (kind == "object") {
    addObject(text(element));
  } else if (kind == "poly-walk-area") {
    m_walkAreas.add(m_name, requireText(element, "name"));
  } else if (kind == "poly-footstep-area") {
    readFootstepArea(element);
  } else if (kind == "foreground" || kind == "background") {
    readLayer(element, kind == "background");
  } else if (kind == "colour") {
    readColour(element);
  } else if (kind == "shadowmap") {
    readShadowMap(element);
  } else if (kind == "lightcast") {
    readLightcast(element, lightIndex);
  } else if (kind == "camera") {
    readCamera(element);
  } else if (kind == "scaling") {
    readScaling(element);
  } else if (kind == "player-walking") {
    if (isText(text(element), "no")) m_playerMayWalk = false;
  } else if (kind == "back-button") {
    if (isText(text(element), "yes") && g_location) g_location->m_backButtonShown = true;
  } else if (kind == "back-button-script") {
    m_backButtonScript = m_scriptEngine->getScript(text(element));
  } else if (kind == "router") {
    readRouter(element);
  } else if (kind == "grid") {
    kz8_fatal("do not use <grid>");
  } else if (kind == "setglobal" || kind == "context") {
    const char* global = requireText(element, "global");
    int value = requireInt(element, "value");
    if (kind == "setglobal") {
      g_globalVars->setGVar(global, value);
    } else if (g_globalVars->getGVar(global) == value) {
      parseElements(element->FirstChild());
    }
  } else if (kind == "block") {
    m_router.block(requireInt(element, "x"), requireInt(element, "y"));
  } else if (kind == "unblock") {
    m_router.unblock(requireInt(element, "x"), requireInt(element, "y"));
  } else if (kind == "walk-position") {
    readWalkPosition(element);
  } else if (kind == "music") {
    readMusic(element);
  } else if (kind == "lift-snap") {
    int snap = 0;
    if (!parseInt(text(element), &snap)) elementError(element, "needs an integer as its text");
    m_liftSnap = static_cast<float>(snap);
  } else if (kind == "lift-zone") {
    readLiftZone(element);
  } else if (kind == "map-zone") {
    readMapZone(element);
  } else if (kind == "sfx") {
    uint32_t object = kz8_hash(requireText(element, "object"));
    const char* event = requireText(element, "event");
    const char* direction = requireText(element, "direction");
    int channel = requireInt(element, "channel");
    int volume = requireInt(element, "volume");
    if (const char* group = element->Attribute("group")) {
      m_cueManager.addGroupCue(object, event, group, direction, channel, volume);
    } else if (const char* sfx = element->Attribute("sfx")) {
      m_cueManager.addCue(object, event, sfx, direction, channel, volume);
    } else {
      kz8_fatal("<sfx> element doesn't have a 'group' or 'sfx' attribute!");
    }
  } else if (kind == "sfx-group") {
    const char* type = element->Attribute("type");
    m_cueManager.addSfxGroup(requireText(element, "name"), element->FirstChild(), isText(type, "random"));
  } else if (kind == "begin-scene") {
    const char* scene = element->GetText();
    if (!scene) elementError(element, "names no scene");
    beginScene(scene);
  } else if (kind == "inventory" || kind == "remove-inventory") {
    // A carried item given or taken: type absent or "object" an object,
    // "telephone" a phone number, any other an object; "knowledge" items are
    // no more.
    const char* item = requireText(element, "item");
    const char* owner = requireText(element, "owner");
    const char* type = element->Attribute("type");
    if (isText(type, "knowledge")) kz8_fatal("knowledge inventory no more");
    if (kind == "remove-inventory") {
      g_worldEvents->carriedItemTaken(owner, item);
    } else {
      g_worldEvents->carriedItemGiven(owner, item, isText(type, "telephone") ? 2 : 0);
    }
  } else if (kind == "hint-start") {
    g_hints->setStartHint(text(element));
  }
  // "show-ui" has no effect; elements of any other name are ignored.
}

// The location's opening scene: the player stands, the scene starts (the
// globals' "missing-location-begin-scene" when the location has none of that
// name), and no speech loop or pending count is left over from before.
void Location::beginScene(const char* name) {
  if (GameObject* player = findObject(g_gameRecord->m_activePlayerName.c_str())) {
    player->resetActions();
    player->pushAction(ACTION_STAND);
    player->nextAction();
  }
  kz8_scene_begin(name);
  g_worldEvents->clearSpeechMenus();
  if (g_gameRecord->globalsScript()) g_gameRecord->globalsScript()->clearLoops();
  if (m_scriptEngine) m_scriptEngine->clearLoops();
  g_speechHistory->commitPending();
}

// ---------------------------------------------------------------------------
// Required attributes
// ---------------------------------------------------------------------------

void Location::elementError(KZ8::XMLElement* element, const char* problem) {
  // problem may not come from kz8_format's buffer, which this call reuses.
  std::string what = problem;
  kz8_fatal(kz8_format("locations/%s/%s.xml: <%s> on line %d %s", m_name.c_str(), m_name.c_str(),
                       element->Value(), element->Row(), what.c_str()));
}

int Location::requireInt(KZ8::XMLElement* element, const char* attribute) {
  int value = 0;
  if (element->QueryIntAttribute(attribute, &value) != TIXML_SUCCESS)
    elementError(element, (std::string("needs the integer attribute \"") + attribute + "\"").c_str());
  return value;
}

double Location::requireReal(KZ8::XMLElement* element, const char* attribute) {
  double value = 0.0;
  if (element->QueryDoubleAttribute(attribute, &value) != TIXML_SUCCESS)
    elementError(element, (std::string("needs the number attribute \"") + attribute + "\"").c_str());
  return value;
}

const char* Location::requireText(KZ8::XMLElement* element, const char* attribute) {
  const char* value = element->Attribute(attribute);
  if (!value) elementError(element, (std::string("needs the attribute \"") + attribute + "\"").c_str());
  return value;
}

// ---------------------------------------------------------------------------
// Layers, grading, shadow map, lights
// ---------------------------------------------------------------------------

void Location::readLayer(KZ8::XMLElement* element, bool background) {
  if (background) {
    if (m_backgroundCount >= MAX_background_layers)
      kz8_fatal(kz8_format("Too many background layers! (MAX: %d)", MAX_background_layers));
    m_backgroundLayers[m_backgroundCount++] = text(element);
    if (m_backgroundCount == 1) setupBackground();
  } else {
    if (m_foregroundCount >= MAX_foreground_layers)
      kz8_fatal(kz8_format("Too many foreground layers! (MAX: %d)", MAX_foreground_layers));
    m_foregroundLayers[m_foregroundCount++] = text(element);
  }
}

void Location::readColour(KZ8::XMLElement* element) {
  m_colour[0] = byteOf(requireInt(element, "r"));
  m_colour[1] = byteOf(requireInt(element, "g"));
  m_colour[2] = byteOf(requireInt(element, "b"));
  m_colour[3] = 255;
}

void Location::readShadowMap(KZ8::XMLElement* element) {
  static const char* const SHADE[3] = {"shadeR", "shadeG", "shadeB"};
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    if (element->QueryIntAttribute(SHADE[i], &value) == TIXML_SUCCESS) m_shade[i] = byteOf(value);
  }
  float alpha = static_cast<float>(requireReal(element, "shadeA"));
  const char* map = element->Attribute("map");
  if (!map) map = DEFAULT_SHADOW_MAP;
  if (strncmp(map, DEFAULT_SHADOW_MAP, strlen(DEFAULT_SHADOW_MAP)) != 0)
    kz8_fatal(kz8_format("Invalid attribute 'map=%s' - shadowmap names must begin with prefix 'shadowmap'", map));
  KZ8_CHECK(g_resourceCaches);
  std::string path =
      kz8_format("%slocation/%s/%s.sdw", g_resourceCaches->folder(), m_graphicsLocation.c_str(), map);
  m_shadowMap.load(path.c_str(), alpha);
}

void Location::readLightcast(KZ8::XMLElement* element, int& lightIndex) {
  if (lightIndex >= MAX_lights) kz8_fatal(kz8_format("Too many lights! (MAX: %d)", MAX_lights));
  const int index = lightIndex++;
  const char* feetMask = m_lights[index].readLightcast(element);
  if (index != 0) return;
  if (feetMask) m_lightMaskName = feetMask;
  createRenderTarget();
}

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

// Each attribute only when present, in this order: the limits, the locks, the
// zoom, the parallax factor, then a point to look at.
void Location::readCamera(KZ8::XMLElement* element) {
  double value = 0.0;
  if (element->QueryDoubleAttribute("limitLeft", &value) == TIXML_SUCCESS)
    m_camera.m_x.setHighLimit(kz8_world_to_screen_x(static_cast<float>(value)));
  if (element->QueryDoubleAttribute("limitRight", &value) == TIXML_SUCCESS)
    m_camera.m_x.setLowLimit(kz8_world_to_screen_x(static_cast<float>(value)));
  if (element->QueryDoubleAttribute("limitTop", &value) == TIXML_SUCCESS)
    m_camera.m_y.setHighLimit(kz8_world_to_screen_y(static_cast<float>(value)));
  if (element->QueryDoubleAttribute("limitBottom", &value) == TIXML_SUCCESS)
    m_camera.m_y.setLowLimit(kz8_world_to_screen_y(static_cast<float>(value)));

  struct Lock {
    const char* attribute;
    const char* const* names;
    ScrollAxis* axis;
    float (*toScreen)(float);
  };
  const Lock locks[2] = {{"lockX", LOCK_X_NAMES, &m_camera.m_x, kz8_world_to_screen_x},
                         {"lockY", LOCK_Y_NAMES, &m_camera.m_y, kz8_world_to_screen_y}};
  for (const Lock& lock : locks) {
    const char* name = element->Attribute(lock.attribute);
    if (!name) continue;
    int mode = SCROLL_LOCK_NONE;
    for (int i = 0; i < 3; ++i)
      if (strcmp(name, lock.names[i]) == 0) mode = SCROLL_LOCK_START + i;
    if (mode != SCROLL_LOCK_NONE) {
      lock.axis->setLock(mode, 0.0f);
      continue;
    }
    int coordinate = 0;
    if (!parseInt(name, &coordinate))
      elementError(element, (std::string(lock.attribute) + "=\"" + name + "\" is no lock name and no integer").c_str());
    lock.axis->setLock(SCROLL_LOCK_COORD, lock.toScreen(static_cast<float>(coordinate)));
  }

  if (element->QueryDoubleAttribute("zoom", &value) == TIXML_SUCCESS)
    m_camera.setZoom(static_cast<float>(value), CAMERA_LINEAR, 0);
  if (element->QueryDoubleAttribute("parallax", &value) == TIXML_SUCCESS) m_parallax = static_cast<float>(value);

  double lookX = 0.0, lookY = 0.0;
  if (element->QueryDoubleAttribute("lookAtX", &lookX) == TIXML_SUCCESS &&
      element->QueryDoubleAttribute("lookAtY", &lookY) == TIXML_SUCCESS) {
    m_camera.setupLayers(m_backgroundCount, m_foregroundCount, m_parallax);
    m_camera.lookAtPoint(static_cast<float>(lookX), static_cast<float>(lookY), CAMERA_LINEAR, 0);
  }
}

// Background layer 0's frame gives the background size in render pixels, and
// with it the camera's range. A reset camera has both high limits at 0, so a
// "camera" element before the first "background" loses its settings here.
void Location::setupBackground() {
  m_backgroundWidth = 0.0f;
  m_backgroundHeight = 0.0f;
  m_camera.reset();
  const std::string& layer = m_backgroundLayers[0];
  KZ8_CHECK(g_resourceCaches);
  Animation* animation = g_resourceCaches->getLayerAnimation(
      DataManager::locationPath(m_graphicsLocation.c_str(), layer.c_str()).c_str(), 0);
  if (!animation)
    kz8_fatal(kz8_format("%s %s background missing", m_graphicsLocation.c_str(), layer.c_str()));
  const int frame = animation->currentFrame();
  m_backgroundWidth = static_cast<float>(animation->frameWidth(frame));
  m_backgroundHeight = static_cast<float>(animation->frameHeight(frame));
  m_camera.setRange(m_backgroundWidth, m_backgroundHeight);
}

// ---------------------------------------------------------------------------
// Walking: scale lines, router, walk areas, footsteps, walk points
// ---------------------------------------------------------------------------

void Location::readScaling(KZ8::XMLElement* element) {
  if (m_scaleCount >= MAX_SCALE_LINES)
    kz8_fatal(kz8_format("Too many scale lines! (MAX: %d)", MAX_SCALE_LINES));
  LocationScale& line = m_scales[m_scaleCount];
  line.x1 = line.x2 = 0.0f;
  line.y1 = static_cast<float>(requireReal(element, "y1"));
  line.y2 = static_cast<float>(requireReal(element, "y2"));
  line.s1 = static_cast<float>(requireReal(element, "s1"));
  line.s2 = static_cast<float>(requireReal(element, "s2"));
  const char* id = element->Attribute("id");
  line.id = id ? id : "";
  // Both points at one height leave the slope infinite, and every character
  // measured on the line would stand at a scale of NaN.
  if (line.y1 == line.y2)
    kz8_fatal(kz8_format("Scale line '%s' has y1 = y2 = %g: it gives no scale", line.id.c_str(), line.y1));
  if (isText(element->Attribute("locked"), "yes")) m_scaleLinesLocked = true;
  ++m_scaleCount;
}

void Location::readRouter(KZ8::XMLElement* element) {
  if (m_backgroundCount == 0) kz8_fatal("Attempting to set up a grid with no background set!");
  int top = requireInt(element, "y");
  int rows = requireInt(element, "nodeDepth");
  const char* grid = requireText(element, "grid");
  m_router.init(static_cast<float>(top), rows, m_backgroundWidth);
  m_gridPath = kz8_format("locations/%s/%s", m_name.c_str(), grid);
  readGrid();
}

void Location::readGrid() { kz8_read_grid_file(m_router, m_gridPath.c_str()); }

void Location::readFootstepArea(KZ8::XMLElement* element) {
  FootstepArea area;
  if (const char* name = element->Attribute("name")) {
    // Walk areas must come first: the record keeps the index.
    area.walkArea = m_walkAreas.find(name);
    if (area.walkArea < 0) kz8_fatal(kz8_format("poly-footstep-area couldn't find name='%s'", name));
  } else {
    area.everywhere = true;
  }
  area.objectKey = static_cast<int32_t>(kz8_hash(requireText(element, "object")));
  area.sfxGroup = requireText(element, "sfx_group");
  area.volume = requireInt(element, "volume");
  if (const char* event = element->Attribute("event")) {
    area.event = -1;
    for (int i = 0; i < 5; ++i)
      if (strcmp(event, SHUFFLE_EVENTS[i]) == 0) area.event = EVENT_FOOTSTEP_SHUFFLE_1 + i;
    if (area.event < 0)
      elementError(element, (std::string("names the event \"") + event +
                              "\": only FOOTSTEP_SHUFFLE_1 to FOOTSTEP_SHUFFLE_5 play from footstep areas")
                                 .c_str());
  }
  m_footstepAreas.push_back(area);
}

void Location::readWalkPosition(KZ8::XMLElement* element) {
  Waypoint point;
  point.x = static_cast<float>(requireInt(element, "x"));
  point.y = static_cast<float>(requireInt(element, "y"));
  point.name = requireText(element, "name");
  point.nameHash = static_cast<int32_t>(kz8_hash(point.name.c_str()));
  point.direction = requireText(element, "dir");
  m_walkPoints.push_back(point);
}

// ---------------------------------------------------------------------------
// Music and drop zones
// ---------------------------------------------------------------------------

void Location::readMusic(KZ8::XMLElement* element) {
  const char* name = requireText(element, "name");
  bool loop = isText(requireText(element, "looping"), "yes");
  g_audioManager->playMusic(name, 1.0f, loop, 0.0f);
}

// Zone sizes divide every drop: a size of 0 (or below) is refused here rather
// than met by the first drop.
void Location::readLiftZone(KZ8::XMLElement* element) {
  LiftZone zone;
  zone.left = static_cast<float>(requireInt(element, "x"));
  zone.top = static_cast<float>(requireInt(element, "y"));
  int size = requireInt(element, "size");
  zone.width = requireInt(element, "width");
  zone.height = requireInt(element, "height");
  if (size <= 0) elementError(element, "needs a size above 0");
  zone.columns = zone.width / size;
  zone.rows = zone.height / size;
  zone.size = static_cast<float>(size);
  m_liftZones.push_back(zone);
}

void Location::readMapZone(KZ8::XMLElement* element) {
  MapZone& zone = m_mapZone;
  int x = requireInt(element, "x");
  int y = requireInt(element, "y");
  int size = requireInt(element, "size");
  int width = requireInt(element, "width");
  int height = requireInt(element, "height");
  if (size <= 0) elementError(element, "needs a size above 0");
  // Each cell of the zone is a word of the fixed cell table.
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > MAX_ZONE_SIZE)
    elementError(element, kz8_format("of %d x %d cells does not fit the %d cells of a map zone", width, height,
                                     MAX_ZONE_SIZE));
  zone.left = static_cast<float>(x);
  zone.top = static_cast<float>(y);
  zone.width = width;
  zone.height = height;
  zone.cellSize = static_cast<float>(size);
  const float cell = kz8_world_to_screen_x(zone.cellSize);
  zone.screenWidth = static_cast<int32_t>(cell * static_cast<float>(width));
  zone.screenHeight = static_cast<int32_t>(cell * static_cast<float>(height));
  for (uint32_t& c : zone.cells) c = 0;
}
