// A light of the location (see light.h): its defaults and "lightcast" reading,
// its strength at a point, and the drop shadow under a character's foot.
#include "world/light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "graphics/resource_manager.h"
#include "system/screen_scale.h"
#include "system/texture.h"

namespace {

// --- Reading -----------------------------------------------------------------

// Colour bytes come from integers or from reals of 0 to 1; values outside
// those ranges stop at the nearest end instead of wrapping the byte.
uint8_t byteOf(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

uint8_t byteOfFraction(double fraction) {
  double value = fraction * 255.0;
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint8_t>(value);
}

// Each attribute only when present (and a number); absent ones keep the field.
bool readReal(const KZ8::XMLElement* element, const char* name, float* field, float factor = 1.0f) {
  double value = 0.0;
  if (element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS) return false;
  *field = static_cast<float>(value) * factor;
  return true;
}

void readByte(const KZ8::XMLElement* element, const char* name, uint8_t* field) {
  int value = 0;
  if (element->QueryIntAttribute(name, &value) == TIXML_SUCCESS) *field = byteOf(value);
}

void readFractionByte(const KZ8::XMLElement* element, const char* name, uint8_t* field) {
  double value = 0.0;
  if (element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS) *field = byteOfFraction(value);
}

// Red, green and blue as integers, alpha as a fraction of 1, then the falloff.
void readColour(const KZ8::XMLElement* element, const char* prefix, const char* alphaName, Colour* colour,
                uint8_t* falloff) {
  std::string name = prefix;
  readByte(element, (name + "R").c_str(), &colour->r);
  readByte(element, (name + "G").c_str(), &colour->g);
  readByte(element, (name + "B").c_str(), &colour->b);
  readFractionByte(element, alphaName, &colour->a);
  if (falloff) readByte(element, (name + "Falloff").c_str(), falloff);
}

// "type" or "type2": "point" keeps the kind, "directional" makes the vector a
// unit direction.
void readKind(const KZ8::XMLElement* element, const char* attribute, int32_t* kind, float* x, float* y) {
  const char* type = element->Attribute(attribute);
  if (!type || strcmp(type, "point") == 0) return;
  if (strcmp(type, "directional") != 0)
    kz8_fatal(kz8_format("Invalid lightcast attribute '%s=%s' - expect either 'point' or 'directional'", attribute,
                         type));
  const float length = std::sqrt(*x * *x + *y * *y);
  if (!(length != 0.0f))
    kz8_fatal(kz8_format("Invalid lightcast attribute '%s=directional': the direction (%g, %g) has no length",
                         attribute, *x, *y));
  *x /= length;
  *y /= length;
  *kind = LIGHT_DIRECTIONAL;
}

// --- Geometry ----------------------------------------------------------------

struct Vec2 {
  float x = 0.0f, y = 0.0f;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float length(Vec2 a) { return std::sqrt(dot(a, a)); }
bool isFinite(Vec2 a) { return std::isfinite(a.x) && std::isfinite(a.y); }

// A light's world point on screen, moved by the camera's scroll positions.
Vec2 screenPoint(float x, float y, float scrollX, float scrollY) {
  return {x * g_screenScaleX + g_screenOffsetX + scrollX, y * g_screenScaleY + g_screenOffsetY + scrollY};
}

// Where the line through p1 and p2 meets the line through q1 and q2; false when
// they are parallel (or one of them is a point).
bool meet(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2, Vec2* at) {
  const Vec2 r = p2 - p1;
  const Vec2 s = q2 - q1;
  const float denominator = cross(r, s);
  if (denominator == 0.0f) return false;
  *at = p1 + r * (cross(q1 - p1, s) / denominator);
  return isFinite(*at);
}

// The shadow image's top edge lies on the base A-C-B, its bottom edge on the
// far edge FA-E-FB.
constexpr float MESH_TEX_COORDS[DropShadowMesh::VERTEX_COUNT * 2] = {
    0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f,  // A, C, FA
    0.0f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f,  // FA, C, E
    0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f,  // E, C, FB
    1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f,  // FB, C, B
};

}  // namespace

// --- Light -------------------------------------------------------------------

Light::Light()
    : m_rimScale(4.5f * g_screenScaleY),
      m_rimRange(1200.0f * g_screenScaleY),
      m_feetLength(300.0f * g_screenScaleY),
      m_feetWidthMin(45.0f * g_screenScaleY),
      m_feetWidthMax(65.0f * g_screenScaleY),
      m_feetOffset(-30.0f * g_screenScaleY) {}

const char* Light::readLightcast(const KZ8::XMLElement* element) {
  m_firstKind = LIGHT_POINT;
  readReal(element, "x", &m_x);
  readReal(element, "y", &m_y);
  readKind(element, "type", &m_firstKind, &m_x, &m_y);

  float x2 = 0.0f, y2 = 0.0f;
  if (readReal(element, "x2", &x2) && readReal(element, "y2", &y2)) {
    m_x2 = x2;
    m_y2 = y2;
    m_secondKind = LIGHT_POINT;
    readKind(element, "type2", &m_secondKind, &m_x2, &m_y2);
  }

  float centreX = 0.0f, centreY = 0.0f;
  if (readReal(element, "centreX", &centreX) && readReal(element, "centreY", &centreY)) {
    m_centreX = centreX;
    m_centreY = centreY;
    if (readReal(element, "radius", &m_radius)) m_innerRadius = m_radius;
    readReal(element, "radiusInner", &m_innerRadius);
  }

  readReal(element, "rimScale", &m_rimScale, g_screenScaleY);
  readReal(element, "rimRange", &m_rimRange, g_screenScaleY);
  readColour(element, "bodyRim", "bodyRim", &m_bodyRim, &m_bodyRimFalloff);
  readColour(element, "bodyShade", "bodyShadeA", &m_bodyShade, &m_bodyShadeFalloff);
  readReal(element, "feetLength", &m_feetLength, g_screenScaleY);
  readReal(element, "feetWidthMin", &m_feetWidthMin, g_screenScaleY);
  readReal(element, "feetWidthMax", &m_feetWidthMax, g_screenScaleY);
  readReal(element, "feetOffset", &m_feetOffset, g_screenScaleY);
  readColour(element, "feet", "feetA", &m_feet, nullptr);

  const char* shape = element->Attribute("feetShape");
  setFeetShape(shape ? shape : DEFAULT_FEET_SHAPE);

  const char* onOff = element->Attribute("switch");
  if (onOff && strcmp(onOff, "off") == 0) m_on = false;
  return element->Attribute("feetMask");
}

bool Light::affects(float x, float y) {
  m_strength = 0.0f;
  if (!isLit()) return false;
  if (m_radius == 0.0f) {
    m_strength = 1.0f;
    return true;
  }
  const float dx = x - m_centreX;
  const float dy = y - m_centreY;
  const float d2 = dx * dx + dy * dy;
  if (d2 == 0.0f) {
    m_strength = 1.0f;
    return true;
  }
  if (d2 > m_radius * m_radius) return false;
  // Also covers an inner radius equal to the radius, so the falloff below never
  // divides by zero.
  if (d2 <= m_innerRadius * m_innerRadius) {
    m_strength = 1.0f;
    return true;
  }
  m_strength = 1.0f - (std::sqrt(d2) - m_innerRadius) / (m_radius - m_innerRadius);
  return m_strength > 0.0f;
}

Sprite* Light::feetImage() const {
  if (m_feetShape.empty() || !g_resourceCaches) return nullptr;
  return g_resourceCaches->getLayerImage(m_feetShape.c_str(), 0);
}

void Light::setFeetShape(const char* name) { m_feetShape = std::string(LIGHT_FEET_SHAPE_FOLDER) + name; }

bool Light::buildDropShadowMesh(const FootSegment& foot, float scrollX, float scrollY,
                                const DropShadowCaster& caster, DropShadowMesh* mesh) const {
  if (!isCast()) return false;
  const float g = caster.scale;
  const Vec2 heel{foot.x1, foot.y1};
  const Vec2 toe{foot.x2, foot.y2};
  const Vec2 feet = (heel + toe) * 0.5f;

  // The light's direction at the feet.
  const Vec2 direction{m_x, m_y};
  const Vec2 p1 = m_firstKind == LIGHT_POINT ? screenPoint(m_x, m_y, scrollX, scrollY) : feet - direction;
  const Vec2 d = feet - p1;
  const float dLength = length(d);
  if (!(dLength > 0.0f)) return false;  // the feet on the light's point
  const Vec2 dUnit = d * (1.0f / dLength);

  // A foot across the light casts its widest shadow, one along it the narrowest.
  const Vec2 along = toe - heel;
  const float alongLength = length(along);
  const float w = alongLength > 0.0f ? 1.0f - std::fabs(dot(along * (1.0f / alongLength), dUnit)) : 0.5f;

  const float z = (m_feetOffset + caster.feetOffset) * g;
  const Vec2 c = z != 0.0f ? feet + dUnit * z : feet;

  // The base runs along the second point's direction through C.
  const Vec2 second{m_x2, m_y2};
  const Vec2 p2 = m_secondKind == LIGHT_POINT ? screenPoint(m_x2, m_y2, scrollX, scrollY) : c - second;
  const Vec2 v = c - p2;
  const float vLength = length(v);
  if (!(vLength > 0.0f)) return false;  // C on the second point: the base has no direction
  const Vec2 vUnit = v * (1.0f / vLength);

  const float s = -dUnit.y * vUnit.x + dUnit.x * vUnit.y;
  const float narrow = caster.feetWidth * g * m_feetWidthMin;
  float h = narrow + (caster.feetWidth * g * m_feetWidthMax - narrow) * w;
  if (s != 0.0f) h = h / -s;

  const Vec2 a = c - vUnit * h;
  const Vec2 b = c + vUnit * h;
  const Vec2 e = c + dUnit * (g * m_feetLength * caster.feetLength);

  // The far corners: where the light's line through each base corner meets the
  // far line through E.
  const Vec2 q = m_secondKind == LIGHT_POINT ? p2 : e - second;
  const Vec2 aLight = m_firstKind == LIGHT_POINT ? p1 : a - direction;
  const Vec2 bLight = m_firstKind == LIGHT_POINT ? p1 : b - direction;
  Vec2 fa, fb;
  if (!meet(a, aLight, e, q, &fa) || !meet(b, bLight, e, q, &fb)) return false;
  if (!isFinite(a) || !isFinite(b) || !isFinite(c) || !isFinite(e)) return false;

  const Vec2 vertices[DropShadowMesh::VERTEX_COUNT] = {a, c, fa, fa, c, e, e, c, fb, fb, c, b};
  for (int i = 0; i < DropShadowMesh::VERTEX_COUNT; ++i) {
    mesh->positions[2 * i] = vertices[i].x;
    mesh->positions[2 * i + 1] = vertices[i].y;
  }
  memcpy(mesh->texCoords, MESH_TEX_COORDS, sizeof(MESH_TEX_COORDS));
  return true;
}

void Light::drawDropShadow(Texture2D* lightMask, float scrollX, float scrollY, const FootSegment& foot,
                           const DropShadowCaster& caster, float backgroundWidth, float backgroundHeight) const {
  if (!g_system || !lightMask || !(backgroundWidth > 0.0f) || !(backgroundHeight > 0.0f)) return;
  DropShadowMesh mesh;
  if (!buildDropShadowMesh(foot, scrollX, scrollY, caster, &mesh)) return;
  System& system = *g_system;
  constexpr int count = DropShadowMesh::VERTEX_COUNT;

  // The shadow shape (the feet image the caller bound) into the alpha channel.
  system.setColourMask(false, false, false, true);
  system.drawTriangles(mesh.positions, mesh.texCoords, Colour{0, 0, 0, 255}, count);

  // Times the light mask, which covers the background, and the feet alpha.
  float maskCoords[count * 2];
  float left = mesh.positions[0], right = left, top = mesh.positions[1], bottom = top;
  for (int i = 0; i < count; ++i) {
    const float x = mesh.positions[2 * i];
    const float y = mesh.positions[2 * i + 1];
    maskCoords[2 * i] = (x - scrollX) / backgroundWidth;
    maskCoords[2 * i + 1] = (y - scrollY) / backgroundHeight;
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  lightMask->bind();
  system.setBlendMode(BLEND_MULTIPLY);
  system.drawTriangles(mesh.positions, maskCoords, Colour{0, 0, 0, m_feet.a}, count);

  // The feet colour, blended in by the mask. It must be the light's colour
  // untouched by any texture, and the triangles always sample one: the flat
  // rectangle around the mesh does it instead, since the mask is 0 everywhere
  // outside the mesh and leaves the picture alone there.
  system.setBlendMode(BLEND_DEST_ALPHA);
  system.setColourMask(true, true, true, false);
  system.enableTexturing(false);
  const OrthoRect& view = system.ortho();
  left = std::max(left, std::min(view.left, view.right));
  right = std::min(right, std::max(view.left, view.right));
  top = std::max(top, std::min(view.top, view.bottom));
  bottom = std::min(bottom, std::max(view.top, view.bottom));
  if (left < right && top < bottom) system.fillRect(left, top, right, bottom, Colour{m_feet.r, m_feet.g, m_feet.b, 0});

  // The mask back to 0 under the mesh.
  system.setBlendMode(BLEND_NONE);
  system.setColourMask(false, false, false, true);
  system.drawTriangles(mesh.positions, maskCoords, Colour{0, 0, 0, 0}, count);

  system.enableTexturing(true);
  system.setColourMask(true, true, true, false);
  system.setBlendMode(BLEND_ALPHA);
}

// --- Free functions ----------------------------------------------------------

Light* kz8_first_light_at(Light* lights, int count, float x, float y) {
  for (int i = 0; i < count; ++i)
    if (lights[i].affects(x, y)) return &lights[i];
  return nullptr;
}

void drawTexturedQuad(float left, float top, float right, float bottom, Colour colour, float textureLeft,
                      float textureTop, float textureRight, float textureBottom) {
  if (!g_system) return;
  const float positions[8] = {left, top, right, top, left, bottom, right, bottom};
  const float texCoords[8] = {textureLeft, textureTop, textureRight, textureTop,
                              textureLeft, textureBottom, textureRight, textureBottom};
  SpriteParams params;
  params.r = colour.r;
  params.g = colour.g;
  params.b = colour.b;
  params.a = colour.a;
  g_system->drawQuad(positions, texCoords, params);
}
