// Clicks in play: when a press and a release make a click, what a click means
// on an object or on the floor, the camera drag, and the player walked back
// into view (see ui.h).
#include <cmath>

#include "audio/audio_manager.h"
#include "graphics/screen_transform.h"
#include "script/kessascript.h"
#include "script/scene_manager.h"
#include "ui/ui.h"
#include "ui/ui_button.h"
#include "world/game_object.h"
#include "world/game_record.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/player_history.h"

namespace {

constexpr const char* DEFAULT_FLOOR_CLICK = "default-floor-click";

bool scrollableAxis(const ScrollAxis& axis) { return axis.lockMode == SCROLL_LOCK_NONE && axis.extent != 0.0f; }

bool playerInScene() { return g_sceneManager->isPlayerInScene(); }

// The classic layout opens the inventory when the pointer rests in the bottom
// band, left of the location back button when that shows.
bool inBottomBand(const UI& ui) {
  if (!ui.m_classicInventory) return false;
  float width = static_cast<float>(g_system->logicalWidth()), height = static_cast<float>(g_system->logicalHeight());
  if (!(ui.m_pointerY > height - UI_BAND_HEIGHT) || ui.m_hoveredObject != NO_OBJECT) return false;
  if (g_gameRecord->m_buttonFilter & BUTTON_FILTER_NO_INVENTORY) return false;
  if (playerInScene()) return false;
  return !g_location->m_backButtonShown || ui.m_pointerX < 0.85f * width;
}

// Both layouts open the system menu when the pointer rests in the top band.
bool inTopBand(const UI& ui) {
  if (!(ui.m_pointerY < UI_BAND_HEIGHT) || ui.m_hoveredObject != NO_OBJECT) return false;
  if (g_gameRecord->m_buttonFilter & BUTTON_FILTER_NO_SYSTEM_MENU) return false;
  return !playerInScene();
}

}  // namespace

