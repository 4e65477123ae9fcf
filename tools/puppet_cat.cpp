// The cat puppet: a long striped body on four two-bone legs in a diagonal
// walk (left front with right hind, then the other pair), a round head with
// ears, muzzle and eyes, and a tail of five segments that curls up and sweeps.
// Sitting lowers the hind quarters and tips the body up. Sizes are parts of
// the figure's height (ground to the top of the head).
#include <algorithm>
#include <cmath>

#include "puppet_scene.h"

namespace puppet {

namespace {

const float PI = 3.14159265f;

const float LEG_UPPER = 0.19f;
const float LEG_LOWER = 0.19f;
const float PAW = 0.025f;
const float LEG_ALONG = 0.28f;  // front and hind legs this far before and behind the middle
const float LEG_ACROSS = 0.085f;
const float PAW_LIFT = 0.06f;
const int TAIL_SEGMENTS = 5;

struct Build {
  const Figure& figure;
  const float* v;
  float k;
  Scene scene;
  Basis body, trunk;
  Colour colour(Part part) const { return figure.colours[part]; }
  void add(const Primitive& p) { scene.parts.push_back(p); }
};

// Shoulder height over the ground with the walk's bob; crouching lowers it.
float shoulderHeight(const Build& b, float step) {
  float leg = (LEG_UPPER + LEG_LOWER) * b.k, reach = 0.995f * leg, spread = std::fabs(step) * 0.5f;
  float low = std::sqrt(std::max(reach * reach - spread * spread, 0.25f * leg * leg));
  float bob = (1.0f + std::cos(4.0f * PI * b.v[P_PHASE])) * 0.5f;
  return PAW * b.k + low + (reach - low) * bob - b.v[P_CROUCH] * 0.2f * b.k;
}

// One leg: end 1 front or -1 hind, side -1 left or 1 right.
void addLeg(Build& b, Vec3 root, int end, int side, FootPlace foot) {
  float k = b.k, across = side * LEG_ACROSS * k * b.v[P_STANCE];
  float along = end * LEG_ALONG * k + foot.forward + (end < 0 ? b.v[P_SIT] * 0.14f * k : 0.0f);
  Vec3 target = b.body.at(across, PAW * k + foot.lift, along);
  Vec3 joint = limbJoint(root, target, LEG_UPPER * k, LEG_LOWER * k, b.body.f * -1.0f);
  Vec3 paw = joint + normalise(target - joint) * (LEG_LOWER * k);
  b.add(capsule(root, joint, 0.05f * k, b.colour(PART_FUR)));
  b.add(capsule(joint, paw, 0.038f * k, b.colour(PART_FUR)));
  b.add(ellipsoid(b.body, paw + b.body.f * (0.015f * k), 0.036f * k, 0.026f * k, 0.05f * k, b.colour(PART_FUR)));
  int at = (side < 0 ? 0 : 2) + (end > 0 ? 1 : 0);
  b.scene.anchors[at] = b.body.at(across, 0, along);
}

void addBodyAndLegs(Build& b) {
  const float* v = b.v;
  float k = b.k, step = b.figure.step * v[P_STRIDE];
  float lift = PAW_LIFT * k * std::min(1.0f, std::fabs(v[P_STRIDE])) * v[P_LIFT];
  float front = shoulderHeight(b, step), hind = front - v[P_SIT] * 0.26f * k;
  FootPlace first = footInCycle(v[P_PHASE], step, lift), second = footInCycle(v[P_PHASE] - 0.5f, step, lift);
  Vec3 roots[4] = {b.body.at(-LEG_ACROSS * k, hind, -LEG_ALONG * k), b.body.at(-LEG_ACROSS * k, front, LEG_ALONG * k),
                   b.body.at(LEG_ACROSS * k, hind, -LEG_ALONG * k), b.body.at(LEG_ACROSS * k, front, LEG_ALONG * k)};
  // Far legs first does not matter for the depth test; the diagonal pairs do.
  addLeg(b, roots[0], -1, -1, second);
  addLeg(b, roots[1], 1, -1, first);
  addLeg(b, roots[2], -1, 1, first);
  addLeg(b, roots[3], 1, 1, second);

  float pitch = std::atan2(front - hind, 2.0f * LEG_ALONG * k) * 180.0f / PI;
  b.trunk = b.body.turned(b.body.r, -pitch);
  b.trunk.o = b.body.at(0, (front + hind) * 0.5f + 0.08f * k, 0);
  float swell = 1.0f + 0.03f * v[P_BREATH];
  Primitive trunk = ellipsoid(b.trunk, b.trunk.o, 0.15f * k * swell, 0.15f * k * swell, 0.4f * k, b.colour(PART_FUR));
  trunk.stripes = 0.1f * k;
  trunk.stripeAxis = b.trunk.f;
  trunk.stripeColour = b.colour(PART_STRIPES);
  b.add(trunk);
  b.add(ellipsoid(b.trunk, b.trunk.at(0, -0.03f * k, 0.31f * k), 0.09f * k, 0.1f * k, 0.09f * k,
                  b.colour(PART_CHEST)));
}

void addHead(Build& b) {
  const float* v = b.v;
  float k = b.k;
  Basis hb = b.trunk.turned(b.trunk.u, v[P_HEAD_TURN]);
  hb = hb.turned(hb.r, v[P_HEAD]);
  hb.o = b.trunk.at(0, 0.23f * k, 0.44f * k);
  b.add(capsule(b.trunk.at(0, 0.06f * k, 0.32f * k), hb.o, 0.08f * k, b.colour(PART_FUR)));
  b.add(ellipsoid(hb, hb.o, 0.17f * k, 0.15f * k, 0.145f * k, b.colour(PART_FUR)));
  b.add(ellipsoid(hb, hb.at(0, -0.05f * k, 0.12f * k), 0.075f * k, 0.055f * k, 0.05f * k, b.colour(PART_CHEST)));
  b.add(ellipsoid(hb, hb.at(0, -0.022f * k, 0.168f * k), 0.02f * k, 0.014f * k, 0.01f * k, b.colour(PART_OUTLINE)));
  for (int side : {-1, 1}) {
    Basis ear = hb.turned(hb.f, -side * 20.0f);
    b.add(ellipsoid(ear, hb.at(side * 0.095f * k, 0.13f * k, -0.01f * k), 0.052f * k, 0.09f * k, 0.02f * k,
                    b.colour(PART_FUR)));
    float open = std::max(0.1f, v[P_EYES]);
    b.add(ellipsoid(hb, hb.at(side * 0.064f * k, 0.022f * k, 0.124f * k), 0.028f * k, 0.03f * k * open,
                    0.014f * k, b.colour(PART_EYES)));
    b.add(ellipsoid(hb, hb.at(side * 0.064f * k, 0.022f * k, 0.131f * k), 0.009f * k, 0.024f * k * open, 0.01f * k,
                    b.colour(PART_OUTLINE)));
  }
}

void addTail(Build& b) {
  const float* v = b.v;
  float k = b.k;
  const Basis& t = b.trunk;
  Vec3 at = t.at(0, 0.06f * k, -0.38f * k);
  Vec3 dir = normalise(t.f * -std::cos(0.5f) - t.u * std::sin(0.5f));  // back and down
  for (int i = 0; i < TAIL_SEGMENTS; ++i) {
    dir = rotate(dir, t.r, 14.0f + 0.3f * v[P_TAIL_UP]);
    dir = rotate(dir, t.u, v[P_TAIL] / TAIL_SEGMENTS);
    Vec3 next = at + dir * (0.1f * k);
    Primitive segment = capsule(at, next, (0.036f - 0.002f * i) * k, b.colour(PART_FUR));
    segment.stripes = 0.07f * k;
    segment.stripeAxis = dir;
    segment.stripeColour = b.colour(PART_STRIPES);
    b.add(segment);
    at = next;
  }
}

}  // namespace

Scene buildCat(const Figure& figure, float facing, const Pose& pose) {
  Build b{figure, pose.v, figure.height, Scene(), facingBasis(facing), {}};
  b.scene.depthEdge = 0.04f * b.k;
  addBodyAndLegs(b);
  addHead(b);
  addTail(b);
  return b.scene;
}

}  // namespace puppet
