// Puppet figures: the pose parameters and part colours by name, the shared
// kinematics of the body plans (feet in a walk cycle, two-bone limbs), and
// drawing a figure in a direction.
#include "puppet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "puppet_scene.h"

namespace puppet {

namespace {

// Keeps the name tables for pose parameters and figure parts with their defaults, plus the
// geometry shared by the body plans: rotations and bases, ellipsoid and capsule primitives, a
// foot's place in a walk cycle and the middle joint of a two-bone limb. draw builds a cat or human
// scene through buildCat or buildHuman and renders it. It then rounds the neck anchor to whole
// pixels and shifts a head-only layer so its image sits relative to that anchor.
struct ParamInfo {
  const char* name;
  float value;  // default
};

// Indexed by parameter number: paramName, paramIndex and Pose's constructor all read this table by
// position, so entry i must be parameter i.
const ParamInfo PARAMS[PARAM_COUNT] = {
    {"yaw", 0},     {"phase", 0},   {"stride", 0},  {"lift", 1},       {"stance", 1},    {"l-step", 0},
    {"r-step", 0},  {"crouch", 0},  {"sit", 0},     {"lean", 0},       {"tilt", 0},      {"twist", 0},
    {"head", 0},    {"head-turn", 0}, {"breath", 0}, {"eyes", 1},      {"l-pitch", 0},   {"l-out", 6},
    {"l-elbow", 10}, {"l-twist", 0}, {"r-pitch", 0}, {"r-out", 6},     {"r-elbow", 10},  {"r-twist", 0},
    {"swing", 1},   {"flame", 0},   {"tail", 0},    {"tail-up", 0},   {"mouth", 0},     {"smile", 0},
    {"brow", 0},    {"brow-slant", 0}, {"brow-skew", 0},
};

// PARTS and PART_DEFAULTS are parallel: entry i of each names and colours part i, the colour as
// six hex digits for parseColour.
const char* const PARTS[PART_COUNT] = {"coat", "trousers", "shoes", "skin", "hair", "accent",
                                       "eyes", "outline",  "fur",   "stripes", "chest", "flame"};
const char* const PART_DEFAULTS[PART_COUNT] = {"2F8C8A", "223355", "2A2230", "E9C2A0", "3B2416", "E0B33C",
                                               "20303A", "20303A", "8A8A8A", "5E5E5E", "F2F0EA", "FFC870"};

const float PI = 3.14159265f;

}  // namespace

const char* paramName(int param) { return param >= 0 && param < PARAM_COUNT ? PARAMS[param].name : "?"; }

int paramIndex(const std::string& name) {
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (name == PARAMS[i].name) return i;
  return -1;
}

Pose::Pose() {
  for (int i = 0; i < PARAM_COUNT; ++i) v[i] = PARAMS[i].value;
}

// Compares the raw bytes of the float array, which gives a strict, consistent order but not a
// numeric one.
bool Pose::operator<(const Pose& other) const { return memcmp(v, other.v, sizeof(v)) < 0; }

bool parseColour(const std::string& text, Colour* out) {
  // Accepts exactly six hex digits, so strtoul cannot stop early: "FF8000" gives r 255, g 128, b
  // 0.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  unsigned long value = strtoul(text.c_str(), nullptr, 16);
  out->r = (value >> 16) & 0xFF;
  out->g = (value >> 8) & 0xFF;
  out->b = value & 0xFF;
  return true;
}

const char* partName(int part) { return part >= 0 && part < PART_COUNT ? PARTS[part] : "?"; }

int partIndex(const std::string& name) {
  for (int i = 0; i < PART_COUNT; ++i)
    if (name == PARTS[i]) return i;
  return -1;
}

Figure::Figure() {
  for (int i = 0; i < PART_COUNT; ++i) parseColour(PART_DEFAULTS[i], &colours[i]);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

Vec3 rotate(Vec3 v, Vec3 axis, float degrees) {
  float a = degrees * PI / 180.0f, c = std::cos(a), s = std::sin(a);
  // Rotation about a unit axis: turning (1,0,0) by 90 degrees about (0,1,0) gives (0,0,-1).
  return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1.0f - c));
}

Basis Basis::turned(Vec3 axis, float degrees) const {
  return {o, rotate(r, axis, degrees), rotate(u, axis, degrees), rotate(f, axis, degrees)};
}

Basis facingBasis(float facing) {
  float a = facing * PI / 180.0f;
  Basis b;
  // Facing 0 gives right (1,0,0) and forward (0,0,1); facing 90 turns forward to (1,0,0), matching
  // rotate about the up axis.
  b.r = {std::cos(a), 0.0f, -std::sin(a)};
  b.u = {0.0f, 1.0f, 0.0f};
  b.f = {std::sin(a), 0.0f, std::cos(a)};
  return b;
}

