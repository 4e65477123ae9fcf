// The puppet figures of `kz8-data megaset`: a jointed figure of ellipsoids and
// capsules, posed from a few numbers (walk phase, crouch, arm angles, ...),
// seen from one of the eight directions of walking characters and drawn as an
// outlined, two-tone RGBA frame whose origin is the point between the feet.
//
// Two body plans: "human" (two legs, arms, a head with hair) and "cat" (four
// legs, a tail). Walks keep the feet planted: a stance foot moves back under
// the body by exactly the distance the engine moves the character, so the
// feet do not slide at the set's walk speed.
#pragma once

#include <cstdint>
#include <string>

#include "stream_writer.h"

namespace puppet {

// The pose parameters, one namespace for both body plans (each ignores those it
// has no part for). Angles in degrees.
enum Param {
  P_YAW,        // turn from the direction's facing, clockwise seen from above
  P_PHASE,      // walk cycle, 0..1: 0 left foot mid-swing, 0.25 left heel down, 0.75 right heel down
  P_STRIDE,     // step length as a part of the figure's step (1 walking, 0 feet together, < 0 backwards)
  P_LIFT,       // foot lift during a swing, as a part of the normal lift
  P_STANCE,     // feet apart, as a part of the hip width
  P_L_STEP,     // left foot forward, as a part of the step
  P_R_STEP,     // right foot forward
  P_CROUCH,     // 0..1: hips lowered, knees bent
  P_SIT,        // 0..1 (cat): hind quarters down
  P_LEAN,       // torso bent forward
  P_TILT,       // torso leaning to the figure's left
  P_TWIST,      // torso turned clockwise
  P_HEAD,       // head bowed
  P_HEAD_TURN,  // head turned clockwise
  P_BREATH,     // 0..1: chest and shoulders raised
  P_EYES,       // 1 open, 0 shut
  P_L_PITCH,    // left upper arm raised forward
  P_L_OUT,      // left upper arm raised sideways
  P_L_ELBOW,    // left elbow bend
  P_L_TWIST,    // left forearm turned towards the body
  P_R_PITCH,
  P_R_OUT,
  P_R_ELBOW,
  P_R_TWIST,
  P_SWING,      // arm swing while walking, as a part of the normal swing
  P_FLAME,      // 0..1: a lit match in the right hand
  P_TAIL,       // tail swept to the right
  P_TAIL_UP,    // tail raised
  // The face of a talking head (drawn on head frames only):
  P_MOUTH,      // 0 closed .. 1 wide open
  P_SMILE,      // mouth corners: 1 up, -1 down
  P_BROW,       // brows raised (1) or lowered (-1)
  P_BROW_SLANT, // inner ends of the brows raised (worry) or lowered (anger)
  P_BROW_SKEW,  // the figure's left brow raised over the right (a smug look)
  PARAM_COUNT
};

const char* paramName(int param);
int paramIndex(const std::string& name);  // -1 for an unknown name

struct Pose {
  float v[PARAM_COUNT];
  Pose();  // every parameter at its default
  bool operator<(const Pose& other) const;
};

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};
bool parseColour(const std::string& text, Colour* out);  // "RRGGBB"

enum BodyPlan { BODY_HUMAN, BODY_CAT };

// Parts with their own colour.
enum Part {
  PART_COAT,
  PART_TROUSERS,
  PART_SHOES,
  PART_SKIN,
  PART_HAIR,
  PART_ACCENT,  // scarf or goggles
  PART_EYES,
  PART_OUTLINE,
  PART_FUR,
  PART_STRIPES,
  PART_CHEST,
  PART_FLAME,
  PART_COUNT
};
const char* partName(int part);
int partIndex(const std::string& name);

struct Figure {
  BodyPlan plan = BODY_HUMAN;
  float height = 430.0f;   // pixels from the ground to the top of the head at scale 1
  float step = 80.0f;      // pixels the body moves in one step (half a walk cycle)
  float outline = 2.0f;    // outline width in pixels
  bool longCoat = true;    // human: a coat skirt over the thighs
  bool bun = false;        // human: hair tied in a bun
  bool scarf = false;      // human: the accent is a scarf
  bool goggles = false;    // human: the accent is goggles on the forehead
  int supersample = 2;     // samples per pixel on a side
  Colour colours[PART_COUNT];
  Figure();
};

// One drawn frame: the image with its offset from the origin (the point on the
// ground between the feet), and the four anchor points (left heel, left toe,
// right heel, right toe; for a cat the left hind and front paws, then the right
// ones) in pixels from the origin.
struct Drawing {
  stream_writer::Frame image;
  float anchors[8] = {};
  float neck[2] = {};     // the top of the neck in pixels from the origin (a human's head sits there)
  bool tooLarge = false;  // the pose spreads the figure over more than MAX_DRAWING pixels: nothing drawn
};

constexpr int MAX_DRAWING = 4096;  // pixels on a side

// What of a human figure a drawing holds: all of it; the body with its neck
// but without the head (a talking body); or the head alone with its face,
// its image offset counted from the top of the neck (a talking head, which the
// engine draws at the body frame's head anchor). A cat is always drawn whole.
enum Layer { LAYER_WHOLE, LAYER_BODY, LAYER_HEAD };

Drawing draw(const Figure& figure, int direction, const Pose& pose, Layer layer = LAYER_WHOLE);

}  // namespace puppet
