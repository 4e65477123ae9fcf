// Scrolling of a location's view, one axis at a time: limits, locks, follow,
// drag and fling. See scroll.h.
#include "world/scroll.h"

#include <cmath>

#include "system/system.h"

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, by adding or subtracting 0.5 and then
// truncating toward zero.
float kz8_scroll_nearest(float v) {
  double d = v;
  return static_cast<float>(d >= 0.0 ? std::trunc(d + 0.5) : std::trunc(d - 0.5));
}

// ---------------------------------------------------------------------------
// ScrollAxis: limits and locks
// ---------------------------------------------------------------------------

void ScrollAxis::clear() { *this = ScrollAxis(); }

// The low limit is the more negative bound. The margin widens both sides, so a zoomed view may
// pass either limit by that much.
float ScrollAxis::clamp(float v) const {
  if (lowLimit - margin > v) return lowLimit - margin;
  if (v > highLimit + margin) return highLimit + margin;
  return v;
}

// Example: background 1600 and screen 1280 give centre 640, excess 320, extent -320 and low limit
// -320. A background narrower than the screen gives extent -0.0 and low limit 0.
void ScrollAxis::setRange(float backgroundSize, float screenSize) {
  centre = screenSize * 0.5f;
  float excess = backgroundSize - screenSize;
  if (excess < 0.0f) {
    extent = -0.0f;
    excess = 0.0f;
  } else {
    extent = -excess;
  }
  lowLimit = -std::trunc(excess + 0.5f);
  position = clamp(position);
}

void ScrollAxis::setHighLimit(float s) {
  // Limits are stored negated, like positions: s = 100 gives a high limit of -100.
  highLimit = -kz8_scroll_nearest(s);
  position = clamp(position);
}

void ScrollAxis::setLowLimit(float s) {
  lowLimit = -kz8_scroll_nearest(s);
  position = clamp(position);
}

// The mode is stored even for SCROLL_LOCK_NONE, which leaves the position where it is. An unknown
// mode puts the axis at clamp(0).
void ScrollAxis::setLock(int32_t mode, float s) {
  lockMode = mode;
  if (mode == SCROLL_LOCK_NONE) return;
  float v;
  switch (mode) {
    case SCROLL_LOCK_START:
      v = clamp(highLimit);
      break;
    case SCROLL_LOCK_END:
      v = clamp(lowLimit);
      break;
    case SCROLL_LOCK_CENTRE:
      // With a high limit of 0 and a low limit of -320, the centre lock is at -160.
      v = clamp(kz8_scroll_nearest(highLimit + (lowLimit - highLimit) * 0.5f));
      break;
    case SCROLL_LOCK_COORD:
      // centre minus s puts s mid-screen: with centre 640 and s 1000, the position is -360.
      v = clamp(centre - kz8_scroll_nearest(s));
      break;
    default:
      v = clamp(0.0f);
      break;
  }
  // place also sets target and smoothed target, so stepFollow does not pull the axis away from the
  // lock.
  place(v);
}

void ScrollAxis::place(float v) {
  position = v;
  target = v;
  smoothedTarget = v;
  velocity = 0.0f;
}

// ---------------------------------------------------------------------------
// ScrollAxis: movement
// ---------------------------------------------------------------------------

void ScrollAxis::setTarget(float s) {
  if (isLocked()) return;
  // The target is not clamped here; stepFollow and isMoving clamp it when they read it.
  target = centre - kz8_scroll_nearest(s);
}

void ScrollAxis::jumpTo(float v) {
  if (isLocked()) return;
  place(clamp(v));
}

void ScrollAxis::drag(float& anchor, float delta) {
  if (isLocked()) return;
  dragMode = SCROLL_DRAGGED;
  float v = anchor + delta;
  float c = clamp(v);
  // The anchor takes up what the clamp cut off. Anchor 0, delta 50 and a high limit of 0 give c =
  // 0 and anchor -50, so the view moves again once the pointer comes back past where the limit
  // stopped it.
  anchor += c - v;
  // This is pixels moved in this drag call; step turns it into pixels per second.
  velocity = c - position;
  position = c;
  target = c;
  smoothedTarget = c;
}

bool ScrollAxis::isMoving() const {
  if (dragMode == SCROLL_DRAGGED || dragMode == SCROLL_FLING) return std::fabs(velocity) > SCROLL_MOVING_SPEED;
  return !(std::fabs(position - clamp(target)) < SCROLL_SETTLED);
}

