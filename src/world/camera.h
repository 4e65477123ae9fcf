// The camera of a location: which part of the painted background is on screen
// and how far it is magnified. It scrolls (Scroll: following an object,
// dragged and flung by the player, locked), looks at a point or an object with
// an easing curve, and zooms about the screen centre with a magnification per
// layer, less for deeper background layers and more for foreground layers, so
// that the layers show parallax. The location's drawing steps it once per drawn
// frame and asks it for each layer's projection (through g_system's setOrtho).
//
// The camera reads the logical screen size from g_system. What it needs of its
// location (layer counts, the parallax factor, the scale lines) comes in as
// parameters; the objects it follows are the location's and outlive it.
// Main thread only.
#pragma once

#include <cstdint>

#include "world/scroll.h"

class GameObject;
class Location;

// --- Constants -----------------------------------------------------------------

// Layer slots: background layers first, then foreground layers. The location
// keeps 6 background and 4 foreground layers.
constexpr int MAX_CAMERA_BACKGROUND_LAYERS = 6;
constexpr int MAX_CAMERA_FOREGROUND_LAYERS = 4;
constexpr int MAX_CAMERA_LAYERS = MAX_CAMERA_BACKGROUND_LAYERS + MAX_CAMERA_FOREGROUND_LAYERS;

// A zoomed layer is inset on every side by this fraction of the screen at
// most: an inset of one half would be a view of no size (division by zero),
// beyond it the view turns over. The cap is a magnification of 50.
constexpr float MAX_CAMERA_LAYER_INSET = 0.49f;

// Camera modes.
constexpr int32_t CAMERA_FOLLOW = 0;   // follow the object
constexpr int32_t CAMERA_LOOK_AT = 1;  // look at a point or an object

// Easing curves, by their index.
enum CameraCurve : int32_t {
  CAMERA_LINEAR = 0,
  CAMERA_EASE_IN = 1,          // starts fast, ends slow
  CAMERA_EASE_OUT = 2,         // starts slow, ends fast
  CAMERA_EASE_IN_AND_OUT = 3,  // cosine
  NUM_CAMERA_CURVES = 4,
};

// --- Name parsers (the script functions) ------------------------------------------

// "LINEAR", "EASE_IN", "EASE_OUT", "EASE_IN_AND_OUT" give 0 to 3; any other
// name answers false and leaves *curve alone.
bool parseCameraCurve(const char* name, int32_t* curve);
// "X_NONE", "X_LEFT", "X_RIGHT", "X_CENTRE", "X_COORD" give the lock modes 0 to
// 4 and *object false; "X_OBJECT" gives 4 and *object true (the caller takes
// the coordinate from an object). Any other name answers false and leaves both
// alone. parseCameraLockY likewise with "Y_NONE", "Y_TOP", "Y_BOTTOM",
// "Y_CENTRE", "Y_COORD" and "Y_OBJECT".
bool parseCameraLockX(const char* name, int32_t* mode, bool* object);
bool parseCameraLockY(const char* name, int32_t* mode, bool* object);

// The eased value of progress p (0..1) on a curve; an unknown curve is linear.
float kz8_camera_ease(int32_t curve, float p);

// --- Types -----------------------------------------------------------------------

// A timed transition from 0 to 1 along an easing curve.
struct CameraTween {
  bool active = false;
  int32_t curve = CAMERA_LINEAR;
  float rate = 0.0f;      // progress per second: 1000 / duration in ms
  float progress = 0.0f;  // 0..1
  float eased = 0.0f;     // the curve's value at progress

  // Inactive, every value 0.
  void clear();
  // A duration of 0 ms (or less) finishes at once: inactive with progress and
  // eased value 1. Otherwise active from 0.
  void start(int32_t curve, int32_t ms);
  // Advances an active tween; at 1 it stops there.
  void step(float dt);
};

// A layer's view rectangle in screen pixels (the whole screen unzoomed).
struct CameraViewport {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class Camera : public Scroll {
 public:
  Camera();
  ~Camera() override;

  // clear, then every field of both axes 0 (the location's background set-up).
  void reset() override;
  // Follow mode without object, look-at and zoom at rest, the plain projection
  // current, unzoomed viewports.
  void clear();

  // --- Modes ---
  // Follow the object (null: stay); ends any look-at.
  void follow(GameObject* object);
  // Look at a world point or an object's focus point, easing there over ms
  // (0: at once). The camera then holds its place until follow.
  void lookAtPoint(float worldX, float worldY, int32_t curve, int32_t ms);
  void lookAtObject(GameObject* object, int32_t curve, int32_t ms);
  // Zoom z (0 = none, 1 = double the main layer), easing there over ms.
  void setZoom(float z, int32_t curve, int32_t ms);

  // Location::cameraFollowPlayer: when the location has a player (non-null)
  // and the camera is in follow mode, follow it and snap onto it at once.
  void followPlayer(GameObject* player, int32_t backgroundCount, int32_t foregroundCount,
                    float parallax, const Location* scales);

  // --- Per frame and after loading ---
  // Snaps the view onto its targets with the layers set up (after loading). A
  // followed walking character is first rescaled from its scale line of
  // `scales` at its feet, so the camera aims at it as it will be drawn;
  // without a location the character keeps its scale.
  void setupLayers(int32_t backgroundCount, int32_t foregroundCount, float parallax,
                   const Location* scales = nullptr);
  // One drawn frame: zoom easing, viewports, margins, targets, look-at easing,
  // then the scroll step.
  void update(float dt, int32_t backgroundCount, int32_t foregroundCount, float parallax);
  void updateTargets();
  void setupLayerViewports(int32_t backgroundCount, int32_t foregroundCount, float parallax);

  // --- Drawing ---
  // The zoomed projection of a layer (0 .. MAX_CAMERA_LAYERS - 1; background
  // layers first). Sets it only when zoomed and when another one is current.
  void applyLayer(int layer);
  // Back to the plain full-screen projection when a layer's is current.
  void restoreProjection();
  // Between unzoomed and zoomed screen coordinates of layer 0, in place; both
  // leave the point alone while the zoom is 0.
  void worldToScreen(float& x, float& y) const;
  void screenToWorld(float& x, float& y) const;

  // A look-at or a zoom is easing (the script wait for the camera).
  bool isBusy() const { return m_lookAtTween.active || m_zoomTween.active; }
  const CameraViewport& viewport(int layer) const { return m_viewports[layer]; }

  // --- Fields, in record order ---
  int32_t m_mode = CAMERA_FOLLOW;
  GameObject* m_object = nullptr;  // followed or looked at; not owned
  float m_lookAtStartX = 0.0f;     // axis positions when the look began
  float m_lookAtStartY = 0.0f;
  float m_lookAtTargetX = 0.0f;    // clamped positions centring the look-at point
  float m_lookAtTargetY = 0.0f;
  float m_lookAtPointX = 0.0f;     // screen pixels
  float m_lookAtPointY = 0.0f;
  CameraTween m_lookAtTween;
  float m_zoom = 0.0f;
  float m_zoomStart = 0.0f;
  float m_zoomEnd = 0.0f;
  CameraTween m_zoomTween;
  int32_t m_currentLayer = 0;  // layer + 1 whose projection is set; 0 the plain one
  CameraViewport m_viewports[MAX_CAMERA_LAYERS];
  // The projection of layer 0 as factors: normalised = screen x scale + offset.
  float m_projScaleX = 0.0f;
  float m_projScaleY = 0.0f;
  float m_projOffsetX = 0.0f;
  float m_projOffsetY = 0.0f;

 private:
  void easeLookAt();
  void updateMargins();
  void clampPositions();
};
