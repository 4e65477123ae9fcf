// Talking heads: while a character speaks a normal line, its packed animation
// plays a talking body chosen by the line's gesture and shows a head chosen by
// the line's expression. The head's mouth follows the voice's loudness: talk
// frames alternate at random intervals of 70 to 160 ms while the voice is loud,
// and the rest frame shows in its pauses.
//
// Heads come in two layouts, 7 and 10 frames, each with a fixed choice of rest
// and talk frames (HeadNew and HeadOld). One picker of each exists for the
// whole process; characters point at them (Mega::m_headPicker). The talking
// itself is Mega::startTalking and Mega::updateTalking (talking_heads.cpp).
// Main thread only.
#pragma once

#include "world/game_object.h"

// Milliseconds between head changes while the voice is loud.
constexpr int HEAD_CHANGE_MIN_MS = 70;
constexpr int HEAD_CHANGE_MAX_MS = 160;
// A skipped line's body finishes this many frames a step.
constexpr int SKIPPED_BODY_FRAMES_PER_STEP = 3;

// The 7-frame layout: rest 0, talk 4 or 5, alternate talk 1 to 3, fixed 6.
class HeadNew : public GameObject::Head {
 public:
  static constexpr int NUM_HEADS = 7;
  int restFrame() const override;
  int talkFrame() const override;
  int altTalkFrame() const override;
  int fixedFrame() const override;
};

// The 10-frame layout: rest 7, talk 3, 4, 5 or 8, alternate talk 0, 2, 6 or 9,
// fixed 1.
class HeadOld : public GameObject::Head {
 public:
  static constexpr int NUM_HEADS = 10;
  int restFrame() const override;
  int talkFrame() const override;
  int altTalkFrame() const override;
  int fixedFrame() const override;
};

extern const HeadNew* const s_headNew;
extern const HeadOld* const s_headOld;
