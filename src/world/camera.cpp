// The camera of a location: modes, easing, zoom with per-layer parallax, and
// the layer projections. See camera.h.
#include "world/camera.h"

#include <cmath>
#include <cstring>

#include "core/log.h"
#include "graphics/screen_transform.h"
#include "system/system.h"
#include "world/game_object.h"
#include "world/location.h"
#include "world/mega.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Fractions of the screen a zoom of 1 insets layer 0 by on every side (a
// magnification of 2), and the spacing of the parallax between layers.
constexpr float ZOOM_INSET = 0.25f;
constexpr float BACKGROUND_PARALLAX_STEP = 0.2f;  // 1 / 5 per layer deeper
constexpr float FOREGROUND_PARALLAX_STEP = 0.25f;

const char* const CURVE_NAMES[NUM_CAMERA_CURVES] = {"LINEAR", "EASE_IN", "EASE_OUT", "EASE_IN_AND_OUT"};

// Lock names of one axis, in mode order, then the object form.
struct LockNames {
  const char* modes[SCROLL_LOCK_COORD + 1];
  const char* object;
};
const LockNames LOCK_X = {{"X_NONE", "X_LEFT", "X_RIGHT", "X_CENTRE", "X_COORD"}, "X_OBJECT"};
const LockNames LOCK_Y = {{"Y_NONE", "Y_TOP", "Y_BOTTOM", "Y_CENTRE", "Y_COORD"}, "Y_OBJECT"};

bool parseLock(const LockNames& names, const char* name, int32_t* mode, bool* object) {
  if (!name) return false;
  for (int32_t i = 0; i <= SCROLL_LOCK_COORD; ++i) {
    if (std::strcmp(name, names.modes[i]) == 0) {
      *mode = i;
      *object = false;
      return true;
    }
  }
  if (std::strcmp(name, names.object) != 0) return false;
  *mode = SCROLL_LOCK_COORD;
  *object = true;
  return true;
}

float logicalWidth() { return g_system ? static_cast<float>(g_system->logicalWidth()) : 0.0f; }
float logicalHeight() { return g_system ? static_cast<float>(g_system->logicalHeight()) : 0.0f; }

// Where the camera looks on an object: a walking character's focus point, a
// plain object's hotspot.
WorldPoint focusPoint(GameObject* object) {
  if (Mega* mega = dynamic_cast<Mega*>(object)) return *mega->giveFocusPoint();
  return *object->giveHotspot();
}

}  // namespace

// ---------------------------------------------------------------------------
// Names and curves
// ---------------------------------------------------------------------------

bool parseCameraCurve(const char* name, int32_t* curve) {
  if (!name) return false;
  for (int32_t i = 0; i < NUM_CAMERA_CURVES; ++i) {
    if (std::strcmp(name, CURVE_NAMES[i]) == 0) {
      *curve = i;
      return true;
    }
  }
  return false;
}

bool parseCameraLockX(const char* name, int32_t* mode, bool* object) { return parseLock(LOCK_X, name, mode, object); }

bool parseCameraLockY(const char* name, int32_t* mode, bool* object) { return parseLock(LOCK_Y, name, mode, object); }

float kz8_camera_ease(int32_t curve, float p) {
  switch (curve) {
    case CAMERA_EASE_IN:
      return 1.0f - (1.0f - p) * (1.0f - p);
    case CAMERA_EASE_OUT:
      return p * p;
    case CAMERA_EASE_IN_AND_OUT:
      return static_cast<float>((std::cos((1.0 - p) * PI) + 1.0) * 0.5);
    default:
      return p;
  }
}

// ---------------------------------------------------------------------------
// CameraTween
// ---------------------------------------------------------------------------

void CameraTween::clear() { *this = CameraTween(); }

void CameraTween::start(int32_t curveIndex, int32_t ms) {
  curve = curveIndex;
  // A script's negative duration would run the progress backwards and never
  // end the scene's wait for the camera: it finishes at once like 0.
  if (ms <= 0) {
    active = false;
    progress = 1.0f;
    eased = 1.0f;
    return;
  }
  active = true;
  rate = 1000.0f / static_cast<float>(ms);
  progress = 0.0f;
  eased = 0.0f;
}

void CameraTween::step(float dt) {
  if (!active) return;
  progress += dt * rate;
  if (progress >= 1.0f) {
    progress = 1.0f;
    active = false;
  }
  eased = kz8_camera_ease(curve, progress);
}

