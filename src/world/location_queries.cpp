// What the rest of the game asks of a location during play (see location.h):
// walk areas and their editor, the grid editor's pick, named walk points, the
// re-centre point of floor clicks, background exchange, the lift puzzles'
// alignment and drops, footsteps, and the moved objects a saved game keeps.
#include <cmath>
#include <cstring>
#include <string>

#include "core/data_manager.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/truncate.h"
#include "graphics/animation.h"
#include "graphics/resource_manager.h"
#include "graphics/screen_transform.h"
#include "script/global_vars.h"
#include "system/system.h"
#include "world/world_events.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/pushed_megas.h"

namespace {

// The first player character: its footsteps play on channels of their own, so
// that another character's steps never cut them off.
constexpr const char* FIRST_PLAYER_CHARACTER = "tamsel";
constexpr int FIRST_PLAYER_STEP_CHANNEL = 4;  // and 5 for the second foot
constexpr int OTHER_STEP_CHANNEL = 6;         // and 7

// Objects whose position offsets the lift puzzles align may differ this much.
constexpr float ALIGNED_PIXELS = 1.0f;

bool isFootstep(int32_t id) { return id == EVENT_FOOTSTEP_1 || id == EVENT_FOOTSTEP_2; }
bool isShuffle(int32_t id) { return id >= EVENT_FOOTSTEP_SHUFFLE_1 && id <= EVENT_FOOTSTEP_SHUFFLE_5; }

void releaseLiftedObject() {
  g_worldEvents->releaseLiftedObject();
}

}  // namespace

// ---------------------------------------------------------------------------
// Walk areas and the walk-area editor
// ---------------------------------------------------------------------------

bool Location::isPointInWalkArea(float worldX, float worldY, const char* name) {
  return name && m_walkAreas.isPointInWalkArea(worldX, worldY, name);
}

bool Location::isPointInWalkAreaIndex(float worldX, float worldY, size_t index) {
  return m_walkAreas.isPointInWalkAreaIndex(worldX, worldY, index);
}

bool Location::pickWalkArea(float x, float y) { return m_walkAreas.pick(x, y); }
bool Location::pickWalkAreaVertex(float x, float y) { return m_walkAreas.pickVertex(x, y); }
void Location::releaseWalkAreaVertex() { m_walkAreas.releaseVertex(); }
void Location::moveWalkAreaVertex(float x, float y) { m_walkAreas.moveVertex(x, y); }
void Location::insertWalkAreaVertex() { m_walkAreas.insertVertex(); }
void Location::deleteWalkAreaVertex() { m_walkAreas.deleteVertex(); }
void Location::printWalkArea() { m_walkAreas.print(); }
void Location::drawWalkAreas(Colour colour, Colour underPointer) {
  m_walkAreas.draw(m_camera.scrollX(), m_camera.scrollY(), colour, underPointer);
}

// ---------------------------------------------------------------------------
// Walk points and re-centring
// ---------------------------------------------------------------------------

WorldPoint Location::giveNamedWalkPoint(const char* name, uint32_t nameHash) {
  for (const Waypoint& point : m_walkPoints)
    if (static_cast<uint32_t>(point.nameHash) == nameHash) return WorldPoint{point.x, point.y};
  kz8_fatal(kz8_format("giveNamedWalkPoint: no such waypoint exists [%s]", name ? name : ""));
}

const char* Location::giveNamedWalkPointDir(const char* name, uint32_t nameHash) {
  for (const Waypoint& point : m_walkPoints)
    if (static_cast<uint32_t>(point.nameHash) == nameHash) return point.direction.c_str();
  kz8_fatal(kz8_format("giveNamedWalkPointDir: no such waypoint exists [%s]", name ? name : ""));
}

// Both sides give the same point: the middle of the view at the player's height.
WorldPoint Location::giveRecentrePointRight() {
  GameObject* player = givePlayerObject();
  WorldPoint point;
  point.x = kz8_screen_to_world_x(static_cast<float>(g_system->logicalWidth()) * 0.5f - m_camera.scrollX());
  point.y = kz8_screen_to_world_y(player->giveScreenY());
  return point;
}

WorldPoint Location::giveRecentrePointLeft() { return giveRecentrePointRight(); }

// ---------------------------------------------------------------------------
// Backgrounds and alignment
// ---------------------------------------------------------------------------

