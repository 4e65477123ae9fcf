// The camera and its scroll axes: limits and locks, follow, drag and fling,
// look-at easing, zoom with per-layer parallax, projections and the name
// parsers. Headless: the System records projections; the logical screen is
// 1280 x 720 and the world-to-screen scale 2/3 (render size 1280 x 720).
#include "world/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "script/scene_manager.h"
#include "support/system/headless_system.h"
#include "world/location.h"
#include "world/mega.h"
#include "world/scroll.h"
#include "world_fixtures.h"

using namespace kz8test;

namespace {

// Exercises the scroll axis, the camera tween and name parsers, and the Camera built on two scroll
// axes, mostly through tables of inputs with expected outputs traced by hand. Axis tests set
// fields such as position, margin, velocity or dragMode directly, then call one method and read
// the fields back. Camera tests run through the CameraTest fixture, which installs a System that
// logs every orthographic projection, scales world coordinates by 2/3 and points the global scene
// manager at a member. Every camera test starts with `camera()`, which resets the shared camera
// and sets its background range before anything else is called.
constexpr float W = 1280.0f;
constexpr float H = 720.0f;
// World coordinates times SCALE give screen coordinates, so a world point (1500, 900) lands on
// screen at (1000, 600), and scroll values below are in those screen pixels.
constexpr float SCALE = 2.0f / 3.0f;

// An axis over a background 720 pixels wider than the 1280-pixel screen:
// limits 0 (left edge) to -720 (right edge), centre 640.
ScrollAxis wideAxis(float position = 0.0f) {
  ScrollAxis axis;
  // The extent is the screen minus the background, 1280 - 2000 = -720, which becomes the low
  // limit; the centre is half the screen.
  axis.setRange(2000.0f, W);
  axis.position = position;
  return axis;
}

// Rounding as the camera promises it, worked out here another way.
float roundHalfAway(double v) { return static_cast<float>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// ---------------------------------------------------------------------------
// Scroll axis: range, limits, locks
// ---------------------------------------------------------------------------

TEST(ScrollAxis, NearestRoundsHalvesAwayFromZero) {
  const struct {
    float v, expected;
  } table[] = {{2.5f, 3.0f},  {-2.5f, -3.0f}, {1.4f, 1.0f},         {-1.6f, -2.0f},
               {0.0f, 0.0f},  {639.5f, 640.0f}, {0.49999997f, 0.0f}, {-0.49999997f, 0.0f}};
  // 0.49999997 is the largest float below one half, and adding 0.5 to it in float arithmetic
  // rounds up to 1.0, so the last two rows catch a rounding that goes through v + 0.5 in single
  // precision.
  for (const auto& row : table) EXPECT_EQ(kz8_scroll_nearest(row.v), row.expected) << row.v;
}

TEST(ScrollAxis, RangeFromABackgroundLargerEqualOrNarrowerThanTheScreen) {
  const struct {
    float background;
    float extent;
    float lowLimit;
    float clampedFromFarRight;  // a position of -1000 after the set-up
  } table[] = {
      {2000.0f, -720.0f, -720.0f, -720.0f},
      {1280.0f, -0.0f, 0.0f, 0.0f},
      {1000.0f, -0.0f, 0.0f, 0.0f},  // narrower: no room at all
      {1280.6f, -0.6f, -1.0f, -1.0f},
      {1280.4f, -0.4f, 0.0f, 0.0f},
  };
  for (const auto& row : table) {
    ScrollAxis axis;
    axis.position = -1000.0f;
    // The position is set before setRange, so the last column shows setRange itself clamps: -1000
    // lands on each new low limit. Extents of -0.6 and -0.4 give whole-pixel low limits of -1 and
    // 0, and 0.0 compares equal to -0.0 here.
    axis.setRange(row.background, W);
    EXPECT_NEAR(axis.extent, row.extent, 1e-4) << row.background;
    EXPECT_TRUE(std::signbit(axis.extent)) << row.background;  // -0.0 when not larger
    EXPECT_EQ(axis.lowLimit, row.lowLimit) << row.background;
    EXPECT_EQ(axis.highLimit, 0.0f) << row.background;
    EXPECT_EQ(axis.centre, 640.0f) << row.background;
    EXPECT_EQ(axis.position, row.clampedFromFarRight) << row.background;
  }
}

TEST(ScrollAxis, ClampWidensTheLimitsByTheMargin) {
  ScrollAxis axis = wideAxis();
  // With a margin of 50 the clamp runs from -720 - 50 = -770 up to 0 + 50 = 50, so -800 becomes
  // -770 and 60 becomes 50.
  axis.margin = 50.0f;
  const struct {
    float v, expected;
  } table[] = {{-800.0f, -770.0f}, {-770.0f, -770.0f}, {-300.0f, -300.0f}, {50.0f, 50.0f}, {60.0f, 50.0f}};
  for (const auto& row : table) EXPECT_EQ(axis.clamp(row.v), row.expected) << row.v;
}

TEST(ScrollAxis, LimitsFromScreenCoordinatesAreNegatedWholePixelsAndClampThePosition) {
  ScrollAxis axis = wideAxis(-700.0f);
  // 600.5 is negated to -600.5 and rounded away from zero to -601, and the position of -700 is
  // pulled up onto the new limit.
  axis.setLowLimit(600.5f);
  EXPECT_EQ(axis.lowLimit, -601.0f);
  EXPECT_EQ(axis.position, -601.0f);
  axis.position = 0.0f;
  axis.setHighLimit(100.49f);
  EXPECT_EQ(axis.highLimit, -100.0f);
  EXPECT_EQ(axis.position, -100.0f);
  axis.setHighLimit(-2.5f);  // a limit to the left of the background's edge
  // 2.5 rounds away from zero to 3, so a high limit can lie above 0.
  EXPECT_EQ(axis.highLimit, 3.0f);
}

TEST(ScrollAxis, LockModesPlaceTheAxisAtOnce) {
  const struct {
    int32_t mode;
    float s;
    float lowLimit;
    float margin;
    float expected;
  } table[] = {
      {SCROLL_LOCK_START, 0.0f, -720.0f, 0.0f, 0.0f},
      {SCROLL_LOCK_END, 0.0f, -720.0f, 0.0f, -720.0f},
      {SCROLL_LOCK_END, 0.0f, -720.0f, 40.0f, -720.0f},
      {SCROLL_LOCK_CENTRE, 0.0f, -720.0f, 0.0f, -360.0f},
      {SCROLL_LOCK_CENTRE, 0.0f, -721.0f, 0.0f, -361.0f},  // -360.5, away from zero
      {SCROLL_LOCK_COORD, 900.0f, -720.0f, 0.0f, -260.0f},  // 900 at the screen's centre
      {SCROLL_LOCK_COORD, 640.5f, -720.0f, 0.0f, -1.0f},
      {SCROLL_LOCK_COORD, 2000.0f, -720.0f, 0.0f, -720.0f},
      {SCROLL_LOCK_COORD, 0.0f, -720.0f, 40.0f, 40.0f},
      {9, 500.0f, -720.0f, 0.0f, 0.0f},  // an unknown mode locks at 0
  };
  for (const auto& row : table) {
    ScrollAxis axis = wideAxis(-100.0f);
    axis.lowLimit = row.lowLimit;
    axis.margin = row.margin;
    axis.velocity = 5.0f;
    axis.target = -50.0f;
    // COORD puts s at the screen centre: 640 - 900 = -260, 640 - 640.5 = -0.5 rounding to -1, and
    // 640 - 2000 clamps to -720. 640 - 0 clamps to 40, so COORD honours the margin while END still
    // lands on -720. The velocity and target set above show that every lock overwrites them.
    axis.setLock(row.mode, row.s);
    EXPECT_EQ(axis.lockMode, row.mode);
    EXPECT_EQ(axis.position, row.expected) << row.mode << " " << row.s;
    EXPECT_EQ(axis.target, row.expected) << row.mode << " " << row.s;
    EXPECT_EQ(axis.smoothedTarget, row.expected) << row.mode << " " << row.s;
    EXPECT_EQ(axis.velocity, 0.0f);
  }
}

TEST(ScrollAxis, ALockedAxisIgnoresTargetsJumpsAndDragsUntilUnlocked) {
  ScrollAxis axis = wideAxis(-100.0f);
  axis.setLock(SCROLL_LOCK_CENTRE, 0.0f);
  ASSERT_EQ(axis.position, -360.0f);

  // Each of these calls would move an unlocked axis. The test checks that the anchor is left as
  // passed, the mode stays SCROLL_FOLLOW and ten steps change nothing.
  axis.setTarget(0.0f);
  axis.jumpTo(-5.0f);
  float anchor = -360.0f;
  axis.drag(anchor, -100.0f);
  for (int i = 0; i < 10; ++i) axis.step(0.1f);
  EXPECT_EQ(axis.position, -360.0f);
  EXPECT_EQ(axis.target, -360.0f);
  EXPECT_EQ(anchor, -360.0f);
  EXPECT_EQ(axis.dragMode, SCROLL_FOLLOW);
  EXPECT_FALSE(axis.isMoving());

  axis.setLock(SCROLL_LOCK_NONE, 0.0f);  // unlocking moves nothing
  EXPECT_EQ(axis.position, -360.0f);
  axis.jumpTo(-5.0f);
  EXPECT_EQ(axis.position, -5.0f);
}

// ---------------------------------------------------------------------------
// Scroll axis: drag and fling
// ---------------------------------------------------------------------------

TEST(ScrollAxis, ADragFollowsThePointerAndTheAnchorSlidesAtTheLimits) {
  ScrollAxis axis = wideAxis(-100.0f);
  float anchor = -100.0f;
  // The dragged position is anchor plus pointer offset, -100 + -50 = -150, and velocity records
  // the change from the previous position.
  axis.drag(anchor, -50.0f);
  EXPECT_EQ(axis.dragMode, SCROLL_DRAGGED);
  EXPECT_EQ(axis.position, -150.0f);
  EXPECT_EQ(axis.velocity, -50.0f);  // pixels since the last step
  EXPECT_EQ(anchor, -100.0f);
  EXPECT_TRUE(axis.isMoving());

  axis.drag(anchor, -700.0f);  // 80 pixels past the right edge
  EXPECT_EQ(axis.position, -720.0f);
  EXPECT_EQ(axis.target, -720.0f);
  EXPECT_EQ(axis.smoothedTarget, -720.0f);
  // -720 minus the previous -150 gives -570; target and smoothedTarget are pulled to the clamped
  // position too.
  EXPECT_EQ(axis.velocity, -570.0f);
  // The anchor slides so that anchor plus pointer equals the limit: -720 - (-700) = -20. The
  // pointer turning back therefore moves the view at once instead of first paying off the 80
  // pixels of overshoot.
  EXPECT_EQ(anchor, -20.0f);

  axis.drag(anchor, -690.0f);  // the pointer turns back: the view follows at once
  EXPECT_EQ(axis.position, -710.0f);

  axis.velocity = 2.0f;  // a drag of 2 pixels or less is standing still
  EXPECT_FALSE(axis.isMoving());
}

TEST(ScrollAxis, AFlingTurnsTheDragIntoPixelsPerSecondAndDecaysToAWholePixel) {
  ScrollAxis axis = wideAxis(-300.0f);
  float anchor = -300.0f;
  axis.drag(anchor, -4.0f);

  axis.step(0.0f);  // two frames in one millisecond: no time to divide by
  EXPECT_EQ(axis.dragMode, SCROLL_DRAGGED);
  EXPECT_EQ(axis.velocity, -4.0f);
  axis.step(-0.01f);
  EXPECT_EQ(axis.dragMode, SCROLL_DRAGGED);

  // The first step with positive time divides the dragged pixels by it, -4 / 0.02 = -200 px/s, and
  // switches to a fling without moving the position.
  axis.step(0.02f);
  EXPECT_EQ(axis.dragMode, SCROLL_FLING);
  EXPECT_FLOAT_EQ(axis.velocity, -200.0f);
  EXPECT_EQ(axis.position, -304.0f);

  // Each step keeps 0.003^dt of the speed, then moves by it.
  double keep = std::exp(0.1 * std::log(0.003));
  // 0.003^0.1 is about 0.559, so one 0.1 s step keeps about 56 % of the speed and then moves by
  // 0.1 times the decayed speed.
  double v = -200.0 * keep;
  double p = -304.0 + 0.1 * v;
  axis.step(0.1f);
  EXPECT_NEAR(axis.velocity, v, 1e-3);
  EXPECT_NEAR(axis.position, p, 1e-3);

  // Frames of other lengths decay by their own time.
  v *= std::exp(0.05 * std::log(0.003));
  p += 0.05 * v;
  axis.step(0.05f);
  EXPECT_NEAR(axis.velocity, v, 1e-3);
  EXPECT_NEAR(axis.position, p, 1e-3);

  // Mirrors the decay in doubles until the speed falls under 0.3 px/s; the cap of 100 steps only
  // guards against a fling that never slows.
  int steps = 1;
  while (std::fabs(v) >= 0.3) {
    v *= keep;
    p += 0.1 * v;
    axis.step(0.1f);
    ASSERT_LT(++steps, 100);
  }
  axis.step(0.1f);  // below 0.3 pixels per second: stop on a whole pixel
  EXPECT_EQ(axis.velocity, 0.0f);
  EXPECT_EQ(axis.position, roundHalfAway(p));
  EXPECT_NE(axis.position, static_cast<float>(p));  // it did round
  EXPECT_EQ(axis.dragMode, SCROLL_FLING);  // until stopDrag
  EXPECT_FALSE(axis.isMoving());
}

TEST(ScrollAxis, AFlingSlowerThanAThirdOfAPixelPerSecondStopsAtOnce) {
  // About 0.559; the last row uses it to show that exactly 0.3 px/s still decays instead of
  // snapping.
  const float FLING_KEEP_01 = static_cast<float>(std::exp(0.1 * std::log(0.003)));  // kept over 0.1 s
  const struct {
    float velocity, position, expectedPosition, expectedVelocity;
  } table[] = {
      {0.29f, -10.5f, -11.0f, 0.0f},
      {-0.29f, -10.4f, -10.0f, 0.0f},
      {0.0f, -3.5f, -4.0f, 0.0f},
      {0.3f, -10.0f, -10.0f + 0.1f * 0.3f * FLING_KEEP_01, 0.3f * FLING_KEEP_01},  // not below: decays
  };
  for (const auto& row : table) {
    ScrollAxis axis = wideAxis(row.position);
    // The mode is set directly, with no drag before it, so the step goes straight to the fling
    // branch. A stopping fling rounds the position half away from zero: -10.5 to -11, -10.4 to
    // -10, -3.5 to -4.
    axis.dragMode = SCROLL_FLING;
    axis.velocity = row.velocity;
    axis.step(0.1f);
    EXPECT_NEAR(axis.position, row.expectedPosition, 1e-5) << row.velocity;
    EXPECT_NEAR(axis.velocity, row.expectedVelocity, 1e-5) << row.velocity;
  }
}

TEST(ScrollAxis, AFlingStopsAtTheLimitsWidenedByTheMargin) {
  const float keep = static_cast<float>(std::exp(0.1 * std::log(0.003)));
  const struct {
    float position, velocity, expected;
    bool stopped;
  } table[] = {
      {-700.0f, -5000.0f, -750.0f, true},
      {-10.0f, 5000.0f, 30.0f, true},
      {-700.0f, -500.0f, -700.0f - 50.0f * keep, false},  // inside the margin: coasts on
      {-10.0f, 500.0f, -10.0f + 50.0f * keep, false},
  };
  for (const auto& row : table) {
    ScrollAxis axis = wideAxis(row.position);
    axis.margin = 30.0f;
    axis.dragMode = SCROLL_FLING;
    axis.velocity = row.velocity;
    // From -700 at -5000 px/s the step would move about 0.1 x -5000 x 0.559 = -280, past -720 - 30
    // = -750, so it stops there with zero velocity. At -500 px/s the move of about -28 stays
    // inside and keeps its speed.
    axis.step(0.1f);
    EXPECT_NEAR(axis.position, row.expected, 1e-3) << row.velocity;
    EXPECT_EQ(axis.velocity == 0.0f, row.stopped) << row.velocity;
  }
}

// ---------------------------------------------------------------------------
// Scroll axis: following
// ---------------------------------------------------------------------------

TEST(ScrollAxis, FollowingMovesAtTheSpeedOfItsDistanceFromTheSmoothedTarget) {
  const struct {
    float background;
    float s;         // screen coordinate aimed at
    float start;
    float dt;
    float smoothed;  // expected after the step
    float position;
  } table[] = {
      // 720 px away after full smoothing: w = -0.125, speed 617.8125 px/s.
      {2000.0f, 1500.0f, 0.0f, 0.1f, -720.0f, -61.78125f},
      // Half the way smoothed (25 x 0.02): 360 px, w = 0.4375, 440.203125 px/s.
      {2000.0f, 1500.0f, 0.0f, 0.02f, -360.0f, -8.8040625f},
      // 2000 px away, where the curve gives nothing: the 1000 px/s cap.
      {4000.0f, 2640.0f, 0.0f, 0.1f, -2000.0f, -100.0f},
      // 6 px away (645.5 made whole) at 19.8 px/s for a whole second: lands on it, not past.
      {2000.0f, 645.5f, 0.0f, 1.0f, -6.0f, -6.0f},
      {2000.0f, 1500.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // no time, no move
  };
  for (const auto& row : table) {
    ScrollAxis axis;
    axis.setRange(row.background, W);
    axis.position = row.start;
    axis.setTarget(row.s);
    // The target is the centre minus s, clamped: 640 - 1500 = -860 becomes -720. In the fourth row
    // 640 - 645.5 = -5.5 rounds to -6.
    axis.step(row.dt);
    EXPECT_FLOAT_EQ(axis.smoothedTarget, row.smoothed) << row.s << " " << row.dt;
    EXPECT_FLOAT_EQ(axis.position, row.position) << row.s << " " << row.dt;
  }

  // A frame with negative time moves nothing either.
  ScrollAxis axis = wideAxis();
  axis.jumpTo(-300.0f);
  axis.smoothedTarget = -720.0f;
  axis.step(-0.1f);
  EXPECT_EQ(axis.position, -300.0f);
}

TEST(ScrollAxis, FollowingNeverPassesItsTargetAndSettlesOnIt) {
  for (float s : {1500.0f, -300.0f, 700.0f}) {
    ScrollAxis axis = wideAxis();
    axis.jumpTo(-360.0f);
    axis.setTarget(s);  // beyond the left edge, beyond the right edge, just off centre
    // The goal is the clamped target, so the checks below measure against where the axis can
    // really go, not the raw s.
    float goal = axis.clamp(axis.target);
    float before = std::fabs(goal - axis.position);
    int frames = 0;
    while (axis.isMoving()) {
      axis.step(1.0f / 60.0f);
      float distance = std::fabs(goal - axis.position);
      ASSERT_LE(distance, before) << s << " frame " << frames;
      // Never on the far side of the smoothed target.
      ASSERT_GE((axis.smoothedTarget - axis.position) * (goal - axis.smoothedTarget), -1e-3f) << s;
      before = distance;
      ASSERT_LT(++frames, 2000) << s;
    }
    EXPECT_NEAR(axis.position, goal, SCROLL_SETTLED) << s;
  }
}

TEST(ScrollAxis, LayerShiftScalesOtherLayersToTheBackgroundsTravelSigned) {
  // Half way means a travel fraction of -360 / -720 = 0.5. Another layer moves that fraction of
  // its own extent: 0.5 x (1280 - 1920) = -320, and 0.5 x (1280 - 1000) = 140.
  ScrollAxis axis = wideAxis(-360.0f);  // half way
  EXPECT_FLOAT_EQ(axis.layerShift(1920.0f, W), -320.0f);  // a layer 640 px wider moves 640 in all
  EXPECT_FLOAT_EQ(axis.layerShift(2000.0f, W), -360.0f);  // the background itself
  EXPECT_FLOAT_EQ(axis.layerShift(1000.0f, W), 140.0f);   // narrower than the screen: the other way
  ScrollAxis fixed;
  fixed.setRange(1000.0f, W);
  fixed.position = 12.0f;
  EXPECT_EQ(fixed.layerShift(3000.0f, W), 12.0f);  // no travel: the plain position
}

// ---------------------------------------------------------------------------
// Tweens and names
// ---------------------------------------------------------------------------

TEST(CameraTween, EasingCurvesAtKnownProgress) {
  const struct {
    int32_t curve;
    float p;
    float expected;
  } table[] = {
      {CAMERA_LINEAR, 0.0f, 0.0f},          {CAMERA_LINEAR, 0.25f, 0.25f},     {CAMERA_LINEAR, 1.0f, 1.0f},
      {CAMERA_EASE_IN, 0.5f, 0.75f},        {CAMERA_EASE_IN, 0.25f, 0.4375f},  {CAMERA_EASE_IN, 1.0f, 1.0f},
      {CAMERA_EASE_OUT, 0.5f, 0.25f},       {CAMERA_EASE_OUT, 0.25f, 0.0625f}, {CAMERA_EASE_OUT, 1.0f, 1.0f},
      {CAMERA_EASE_IN_AND_OUT, 0.0f, 0.0f}, {CAMERA_EASE_IN_AND_OUT, 0.25f, 0.14644661f},
      {CAMERA_EASE_IN_AND_OUT, 0.5f, 0.5f}, {CAMERA_EASE_IN_AND_OUT, 0.75f, 0.85355339f},
      {CAMERA_EASE_IN_AND_OUT, 1.0f, 1.0f}, {7, 0.3f, 0.3f},  // an unknown curve is linear
  };
  for (const auto& row : table) {
    // Worked values: EASE_IN gives 1 - (1 - p)^2, so 0.25 gives 0.4375. EASE_OUT gives p^2.
    // EASE_IN_AND_OUT gives (1 - cos(pi p)) / 2, so 0.25 gives about 0.1464.
    EXPECT_NEAR(kz8_camera_ease(row.curve, row.p), row.expected, 1e-6) << row.curve << " " << row.p;
  }
}

TEST(CameraTween, StepsAtItsRateAndStopsAtOne) {
  CameraTween tween;
  // The rate is progress per second, 1000 / 2000 ms = 0.5. One second then reaches progress 0.5,
  // eased by EASE_IN to 0.75.
  tween.start(CAMERA_EASE_IN, 2000);
  EXPECT_TRUE(tween.active);
  EXPECT_FLOAT_EQ(tween.rate, 0.5f);
  tween.step(1.0f);
  EXPECT_FLOAT_EQ(tween.progress, 0.5f);
  EXPECT_FLOAT_EQ(tween.eased, 0.75f);
  // 0.5 + 1.5 x 0.5 = 1.25 is held at 1, and the tween turns inactive on that step.
  tween.step(1.5f);
  EXPECT_FALSE(tween.active);
  EXPECT_EQ(tween.progress, 1.0f);
  EXPECT_EQ(tween.eased, 1.0f);
  tween.step(1.0f);  // an inactive tween stays
  EXPECT_EQ(tween.progress, 1.0f);

  for (int32_t ms : {0, -500}) {  // at once (a negative time would never end)
    CameraTween now;
    now.start(CAMERA_EASE_OUT, ms);
    EXPECT_FALSE(now.active) << ms;
    EXPECT_EQ(now.progress, 1.0f) << ms;
    EXPECT_EQ(now.eased, 1.0f) << ms;
  }
}

TEST(CameraNames, CurveNames) {
  const struct {
    const char* name;
    bool ok;
    int32_t curve;
  } table[] = {{"LINEAR", true, 0},     {"EASE_IN", true, 1},  {"EASE_OUT", true, 2}, {"EASE_IN_AND_OUT", true, 3},
               {"linear", false, -1},   {"EASE_INOUT", false, -1}, {"", false, -1},   {nullptr, false, -1}};
  for (const auto& row : table) {
    int32_t curve = -1;
    // Names match exactly and case-sensitively. On failure the output keeps its -1, so a parser
    // that writes on failure would show up in the curve column.
    EXPECT_EQ(parseCameraCurve(row.name, &curve), row.ok) << (row.name ? row.name : "null");
    EXPECT_EQ(curve, row.curve) << (row.name ? row.name : "null");
  }
}

TEST(CameraNames, LockNamesPerAxis) {
  const struct {
    bool (*parse)(const char*, int32_t*, bool*);
    const char* name;
    bool ok;
    int32_t mode;
    bool object;
  } table[] = {
      {parseCameraLockX, "X_NONE", true, 0, false},    {parseCameraLockX, "X_LEFT", true, 1, false},
      {parseCameraLockX, "X_RIGHT", true, 2, false},   {parseCameraLockX, "X_CENTRE", true, 3, false},
      {parseCameraLockX, "X_COORD", true, 4, false},   {parseCameraLockX, "X_OBJECT", true, 4, true},
      {parseCameraLockY, "Y_NONE", true, 0, false},    {parseCameraLockY, "Y_TOP", true, 1, false},
      {parseCameraLockY, "Y_BOTTOM", true, 2, false},  {parseCameraLockY, "Y_CENTRE", true, 3, false},
      {parseCameraLockY, "Y_COORD", true, 4, false},   {parseCameraLockY, "Y_OBJECT", true, 4, true},
      {parseCameraLockX, "Y_TOP", false, -1, true},    {parseCameraLockY, "X_OBJECT", false, -1, true},
      {parseCameraLockX, "X_CENTER", false, -1, true}, {parseCameraLockY, "", false, -1, true},
      {parseCameraLockX, nullptr, false, -1, true},
  };
  for (const auto& row : table) {
    int32_t mode = -1;
    bool object = true;  // left alone on failure
    const char* name = row.name ? row.name : "null";
    // X_OBJECT and Y_OBJECT give the COORD mode with the object flag set; the other names clear
    // the flag. A failed parse, including the other axis's names and a null, leaves both outputs
    // untouched.
    EXPECT_EQ(row.parse(row.name, &mode, &object), row.ok) << name;
    EXPECT_EQ(mode, row.mode) << name;
    EXPECT_EQ(object, row.object) << name;
  }
}

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------

// The headless System with every projection recorded.
class OrthoRecorder : public kz8test::HeadlessSystem {
 public:
  void setOrtho(float left, float right, float bottom, float top) override {
    // Records before forwarding, so each projection is logged even if the base System does more
    // with it.
    calls.push_back({left, right, bottom, top});
    HeadlessSystem::setOrtho(left, right, bottom, top);
  }
  // One entry per setOrtho call, in call order; the ApplyLayer test reads it as a log of
  // projection changes.
  std::vector<OrthoRect> calls;
};

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : m_transform(SCALE, SCALE) {
    // The recorder is cleared right after install, so each test begins with an empty log.
    m_system.install();
    m_system.calls.clear();
    m_camera = std::make_unique<Camera>();
    g_sceneManager = &m_scenes;  // a location cancels the scenes as it goes
  }
  // Clears the global because the SceneManager it points to is a member that dies with the
  // fixture.
  ~CameraTest() override { g_sceneManager = nullptr; }

  // The location's background set-up, sizes in render pixels.
  Camera& camera(float backgroundWidth, float backgroundHeight) {
    // Reset comes first, so modes, tweens, zoom, locks and axes left by an earlier call to this
    // helper in the same test are cleared before the new range applies.
    m_camera->reset();
    m_camera->setRange(backgroundWidth, backgroundHeight);
    return *m_camera;
  }

  // A plain object with its hotspot at a world point.
  static void place(Mega& object, float x, float y) {
    // Only the hotspot is set; it is the point the camera aims at for an object.
    object.m_hotspot.x = x;
    object.m_hotspot.y = y;
  }

  ScopedScreenTransform m_transform;
  OrthoRecorder m_system;
  std::unique_ptr<Camera> m_camera;
  SceneManager m_scenes;
};

TEST_F(CameraTest, AfterLoadingTheCameraSnapsOntoThePlayerThenFollowsIt) {
  Camera& cam = camera(2560.0f, 1440.0f);
  Mega player;
  place(player, 1500.0f, 900.0f);  // screen (1000, 600)

  cam.followPlayer(nullptr, 1, 0, 1.0f, nullptr);  // no player: nothing
  EXPECT_EQ(cam.m_object, nullptr);
  cam.followPlayer(&player, 1, 0, 1.0f, nullptr);
  EXPECT_EQ(cam.m_object, &player);
  // Screen x 1000 sits at the centre when the view scrolls by 640 - 1000 = -360. Snapping straight
  // onto it leaves nothing moving, with limits -1280..0 and -720..0 from the 2560 x 1440
  // background.
  EXPECT_EQ(cam.scrollX(), 640.0f - 1000.0f);
  EXPECT_EQ(cam.scrollY(), 360.0f - 600.0f);
  EXPECT_FALSE(cam.isMoving());

  place(player, 1800.0f, 900.0f);  // screen x 1200
  // World x 1800 is screen 1200, target 640 - 1200 = -560. One 0.1 s follow step moves part of the
  // 200 pixels, so the scroll sits strictly between the old and new targets.
  cam.update(0.1f, 1, 0, 1.0f);
  EXPECT_LT(cam.scrollX(), -360.0f);
  EXPECT_GT(cam.scrollX(), -560.0f);
  EXPECT_TRUE(cam.isMoving());
  for (int i = 0; i < 300 && cam.isMoving(); ++i) cam.update(1.0f / 60.0f, 1, 0, 1.0f);
  EXPECT_NEAR(cam.scrollX(), -560.0f, SCROLL_SETTLED);
  EXPECT_EQ(cam.scrollY(), -240.0f);

  // A camera looking elsewhere is not taken back by the player.
  Mega other;
  place(other, 300.0f, 300.0f);
  // With zero duration the look-at lands at once and the mode becomes CAMERA_LOOK_AT.
  cam.lookAtPoint(300.0f, 300.0f, CAMERA_LINEAR, 0);
  // In look-at mode followPlayer neither changes the mode nor takes the object.
  cam.followPlayer(&other, 1, 0, 1.0f, nullptr);
  EXPECT_EQ(cam.m_mode, CAMERA_LOOK_AT);
  EXPECT_EQ(cam.m_object, nullptr);
}

// Scale lines 0 and 1 give 1.0 everywhere; line 2 gives 0.0005 y + 0.2.
void setScaleLines(Location& location) {
  for (int line = 0; line < 3; ++line) {
    location.m_scales[line].slope = line == 2 ? 0.0005f : 0.0f;
    location.m_scales[line].intercept = line == 2 ? 0.2f : 1.0f;
  }
  location.m_scaleCount = 3;
}

TEST_F(CameraTest, AFollowedWalkingCharacterIsRescaledFromItsScaleLineBeforeTheSnap) {
  Camera& cam = camera(2560.0f, 1440.0f);
  auto lines = std::make_unique<Location>();
  setScaleLines(*lines);
  Mega walker;
  walker.m_walking = true;
  walker.m_feet = {1500.0f, 1200.0f};
  walker.m_scaleIndex = 2;
  walker.m_scale = 1.0f;  // would put the hotspot at world y 600

  // Line 2 at the feet: 0.0005 x 1200 + 0.2 (the other lines give 1.0).
  cam.followPlayer(&walker, 1, 0, 1.0f, lines.get());
  // The rescale writes both the scale and the draw scale before the snap uses the hotspot.
  EXPECT_FLOAT_EQ(walker.m_scale, 0.8f);
  EXPECT_FLOAT_EQ(walker.m_drawScale, 0.8f);
  // Hotspot 600 x 0.8 above the feet: world y 720, screen 480.
  EXPECT_EQ(cam.scrollY(), 360.0f - 480.0f);

  // A character not in walking mode, or one whose scaling a script switched
  // off, keeps its scale; so does a walker when no location gives the lines.
  struct Case {
    const char* what;
    bool walking, scalingOff, withLines;
  };
  const Case cases[] = {{"posed", false, false, true}, {"scaling off", true, true, true}, {"no lines", true, false, false}};
  for (const Case& c : cases) {
    Mega kept;
    kept.m_walking = c.walking;
    kept.m_scalingOff = c.scalingOff;
    kept.m_scaleIndex = 2;
    kept.m_feet = {100.0f, 1200.0f};
    kept.m_scale = 0.5f;
    place(kept, 100.0f, 100.0f);
    // For each case the object is followed and the layers are set up, then its scale of 0.5 must
    // be unchanged.
    cam.follow(&kept);
    cam.setupLayers(1, 0, 1.0f, c.withLines ? lines.get() : nullptr);
    EXPECT_EQ(kept.m_scale, 0.5f) << c.what;
  }
}

TEST_F(CameraTest, LookAtAPointEasesFromWhereItBeganAlongTheCurveThenHolds) {
  const struct {
    int32_t curve;
    float halfWay;
  } table[] = {{CAMERA_LINEAR, -320.0f}, {CAMERA_EASE_IN, -480.0f}, {CAMERA_EASE_OUT, -160.0f},
               {CAMERA_EASE_IN_AND_OUT, -320.0f}};
  for (const auto& row : table) {
    Camera& cam = camera(2560.0f, 720.0f);
    // At world 1920 x 2/3 = 1280 the target is 640 - 1280 = -640. The eased half-way values are
    // then 0.5, 0.75, 0.25 and 0.5 of -640, counted from the starting scroll of 0.
    cam.lookAtPoint(1920.0f, 540.0f, row.curve, 1000);  // screen (1280, 360): target x -640
    EXPECT_EQ(cam.m_mode, CAMERA_LOOK_AT);
    EXPECT_EQ(cam.scrollX(), 0.0f);
    EXPECT_TRUE(cam.isBusy());
    cam.update(0.5f, 1, 0, 1.0f);
    EXPECT_FLOAT_EQ(cam.scrollX(), row.halfWay) << row.curve;
    cam.update(0.5f, 1, 0, 1.0f);
    EXPECT_FLOAT_EQ(cam.scrollX(), -640.0f) << row.curve;
    EXPECT_FALSE(cam.isBusy());
    for (int i = 0; i < 30; ++i) cam.update(0.1f, 1, 0, 1.0f);  // holds its place
    EXPECT_FLOAT_EQ(cam.scrollX(), -640.0f) << row.curve;
    EXPECT_EQ(cam.scrollY(), 0.0f);
  }
}

TEST_F(CameraTest, LookAtWithNoTimeIsOnTheWholePixelTargetAtOnce) {
  Camera& cam = camera(2560.0f, 1440.0f);
  // Screen 1000.4 x 2/3 = 666.93 rounds to 667, giving 640 - 667 = -27 for x. Screen y 800 gives
  // 360 - 800 = -440.
  cam.lookAtPoint(1000.4f, 1200.0f, CAMERA_EASE_IN, 0);  // screen (666.93, 800) made whole
  EXPECT_FALSE(cam.isBusy());
  EXPECT_EQ(cam.m_lookAtPointX, 667.0f);
  EXPECT_EQ(cam.scrollX(), 640.0f - 667.0f);
  EXPECT_EQ(cam.scrollY(), 360.0f - 800.0f);
  cam.lookAtPoint(5000.0f, -100.0f, CAMERA_LINEAR, 0);  // beyond the edges: the limits
  EXPECT_EQ(cam.scrollX(), -1280.0f);
  // World y -100 is screen -66.67, and 360 + 66.67 is clamped to the high limit 0.
  EXPECT_EQ(cam.scrollY(), 0.0f);
}

TEST_F(CameraTest, LookAtAnObjectTracksItWhileEasingThenHoldsUntilFollow) {
  Camera& cam = camera(2560.0f, 720.0f);
  Mega prop;
  place(prop, 2400.0f, 540.0f);  // screen x 1600: target -960
  cam.lookAtObject(&prop, CAMERA_LINEAR, 1000);
  cam.update(0.5f, 1, 0, 1.0f);
  EXPECT_FLOAT_EQ(cam.scrollX(), -480.0f);
  place(prop, 2700.0f, 540.0f);  // screen x 1800: target -1160
  cam.update(0.25f, 1, 0, 1.0f);
  // The target is worked out again from where the object is now: three quarters of the way from 0
  // to -1160 is -870.
  EXPECT_FLOAT_EQ(cam.scrollX(), -870.0f);
  cam.update(0.25f, 1, 0, 1.0f);
  EXPECT_FLOAT_EQ(cam.scrollX(), -1160.0f);

  place(prop, 3000.0f, 540.0f);  // moves on after the look: the camera stays
  for (int i = 0; i < 30; ++i) cam.update(0.1f, 1, 0, 1.0f);
  EXPECT_FLOAT_EQ(cam.scrollX(), -1160.0f);

  // World 3000 is screen 2000, target -1360. Following clamps it, so the settle point is the limit
  // -1280.
  cam.follow(&prop);
  EXPECT_EQ(cam.m_mode, CAMERA_FOLLOW);
  for (int i = 0; i < 120; ++i) cam.update(0.1f, 1, 0, 1.0f);
  EXPECT_NEAR(cam.scrollX(), -1280.0f, SCROLL_SETTLED);
}

TEST_F(CameraTest, ABackgroundNoLargerThanTheScreenNeverScrolls) {
  // Both widths give no room to scroll, and the height of 600 is below 720. Following a far
  // player, dragging and thirty updates all leave both scroll values at 0.
  for (float size : {1000.0f, 1280.0f}) {
    Camera& cam = camera(size, 600.0f);
    Mega player;
    place(player, 1900.0f, 1000.0f);
    cam.followPlayer(&player, 1, 0, 1.0f, nullptr);
    float ax = 0.0f, ay = 0.0f;
    cam.drag(ax, -300.0f, ay, 200.0f);
    for (int i = 0; i < 30; ++i) cam.update(0.1f, 1, 0, 1.0f);
    EXPECT_EQ(cam.scrollX(), 0.0f) << size;
    EXPECT_EQ(cam.scrollY(), 0.0f) << size;
  }
}

TEST_F(CameraTest, DragMovesUnlockedAxesAndStopDragReturnsToFollowing) {
  Camera& cam = camera(2560.0f, 1440.0f);
  Mega player;
  place(player, 960.0f, 540.0f);  // screen (640, 360): targets 0, 0
  cam.followPlayer(&player, 1, 0, 1.0f, nullptr);
  // Locking y at END puts it on its low limit of -720 at once.
  cam.m_y.setLock(SCROLL_LOCK_END, 0.0f);
  ASSERT_EQ(cam.scrollY(), -720.0f);

  float ax = cam.scrollX(), ay = cam.scrollY();
  // Only x follows the pointer, to 0 + -400; the locked y axis ignores the drag and stays in
  // follow mode.
  cam.drag(ax, -400.0f, ay, 100.0f);
  EXPECT_EQ(cam.scrollX(), -400.0f);
  EXPECT_EQ(cam.scrollY(), -720.0f);
  EXPECT_EQ(cam.m_x.dragMode, SCROLL_DRAGGED);
  EXPECT_EQ(cam.m_y.dragMode, SCROLL_FOLLOW);
  cam.update(0.02f, 1, 0, 1.0f);  // the drag becomes a fling
  EXPECT_EQ(cam.m_x.dragMode, SCROLL_FLING);
  EXPECT_TRUE(cam.isMoving());

  // stopDrag ends the fling and returns x to following, so the updates bring it back to the
  // player's target of 0.
  cam.stopDrag();
  EXPECT_EQ(cam.m_x.dragMode, SCROLL_FOLLOW);
  for (int i = 0; i < 120; ++i) cam.update(0.1f, 1, 0, 1.0f);
  EXPECT_NEAR(cam.scrollX(), 0.0f, SCROLL_SETTLED);  // back on the player
  EXPECT_EQ(cam.scrollY(), -720.0f);
}

TEST_F(CameraTest, ZoomZeroLeavesPointsProjectionAndMarginsAlone) {
  Camera& cam = camera(2560.0f, 1440.0f);
  // Zoom 0 with several layers and a parallax of 1 still gives identity projections. No setOrtho
  // is recorded even after applying every layer slot and restoring.
  cam.update(0.1f, 3, 2, 1.0f);
  float x = 123.0f, y = 456.0f;
  cam.worldToScreen(x, y);
  EXPECT_EQ(x, 123.0f);
  EXPECT_EQ(y, 456.0f);
  cam.screenToWorld(x, y);
  EXPECT_EQ(x, 123.0f);
  EXPECT_EQ(y, 456.0f);
  for (int layer = 0; layer < MAX_CAMERA_LAYERS; ++layer) cam.applyLayer(layer);
  cam.restoreProjection();
  EXPECT_TRUE(m_system.calls.empty());
  EXPECT_EQ(cam.m_x.margin, 0.0f);
  EXPECT_EQ(cam.m_y.margin, 0.0f);
}

TEST_F(CameraTest, ZoomOneDoublesLayerZeroAboutTheScreenCentreAndWidensTheLimits) {
  Camera& cam = camera(2560.0f, 720.0f);
  cam.setZoom(1.0f, CAMERA_LINEAR, 0);
  // A zero-length setZoom applies the zoom at once, and update with no time recomputes the
  // viewports. Layer 0 is inset by a quarter on every side, a magnification of 2.
  cam.update(0.0f, 1, 0, 1.0f);
  const CameraViewport& v = cam.viewport(0);
  EXPECT_FLOAT_EQ(v.left, W / 4);
  EXPECT_FLOAT_EQ(v.top, H / 4);
  EXPECT_FLOAT_EQ(v.right, 3 * W / 4);
  EXPECT_FLOAT_EQ(v.bottom, 3 * H / 4);

  const struct {
    float ux, uy;  // unzoomed
    float zx, zy;  // zoomed: twice as far from the centre
  } points[] = {{320, 180, 0, 0},       {640, 360, 640, 360}, {480, 270, 320, 180},
                {960, 540, 1280, 720}, {700, 300, 760, 240}};
  // Zoom maps each point to centre + 2 x (point - centre), so 700 becomes 640 + 120 = 760 and 300
  // becomes 360 - 120 = 240. screenToWorld must invert it.
  for (const auto& p : points) {
    float x = p.ux, y = p.uy;
    cam.worldToScreen(x, y);
    EXPECT_NEAR(x, p.zx, 1e-3) << p.ux;
    EXPECT_NEAR(y, p.zy, 1e-3) << p.uy;
    cam.screenToWorld(x, y);
    EXPECT_NEAR(x, p.ux, 1e-3) << p.ux;
    EXPECT_NEAR(y, p.uy, 1e-3) << p.uy;
  }

  EXPECT_FLOAT_EQ(cam.m_x.margin, W / 4);
  EXPECT_FLOAT_EQ(cam.m_y.margin, H / 4);
  // The margins equal the layer-0 inset in pixels, so x may reach -1280 - 320 = -1600 and y may
  // reach +180.
  cam.m_x.jumpTo(-2000.0f);
  EXPECT_FLOAT_EQ(cam.scrollX(), -1280.0f - W / 4);
  cam.m_y.jumpTo(500.0f);
  EXPECT_FLOAT_EQ(cam.scrollY(), H / 4);

  // Zooming out again pulls the positions back inside the plain limits.
  cam.setZoom(0.0f, CAMERA_LINEAR, 0);
  cam.update(0.0f, 1, 0, 1.0f);
  EXPECT_EQ(cam.scrollX(), -1280.0f);
  EXPECT_EQ(cam.scrollY(), 0.0f);
}

TEST_F(CameraTest, EachLayerIsMagnifiedByItsDepthWithTheParallaxFactor) {
  Camera& cam = camera(2560.0f, 1440.0f);
  cam.setZoom(1.0f, CAMERA_LINEAR, 0);
  const struct {
    float parallax;
    int layer;           // three background layers, then two foreground layers
    float magnification;  // about the screen centre: 1 / (1 - 2 inset)
  } table[] = {
      {1.0f, 0, 2.0f},        {1.0f, 1, 1.0f / 0.6f}, {1.0f, 2, 1.0f / 0.7f},
      {1.0f, 3, 1.0f / 0.375f}, {1.0f, 4, 4.0f},     // insets 0.3125 and 0.375
      {0.0f, 2, 2.0f},        {0.0f, 4, 2.0f},        // no parallax: all as layer 0
      {0.5f, 1, 1.0f / 0.55f}, {0.5f, 3, 1.0f / 0.4375f},
  };
  for (const auto& row : table) {
    // The rows fit insets of 0.25 x (1 - parallax x i / 5) for background layer i and 0.25 x (1 +
    // parallax x j / 4) for foreground layer j. At parallax 1, layer 1 gets 0.2 and layer 3 gets
    // 0.3125; at parallax 0, every layer gets 0.25.
    cam.update(0.0f, 3, 2, row.parallax);
    const CameraViewport& v = cam.viewport(row.layer);
    EXPECT_NEAR(W / (v.right - v.left), row.magnification, 1e-4) << row.parallax << " " << row.layer;
    EXPECT_NEAR(H / (v.bottom - v.top), row.magnification, 1e-4) << row.parallax << " " << row.layer;
    EXPECT_FLOAT_EQ(v.left + v.right, W) << row.layer;  // centred
    EXPECT_FLOAT_EQ(v.top + v.bottom, H) << row.layer;
  }
}

TEST_F(CameraTest, AZoomThatWouldInsetALayerByHalfOrMoreIsCappedJustBelow) {
  Camera& cam = camera(2560.0f, 1440.0f);
  // Every zoom here would push some layer's inset to a half or more. The loop checks that each of
  // the six viewports keeps a positive width and height, and that screenToWorld and scrollX stay
  // finite.
  for (float zoom : {1.6f, 2.0f, 3.0f, 100.0f}) {
    cam.setZoom(zoom, CAMERA_LINEAR, 0);
    cam.update(0.0f, 2, 4, 1.0f);
    for (int layer = 0; layer < 6; ++layer) {
      const CameraViewport& v = cam.viewport(layer);
      ASSERT_LT(v.left, v.right) << zoom << " " << layer;
      ASSERT_LT(v.top, v.bottom) << zoom << " " << layer;
    }
    float x = 0.0f, y = 0.0f;
    cam.screenToWorld(x, y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << zoom;
    EXPECT_TRUE(std::isfinite(cam.scrollX())) << zoom;
  }
  // Layer 0 at zoom 2 (inset 0.5) keeps the capped inset: a magnification of 50.
  cam.setZoom(2.0f, CAMERA_LINEAR, 0);
  cam.update(0.0f, 2, 4, 1.0f);
  EXPECT_NEAR(cam.viewport(0).right - cam.viewport(0).left, W * (1.0f - 2 * MAX_CAMERA_LAYER_INSET), 1e-3);
}

TEST_F(CameraTest, ZoomEasesFromItsValueWhenSetOverItsDuration) {
  Camera& cam = camera(2560.0f, 1440.0f);
  // A timed setZoom starts from the current zoom of 0 and reports busy.
  cam.setZoom(1.0f, CAMERA_EASE_OUT, 1000);
  EXPECT_EQ(cam.m_zoom, 0.0f);
  EXPECT_TRUE(cam.isBusy());
  cam.update(0.5f, 1, 0, 1.0f);
  // EASE_OUT at progress 0.5 gives 0.25 of the way from 0 to 1.
  EXPECT_FLOAT_EQ(cam.m_zoom, 0.25f);
  cam.update(0.5f, 1, 0, 1.0f);
  EXPECT_FLOAT_EQ(cam.m_zoom, 1.0f);
  EXPECT_FALSE(cam.isBusy());
  cam.setZoom(0.5f, CAMERA_LINEAR, 2000);
  cam.update(1.0f, 1, 0, 1.0f);
  // The second tween starts from the current zoom of 1; halfway to 0.5 after one of two seconds is
  // 0.75.
  EXPECT_FLOAT_EQ(cam.m_zoom, 0.75f);  // from 1 towards 0.5
}

TEST_F(CameraTest, ApplyLayerSetsAProjectionOnlyWhenTheLayerChanges) {
  Camera& cam = camera(2560.0f, 1440.0f);
  cam.setZoom(1.0f, CAMERA_LINEAR, 0);
  cam.update(0.0f, 2, 1, 1.0f);

  // Five calls are expected, in order: layer 0, layer 1, layer 0 again, the plain full screen from
  // the first restore, and the foreground layer 2. The repeated applies and the second restore add
  // nothing. Bottom is passed before top, with bottom the larger value.
  cam.applyLayer(0);
  cam.applyLayer(0);
  cam.applyLayer(1);
  cam.applyLayer(1);
  cam.applyLayer(0);
  cam.restoreProjection();
  cam.restoreProjection();
  cam.applyLayer(2);

  const float inset1 = 0.2f;  // layer 1: (1 - 1/5) x 0.25
  const float inset2 = 0.3125f;  // the foreground layer
  const OrthoRect expected[] = {
      {W / 4, 3 * W / 4, 3 * H / 4, H / 4},
      {W * inset1, W - W * inset1, H - H * inset1, H * inset1},
      {W / 4, 3 * W / 4, 3 * H / 4, H / 4},
      {0.0f, W, H, 0.0f},
      {W * inset2, W - W * inset2, H - H * inset2, H * inset2},
  };
  ASSERT_EQ(m_system.calls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_FLOAT_EQ(m_system.calls[i].left, expected[i].left) << i;
    EXPECT_FLOAT_EQ(m_system.calls[i].right, expected[i].right) << i;
    EXPECT_FLOAT_EQ(m_system.calls[i].bottom, expected[i].bottom) << i;
    EXPECT_FLOAT_EQ(m_system.calls[i].top, expected[i].top) << i;
  }
}

TEST_F(CameraTest, ApplyLayerOutsideTheLayerSlotsIsFatal) {
  Camera& cam = camera(2560.0f, 1440.0f);
  // One past the last slot and -1 both abort with a message containing "layer".
  EXPECT_DEATH(cam.applyLayer(MAX_CAMERA_LAYERS), "layer");
  EXPECT_DEATH(cam.applyLayer(-1), "layer");
}

TEST_F(CameraTest, ResetClearsModesTweensZoomLocksAndBothAxes) {
  Camera& cam = camera(2560.0f, 1440.0f);
  Mega prop;
  place(prop, 100.0f, 100.0f);
  // Sets a lock, a timed zoom, a look-at tween and a current layer, so reset has each kind of
  // state to clear.
  cam.m_x.setLock(SCROLL_LOCK_END, 0.0f);
  cam.setZoom(1.0f, CAMERA_LINEAR, 1000);
  cam.lookAtObject(&prop, CAMERA_LINEAR, 1000);
  cam.update(0.5f, 2, 1, 1.0f);
  cam.applyLayer(0);

  // After reset every viewport spans the full screen width, and the axes are back to zero limits
  // and positions.
  cam.reset();
  EXPECT_EQ(cam.m_mode, CAMERA_FOLLOW);
  EXPECT_EQ(cam.m_object, nullptr);
  EXPECT_FALSE(cam.isBusy());
  EXPECT_EQ(cam.m_zoom, 0.0f);
  EXPECT_EQ(cam.m_currentLayer, 0);
  EXPECT_EQ(cam.m_x.lockMode, SCROLL_LOCK_NONE);
  EXPECT_EQ(cam.m_x.position, 0.0f);
  EXPECT_EQ(cam.m_x.lowLimit, 0.0f);
  EXPECT_EQ(cam.m_y.centre, 0.0f);
  for (int layer = 0; layer < MAX_CAMERA_LAYERS; ++layer) {
    EXPECT_EQ(cam.viewport(layer).left, 0.0f) << layer;
    EXPECT_EQ(cam.viewport(layer).right, W) << layer;
  }
}

}  // namespace