// ---------------------------------------------------------------------------
// Camera: modes
// ---------------------------------------------------------------------------

Camera::Camera() { clear(); }

Camera::~Camera() = default;

void Camera::reset() {
  clear();
  Scroll::reset();
}

void Camera::clear() {
  m_mode = CAMERA_FOLLOW;
  m_object = nullptr;
  m_lookAtStartX = m_lookAtStartY = 0.0f;
  m_lookAtTargetX = m_lookAtTargetY = 0.0f;
  m_lookAtPointX = m_lookAtPointY = 0.0f;
  m_lookAtTween.clear();
  m_zoom = m_zoomStart = m_zoomEnd = 0.0f;
  m_zoomTween.clear();
  m_currentLayer = 0;
  setupLayerViewports(MAX_CAMERA_BACKGROUND_LAYERS, MAX_CAMERA_FOREGROUND_LAYERS, 0.0f);
}

void Camera::follow(GameObject* object) {
  m_mode = CAMERA_FOLLOW;
  m_object = object;
  m_lookAtTween.clear();
}

void Camera::lookAtPoint(float worldX, float worldY, int32_t curve, int32_t ms) {
  m_mode = CAMERA_LOOK_AT;
  m_object = nullptr;
  m_lookAtStartX = m_x.position;
  m_lookAtStartY = m_y.position;
  m_lookAtPointX = kz8_scroll_nearest(kz8_world_to_screen_x(worldX));
  m_lookAtPointY = kz8_scroll_nearest(kz8_world_to_screen_y(worldY));
  m_lookAtTween.start(curve, ms);
  updateTargets();
  easeLookAt();
}

void Camera::lookAtObject(GameObject* object, int32_t curve, int32_t ms) {
  m_mode = CAMERA_LOOK_AT;
  m_object = object;
  m_lookAtStartX = m_x.position;
  m_lookAtStartY = m_y.position;
  m_lookAtTween.start(curve, ms);
  updateTargets();
  easeLookAt();
}

void Camera::setZoom(float z, int32_t curve, int32_t ms) {
  m_zoomStart = m_zoom;
  m_zoomEnd = z;
  m_zoomTween.start(curve, ms);
  if (!m_zoomTween.active) m_zoom = z;
}

void Camera::followPlayer(GameObject* player, int32_t backgroundCount, int32_t foregroundCount, float parallax,
                          const Location* scales) {
  if (!player || m_mode != CAMERA_FOLLOW) return;
  follow(player);
  setupLayers(backgroundCount, foregroundCount, parallax, scales);
}

// Both axes at the look-at's eased point between where it began and its target.
void Camera::easeLookAt() {
  float eased = m_lookAtTween.eased;
  m_x.jumpTo(m_lookAtStartX + (m_lookAtTargetX - m_lookAtStartX) * eased);
  m_y.jumpTo(m_lookAtStartY + (m_lookAtTargetY - m_lookAtStartY) * eased);
}

// ---------------------------------------------------------------------------
// Camera: per frame
// ---------------------------------------------------------------------------

void Camera::updateTargets() {
  if (m_mode == CAMERA_FOLLOW) {
    if (!m_object) return;
    WorldPoint focus = focusPoint(m_object);
    m_x.setTarget(kz8_world_to_screen_x(focus.x));
    m_y.setTarget(kz8_world_to_screen_y(focus.y));
    return;
  }
  // Looking at an object follows it; looking at a point keeps the point the
  // look began with.
  if (m_object) {
    WorldPoint focus = focusPoint(m_object);
    m_lookAtPointX = kz8_world_to_screen_x(focus.x);
    m_lookAtPointY = kz8_world_to_screen_y(focus.y);
  }
  m_lookAtTargetX = m_x.clamp(m_x.centre - m_lookAtPointX);
  m_lookAtTargetY = m_y.clamp(m_y.centre - m_lookAtPointY);
}

