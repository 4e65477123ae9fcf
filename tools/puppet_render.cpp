// The puppet renderer: one orthographic ray per sample, cast only where each
// primitive's outline crosses the sample row, the nearest hit kept with its
// depth and primitive; then each covered sample shaded once in two tones from
// a fixed light; a dark line where the figure meets the background or where
// the depth jumps between neighbouring samples; and the samples averaged into
// RGBA pixels (straight alpha). The sample buffers stay with the thread.
#include <algorithm>
#include <cmath>
#include <limits>

#include "puppet_scene.h"

namespace puppet {

namespace {

const float SIN_VIEW = 0.25f;
const float COS_VIEW = 0.96824584f;  // sqrt(1 - 0.25^2)
const Vec3 SCREEN_X{1.0f, 0.0f, 0.0f};
const Vec3 SCREEN_Y{0.0f, -COS_VIEW, -SIN_VIEW};  // down the screen
const Vec3 VIEW{0.0f, -SIN_VIEW, COS_VIEW};       // into the screen
// Towards the light: above, left and in front of the figure.
const Vec3 LIGHT{-0.5606f, 0.7135f, -0.4204f};
const float LIGHT_EDGE = 0.05f;
// The dark tone's share of each channel: a cool night shadow.
const float SHADOW[3] = {0.58f, 0.62f, 0.78f};
const float NO_HIT = std::numeric_limits<float>::infinity();
const int MARGIN = 2;  // pixels of room around the figure and its outline

uint32_t pack(const Colour& c) { return c.r | (c.g << 8) | (uint32_t(c.b) << 16); }

uint32_t darkTone(const Colour& c) {
  Colour dark;
  dark.r = static_cast<uint8_t>(c.r * SHADOW[0] + 0.5f);
  dark.g = static_cast<uint8_t>(c.g * SHADOW[1] + 0.5f);
  dark.b = static_cast<uint8_t>(c.b * SHADOW[2] + 0.5f);
  return pack(dark);
}

struct Box {
  float x0, y0, x1, y1;
};

// A primitive with what its ray test needs at hand.
struct Prepared {
  const Primitive* p;
  uint16_t index;
  uint32_t tones[4];  // lit, dark, lit stripe, dark stripe
  Box box;
  // ellipsoid: the sample's point in the unit-sphere space is qc + sx qx + sy qy;
  // the ray's direction there is w
  Vec3 qx, qy, qc, w;
  float ww = 0;
  // capsule
  Vec3 ba;
  float baba = 0, bard = 0;
};

float halfExtent(const Primitive& p, Vec3 axis) {
  float sum = 0;
  for (int k = 0; k < 3; ++k) {
    float r = (k == 0 ? p.radii.x : k == 1 ? p.radii.y : p.radii.z) * dot(p.axes[k], axis);
    sum += r * r;
  }
  return std::sqrt(sum);
}

Vec3 toUnitSphere(const Primitive& p, Vec3 v) {
  return {dot(p.axes[0], v) / p.radii.x, dot(p.axes[1], v) / p.radii.y, dot(p.axes[2], v) / p.radii.z};
}

Prepared prepare(const Primitive& p) {
  Prepared q;
  q.p = &p;
  q.tones[0] = pack(p.colour);
  q.tones[1] = darkTone(p.colour);
  q.tones[2] = pack(p.stripeColour);
  q.tones[3] = darkTone(p.stripeColour);
  if (p.kind == Primitive::ELLIPSOID) {
    float hx = halfExtent(p, SCREEN_X), hy = halfExtent(p, SCREEN_Y);
    float cx = screenX(p.a), cy = screenY(p.a);
    q.box = {cx - hx, cy - hy, cx + hx, cy + hy};
    q.qx = toUnitSphere(p, SCREEN_X);
    q.qy = toUnitSphere(p, SCREEN_Y);
    q.qc = toUnitSphere(p, p.a) * -1.0f;
    q.w = toUnitSphere(p, VIEW);
    q.ww = dot(q.w, q.w);
  } else {
    float r = p.radii.x;
    float ax = screenX(p.a), ay = screenY(p.a), bx = screenX(p.b), by = screenY(p.b);
    q.box = {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r};
    q.ba = p.b - p.a;
    q.baba = dot(q.ba, q.ba);
    q.bard = dot(q.ba, VIEW);
  }
  return q;
}

bool hitSphere(Vec3 ro, Vec3 centre, float radius, float* t) {
  Vec3 oc = ro - centre;
  float b = dot(VIEW, oc), c = dot(oc, oc) - radius * radius, h = b * b - c;
  if (h < 0) return false;
  *t = -b - std::sqrt(h);
  return true;
}

Vec3 ellipsoidNormal(const Prepared& q, float sx, float sy, float t) {
  Vec3 local = q.qc + q.qx * sx + q.qy * sy + q.w * t;
  const Primitive& p = *q.p;
  return p.axes[0] * (local.x / p.radii.x) + p.axes[1] * (local.y / p.radii.y) + p.axes[2] * (local.z / p.radii.z);
}

// The outward normal of a capsule at a point of its surface.
Vec3 capsuleNormal(const Prepared& q, Vec3 pos) {
  float along = q.baba > 0 ? std::fmin(1.0f, std::fmax(0.0f, dot(pos - q.p->a, q.ba) / q.baba)) : 0.0f;
  return pos - q.p->a - q.ba * along;
}

// The sample's colour from its point and (not necessarily unit) normal.
uint32_t shade(const Prepared& q, Vec3 pos, Vec3 normal) {
  const Primitive& p = *q.p;
  int tone = 0;
  if (p.stripes > 0) {
    float s = dot(pos - p.a, p.stripeAxis) / p.stripes;
    if (s - std::floor(s) < 0.35f) tone = 2;
  }
  float towards = dot(normal, LIGHT);  // lit beyond LIGHT_EDGE of the unit normal
  if (!p.unlit && (towards <= 0 || towards * towards <= LIGHT_EDGE * LIGHT_EDGE * dot(normal, normal))) ++tone;
  return q.tones[tone];
}

// The samples of a drawing: depth (NO_HIT where nothing is) and colour.
struct Samples {
  int width = 0, height = 0;
  float x0 = 0, y0 = 0;  // screen position of the grid's top-left corner
  float step = 1;        // pixels per sample
  std::vector<float> depth;
  std::vector<uint16_t> prim;  // the primitive hit
  std::vector<uint32_t> colour;
  std::vector<int> lo, hi;  // per row: the first and last covered sample (hi < lo: none)
  bool covered(size_t i) const { return depth[i] != NO_HIT; }
  void reset() {
    depth.assign(size_t(width) * height, NO_HIT);
    colour.resize(depth.size());
    prim.resize(depth.size());
    lo.assign(height, width);
    hi.assign(height, -1);
  }
  // Grows each row's span to cover the outline drawn radius samples around it.
  void growSpans(int radius);
};

void Samples::growSpans(int radius) {
  std::vector<int> newLo(height, width), newHi(height, -1);
  for (int j = 0; j < height; ++j) {
    if (hi[j] < lo[j]) continue;
    for (int k = std::max(0, j - radius); k <= std::min(height - 1, j + radius); ++k) {
      newLo[k] = std::min(newLo[k], std::max(0, lo[j] - radius));
      newHi[k] = std::max(newHi[k], std::min(width - 1, hi[j] + radius));
    }
  }
  lo.swap(newLo);
  hi.swap(newHi);
}

// The x interval of a row where h(x) = a x^2 + b x + c >= 0 (a <= 0).
bool concaveSpan(double a, double b, double c, float* x0, float* x1) {
  if (a > -1e-12) return false;
  double disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  double root = std::sqrt(disc);
  *x0 = static_cast<float>((-b + root) / (2 * a));
  *x1 = static_cast<float>((-b - root) / (2 * a));
  return true;
}

// The interval of x where lo <= k x + m <= hi.
bool linearSpan(float k, float m, float lo, float hi, float* x0, float* x1) {
  if (std::fabs(k) < 1e-9f) {
    if (m < lo || m > hi) return false;
    *x0 = -1e9f;
    *x1 = 1e9f;
    return true;
  }
  float a = (lo - m) / k, b = (hi - m) / k;
  *x0 = std::min(a, b);
  *x1 = std::max(a, b);
  return true;
}

// A capsule's outline on screen is the flat capsule of its projected ends:
// the row's interval is the hull of the end circles' and the band's.
bool capsuleSpan(const Prepared& q, float sy, float* x0, float* x1) {
  float r = q.p->radii.x;
  float ax = screenX(q.p->a), ay = screenY(q.p->a), bx = screenX(q.p->b), by = screenY(q.p->b);
  float lo = 1e9f, hi = -1e9f;
  for (float cx : {0, 1}) {
    float px = cx ? bx : ax, dy = sy - (cx ? by : ay);
    if (std::fabs(dy) > r) continue;
    float half = std::sqrt(r * r - dy * dy);
    lo = std::min(lo, px - half);
    hi = std::max(hi, px + half);
  }
  float dx = bx - ax, dyy = by - ay, len = std::sqrt(dx * dx + dyy * dyy);
  if (len > 1e-6f) {
    float ux = dx / len, uy = dyy / len, dy = sy - ay, s0, s1, t0, t1;
    // across the axis: |n.(X - A)| <= r with n = (-uy, ux); along it: 0 <= u.(X - A) <= len
    if (linearSpan(-uy, uy * ax + ux * dy, -r, r, &s0, &s1) &&
        linearSpan(ux, -ux * ax + uy * dy, 0, len, &t0, &t1) && std::max(s0, t0) <= std::min(s1, t1)) {
      lo = std::min(lo, std::max(s0, t0));
      hi = std::max(hi, std::min(s1, t1));
    }
  }
  *x0 = lo;
  *x1 = hi;
  return lo <= hi;
}

// The samples of row j from x0 to x1 (screen pixels), one sample of room on
// each side: the ray test itself decides.
void sampleRange(const Samples& s, float x0, float x1, int* i0, int* i1) {
  // clamped as floats first: an unbounded side of a span may lie far outside int
  float from = std::fmax(-1.0f, std::floor((x0 - s.x0) / s.step - 0.5f));
  float to = std::fmin(static_cast<float>(s.width), std::ceil((x1 - s.x0) / s.step - 0.5f));
  *i0 = std::max(0, static_cast<int>(from) - 1);
  *i1 = std::min(s.width - 1, static_cast<int>(to) + 1);
}

// The nearest hit so far; shading waits until every primitive has been cast.
void keep(const Prepared& q, Samples& s, int j, int i, float t) {
  size_t at = size_t(j) * s.width + i;
  s.depth[at] = t;
  s.prim[at] = q.index;
  s.lo[j] = std::min(s.lo[j], i);
  s.hi[j] = std::max(s.hi[j], i);
}

// Along a row the ray test of an ellipsoid is a quadratic in x: the sample's
// point in unit-sphere space is a + x qx, entering where |a + x qx + t w| = 1.
void ellipsoidRow(const Prepared& q, Samples& s, int j, float sy) {
  Vec3 a = q.qc + q.qy * sy;
  float b0 = dot(a, q.w), b1 = dot(q.qx, q.w);
  float c0 = dot(a, a) - 1.0f, c1 = 2.0f * dot(a, q.qx), c2 = dot(q.qx, q.qx);
  float x0, x1;
  if (!concaveSpan(double(b1) * b1 - double(q.ww) * c2, 2.0 * b0 * b1 - double(q.ww) * c1,
                   double(b0) * b0 - double(q.ww) * c0, &x0, &x1))
    return;
  int i0, i1;
  sampleRange(s, x0, x1, &i0, &i1);
  size_t row = size_t(j) * s.width;
  for (int i = i0; i <= i1; ++i) {
    float sx = s.x0 + (i + 0.5f) * s.step;
    float b = b0 + sx * b1, c = c0 + sx * (c1 + sx * c2), h = b * b - q.ww * c;
    if (h < 0) continue;
    float t = (-b - std::sqrt(h)) / q.ww;
    if (t < s.depth[row + i]) keep(q, s, j, i, t);
  }
}

// A line along the view through a capsule: the infinite cylinder first, then
// the cap at the end the cylinder hit lies beyond. Along a row the point
// relative to the first end is o + x (1, 0, 0).
void capsuleRow(const Prepared& q, Samples& s, int j, float sy) {
  float x0, x1;
  if (!capsuleSpan(q, sy, &x0, &x1)) return;
  const Primitive& p = *q.p;
  float r = p.radii.x, a = q.baba - q.bard * q.bard;
  Vec3 o = SCREEN_Y * sy - p.a;
  float bao = dot(q.ba, o), rdoa = dot(VIEW, o), oo = dot(o, o);
  bool endOn = a < 1e-6f * q.baba || q.baba == 0;
  Vec3 nearer = dot(p.a, VIEW) < dot(p.b, VIEW) ? p.a : p.b;
  int i0, i1;
  sampleRange(s, x0, x1, &i0, &i1);
  size_t row = size_t(j) * s.width;
  for (int i = i0; i <= i1; ++i) {
    float sx = s.x0 + (i + 0.5f) * s.step, t;
    Vec3 ro = SCREEN_X * sx + SCREEN_Y * sy;
    if (endOn) {
      if (!hitSphere(ro, nearer, r, &t)) continue;
    } else {
      float baoa = bao + sx * q.ba.x, oaoa = oo + sx * (2.0f * o.x + sx);
      float b = q.baba * rdoa - baoa * q.bard, c = q.baba * oaoa - baoa * baoa - r * r * q.baba;
      float h = b * b - a * c;
      if (h < 0) continue;
      t = (-b - std::sqrt(h)) / a;
      float y = baoa + t * q.bard;
      if ((y <= 0 || y >= q.baba) && !hitSphere(ro, y <= 0 ? p.a : p.b, r, &t)) continue;
    }
    if (t < s.depth[row + i]) keep(q, s, j, i, t);
  }
}

void shadeSamples(const std::vector<Prepared>& prims, Samples& s) {
  for (int j = 0; j < s.height; ++j) {
    float sy = s.y0 + (j + 0.5f) * s.step;
    for (int i = s.lo[j]; i <= s.hi[j]; ++i) {
      size_t at = size_t(j) * s.width + i;
      if (!s.covered(at)) continue;
      const Prepared& q = prims[s.prim[at]];
      float sx = s.x0 + (i + 0.5f) * s.step, t = s.depth[at];
      Vec3 pos = SCREEN_X * sx + SCREEN_Y * sy + VIEW * t;
      bool ellipsoid = q.p->kind == Primitive::ELLIPSOID;
      s.colour[at] = shade(q, pos, ellipsoid ? ellipsoidNormal(q, sx, sy, t) : capsuleNormal(q, pos));
    }
  }
}

void castRays(const std::vector<Prepared>& prims, Samples& s) {
  for (const Prepared& q : prims) {
    int j0 = std::max(0, static_cast<int>(std::floor((q.box.y0 - s.y0) / s.step)));
    int j1 = std::min(s.height - 1, static_cast<int>(std::ceil((q.box.y1 - s.y0) / s.step)));
    for (int j = j0; j <= j1; ++j) {
      float sy = s.y0 + (j + 0.5f) * s.step;
      if (q.p->kind == Primitive::ELLIPSOID) ellipsoidRow(q, s, j, sy);
      else capsuleRow(q, s, j, sy);
    }
  }
}

// Samples on the near side of a silhouette or of a depth jump.
void edgeSeeds(const Samples& s, float depthEdge, std::vector<uint8_t>& seeds) {
  seeds.assign(s.depth.size(), 0);
  auto pair = [&](size_t a, size_t b) {
    float da = s.depth[a], db = s.depth[b];
    bool ca = da != NO_HIT, cb = db != NO_HIT;
    if (ca != cb) {
      seeds[ca ? a : b] = 1;
    } else if (ca && std::fabs(da - db) > depthEdge) {
      seeds[da < db ? a : b] = 1;
    }
  };
  // only where a row or the one below it has something
  for (int j = 0; j < s.height; ++j) {
    size_t row = size_t(j) * s.width;
    for (int i = std::max(0, s.lo[j] - 1); i <= std::min(s.width - 2, s.hi[j]); ++i) pair(row + i, row + i + 1);
    if (j + 1 < s.height) {
      int from = std::min(s.lo[j], s.lo[j + 1]), to = std::max(s.hi[j], s.hi[j + 1]);
      for (int i = from; i <= to; ++i) pair(row + i, row + i + s.width);
    }
  }
}

// Grows the marked samples by radius in x and in y (a square), with running
// counts (per row, then per column kept row by row) so that the cost does not
// grow with the radius.
void dilate(const std::vector<uint8_t>& mask, int width, int height, int radius, std::vector<uint8_t>& across,
            std::vector<uint8_t>& out) {
  across.assign(mask.size(), 0);
  out.assign(mask.size(), 0);
  for (int j = 0; j < height; ++j) {
    const uint8_t* row = &mask[size_t(j) * width];
    uint8_t* to = &across[size_t(j) * width];
    int count = 0;
    for (int i = 0; i < std::min(radius, width); ++i) count += row[i];
    for (int i = 0; i < width; ++i) {
      if (i + radius < width) count += row[i + radius];
      if (i - radius - 1 >= 0) count -= row[i - radius - 1];
      to[i] = count > 0;
    }
  }
  std::vector<int> counts(width, 0);
  for (int j = 0; j < std::min(radius, height); ++j)
    for (int i = 0; i < width; ++i) counts[i] += across[size_t(j) * width + i];
  for (int j = 0; j < height; ++j) {
    if (j + radius < height) {
      const uint8_t* add = &across[size_t(j + radius) * width];
      for (int i = 0; i < width; ++i) counts[i] += add[i];
    }
    if (j - radius - 1 >= 0) {
      const uint8_t* remove = &across[size_t(j - radius - 1) * width];
      for (int i = 0; i < width; ++i) counts[i] -= remove[i];
    }
    uint8_t* to = &out[size_t(j) * width];
    for (int i = 0; i < width; ++i) to[i] = counts[i] > 0;
  }
}

stream_writer::Frame average(const Samples& s, int ss, int pixelX, int pixelY) {
  stream_writer::Frame f;
  f.width = f.origWidth = s.width / ss;
  f.height = f.origHeight = s.height / ss;
  f.x = pixelX;
  f.y = pixelY;
  f.rgba.assign(size_t(f.width) * f.height * 4, 0);
  for (int y = 0; y < f.height; ++y) {
    int from = s.width, to = -1;
    for (int j = y * ss; j < (y + 1) * ss; ++j) {
      from = std::min(from, s.lo[j]);
      to = std::max(to, s.hi[j]);
    }
    for (int x = from / ss; x <= to / ss; ++x) {
      uint32_t sum[3] = {}, n = 0;
      for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) {
          size_t at = size_t(y * ss + j) * s.width + x * ss + i;
          if (!s.covered(at)) continue;
          for (int c = 0; c < 3; ++c) sum[c] += (s.colour[at] >> (8 * c)) & 0xFF;
          ++n;
        }
      if (!n) continue;
      uint8_t* p = &f.rgba[(size_t(y) * f.width + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
      p[3] = static_cast<uint8_t>((n * 255 + ss * ss / 2) / (ss * ss));
    }
  }
  return f;
}

}  // namespace

float screenX(Vec3 p) { return dot(p, SCREEN_X); }
float screenY(Vec3 p) { return dot(p, SCREEN_Y); }

Drawing render(const Scene& scene) {
  std::vector<Prepared> prims;
  Box all{0, 0, 0, 0};
  if (scene.parts.size() > 0xFFFF) return Drawing();
  for (const Primitive& p : scene.parts) {
    if (!(p.radii.x > 1e-3f && p.radii.y > 1e-3f && p.radii.z > 1e-3f)) continue;  // shrunk away
    prims.push_back(prepare(p));
    prims.back().index = static_cast<uint16_t>(prims.size() - 1);
    const Box& b = prims.back().box;
    all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
  }
  Drawing d;
  if (!(all.x1 - all.x0 < MAX_DRAWING && all.y1 - all.y0 < MAX_DRAWING)) {  // also catches NaN
    d.tooLarge = true;
    return d;
  }
  int room = MARGIN + static_cast<int>(std::ceil(scene.outline));
  int px0 = static_cast<int>(std::floor(all.x0)) - room, py0 = static_cast<int>(std::floor(all.y0)) - room;
  int px1 = static_cast<int>(std::ceil(all.x1)) + room, py1 = static_cast<int>(std::ceil(all.y1)) + room;
  int ss = std::max(1, scene.supersample);

  thread_local Samples s;  // the buffers stay with the thread from frame to frame
  s.width = (px1 - px0) * ss;
  s.height = (py1 - py0) * ss;
  s.x0 = static_cast<float>(px0);
  s.y0 = static_cast<float>(py0);
  s.step = 1.0f / ss;
  s.reset();
  castRays(prims, s);
  shadeSamples(prims, s);

  int radius = std::max(1, static_cast<int>(std::lround(scene.outline * ss * 0.5f)));
  thread_local std::vector<uint8_t> seeds, across, line;
  edgeSeeds(s, scene.depthEdge, seeds);
  dilate(seeds, s.width, s.height, radius, across, line);
  s.growSpans(radius);
  uint32_t outline = pack(scene.outlineColour);
  for (int j = 0; j < s.height; ++j)
    for (int i = s.lo[j]; i <= s.hi[j]; ++i) {
      size_t at = size_t(j) * s.width + i;
      if (!line[at]) continue;
      s.colour[at] = outline;
      if (!s.covered(at)) s.depth[at] = 0;
    }

  d.image = average(s, ss, px0, py0);
  stream_writer::trim(&d.image);
  for (int k = 0; k < 4; ++k) {
    d.anchors[2 * k] = screenX(scene.anchors[k]);
    d.anchors[2 * k + 1] = screenY(scene.anchors[k]);
  }
  return d;
}

}  // namespace puppet