void ScrollAxis::step(float dt) {
  switch (dragMode) {
    case SCROLL_DRAGGED:
      // The drag left its movement in pixels; as pixels per second it becomes
      // the fling. Two frames within one millisecond have no time to divide by:
      // wait for a frame that has some.
      if (!(dt > 0.0f)) return;
      velocity /= dt;
      dragMode = SCROLL_FLING;
      return;
    case SCROLL_FLING:
      stepFling(dt);
      return;
    default:
      stepFollow(dt);
      return;
  }
}

void ScrollAxis::stepFling(float dt) {
  if (velocity > -SCROLL_FLING_STOP && velocity < SCROLL_FLING_STOP) {
    velocity = 0.0f;
    position = kz8_scroll_nearest(position);
  } else {
    // After one second, 0.003 of the velocity is left; a 1/60 s frame keeps about 0.91 of it.
    velocity = static_cast<float>(velocity * std::pow(SCROLL_FLING_DAMPING, static_cast<double>(dt)));
    position += dt * velocity;
  }
  // Hitting a widened limit ends the fling at that limit.
  if (position < lowLimit - margin) {
    velocity = 0.0f;
    position = lowLimit - margin;
  }
  if (position > highLimit + margin) {
    velocity = 0.0f;
    position = highLimit + margin;
  }
}

void ScrollAxis::stepFollow(float dt) {
  float goal = clamp(target);
  // Clamping the factor to 1 means a frame of 0.04 s or longer moves the smoothed target straight
  // onto the goal.
  float f = SCROLL_FOLLOW_SMOOTHING * dt;
  if (f < 0.0f) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  smoothedTarget += f * (goal - smoothedTarget);
  if (smoothedTarget == position) return;

  // Slow when close, fastest around one centre distance. Far beyond that the
  // curve falls to nothing (about 2.5 centre distances): there the axis moves
  // at the cap instead of standing still.
  float distance = std::fabs(smoothedTarget - position);
  // At one centre distance w = 0 and the speed is 600. At distance 0, w = 1 and the speed is 0.02
  // × 600 = 12 pixels per second.
  float w = 1.0f - distance / centre;
  float speed = (1.0f - (0.66f * w * w + 0.32f * w)) * SCROLL_FOLLOW_SPEED;
  // The negated test also catches NaN.
  if (!(speed > 0.0f) || speed > SCROLL_MAX_SPEED) speed = SCROLL_MAX_SPEED;

  float move = speed * dt;
  if (!(move > 0.0f)) return;
  // When this frame's move would overshoot, the axis lands exactly on the smoothed target.
  if (move >= distance) {
    position = smoothedTarget;
  } else {
    position += smoothedTarget > position ? move : -move;
  }
}

float ScrollAxis::layerShift(float layerSize, float screenSize) const {
  // An extent of 0 (or -0.0) means the background does not scroll, so the layer just takes the
  // position.
  if (extent == 0.0f) return position;
  // Example: extent -320, layer 1920 and screen 1280 give (640 × position) / 320, which is twice
  // the position.
  return (layerSize - screenSize) * position / -extent;
}

// ---------------------------------------------------------------------------
// Scroll
// ---------------------------------------------------------------------------

Scroll::~Scroll() = default;

void Scroll::reset() {
  m_x.clear();
  m_y.clear();
}

void Scroll::setRange(float backgroundWidth, float backgroundHeight) {
  m_x.setRange(backgroundWidth, static_cast<float>(g_system->logicalWidth()));
  m_y.setRange(backgroundHeight, static_cast<float>(g_system->logicalHeight()));
}

void Scroll::step(float dt) {
  m_x.step(dt);
  m_y.step(dt);
}

void Scroll::snapToTargets() {
  // jumpTo ignores locked axes, so a locked axis keeps its lock position.
  m_x.jumpTo(m_x.target);
  m_y.jumpTo(m_y.target);
}

void Scroll::drag(float& anchorX, float dx, float& anchorY, float dy) {
  m_x.drag(anchorX, dx);
  m_y.drag(anchorY, dy);
}

void Scroll::stopDrag() {
  // Velocity is left as it is; the follow mode's stepping and isMoving do not read it.
  m_x.dragMode = SCROLL_FOLLOW;
  m_y.dragMode = SCROLL_FOLLOW;
}
