/*
 * Tests how ScreenEffects fades the screen to and from black. start() takes a fade type and a
 * length in seconds. update(dt) then moves alpha toward the fade's end value. isBlack(),
 * inEffect(), state() and alpha() report where the fader stands, with no state shared between the
 * tests. A fade must be started before it is updated, and a zero length finishes it inside start()
 * itself.
 */
#include <gtest/gtest.h>

#include "graphics/screen_effects.h"

namespace {

const float FRAME = 1.0f / 15.0f;  // the longest frame the life cycle steps

// Counts update calls until the fader reports black, stopping at 1000 so that a fade that never
// ends gives 1000 instead of hanging the test.
int updatesUntilBlack(ScreenEffects& fader, float dt) {
  int updates = 0;
  while (!fader.isBlack() && updates < 1000) {
    fader.update(dt);
    ++updates;
  }
  return updates;
}

TEST(ScreenEffects, FadeDownReachesBlackWhenTheFramesAddUpToItsTime) {
  ScreenEffects fader;
  fader.start(FADE_DOWN, 0.5f);
  EXPECT_TRUE(fader.inEffect());
  // 0.5 s at 1/15 s per frame: the eighth update passes 1.
  EXPECT_EQ(updatesUntilBlack(fader, FRAME), 8);
  EXPECT_FLOAT_EQ(fader.alpha(), 1.0f);
  // An update after black has been reached leaves the fader black, so alpha does not move past 1.
  fader.update(FRAME);
  EXPECT_TRUE(fader.isBlack());
  EXPECT_TRUE(fader.inEffect());  // until a fade up has ended
}

// The reversed fade keeps the current alpha: 0.5 s of a 1 s fade up leaves 0.5, then 0.25 s of a 1
// s fade down adds 0.25, giving 0.75 rather than 0.25 from a fresh start at 0.
TEST(ScreenEffects, AFadeReversedHalfwayContinuesFromItsAlpha) {
  ScreenEffects fader;
  fader.start(FADE_BLACK, 0.0f);
  fader.start(FADE_UP, 1.0f);
  fader.update(0.5f);
  EXPECT_NEAR(fader.alpha(), 0.5f, 1e-6f);
  fader.start(FADE_DOWN, 1.0f);
  fader.update(0.25f);
  EXPECT_NEAR(fader.alpha(), 0.75f, 1e-6f);
  EXPECT_EQ(fader.state(), ScreenEffects::STATE_FADING_DOWN);
}

TEST(ScreenEffects, FadesThatAreAlreadyDoneChangeNothing) {
  ScreenEffects clear;
  clear.start(FADE_UP, 0.5f);
  // Fading up a screen that is already clear starts no effect.
  EXPECT_FALSE(clear.inEffect());
  ScreenEffects black;
  black.start(FADE_BLACK, 0.0f);
  black.start(FADE_DOWN, 0.5f);
  EXPECT_EQ(black.state(), ScreenEffects::STATE_BLACK);
  // An unknown fade type leaves the black state alone.
  black.start(7, 0.5f);  // unknown type
  EXPECT_EQ(black.state(), ScreenEffects::STATE_BLACK);
}

// A zero length sets the end alpha during start(), so no update is needed.
TEST(ScreenEffects, ZeroSecondsJumpsToTheEnd) {
  ScreenEffects fader;
  fader.start(FADE_DOWN, 0.0f);
  EXPECT_TRUE(fader.isBlack());
  EXPECT_FLOAT_EQ(fader.alpha(), 1.0f);
  fader.start(FADE_UP, 0.0f);
  EXPECT_FALSE(fader.inEffect());
  EXPECT_FLOAT_EQ(fader.alpha(), 0.0f);
}

}  // namespace
