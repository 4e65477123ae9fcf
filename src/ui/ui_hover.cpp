// Hover: which object the pointer is over and which hotspots get rings (see
// ui.h; the rule itself is kz8_ui_hover in ui_rules.cpp).
#include "graphics/screen_transform.h"
#include "ui/ui.h"
#include "ui/ui_rules.h"
#include "world/camera.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"

void UI::updateHover() {
  // Rings are cleared at the start, so an empty location leaves none from the last call.
  m_ringCount = 0;
  const Camera& camera = g_location->m_camera;
  float px = m_pointerX, py = m_pointerY;
  camera.screenToWorld(px, py);
  px -= camera.scrollX();
  // The pointer goes to world space and then has the scroll removed, matching the space the
  // hotspot polygons are tested in below.
  py -= camera.scrollY();
  bool telescope = g_gameRecord->m_telescopeMode;

  HoverCandidate candidates[MAX_GAME_OBJECTS];
  int count = 0;
  // At most MAX_GAME_OBJECTS candidates are gathered; any objects beyond that are never
  // considered.
  for (uint32_t i = 0; i < g_location->objectCount() && count < MAX_GAME_OBJECTS; ++i) {
    GameObject* object = g_location->giveObject(static_cast<int>(i));
    // Objects with a dead hotspot, dead objects and objects held by a scene cannot be hovered.
    if (!object->m_hotspotLive || !object->m_live || object->m_sceneHeld) continue;
    // A lifted object cannot be dropped on another lift object.
    if (m_mode == UI_MODE_LIFT_DRAG && object->m_hotspotType == HOTSPOT_TYPE_LIFT) continue;
    const WorldPoint* hotspot = object->giveHotspot();
    float hx = kz8_world_to_screen_x(hotspot->x), hy = kz8_world_to_screen_y(hotspot->y);
    // In telescope mode, only hotspots inside the eyepiece circle can be hovered or get rings.
    if (telescope && !kz8_ui_in_telescope_circle(static_cast<float>(g_system->logicalWidth()),
                                                 static_cast<float>(g_system->logicalHeight()), camera.scrollX(),
                                                 camera.scrollY(), hx, hy, g_screenScaleX, g_screenOffsetX))
      continue;
    HoverCandidate& c = candidates[count++];
    c.object = static_cast<int32_t>(i);
    c.x = hx;
    c.y = hy;
    c.hasPolygons = object->m_hotspotPolyCount > 0;
    // The polygon test only runs for objects that have polygons.
    c.polygonHit = c.hasPolygons && object->hitHotspotPoly(px, py);
    c.secret = object->m_hotspotType == HOTSPOT_TYPE_SECRET;
  }

  HoverResult result;
  // Each candidate carries its location index, so result.best can be passed straight to
  // giveObject.
  kz8_ui_hover(candidates, count, px, py, m_ringRange, &result);
  m_ringCount = result.ringCount;
  for (int i = 0; i < result.ringCount; ++i) m_rings[i] = result.rings[i];
  m_hoveredObject = result.best;
  // When nothing is hovered, m_hoveredType keeps its previous value.
  if (result.best != NO_OBJECT) m_hoveredType = g_location->giveObject(result.best)->m_hotspotType;
}
