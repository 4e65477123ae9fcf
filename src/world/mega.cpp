// Walking characters: for now the shell every location slot is. A Mega acts as
// its GameObject; of its own behaviour it keeps what needs no walking state:
// the posed mode of setAnimation, the feet as position while walking, the pose
// queued before actions that need the plain stand, and the stand action's
// step along the queue.
#include "world/mega.h"

#include "graphics/screen_transform.h"
#include "world/object_seams.h"

namespace {

constexpr int ROUTE_CAPACITY = 128;
constexpr int STAND_VARIANT_STAND = 1;
constexpr int KEEP_VARIANT = 5;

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

}  // namespace

Mega::Mega() { m_route.reserve(ROUTE_CAPACITY); }

Mega::~Mega() = default;

void Mega::loadDefinition() { GameObject::loadDefinition(); }

void Mega::setAnimation(const char* name, const char* location, bool lastFrame) {
  GameObject::setAnimation(name, location, lastFrame);
  if (!m_walking) return;
  // A plain animation puts a walking character into posed mode.
  m_posed = true;
  m_walking = false;
  m_drawScale = 1.0f;
  m_standVariant = STAND_VARIANT_STAND;
  m_restoreVariant = KEEP_VARIANT;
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
  GameObjectAction& action = currentAction();
  if (action.kind == ACTION_STAND) {
    action.started = true;
    // A plain step on while more is queued behind the stand.
    if (m_actionCount > 2) ++m_currentAction;
  }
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

void Mega::parseDefinitionElement(KZ8::XMLElement* element) { GameObject::parseDefinitionElement(element); }

void Mega::startTalking(GameObjectAction* action) {
  if (ObjectSeams& seams = kz8_object_seams(); seams.startTalking) seams.startTalking(this, action);
}

void Mega::updateTalking(GameObjectAction* action) {
  if (ObjectSeams& seams = kz8_object_seams(); seams.updateTalking) seams.updateTalking(this, action);
}