// Exchanging layer 0 for an image of the same size keeps the camera where it
// is; another size sets the background (and the camera) up again.
void Location::functionBackgroundExchange(const char* layer, const char* image) {
  for (int i = 0; i < m_backgroundCount; ++i) {
    if (m_backgroundLayers[i] != layer) continue;
    m_backgroundLayers[i] = image;
    if (i != 0) return;
    int width = 0;
    int height = 0;
    Animation* animation =
        g_resourceCaches->getLayerAnimation(DataManager::locationPath(m_graphicsLocation.c_str(), image).c_str(), 0);
    if (animation) {
      width = animation->frameWidth(animation->currentFrame());
      height = animation->frameHeight(animation->currentFrame());
    }
    if (width != kz8_trunc_to_int(m_backgroundWidth) || height != kz8_trunc_to_int(m_backgroundHeight))
      setupBackground();
    return;
  }
  kz8_fatal(kz8_format("functionBackgroundExchange[%s %s] couldn't find layer to exchange", layer, image));
}

bool Location::checkAllAligned() {
  GameObject* reference = nullptr;
  for (uint32_t i = 0; i < m_objectCount && !reference; ++i)
    if (m_objects[i].m_hotspotType == HOTSPOT_TYPE_LIFT) reference = &m_objects[i];
  if (!reference) return false;
  const float x = kz8_world_to_screen_x(reference->m_positionOffset.x);
  const float y = kz8_world_to_screen_y(reference->m_positionOffset.y);
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    const Mega& object = m_objects[i];
    if (object.m_hotspotType != HOTSPOT_TYPE_LIFT) continue;
    if (std::fabs(kz8_world_to_screen_x(object.m_positionOffset.x) - x) > ALIGNED_PIXELS) return false;
    if (std::fabs(kz8_world_to_screen_y(object.m_positionOffset.y) - y) > ALIGNED_PIXELS) return false;
  }
  return true;
}

void Location::saveExtraCoordInfo(KZ8::XMLNode* node) {
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    const Mega& object = m_objects[i];
    if (!object.m_live) continue;
    const bool moved = object.m_positionOffset.x != 0.0f || object.m_positionOffset.y != 0.0f;
    if (moved || object.m_hotspotType == HOTSPOT_TYPE_LIFT) object.saveExtraCoordInfo(node);
  }
}

// ---------------------------------------------------------------------------
// Footsteps and cues
// ---------------------------------------------------------------------------

// A footstep plays the first footstep area of the object that applies: one
// that plays everywhere, or one whose walk area holds the object. The two feet
// play on neighbouring channels; the shuffles on the first foot's.
void Location::handleAnimationEvent(int32_t eventId, GameObject* object, bool forward) {
  if (!isFootstep(eventId) && !isShuffle(eventId)) {
    m_cueManager.fireCue(eventId, object->m_nameHash, forward);
    return;
  }
  int channel = object->m_name == FIRST_PLAYER_CHARACTER ? FIRST_PLAYER_STEP_CHANNEL : OTHER_STEP_CHANNEL;
  if (eventId == EVENT_FOOTSTEP_2) ++channel;
  const int32_t wanted = isShuffle(eventId) ? eventId : 0;
  const int32_t key = static_cast<int32_t>(object->m_nameHash);
  for (const FootstepArea& area : m_footstepAreas) {
    if (area.objectKey != key || area.event != wanted) continue;
    if (!area.everywhere) {
      const WorldPoint* position = object->givePosition();
      if (!isPointInWalkAreaIndex(position->x, position->y, static_cast<size_t>(area.walkArea))) continue;
    }
    m_cueManager.fireGroupCue(area.sfxGroup.c_str(), channel, area.volume);
    return;
  }
}

// ---------------------------------------------------------------------------
// Drop zones
// ---------------------------------------------------------------------------

void Location::draggedPoint(GameObject* object, float pointerX, float pointerY, float dragX, float dragY, float* x,
                            float* y) const {
  const WorldPoint* hotspot = object->giveHotspot();
  *x = (pointerX - m_camera.scrollX() - dragX) + kz8_world_to_screen_x(hotspot->x);
  *y = (pointerY - m_camera.scrollY() - dragY) + kz8_world_to_screen_y(hotspot->y);
}

int Location::liftZoneColumnAt(const LiftZone& zone, float x, float y, float* cell) {
  *cell = kz8_world_to_screen_x(zone.size);
  const float left = kz8_world_to_screen_x(zone.left);
  const float top = kz8_world_to_screen_y(zone.top);
  if (x < left || x > left + *cell * static_cast<float>(zone.columns)) return -1;
  if (y < top || y > top + *cell * static_cast<float>(zone.rows)) return -1;
  return kz8_trunc_to_int((x - left) / *cell);
}

float Location::liftColumnOffsetX(float cell, int column, int start) {
  return kz8_screen_to_world_x(static_cast<float>(kz8_trunc_to_int(cell * static_cast<float>(column - start))));
}

