// Walking characters: the record, its definition elements, positions, stand
// bodies and placement, what the location's drawing asks of a character each
// frame, and its saved feet. The walking kinds are in mega_actions.cpp, routes
// and the walk machine in mega_route.cpp.
#include "world/mega.h"

#include <cstdlib>
#include <cstring>

#include "core/data_manager.h"
#include "core/log.h"
#include "core/truncate.h"
#include "graphics/packed_animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "world/location.h"

namespace {

// A scale of 0 or less would put the speech anchor at the feet.
constexpr float MIN_SPEECH_SCALE = 0.0125f;

// The kinds before which a walking or posed character first takes its stand.
bool needsStandFirst(int kind) {
  switch (kind) {
    case ACTION_SPEAK:
    case ACTION_GESTURE:
    case ACTION_ROUTE:
    case ACTION_TURN_TO_DIRECTION:
    case ACTION_TURN_TO_OBJECT:
    case ACTION_NEAREST_NICE_POSE:
    case ACTION_REVERSE_GENERIC_ANIMATION:
      return true;
    default:
      return false;
  }
}

const char* textOf(const KZ8::XMLElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

int intAttribute(const KZ8::XMLElement* element, const char* name) {
  int value = 0;
  element->QueryIntAttribute(name, &value);
  return value;
}

Location& currentLocation() {
  KZ8_CHECK(g_location);
  return *g_location;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the shared slots
// ---------------------------------------------------------------------------

Mega::Mega() { m_route.reserve(ROUTE_CAPACITY); }

Mega::~Mega() = default;

void Mega::loadDefinition() {
  GameObject::loadDefinition();
  if (m_walking) chooseStandEntry();
}

void Mega::setAnimation(const char* name, const char* location, bool lastFrame) {
  GameObject::setAnimation(name, location, lastFrame);
  if (!m_walking) return;
  // A plain animation puts a walking character into posed mode.
  m_posed = true;
  m_walking = false;
  m_drawScale = 1.0f;
  m_standVariant = STAND_VARIANT_STAND;
  m_restoreVariant = RESTORE_VARIANT_KEEP;
}

WorldPoint* Mega::giveHotspot() {
  if (!m_walking) return &m_hotspot;
  m_megaHotspot.x = m_feet.x;
  m_megaHotspot.y = m_feet.y - m_hotspotOffset.y * m_scale;
  return &m_megaHotspot;
}

WorldPoint* Mega::givePosition() { return m_walking ? &m_feet : &m_hotspot; }

float Mega::giveScreenX() { return kz8_world_to_screen_x(givePosition()->x); }

float Mega::giveScreenY() { return kz8_world_to_screen_y(givePosition()->y); }

WorldPoint* Mega::giveFocusPoint() { return m_posed ? &m_megaHotspot : giveHotspot(); }

void Mega::update() {
  // An announcement holds the queue (see GameObject::update).
  if (!m_announcing) stepWalkingKind(currentAction());
  // For every kind: the time-out check, the plain kinds (including one that a
  // walking kind has just advanced to), animation events and y-sort keys.
  GameObject::update();
}

void Mega::pushAction(int kind) {
  if ((m_walking || m_posed) && needsStandFirst(kind)) {
    queueAction(ACTION_POSE);
    addIntArg(STAND_VARIANT_STAND);
  }
  GameObject::pushAction(kind);
}

void Mega::resetActions() {
  m_walkOffPending = false;
  GameObject::resetActions();
}

void Mega::parseDefinitionElement(KZ8::XMLElement* element) {
  const std::string& name = element->ValueStr();
  if (name == "megaset") {
    m_megaSet.load(textOf(element));
    takeDirectionPack();
    m_hasGraphic = true;
    m_walking = true;
    ObjectLighting& l = m_lighting;
    l.colour = l.shadow = l.rimScale = l.lightRim = l.light = l.feetWidth = l.feetLength = 1.0f;
  } else if (name == "scale") {
    // Unnamed lines have the empty id: a missing id would quietly pick one.
    const char* id = element->Attribute("id");
    if (!id) kz8_fatal(kz8_format("object %s: <scale> without \"id\"", m_name.c_str()));
    m_scaleIndex = currentLocation().findScale(id);
  } else if (name == "mega-hotspot-offset") {
    m_hotspotOffset = WorldPoint{0.0f, static_cast<float>(atoi(textOf(element)))};
  } else if (name == "feet") {
    // Feet before the set is known have no pack to stand in: ignored.
    if (m_megaSet.walkSpeed == 0.0f) return;
    const char* dir = element->Attribute("dir");
    if (!dir) kz8_fatal("direction missing from feet element!");
    m_feet = WorldPoint{static_cast<float>(intAttribute(element, "x")), static_cast<float>(intAttribute(element, "y"))};
    m_direction = directionFromName(dir);
    takeDirectionPack();
    chooseStandEntry();
  } else {
    GameObject::parseDefinitionElement(element);
  }
}

// ---------------------------------------------------------------------------
// Directions, stand bodies and placement
// ---------------------------------------------------------------------------

int Mega::directionFromName(const char* name) {
  int direction = kz8_mega_direction_index(name);
  if (direction < 0) kz8_fatal(kz8_format("Unknown mega direction '%s'", name ? name : ""));
  return direction;
}

void Mega::takeDirectionPack() { m_animPath = m_megaSet.packName(m_direction); }

void Mega::chooseStandEntry() {
  GameObject::stopTalking();
  int id = SEQ_STAND;
  if (m_standVariant == STAND_VARIANT_IDLE)
    id = SEQ_IDLE;
  else if (m_standVariant == STAND_VARIANT_STAND_B)
    id = SEQ_STAND_B;
  else if (m_standVariant == STAND_VARIANT_STAND_C)
    id = SEQ_STAND_C;
  m_entry = m_megaSet.entry(id, m_direction);
  m_frame = 0;
  clearAnimationEvents();
}

void Mega::resumeWalkingMode() {
  m_walking = true;
  m_posed = false;
  takeDirectionPack();
  chooseStandEntry();
  m_restoreVariant = RESTORE_VARIANT_KEEP;
}

void Mega::setPositionAndDirection(float x, float y, const char* direction) {
  m_feet = WorldPoint{x, y};
  m_direction = directionFromName(direction);
  takeDirectionPack();
  chooseStandEntry();
}

void Mega::placeAtPushedPosition(const WorldPoint& feet, int direction, bool hotspotLive) {
  // Pushed positions are checked when they are stored; a bad one here is a fault.
  KZ8_CHECK(direction >= 0 && direction < NUM_DIRS);
  m_feet = feet;
  m_direction = direction;
  takeDirectionPack();
  m_hotspotLive = hotspotLive;
  chooseStandEntry();
}

void Mega::setScalingZone(const char* name) { m_scaleIndex = currentLocation().findScale(name); }

void Mega::placeAtMouse(float screenX, float screenY) {
  if (screenX == 0.0f && screenY == 0.0f) return;
  m_feet = WorldPoint{kz8_screen_to_world_x(screenX), kz8_screen_to_world_y(screenY)};
}

void Mega::showSequence(int id, int frame, int direction) {
  int count = m_megaSet.frames(id, direction);  // checks the id and the direction
  if (!(frame >= 0 && frame <= count)) kz8_check_failed("cycle <= m_frames[direction]", __FILE__, __LINE__);
  m_animPath = m_megaSet.packName(direction);
  m_entry = m_megaSet.entry(id, direction);
  m_frame = frame;
}

// The cursor keeps the index it had in the previous entry; events are read
// by that index from the entry on show, so an index past its events would
// fail the events check. Such an index stands for no event here.
void Mega::keepEventCursorInEntry() {
  if (m_eventIndex < 0 || !g_resourceCaches) return;
  PackedAnimation* pack = g_resourceCaches->getPackedAnimation(m_animPath.c_str(), 0);
  if (!pack || m_eventIndex >= pack->eventCount(m_entry)) m_eventIndex = -1;

}

// ---------------------------------------------------------------------------
// What the location's drawing asks each frame
// ---------------------------------------------------------------------------

float Mega::scaleAt(float y) const {
  const Location& location = currentLocation();
  KZ8_CHECK(m_scaleIndex >= 0 && m_scaleIndex < MAX_SCALE_LINES);
  const LocationScale& line = location.m_scales[m_scaleIndex];
  return y * line.slope + line.intercept;
}

float Mega::applyScaleLine() {
  if (m_scalingOff) return m_scale;
  float scale = scaleAt(m_feet.y);
  m_scale = scale;
  m_drawScale = scale;
  return scale;
}

void Mega::placeSpeechAnchor(float frameHeight) {
  float scale = m_scale > 0.0f ? m_scale : MIN_SPEECH_SCALE;
  float feetY = kz8_world_to_screen_y(m_feet.y);
  m_speechBox.x = kz8_screen_to_world_x(giveScreenX());
  m_speechBox.y = (feetY - scale * frameHeight - g_screenOffsetY) / g_screenScaleY;
}

float Mega::sortKey() const { return m_feet.y * g_screenScaleY + g_screenOffsetY; }

int32_t Mega::updateAnchors() {
  Animation* current = animation();
  if (!current || !current->isPacked()) return m_anchorMask;
  auto* pack = static_cast<PackedAnimation*>(current);
  StreamPoint points[4];
  if (m_frame < 0 || m_frame >= pack->entryFrameCount(m_entry) || !pack->giveAnchors(m_entry, m_frame, points))
    return m_anchorMask;
  float x = 0.0f, y = 0.0f;
  if (m_walking) {
    x = kz8_world_to_screen_x(m_feet.x);
    y = kz8_world_to_screen_y(m_feet.y);
  }
  for (int i = 0; i < 4; ++i) m_anchors[i] = WorldPoint{points[i].x * m_drawScale + x, points[i].y * m_drawScale + y};
  m_anchorMask = 3;
  return m_anchorMask;
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

void Mega::saveFeet(KZ8::XMLNode* node) const {
  auto* element = new KZ8::XMLElement("feet");
  element->SetAttribute("object", m_name.c_str());
  element->SetAttribute("x", kz8_trunc_to_int(m_feet.x));
  element->SetAttribute("y", kz8_trunc_to_int(m_feet.y));
  const char* dir = kz8_mega_direction_name(m_direction);
  element->SetAttribute("dir", dir ? dir : "");
  node->LinkEndChild(element);
}