void Camera::setupLayerViewports(int32_t backgroundCount, int32_t foregroundCount, float parallax) {
  float w = logicalWidth();
  float h = logicalHeight();
  auto set = [&](int index, float inset) {
    if (inset > MAX_CAMERA_LAYER_INSET) inset = MAX_CAMERA_LAYER_INSET;
    CameraViewport& v = m_viewports[index];
    v.left = w * inset;
    v.top = h * inset;
    v.right = w - w * inset;
    v.bottom = h - h * inset;
  };
  // The counts come from the location's tables; keep them to the slots.
  int32_t b = backgroundCount < 0 ? 0 : backgroundCount;
  if (b > MAX_CAMERA_BACKGROUND_LAYERS) b = MAX_CAMERA_BACKGROUND_LAYERS;
  int32_t f = foregroundCount < 0 ? 0 : foregroundCount;
  if (f > MAX_CAMERA_FOREGROUND_LAYERS) f = MAX_CAMERA_FOREGROUND_LAYERS;
  for (int32_t i = 0; i < b; ++i) {
    set(i, m_zoom * (1.0f - parallax * static_cast<float>(i) * BACKGROUND_PARALLAX_STEP) * ZOOM_INSET);
  }
  for (int32_t j = 0; j < f; ++j) {
    set(b + j, m_zoom * (parallax * static_cast<float>(j + 1) * FOREGROUND_PARALLAX_STEP + 1.0f) * ZOOM_INSET);
  }

  const CameraViewport& v = m_viewports[0];
  m_projScaleX = 2.0f / (v.right - v.left);
  m_projScaleY = 2.0f / (v.top - v.bottom);
  m_projOffsetX = (v.right + v.left) / (v.left - v.right);
  m_projOffsetY = (v.top + v.bottom) / (v.bottom - v.top);
}

// While zoomed the view may go past the limits by what the zoom hides at the
// screen's edges: the unzoomed point that the zoomed view shows at (0, 0).
void Camera::updateMargins() {
  float x = 0.0f;
  float y = 0.0f;
  screenToWorld(x, y);
  m_x.margin = x;
  m_y.margin = y;
}

void Camera::clampPositions() {
  m_x.position = m_x.clamp(m_x.position);
  m_y.position = m_y.clamp(m_y.position);
}

void Camera::update(float dt, int32_t backgroundCount, int32_t foregroundCount, float parallax) {
  if (m_zoomTween.active) {
    m_zoomTween.step(dt);
    m_zoom = m_zoomStart + (m_zoomEnd - m_zoomStart) * m_zoomTween.eased;
  }
  setupLayerViewports(backgroundCount, foregroundCount, parallax);
  updateMargins();
  clampPositions();
  updateTargets();
  if (m_lookAtTween.active) {
    m_lookAtTween.step(dt);
    easeLookAt();
  }
  Scroll::step(dt);
}

void Camera::setupLayers(int32_t backgroundCount, int32_t foregroundCount, float parallax,
                         const Location* scales) {
  Mega* walker = dynamic_cast<Mega*>(m_object);
  // A character whose scaling a script switched off keeps its scale here too.
  if (walker && walker->m_walking && !walker->m_scalingOff && scales) {
    float scale = scales->scaleAt(walker->m_scaleIndex, walker->m_feet.y);
    walker->m_scale = scale;
    walker->m_drawScale = scale;
  }
  updateTargets();
  setupLayerViewports(backgroundCount, foregroundCount, parallax);
  updateMargins();
  clampPositions();
  snapToTargets();
}

// ---------------------------------------------------------------------------
// Camera: drawing
// ---------------------------------------------------------------------------

void Camera::applyLayer(int layer) {
  // The layer comes from the location's own tables: a slot beyond them is a
  // fault of the caller.
  KZ8_CHECK(layer >= 0 && layer < MAX_CAMERA_LAYERS);
  if (m_zoom == 0.0f || m_currentLayer == layer + 1) return;
  const CameraViewport& v = m_viewports[layer];
  g_system->setOrtho(v.left, v.right, v.bottom, v.top);
  m_currentLayer = layer + 1;
}

void Camera::restoreProjection() {
  if (m_currentLayer == 0) return;
  g_system->setOrtho(0.0f, logicalWidth(), logicalHeight(), 0.0f);
  m_currentLayer = 0;
}

void Camera::worldToScreen(float& x, float& y) const {
  if (m_zoom == 0.0f) return;
  x = (m_projScaleX * x + m_projOffsetX + 1.0f) * 0.5f * logicalWidth();
  y = (1.0f - (m_projScaleY * y + m_projOffsetY)) * 0.5f * logicalHeight();
}

void Camera::screenToWorld(float& x, float& y) const {
  if (m_zoom == 0.0f) return;
  x = (x / (0.5f * logicalWidth()) - 1.0f - m_projOffsetX) / m_projScaleX;
  y = (1.0f - y / (0.5f * logicalHeight()) - m_projOffsetY) / m_projScaleY;
}