// Lift zones are rows of columns an object slides along. The globals
// "<object>_original" and "<object>_now" keep its starting and current column;
// with a prefix, "<prefix><column>" marks the columns taken.
void Location::dropInLiftZone(GameObject* object, const char* prefix, float pointerX, float pointerY, float dragX,
                              float dragY) {
  const std::string original = object->m_name + "_original";
  const std::string now = object->m_name + "_now";
  float x = 0.0f;
  float y = 0.0f;
  draggedPoint(object, pointerX, pointerY, dragX, dragY, &x, &y);

  for (const LiftZone& zone : m_liftZones) {
    float cell = 0.0f;
    const int column = liftZoneColumnAt(zone, x, y, &cell);
    if (column < 0) continue;
    if (prefix) {
      const std::string taken = prefix + std::to_string(column);
      if (g_globalVars->getGVar(taken.c_str()) != 0) return;
      g_globalVars->setGVar(taken.c_str(), 1);
      const std::string vacated = prefix + std::to_string(g_globalVars->getGVar(now.c_str()));
      g_globalVars->setGVar(vacated.c_str(), 0);
    }
    const int start = g_globalVars->getGVar(original.c_str());
    object->m_positionOffset.x = liftColumnOffsetX(cell, column, start);
    object->m_positionOffset.y = kz8_screen_to_world_y(0.0f);
    g_globalVars->setGVar(now.c_str(), column);
    object->m_logicScript.pc = 0;
    releaseLiftedObject();
  }
}

// The map zone is a grid of cells holding one object each. The dragged point
// decides whether the drop is in the zone; the cell is the one under the
// pointer, which may lie outside the zone when the object is held off-centre:
// such a drop changes nothing.
void Location::dropInMapZone(GameObject* object, float pointerX, float pointerY, float dragX, float dragY) {
  MapZone& zone = m_mapZone;
  float x = 0.0f;
  float y = 0.0f;
  draggedPoint(object, pointerX, pointerY, dragX, dragY, &x, &y);
  const float left = kz8_world_to_screen_x(zone.left);
  const float top = kz8_world_to_screen_y(zone.top);
  if (x < left || x > left + static_cast<float>(zone.screenWidth)) return;
  if (y < top || y > top + static_cast<float>(zone.screenHeight)) return;

  const float cell = kz8_world_to_screen_x(zone.cellSize);
  if (!(cell > 0.0f)) return;  // no map zone was described
  const int column = kz8_trunc_to_int((pointerX - left) / cell);
  const int row = kz8_trunc_to_int((pointerY - top) / cell);
  if (column < 0 || column >= zone.width || row < 0 || row >= zone.height) return;
  uint32_t& target = zone.cells[column + row * zone.width];
  if (target != 0) return;

  g_globalVars->setGVar("last_dropped_x", column);
  g_globalVars->setGVar("last_dropped_y", row);
  // One cell per object: its previous cell frees up.
  for (uint32_t& cellState : zone.cells) {
    if (cellState == object->m_nameHash) {
      cellState = 0;
      break;
    }
  }
  const float step = kz8_world_to_screen_x(m_liftSnap);
  object->m_positionOffset.x = kz8_screen_to_world_x(step * static_cast<float>(kz8_trunc_to_int(pointerX / cell)));
  object->m_positionOffset.y = kz8_screen_to_world_y(step * static_cast<float>(kz8_trunc_to_int(pointerY / cell)));
  target = object->m_nameHash;
  releaseLiftedObject();
}

bool Location::isMapZoneCellTaken(int column, int row) {
  if (column < 0 || column >= m_mapZone.width || row < 0 || row >= m_mapZone.height) return false;
  return m_mapZone.cells[column + row * m_mapZone.width] != 0;
}

// ---------------------------------------------------------------------------
// Walking characters
// ---------------------------------------------------------------------------

void Location::setMegaCellsBlocked(bool blocked) {
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    Mega& mega = slot(static_cast<int>(i));
    if (mega.m_live && mega.m_walking) mega.setCellBlocked(m_router, blocked);
  }
}

void Location::saveFeet(KZ8::XMLNode* node) {
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    const Mega& mega = slot(static_cast<int>(i));
    if (mega.m_live && mega.m_walking) mega.saveFeet(node);
  }
}

void Location::saveMegaPositions() {
  KZ8_CHECK(g_pushedMegas);
  for (uint32_t i = 0; i < m_objectCount; ++i) {
    Mega& mega = slot(static_cast<int>(i));
    if (!mega.m_live || !mega.m_walking) continue;
    g_pushedMegas->setLocationName(m_name.c_str());
    g_pushedMegas->addFromMega(mega);
  }
}
