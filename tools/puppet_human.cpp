// The human puppet: legs placed by their feet (two-bone limbs from the hips
// to feet that follow the walk cycle), a pelvis that rises and falls with the
// steps, a torso that leans and twists, arms from four angles each, and a head
// with eyes, hair and the figure's accent (a scarf or goggles); a talking
// head adds brows by expression and a mouth. Sizes are parts of the figure's
// height.
#include <algorithm>
#include <cmath>

#include "puppet_scene.h"

namespace puppet {

namespace {

const float PI = 3.14159265f;

// Proportions, as parts of the height.
const float ANKLE = 0.045f;
const float SHIN = 0.235f;
const float THIGH = 0.245f;
const float HIP_HALF_WIDTH = 0.055f;
const float FOOT_LIFT = 0.055f;
const float CROUCH_DROP = 0.42f;  // of the leg's length
const float SHOULDER = 0.258f;    // above the waist
const float UPPER_ARM = 0.165f;
const float FOREARM = 0.15f;
const float ARM_SWING = 16.0f;    // degrees at a full stride
const float WALK_LEAN = 3.0f;

// Shared by the add functions below, which must run in order: body is the facing basis, pelvis is
// set by addLegs, torso by addTorso and head by addHead, and each later step hangs its parts from
// the basis the earlier one left.
struct Build {
  const Figure& figure;
  const float* v;
  float h;
  Scene scene;
  Basis body, pelvis, torso, head;
  Colour colour(Part part) const { return figure.colours[part]; }
  void add(const Primitive& p) { scene.parts.push_back(p); }
};

// Waist height: legs almost straight in mid-stance, lowest when both feet
// are down a step apart; crouching lowers it further.
float waistHeight(const Build& b, float step) {
  // With height 430 and a step of 80: leg = 206.4, reach ≈ 205.4, spread = 40, low ≈ 201.4. The
  // cos(4πφ) bob is 1 at phase 0 and 0.5, giving reach, and 0 at 0.25 and 0.75, giving low, when
  // both heels are down. The 0.25 leg² floor keeps low at or above half the leg for very long
  // strides.
  float leg = (THIGH + SHIN) * b.h, reach = 0.995f * leg, spread = std::fabs(step) * 0.5f;
  float low = std::sqrt(std::max(reach * reach - spread * spread, 0.25f * leg * leg));
  float bob = (1.0f + std::cos(4.0f * PI * b.v[P_PHASE])) * 0.5f;
  // Ankle height (19.35 at 430) lifts the hip line off the ground. A full crouch drops the waist
  // by 0.42 × 206.4 ≈ 86.7 px.
  return ANKLE * b.h + low + (reach - low) * bob - b.v[P_CROUCH] * CROUCH_DROP * leg;
}

// The hip hangs from the pelvis at its own width, while the foot target is set in the body frame,
// spread by P_STANCE. The knee is bent towards body.f.
void addLeg(Build& b, int side, FootPlace foot) {
  float h = b.h, across = side * HIP_HALF_WIDTH * h;
  Vec3 hip = b.pelvis.at(across, 0, 0);
  Vec3 target = b.body.at(across * b.v[P_STANCE], ANKLE * h + foot.lift, foot.forward);
  Vec3 knee = limbJoint(hip, target, THIGH * h, SHIN * h, b.body.f);
  // The ankle is placed exactly one shin length from the knee, towards the target, so the shin
  // keeps its length whatever limbJoint returns.
  Vec3 ankle = knee + normalise(target - knee) * (SHIN * h);
  b.add(capsule(hip, knee, 0.047f * h, b.colour(PART_TROUSERS)));
  b.add(capsule(knee, ankle, 0.036f * h, b.colour(PART_TROUSERS)));
  Vec3 heel = ankle + b.body.dir(0, -0.02f * h, -0.03f * h), toe = ankle + b.body.dir(0, -0.022f * h, 0.085f * h);
  b.add(capsule(heel, toe, 0.024f * h, b.colour(PART_SHOES)));
  // Anchors 0–1 hold the left heel and toe, 2–3 the right ones. They sit on the ground (y 0),
  // 0.055h behind and 0.11h ahead of the foot's forward position.
  int at = side < 0 ? 0 : 2;
  b.scene.anchors[at] = b.body.at(across * b.v[P_STANCE], 0, foot.forward - 0.055f * h);
  b.scene.anchors[at + 1] = b.body.at(across * b.v[P_STANCE], 0, foot.forward + 0.11f * h);
}

void addLegs(Build& b) {
  float step = b.figure.step * b.v[P_STRIDE];
  // Lift is scaled by min(1, |stride|), so a foot lifts less as the stride shrinks and not at all
  // at stride 0.
  float lift = FOOT_LIFT * b.h * std::min(1.0f, std::fabs(b.v[P_STRIDE])) * b.v[P_LIFT];
  // The right foot runs half a cycle behind the left. The P_L_STEP and P_R_STEP offsets are added
  // on top of the cycle.
  FootPlace left = footInCycle(b.v[P_PHASE], step, lift), right = footInCycle(b.v[P_PHASE] - 0.5f, step, lift);
  left.forward += b.v[P_L_STEP] * b.figure.step;
  right.forward += b.v[P_R_STEP] * b.figure.step;
  // The pelvis must be placed before addLeg, because the hips are read from it. Crouching also
  // pushes it back by 0.12h.
  b.pelvis = b.body;
  b.pelvis.o = b.body.at(0, waistHeight(b, step), -b.v[P_CROUCH] * 0.12f * b.h);
  addLeg(b, -1, left);
  addLeg(b, 1, right);
  b.add(ellipsoid(b.pelvis, b.pelvis.at(0, 0.025f * b.h, 0), 0.1f * b.h, 0.07f * b.h, 0.072f * b.h,
                  b.colour(PART_TROUSERS)));
}

void addArm(Build& b, int side) {
  const float* v = b.v;
  float h = b.h;
  bool left = side < 0;
  // Side flips the sign, so the arms swing opposite ways. At phase 0.25, stride 1 and swing 1, sin
  // is 1: the left arm gets −16° of pitch and the right arm +16°.
  float walkSwing = side * ARM_SWING * std::sin(2.0f * PI * v[P_PHASE]) * v[P_STRIDE] * v[P_SWING];
  float pitch = (left ? v[P_L_PITCH] : v[P_R_PITCH]) + walkSwing;
  float out = left ? v[P_L_OUT] : v[P_R_OUT];
  // Walking adds 12° of elbow bend per unit of |stride|.
  float elbow = (left ? v[P_L_ELBOW] : v[P_R_ELBOW]) + 12.0f * std::fabs(v[P_STRIDE]);
  float twist = left ? v[P_L_TWIST] : v[P_R_TWIST];
  const Basis& t = b.torso;
  Vec3 shoulder = t.at(side * 0.118f * h, SHOULDER * h + v[P_BREATH] * 0.004f * h, 0);
  // The upper arm starts hanging straight down. It is swung sideways about t.f by side × out, then
  // raised about t.r by pitch.
  Vec3 upper = rotate(rotate(t.u * -1.0f, t.f, side * out), t.r, -pitch);
  // The elbow bends in the plane of the torso's forward minus its part along the upper arm. When
  // the arm points almost along forward (length < 0.2), up is used instead. Twist then turns that
  // plane about the upper arm.
  Vec3 bendPlane = t.f - upper * dot(t.f, upper);
  if (length(bendPlane) < 0.2f) bendPlane = t.u - upper * dot(t.u, upper);
  bendPlane = rotate(normalise(bendPlane), upper, side * twist);
  float e = elbow * PI / 180.0f;
  // An elbow of 0° leaves the forearm straight along the upper arm; 90° points it along bendPlane.
  Vec3 fore = upper * std::cos(e) + bendPlane * std::sin(e);
  Vec3 elbowAt = shoulder + upper * (UPPER_ARM * h), wrist = elbowAt + fore * (FOREARM * h);
  b.add(capsule(shoulder, elbowAt, 0.033f * h, b.colour(PART_COAT)));
  b.add(capsule(elbowAt, wrist, 0.028f * h, b.colour(PART_COAT)));
  Vec3 hand = wrist + fore * (0.022f * h);
  b.add(ellipsoid(t, hand, 0.028f * h, 0.03f * h, 0.028f * h, b.colour(PART_SKIN)));
  if (!left && v[P_FLAME] > 0) {
    // The flame is sized by P_FLAME and marked unlit, so shade never gives it the dark tone.
    Primitive flame = ellipsoid(b.body, hand + b.body.u * (0.05f * h), 0.012f * h * v[P_FLAME],
                                0.026f * h * v[P_FLAME], 0.012f * h * v[P_FLAME], b.colour(PART_FLAME));
    flame.unlit = true;
    b.add(flame);
  }
}

void addTorso(Build& b) {
  const float* v = b.v;
  float h = b.h, breath = v[P_BREATH];
  // The turns apply in order: twist about the pelvis's up, then lean about the twisted right axis,
  // then tilt about the resulting forward. Walking adds 3° of lean per unit of |stride|.
  Basis t = b.pelvis.turned(b.pelvis.u, v[P_TWIST]);
  t = t.turned(t.r, v[P_LEAN] + WALK_LEAN * std::fabs(v[P_STRIDE]));
  b.torso = t.turned(t.f, v[P_TILT]);
  const Basis& to = b.torso;
  // The coat skirt uses the pelvis basis, so it does not lean or twist with the torso.
  if (b.figure.longCoat)
    b.add(ellipsoid(b.pelvis, b.pelvis.at(0, -0.03f * h, -0.008f * h), 0.112f * h, 0.13f * h, 0.07f * h,
                    b.colour(PART_COAT)));
  b.add(ellipsoid(to, to.at(0, 0.165f * h, 0), 0.11f * h * (1 + 0.02f * breath), 0.165f * h,
                  0.074f * h * (1 + 0.05f * breath), b.colour(PART_COAT)));
  b.add(ellipsoid(to, to.at(0, (0.258f + 0.004f * breath) * h, 0), 0.13f * h, 0.05f * h, 0.064f * h,
                  b.colour(PART_COAT)));
  if (b.figure.scarf) {
    b.add(ellipsoid(to, to.at(0, 0.29f * h, 0.008f * h), 0.072f * h, 0.03f * h, 0.066f * h, b.colour(PART_ACCENT)));
    b.add(capsule(to.at(0.035f * h, 0.275f * h, 0.065f * h), to.at(0.045f * h, 0.165f * h, 0.08f * h), 0.02f * h,
                  b.colour(PART_ACCENT)));
  }
  // The arms come after b.torso is set, because the shoulders are placed from it.
  addArm(b, -1);
  addArm(b, 1);
}

Colour scaled(Colour c, float r, float g, float bl) {
  // Each channel is multiplied by its factor and truncated.
  return {static_cast<uint8_t>(c.r * r), static_cast<uint8_t>(c.g * g), static_cast<uint8_t>(c.b * bl)};
}

// Brows and mouth, set just proud of the face so that they show from the
// front and the three-quarter views and hide behind the head from the back.
void addFace(Build& b) {
  const float* v = b.v;
  const float h = b.h;
  const Basis& hb = b.head;
  Colour brow = scaled(b.colour(PART_HAIR), 0.55f, 0.55f, 0.55f);
  for (int side : {-1, 1}) {
    // Skew raises only the left brow (side < 0).
    float raise = 0.007f * h * v[P_BROW] + (side < 0 ? 0.006f * h * v[P_BROW_SKEW] : 0.0f);
    // The inner end (x 0.012h) moves up by slant and the outer end down by half of it, so a
    // positive slant gives a worried look.
    float slant = 0.006f * h * v[P_BROW_SLANT];
    b.add(capsule(hb.at(side * 0.012f * h, 0.083f * h + raise + slant, 0.071f * h),
                  hb.at(side * 0.036f * h, 0.083f * h + raise - 0.5f * slant, 0.064f * h), 0.0042f * h, brow));
  }
  Colour lips = scaled(b.colour(PART_SKIN), 0.55f, 0.3f, 0.3f);
  const float open = std::clamp(v[P_MOUTH], 0.0f, 1.0f), smile = std::clamp(v[P_SMILE], -1.0f, 1.0f);
  // The mouth's height grows from 0.0025h when closed to 0.0135h when fully open.
  b.add(ellipsoid(hb, hb.at(0, 0.034f * h, 0.068f * h), 0.014f * h * (1.0f + 0.2f * open),
                  0.0025f * h + 0.011f * h * open, 0.006f * h, lips));
  // The corner strokes are added only for a nonzero smile. At smile 1 the outer ends rise 0.007h,
  // about 3 px at height 430.
  if (smile != 0.0f)
    for (int side : {-1, 1})
      b.add(capsule(hb.at(side * 0.012f * h, 0.034f * h, 0.068f * h),
                    hb.at(side * 0.02f * h, (0.034f + 0.007f * smile) * h, 0.064f * h), 0.0025f * h, lips));
}

void addHead(Build& b, Layer layer) {
  const float* v = b.v;
  float h = b.h;
  const Basis& t = b.torso;
  Vec3 neckBase = t.at(0, 0.29f * h, 0.005f * h), neckTop = t.at(0, 0.335f * h, 0.01f * h);
  b.add(capsule(neckBase, neckTop, 0.032f * h, b.colour(PART_SKIN)));
  // neck is recorded for every layer. It is the head anchor, and the origin that a head layer's
  // image is offset from.
  b.scene.neck = neckTop;
  if (layer == LAYER_BODY) return;
  // For a head layer, everything built so far (legs, torso, arms and the neck just added) is
  // dropped, so only the head's own parts remain.
  if (layer == LAYER_HEAD) b.scene.parts.clear();  // the head alone
  Basis hb = t.turned(t.u, v[P_HEAD_TURN]);
  hb = hb.turned(hb.r, v[P_HEAD]);
  hb.o = neckTop;
  b.head = hb;
  b.add(ellipsoid(hb, hb.at(0, 0.058f * h, 0.008f * h), 0.06f * h, 0.072f * h, 0.066f * h, b.colour(PART_SKIN)));
  b.add(ellipsoid(hb, hb.at(0, 0.053f * h, 0.074f * h), 0.012f * h, 0.016f * h, 0.012f * h, b.colour(PART_SKIN)));
  // Eyes never close below 0.12, so shut eyes still show as a slit.
  float open = std::max(0.12f, v[P_EYES]);
  for (int side : {-1, 1})
    b.add(ellipsoid(hb, hb.at(side * 0.024f * h, 0.066f * h, 0.065f * h), 0.009f * h, 0.012f * h * open,
                    0.007f * h, b.colour(PART_EYES)));
  b.add(ellipsoid(hb, hb.at(0, 0.078f * h, -0.004f * h), 0.066f * h, 0.062f * h, 0.072f * h, b.colour(PART_HAIR)));
  if (b.figure.bun) b.add(ellipsoid(hb, hb.at(0, 0.118f * h, -0.05f * h), 0.032f * h, 0.032f * h, 0.032f * h,
                                    b.colour(PART_HAIR)));
  if (b.figure.goggles) {
    Colour strap = b.colour(PART_ACCENT);
    // The strap is the accent colour at two thirds, by integer division.
    strap.r = strap.r * 2 / 3;
    strap.g = strap.g * 2 / 3;
    strap.b = strap.b * 2 / 3;
    b.add(ellipsoid(hb, hb.at(0, 0.1f * h, 0.004f * h), 0.064f * h, 0.012f * h, 0.07f * h, strap));
    for (int side : {-1, 1})
      b.add(ellipsoid(hb, hb.at(side * 0.024f * h, 0.102f * h, 0.066f * h), 0.02f * h, 0.016f * h, 0.012f * h,
                      b.colour(PART_ACCENT)));
  }
  // The face is drawn only on head frames. It relies on b.head, which was set above.
  if (layer == LAYER_HEAD) addFace(b);
}

}  // namespace

Scene buildHuman(const Figure& figure, float facing, const Pose& pose, Layer layer) {
  Build b{figure, pose.v, figure.height, Scene(), facingBasis(facing), {}, {}, {}};
  // The depth jump that draws an inner outline is 0.022h, about 9.5 px at height 430.
  b.scene.depthEdge = 0.022f * b.h;
  addLegs(b);
  addTorso(b);
  addHead(b, layer);
  return b.scene;
}

}  // namespace puppet
