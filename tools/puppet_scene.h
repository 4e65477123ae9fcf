// Inside the puppet figures: vectors, the primitives a figure is built from,
// the view, and the renderer that casts a ray per sample through them.
//
// World axes: x to the right of the screen, y up, z away from the viewer. The
// view is orthographic and looks down at the ground at the angle whose sine is
// 0.25, so that a step away from the viewer rises a quarter as far on screen
// as a step across it (the engine's walking moves characters the same way).
#pragma once

#include <cmath>
#include <vector>

#include "puppet.h"

namespace puppet {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalise(Vec3 a) {
  float l = length(a);
  return l > 0 ? a * (1.0f / l) : a;
}
// v turned by degrees about the unit axis (right-handed).
Vec3 rotate(Vec3 v, Vec3 axis, float degrees);

// A frame of reference: an origin and the figure's right, up and forward axes
// (right-handed: right x up = forward).
struct Basis {
  Vec3 o, r, u, f;
  Vec3 at(float right, float up, float forward) const { return o + r * right + u * up + f * forward; }
  Vec3 dir(float right, float up, float forward) const { return r * right + u * up + f * forward; }
  // The same frame turned about one of its own axes.
  Basis turned(Vec3 axis, float degrees) const;
};

// The figure's own frame on the ground when it faces that many degrees
// clockwise from "n" (away from the viewer).
Basis facingBasis(float facing);

struct Primitive {
  enum Kind { ELLIPSOID, CAPSULE } kind = ELLIPSOID;
  Vec3 a;               // the centre of an ellipsoid, one end of a capsule
  Vec3 b;               // the other end of a capsule
  Vec3 axes[3];         // an ellipsoid's unit axes
  Vec3 radii;           // an ellipsoid's radii; a capsule's radius in x
  Colour colour;
  bool unlit = false;   // drawn in its own colour on both sides (a flame)
  float stripes = 0;    // > 0: darker bands this many pixels apart along stripeAxis
  Vec3 stripeAxis;
  Colour stripeColour;
};

Primitive ellipsoid(const Basis& frame, Vec3 centre, float right, float up, float forward, Colour colour);
Primitive capsule(Vec3 from, Vec3 to, float radius, Colour colour);

struct Scene {
  std::vector<Primitive> parts;
  Vec3 anchors[4];          // ground points of the feet
  Vec3 neck;                // the top of a human's neck, where the head sits
  float outline = 2.0f;     // pixels
  float depthEdge = 8.0f;   // a depth jump this large between neighbours draws a line
  Colour outlineColour;
  int supersample = 3;
};

// The view: where a world point lands on screen (pixels, y down) and its depth.
float screenX(Vec3 p);
float screenY(Vec3 p);

// The scene drawn around the origin, with the anchors taken to the screen.
Drawing render(const Scene& scene);

// The body plans: the scene of a figure in a pose, facing the direction's
// angle (degrees clockwise from "n", yaw included).
Scene buildHuman(const Figure& figure, float facing, const Pose& pose, Layer layer = LAYER_WHOLE);
Scene buildCat(const Figure& figure, float facing, const Pose& pose);

// Where a foot is in its walk: forward offset and lift in pixels.
struct FootPlace {
  float forward = 0;
  float lift = 0;
};
// psi: the foot's own cycle position (0.25 heel down, 0.75 toe off).
FootPlace footInCycle(float psi, float step, float liftHeight);

// The middle joint of a two-bone limb from root to tip, bending towards bend
// (a direction that need not be perpendicular). A tip out of reach stretches
// the limb straight towards it.
Vec3 limbJoint(Vec3 root, Vec3 tip, float upper, float lower, Vec3 bend);

}  // namespace puppet