Primitive ellipsoid(const Basis& frame, Vec3 centre, float right, float up, float forward, Colour colour) {
  Primitive p;
  p.kind = Primitive::ELLIPSOID;
  p.a = centre;
  p.axes[0] = frame.r;
  p.axes[1] = frame.u;
  p.axes[2] = frame.f;
  // Radii are made positive, so callers may pass signed sizes.
  p.radii = {std::fabs(right), std::fabs(up), std::fabs(forward)};
  p.colour = colour;
  return p;
}

Primitive capsule(Vec3 from, Vec3 to, float radius, Colour colour) {
  Primitive p;
  p.kind = Primitive::CAPSULE;
  p.a = from;
  p.b = to;
  radius = std::fabs(radius);
  p.radii = {radius, radius, radius};
  p.colour = colour;
  return p;
}

FootPlace footInCycle(float psi, float step, float liftHeight) {
  // psi is wrapped into 0..1, so any phase works. From 0.25 to 0.75 the foot is planted and slides
  // from step/2 ahead to step/2 behind.
  psi -= std::floor(psi);
  FootPlace place;
  if (psi >= 0.25f && psi <= 0.75f) {  // on the ground, moving back under the body
    place.forward = step * 0.5f - step * (psi - 0.25f) / 0.5f;
    return place;
  }
  float swing = psi - 0.75f;
  // Swing runs from psi 0.75 round to 0.25: psi 0 gives swing 0.5, where forward is 0 and lift is
  // the full liftHeight.
  swing = (swing - std::floor(swing)) / 0.5f;  // 0 at toe off, 1 at heel down
  place.forward = -step * 0.5f + step * (1.0f - std::cos(PI * swing)) * 0.5f;
  place.lift = liftHeight * std::sin(PI * swing);
  return place;
}

Vec3 limbJoint(Vec3 root, Vec3 tip, float upper, float lower, Vec3 bend) {
  Vec3 toTip = tip - root;
  float d = length(toTip);
  Vec3 along = d > 1e-4f ? toTip * (1.0f / d) : Vec3{0, -1, 0};
  // Clamping d keeps a triangle possible: the distance is never shorter than the difference of the
  // bones and never quite fully straight.
  d = std::fmin(std::fmax(d, std::fabs(upper - lower) + 1e-3f), (upper + lower) * 0.9999f);
  Vec3 side = bend - along * dot(bend, along);
  // If bend lies along the limb, a perpendicular taken from the x axis is used instead.
  if (length(side) < 1e-4f) side = cross(along, Vec3{1, 0, 0});
  side = normalise(side);
  // The law of cosines gives the angle at the root: with both bones 1 and d 1, c is 0.5, which
  // puts the joint 60 degrees off the root-to-tip line towards bend.
  float c = (upper * upper + d * d - lower * lower) / (2.0f * upper * d);
  c = std::fmin(1.0f, std::fmax(-1.0f, c));
  return root + (along * c + side * std::sqrt(1.0f - c * c)) * upper;
}

Drawing draw(const Figure& figure, int direction, const Pose& pose, Layer layer) {
  // Each direction step is 45 degrees, plus yaw: direction 2 with yaw 10 faces 100 degrees.
  float facing = 45.0f * direction + pose.v[P_YAW];
  // Cats are drawn whole, whatever layer is asked for.
  if (figure.plan == BODY_CAT) layer = LAYER_WHOLE;
  Scene scene = figure.plan == BODY_CAT ? buildCat(figure, facing, pose) : buildHuman(figure, facing, pose, layer);
  scene.outline = figure.outline;
  scene.outlineColour = figure.colours[PART_OUTLINE];
  scene.supersample = figure.supersample;
  Drawing d = render(scene);
  // Whole pixels, so that a head drawn at its anchor lands exactly where the
  // body frame's own head would have been.
  const long neckX = std::lround(screenX(scene.neck)), neckY = std::lround(screenY(scene.neck));
  d.neck[0] = static_cast<float>(neckX);
  d.neck[1] = static_cast<float>(neckY);
  if (layer == LAYER_HEAD) {
    // A head layer's image is placed relative to the rounded neck; for example, a neck at (12.6,
    // -30.2) becomes (13, -30).
    d.image.x -= static_cast<int>(neckX);
    d.image.y -= static_cast<int>(neckY);
  }
  return d;
}

}  // namespace puppet
