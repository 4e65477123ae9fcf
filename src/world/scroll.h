// Scrolling of a location's view, one axis at a time. A ScrollAxis holds the
// scroll position of one direction in screen pixels (the negated view offset:
// 0 shows the background's left or top edge, -E its far edge when the
// background is E pixels larger than the screen), its limits, and the three
// ways it moves: following a target with a smoothed, distance-dependent speed,
// being dragged by the pointer and then flung with damping, or being locked to
// an edge, the centre or a coordinate. Scroll pairs a horizontal and a vertical
// axis; the Camera derives from it. Main thread only.
#pragma once

#include <cstdint>

// --- Constants -----------------------------------------------------------------

// Drag modes of an axis.
constexpr int32_t SCROLL_FOLLOW = 0;   // moving towards its target
constexpr int32_t SCROLL_DRAGGED = 1;  // dragged since the last step (velocity in pixels)
constexpr int32_t SCROLL_FLING = 2;    // coasting after a drag (velocity in pixels per second)

// Lock modes of an axis (the "camera" element and the script function camera_lock).
constexpr int32_t SCROLL_LOCK_NONE = 0;
constexpr int32_t SCROLL_LOCK_START = 1;   // left / top edge (the high limit)
constexpr int32_t SCROLL_LOCK_END = 2;     // right / bottom edge (the low limit)
constexpr int32_t SCROLL_LOCK_CENTRE = 3;  // half-way between the limits
constexpr int32_t SCROLL_LOCK_COORD = 4;   // centred on a screen coordinate

constexpr float SCROLL_FOLLOW_SMOOTHING = 25.0f;  // smoothed-target catch-up rate, per second
constexpr float SCROLL_FOLLOW_SPEED = 600.0f;     // pixels per second at one centre distance
constexpr float SCROLL_MAX_SPEED = 1000.0f;       // pixels per second
constexpr double SCROLL_FLING_DAMPING = 0.003;    // velocity factor kept after one second
constexpr float SCROLL_FLING_STOP = 0.3f;         // pixels per second: a slower fling stops
constexpr float SCROLL_MOVING_SPEED = 2.0f;       // a dragged axis moves above this
constexpr float SCROLL_SETTLED = 0.001f;          // a following axis within this has arrived

// The nearest whole number, halves away from zero (in double, so that a value
// just below a half does not round up through the float addition).
float kz8_scroll_nearest(float v);

// --- Types -----------------------------------------------------------------------

// One axis, a plain record; every field is read by the drawing, the interface
// or the scripts. All positions are screen pixels.
struct ScrollAxis {
  float extent = 0.0f;          // -(background size - screen size), -0.0 when not larger
  float highLimit = 0.0f;       // the largest allowed position
  float lowLimit = 0.0f;        // the smallest allowed position
  float margin = 0.0f;          // room beyond both limits while the view is zoomed
  float centre = 0.0f;          // half the logical screen size on this axis
  float deadZone = 0.0f;        // always 0
  float target = 0.0f;          // where the axis moves towards
  float smoothedTarget = 0.0f;
  int32_t dragMode = SCROLL_FOLLOW;
  float velocity = 0.0f;        // see the drag modes
  float position = 0.0f;
  int32_t lockMode = SCROLL_LOCK_NONE;

  // Every field 0.
  void clear();
  // The value kept within the limits widened by the margin.
  float clamp(float v) const;
  bool isLocked() const { return lockMode != SCROLL_LOCK_NONE; }

  // The location's background set-up: the centre from the screen size, the
  // extent and the low limit from how far the background exceeds the screen
  // (both sizes in screen pixels), then the position clamped.
  void setRange(float backgroundSize, float screenSize);
  // A limit from a screen coordinate (-nearest(s)), then the position clamped.
  void setHighLimit(float s);
  void setLowLimit(float s);
  // Stores the mode; any mode but SCROLL_LOCK_NONE puts the axis at once where
  // the mode says (s: the screen coordinate of SCROLL_LOCK_COORD). A locked axis
  // ignores targets, jumps and drags.
  void setLock(int32_t mode, float s);

  // Aims at screen coordinate s (the target puts s at the screen's centre).
  void setTarget(float s);
  // Position, target and smoothed target at clamp(v), velocity 0.
  void jumpTo(float v);
  // The pointer moved delta from the drag's anchor (a scroll position); the
  // anchor moves along when the limits stop the view, so the view follows the
  // pointer again as soon as it turns back.
  void drag(float& anchor, float delta);
  bool isMoving() const;
  // One drawn frame of dt seconds in the current drag mode.
  void step(float dt);

  // The shift of a layer of layerSize pixels drawn under this axis (parallax):
  // layers of other sizes than the background scroll proportionally, so all
  // reach their far edges together. The difference of sizes is signed: a layer
  // smaller than the screen moves the other way.
  float layerShift(float layerSize, float screenSize) const;

 private:
  void stepFollow(float dt);
  void stepFling(float dt);
  // Position, target and smoothed target at v, velocity 0.
  void place(float v);
};

// The two axes of a view.
class Scroll {
 public:
  Scroll() = default;
  virtual ~Scroll();
  Scroll(const Scroll&) = delete;
  Scroll& operator=(const Scroll&) = delete;

  // Every field of both axes 0, lock modes included.
  virtual void reset();

  // The background set-up of both axes against the logical screen (sizes in
  // screen pixels).
  void setRange(float backgroundWidth, float backgroundHeight);
  // The horizontal, then the vertical axis.
  void step(float dt);
  // Both axes jump to their own targets.
  void snapToTargets();
  // The interface's camera drag: anchors are the scroll positions when the drag
  // began, dx and dy the pointer's movement since.
  void drag(float& anchorX, float dx, float& anchorY, float dy);
  // Both axes back to following (ends a drag or a fling).
  void stopDrag();
  bool isMoving() const { return m_x.isMoving() || m_y.isMoving(); }

  float scrollX() const { return m_x.position; }
  float scrollY() const { return m_y.position; }

  ScrollAxis m_x;  // horizontal
  ScrollAxis m_y;  // vertical
};