// A scene holding the player ends; a player pausing, held or (with walking)
// walking goes back to standing.
void UI::stopPlayer(GameObject* player, bool alsoWhenWalking) {
  bool held = g_sceneManager->isObjectInScene(player->m_name.c_str());
  if (held) g_sceneManager->killScenesWithObject(player->m_name.c_str());
  bool walking = alsoWhenWalking && player->isCurrentAction(ACTION_ROUTE);
  if (held || walking || player->isCurrentAction(ACTION_TIMED_PAUSE)) {
    player->resetActions();
    player->pushAction(ACTION_STAND);
    player->nextAction();
  }
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

void UI::handleClicks() {
  if (m_rightDown) {
    m_pressTimer += m_dt;
    return;
  }
  if (m_leftDown) {
    m_pressTimer += m_dt;
    Camera& camera = g_location->m_camera;
    bool telescope = g_gameRecord && g_gameRecord->m_telescopeMode;
    if (telescope) {
      // Outside the eyepiece's circle (and between the button bands) a press drags at once.
      float band = static_cast<float>(buttonImageHeight(m_inventoryButton));
      float dx = m_pointerX - g_system->logicalWidth() / 2, dy = m_pointerY - g_system->logicalHeight() / 2;
      if (m_pointerY > band && m_pointerY < g_system->logicalHeight() - band &&
          dx * dx + dy * dy > UI_TELESCOPE_RADIUS_SQ * g_screenScaleX + g_screenOffsetX) {
        startCameraDrag();
        return;
      }
    }
    if (!scrollableAxis(camera.m_x) && !scrollableAxis(camera.m_y)) return;
    if (m_hoveredObject != NO_OBJECT || m_pressTimer <= UI_CLICK_SECONDS || playerInScene()) return;
    float pressX = kz8_world_to_screen_x(m_pressX), pressY = kz8_world_to_screen_y(m_pressY);
    if (std::fabs(pressX - m_pointerX) + std::fabs(pressY - m_pointerY) < UI_CAMERA_DRAG_SLOP)
      startCameraDrag();
    else
      m_mode = UI_MODE_WAIT_RELEASE;  // the press moved: it is spent until both buttons are up
    return;
  }
  // A tap held its button for this frame.
  const bool tapped = leftTapped() || rightTapped();
  if (tapped) m_pressTimer += m_dt;
  if ((tapped || m_pressTimer > 0.0f) && m_pressTimer < UI_CLICK_SECONDS) {
    if (m_hoveredObject == NO_OBJECT)
      floorClick();
    else if (m_hoveredType == HOTSPOT_TYPE_EXAMINE)
      interact(UI_VERB_LOOK);
    else if (m_hoveredType == HOTSPOT_TYPE_LIFT)
      startLiftDrag(m_hoveredObject);
    else
      interact(m_lastPressLeft ? UI_VERB_ACTION : UI_VERB_LOOK);
    m_pressTimer = 0.0f;
    return;
  }
  // The hover bands: the classic layout's bottom band opens the inventory, the
  // top band the system menu.
  if (inBottomBand(*this)) {
    g_playerHistory->addEvent(UIM_START_INV);
    openInventory();
    m_pressTimer = 0.0f;
    return;
  }
  if (inTopBand(*this)) {
    g_playerHistory->addEvent(UIM_START_OPTIONS);
    openSystemMenu();
    m_pressTimer = 0.0f;
    return;
  }
  recentreOffScreenPlayer();
  m_pressTimer = 0.0f;
}

void UI::floorClick() {
  g_location->m_camera.stopDrag();
  if (!g_location->m_playerMayWalk) return;
  m_clickedObject = NO_OBJECT;
  uint32_t now = g_system->ticks();
  if (!(now - m_lastFloorClick > UI_FLOOR_CLICK_MS && isFarFromLastFloorTarget())) return;
  m_lastFloorTargetX = m_pointerX - g_location->m_camera.scrollX();
  m_lastFloorTargetY = m_pointerY - g_location->m_camera.scrollY();

  stopPlayer(g_location->givePlayerObject(), false);

  bool started = false;
  if (!g_location->m_floorScript.isEmpty()) {
    started = g_sceneManager->addScene(g_location->m_floorScript, false);
  } else if (g_gameRecord->globalsScript()->hasScript(DEFAULT_FLOOR_CLICK)) {
    started = g_sceneManager->addScene(g_gameRecord->globalsScript()->getScript(DEFAULT_FLOOR_CLICK), true);
  }
  if (started) {
    g_audioManager->playSfx(UI_SOUND_FLOOR_CLICK, UI_SFX_CHANNEL, UI_FLOOR_CLICK_VOLUME, false);
    g_playerHistory->addFloor(static_cast<int32_t>(m_pointerX), static_cast<int32_t>(m_pointerY));
  }
  // Accepted, so timed, even when nothing answers it.
  m_lastFloorClick = now;
}

bool UI::isFarFromLastFloorTarget() const {
  float dx = m_pointerX - g_location->m_camera.scrollX() - m_lastFloorTargetX;
  float dy = m_pointerY - g_location->m_camera.scrollY() - m_lastFloorTargetY;
  return dx * dx + dy * dy > UI_FLOOR_CLICK_DISTANCE_SQ;
}

// A pausing player whose feet left the view walks back to its middle.
void UI::recentreOffScreenPlayer() {
  if (!g_location->m_playerFound) return;
  Mega& player = g_location->slot(g_location->m_playerIndex);
  if (!player.isCurrentAction(ACTION_TIMED_PAUSE)) return;
  float feetX = player.giveScreenX();
  float scrollX = g_location->m_camera.scrollX();
  bool left = feetX < -scrollX;
  bool right = feetX > g_system->logicalWidth() - scrollX;
  if (!left && !right) return;
  player.resetActions();
  WorldPoint centre = left ? g_location->giveRecentrePointLeft() : g_location->giveRecentrePointRight();
  player.queueRouteTo(centre, nullptr, false);
  player.pushAction(ACTION_STOP_CAMERA_DRAG);
}

// ---------------------------------------------------------------------------
// Camera drag
// ---------------------------------------------------------------------------

void UI::startCameraDrag() {
  m_mode = UI_MODE_CAMERA_DRAG;
  m_dragScrollStartX = g_location->m_camera.scrollX();
  m_dragScrollStartY = g_location->m_camera.scrollY();
  m_dragPointerStartX = m_pointerX;
  m_dragPointerStartY = m_pointerY;
}

// The view follows the pointer; in the telescope it moves the other way, as an
// eyepiece does.
void UI::stepCameraDrag() {
  float dx = m_pointerX - m_dragPointerStartX, dy = m_pointerY - m_dragPointerStartY;
  if (g_gameRecord->m_telescopeMode) {
    dx = -dx;
    dy = -dy;
  }
  g_location->m_camera.drag(m_dragScrollStartX, dx, m_dragScrollStartY, dy);
}

// An object starting an animation clears the drag's reference point. During a
// drag that would throw the view by the pointer's whole offset on the next frame
// (ambient animations start every few seconds), so a running drag keeps it.
void UI::clearCameraDragPoint() {
  if (m_mode == UI_MODE_CAMERA_DRAG) return;
  m_dragPointerStartX = 0.0f;
  m_dragPointerStartY = 0.0f;
}
